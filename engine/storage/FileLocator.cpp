/*
 * Turns an asset name into the path of an existing regular file and loads whole files through that
 * same lookup. Each lookup screens the name before touching the disk, then tests candidates built
 * from the root and search paths held by the object. Nothing is cached, so changes to either take
 * effect on the next call.
 */
#include "engine/storage/FileLocator.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

bool isRegularFile(const fs::path& path) {
    // The error_code overload makes a missing or inaccessible path count as false instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Asset names may come from outside data: a NUL or a ".." component could reach files outside
// the resource tree, so such names are refused.
bool isSafeName(const std::string& name) {
    if (name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // With "a/", the last pass has start == size and sees an empty component; "a..b" passes, while
    // "a\..\b" is refused.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// An embedded NUL would cut the "%s" log text short.
std::string printable(const std::string& name) {
    std::string out;
    for (char c : name)
        out += (c == '\0') ? '?' : c;
    return out;
}

}  // namespace

void FileLocator::addSearchPath(const std::string& path) {
    paths_.push_back(path);
}

std::string FileLocator::fullPathForFilename(const std::string& name) const {
    if (name.empty())
        return "";
    if (!isSafeName(name)) {
        ENG_LOGW(kAssetLogTag, "refused asset name: %s", printable(name).c_str());
        return "";
    }
    const fs::path given(name);
    if (isRegularFile(given))
        return given.lexically_normal().string();
    // Joining an absolute path to root discards root, so further candidates would repeat the
    // failed test.
    if (given.is_absolute())
        return "";

    const fs::path root(root_);
    if (!root_.empty()) {
        fs::path candidate = root / given;
        if (isRegularFile(candidate))
            return candidate.lexically_normal().string();
    }
    for (const std::string& searchPath : paths_) {
        // Likewise, an absolute search path replaces root here.
        fs::path candidate = root / fs::path(searchPath) / given;
        if (isRegularFile(candidate))
            return candidate.lexically_normal().string();
    }
    return "";
}

std::optional<std::string> FileLocator::readFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty())
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    // An empty file yields an empty string, distinct from nullopt.
    return data;
}

}  // namespace eng
