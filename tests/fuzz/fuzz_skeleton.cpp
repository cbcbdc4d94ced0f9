// Skeleton ("_ske.json") and atlas ("_tex.json") files; the first byte picks which.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/skeleton/SkeletonParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    bool ok;
    if (data[0] & 1) {
        eng::SkeletonAtlas atlas;
        ok = eng::SkeletonParser::parseAtlas(text, "dragonbone/x/x_tex.json", atlas, error);
    } else {
        eng::SkeletonData skeleton;
        ok = eng::SkeletonParser::parseSkeleton(text, skeleton, error);
    }
    if (!ok && error.empty())
        __builtin_trap();
    return 0;
}
