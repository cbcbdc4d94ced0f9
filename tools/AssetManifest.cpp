/*
 * Shared by the asset tools: walks the manifests below a source folder, parses their colours and
 * decides whether an output can be kept. A tool handles each entry in a callback and asks
 * upToDate() before writing.
 */
#include "tools/AssetManifest.h"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace tools {

void forEachManifestLine(const fs::path& source, const fs::path& output, const std::string& name,
                         const std::function<void(const ManifestLine&)>& handle) {
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file() || entry.path().filename() != name)
            continue;
        ManifestLine line;
        line.manifest = entry.path();
        line.folder = output / fs::relative(line.manifest.parent_path(), source);
        std::ifstream in(line.manifest);
        while (std::getline(in, line.text)) {
            // Counts blank and comment lines too, so messages give the line number an editor
            // shows.
            ++line.number;
            if (line.text.empty() || line.text[0] == '#')
                continue;
            handle(line);
        }
    }
}

bool parseColour(const std::string& text, uint8_t rgba[4]) {
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    // Set first, then overwritten if a fourth pair follows: "#FF8000" gives 255, 128, 0, 255.
    rgba[3] = 255;
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        char* end = nullptr;
        std::string pair = text.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        rgba[c] = static_cast<uint8_t>(v);
    }
    return true;
}

bool upToDate(const fs::path& out, const fs::path& manifest, const fs::path& tool) {
    std::error_code ec;
    if (!fs::exists(out, ec))
        return false;
    const fs::file_time_type written = fs::last_write_time(out, ec);
    if (ec || written < fs::last_write_time(manifest, ec))
        return false;
    const fs::file_time_type built = fs::last_write_time(tool, ec);
    // Equal times count as current. A tool whose time cannot be read does not force a rewrite.
    return ec || written >= built;
}

}  // namespace tools
