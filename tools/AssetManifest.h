#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tools {

// One entry of a manifest: a line that is neither blank nor a "#" comment.
struct ManifestLine {
    std::filesystem::path manifest;
    int number = 0;
    std::filesystem::path folder;  // where the line's output goes: the manifest's folder, staged
    std::string text;
};

// Calls `handle` for each entry of every file called `name` below `source`, mirroring the folders
// under `output`.
void forEachManifestLine(const std::filesystem::path& source, const std::filesystem::path& output,
                         const std::string& name,
                         const std::function<void(const ManifestLine&)>& handle);

// "#RRGGBB" or "#RRGGBBAA" (alpha 255 when left out).
bool parseColour(const std::string& text, uint8_t rgba[4]);

// The output exists and is not older than the manifest it came from, nor than the tool that
// writes it (a new tool may write other bytes).
bool upToDate(const std::filesystem::path& out, const std::filesystem::path& manifest,
              const std::filesystem::path& tool);

}  // namespace tools
