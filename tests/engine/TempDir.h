#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace eng::test {

// A fresh directory under the system temp dir, removed with everything in it at scope end.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "eng-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes `data` to path()/name, creating folders on the way.
    std::string write(const std::string& name, const std::string& data) const {
        std::string full = *this / name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << data;
        return full;
    }

  private:
    std::string path_;
};

}  // namespace eng::test
