#pragma once

#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace eng {

// Reads skeleton ("..._ske.json") and atlas ("..._tex.json") files of the DragonBones JSON
// subset in assets/README.md. Input is untrusted: types are checked, and anything outside the
// subset that would change what is shown (meshes, IK, skew, colour offsets, curves, ...) makes the
// whole file fail with a message naming it. Metadata the subset does not use is ignored.
class SkeletonParser {
  public:
    static bool parseSkeleton(const std::string& text, SkeletonData& out, std::string& error);
    // `file` is the atlas file's asset name; the picture is resolved against its directory.
    static bool parseAtlas(const std::string& text, const std::string& file, SkeletonAtlas& out,
                           std::string& error);
};

}  // namespace eng
