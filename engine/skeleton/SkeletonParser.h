#pragma once

#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace eng {

// Reads skeleton ("..._ske.json") and atlas ("..._tex.json") files of the DragonBones JSON format,
// 4.5 to 5.6, with the older key names of 4.5 and 5.0. Input is untrusted: types are checked, and
// a file whose structure does not hold together (a timeline of an unknown bone, frames past the
// end of their animation, ...) fails with a message. Features that are not read are named once
// each in SkeletonData::unsupported and the rest of the file is read; metadata is ignored.
class SkeletonParser {
  public:
    // `file` is the skeleton file's asset name; the pictures of the atlases it carries are
    // resolved against its directory.
    static bool parseSkeleton(const std::string& text, SkeletonData& out, std::string& error,
                              const std::string& file = "");
    // `file` is the atlas file's asset name; the picture is resolved against its directory.
    static bool parseAtlas(const std::string& text, const std::string& file, SkeletonAtlas& out,
                           std::string& error);
};

}  // namespace eng
