#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace eng {

class Armature;

// Holds the skeleton and atlas data loaded into it and builds armatures from them. One per view,
// never shared; the armatures it builds keep their data alive on their own.
class SkeletonFactory {
  public:
    // Loads a skeleton file under `name` (empty: the data's own name). False, with one log line,
    // when the file is missing, unreadable or outside the supported subset.
    bool loadSkeletonData(const std::string& file, const std::string& name = "");
    // Loads an atlas file; `scale` 0 keeps the file's own scale.
    bool loadAtlasData(const std::string& file, const std::string& name = "", float scale = 0);

    // Builds `armatureName` (empty: the first armature) of skeleton data `skeletonName` (empty:
    // the first loaded) with pictures of atlas `atlasName` (empty: the atlas of the same name as
    // the data, else the first loaded). Null, with a log line, when there is no such armature.
    Armature* buildArmature(const std::string& armatureName = "",
                            const std::string& skeletonName = "",
                            const std::string& atlasName = "") const;

    std::shared_ptr<const SkeletonData> getSkeletonData(const std::string& name = "") const;
    std::shared_ptr<const SkeletonAtlas> getAtlas(const std::string& name = "") const;
    void clear();

  private:
    std::vector<std::pair<std::string, std::shared_ptr<const SkeletonData>>> skeletons_;
    std::vector<std::pair<std::string, std::shared_ptr<const SkeletonAtlas>>> atlases_;
};

}  // namespace eng
