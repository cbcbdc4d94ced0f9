#pragma once

#include <string>

namespace eng {

// True for a relative asset name that stays inside the asset tree: not empty, not absolute, no
// ".." component, no backslash or NUL. Names read from asset files pass through this before they
// reach the file locator.
inline bool isSafeAssetName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        if (slash - start == 2 && name.compare(start, 2, "..") == 0)
            return false;
        start = slash + 1;
    }
    return true;
}

// The directory part of an asset name with its trailing slash ("a/b.json" -> "a/"), or empty.
inline std::string assetDirectory(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace eng
