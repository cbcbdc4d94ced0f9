#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

// Finds asset files: the name as given, then root/name, then root/path/name for each search path
// in order; the first existing file wins.
class FileLocator {
  public:
    void setResourceRoot(const std::string& root) { root_ = root; }
    const std::string& getResourceRoot() const { return root_; }
    void addSearchPath(const std::string& path);  // appends
    const std::vector<std::string>& getSearchPaths() const { return paths_; }
    void setSearchPaths(const std::vector<std::string>& paths) { paths_ = paths; }
    // Empty when the file cannot be found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::optional<std::string> readFile(const std::string& name) const;

  private:
    std::string root_;
    std::vector<std::string> paths_;
};

}  // namespace eng
