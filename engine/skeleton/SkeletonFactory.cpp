/*
 * Keeps parsed skeletons and atlases in two lists of named, shared, read-only entries and builds
 * armatures from them. Loading reads a file's text, has the parser fill a fresh object and stores
 * it once the parse has succeeded, so a rejected file leaves both lists as they were. Building
 * looks the data up by name, finds the armature's index in it, picks an atlas and passes the three
 * to Armature::create. Load order matters: an empty name stands for the entry loaded first.
 */
#include "engine/skeleton/SkeletonFactory.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonParser.h"
#include "engine/storage/FileLocator.h"

namespace eng {

namespace {

// A known name is replaced in its place, so reloading the first entry keeps it the one an empty
// name finds. Whoever still holds the old pointer keeps the old data.
template <class T>
void put(std::vector<std::pair<std::string, std::shared_ptr<const T>>>& items,
         const std::string& name, std::shared_ptr<const T> item) {
    for (auto& entry : items) {
        if (entry.first == name) {
            entry.second = std::move(item);
            return;
        }
    }
    items.emplace_back(name, std::move(item));
}

template <class T>
std::shared_ptr<const T> get(
    const std::vector<std::pair<std::string, std::shared_ptr<const T>>>& items,
    const std::string& name) {
    if (items.empty())
        return nullptr;
    // An empty name takes the front entry, while a name that is not in the list gives null below
    // and does not fall back to it.
    if (name.empty())
        return items.front().second;
    for (const auto& entry : items) {
        if (entry.first == name)
            return entry.second;
    }
    return nullptr;
}

std::optional<std::string> readAsset(const std::string& file, const char* what) {
    std::optional<std::string> text = Engine::getInstance().getFileLocator().readFile(file);
    if (!text)
        ENG_LOGE(kAssetLogTag, "%s \"%s\" not found", what, file.c_str());
    return text;
}

}  // namespace

bool SkeletonFactory::loadSkeletonData(const std::string& file, const std::string& name) {
    std::optional<std::string> text = readAsset(file, "skeleton");
    if (!text)
        return false;
    auto data = std::make_shared<SkeletonData>();
    std::string error;
    if (!SkeletonParser::parseSkeleton(*text, *data, error, file)) {
        ENG_LOGE(kAssetLogTag, "skeleton \"%s\" rejected: %s", file.c_str(), error.c_str());
        return false;
    }
    // What the file uses and is not read: one line a feature.
    for (const std::string& feature : data->unsupported) {
        ENG_LOGW(kAssetLogTag, "skeleton \"%s\": %s are not read", file.c_str(), feature.c_str());
    }
    // The parser refuses a skeleton without a name, so the key is not empty when the caller gives
    // none.
    put<SkeletonData>(skeletons_, name.empty() ? data->name : name, data);
    // The atlases it carries load as if from their own files.
    for (const SkeletonAtlas& atlas : data->atlases) {
        // A nameless atlas goes under the data's own name, not under `name`, because buildArmature
        // looks it up by data->name. A file "hero" loaded as "boss" still finds its atlas under
        // "hero".
        put<SkeletonAtlas>(atlases_, atlas.name.empty() ? data->name : atlas.name,
                           std::make_shared<const SkeletonAtlas>(atlas));
    }
    return true;
}

bool SkeletonFactory::loadAtlasData(const std::string& file, const std::string& name, float scale) {
    std::optional<std::string> text = readAsset(file, "atlas");
    if (!text)
        return false;
    auto atlas = std::make_shared<SkeletonAtlas>();
    std::string error;
    if (!SkeletonParser::parseAtlas(*text, file, *atlas, error)) {
        ENG_LOGE(kAssetLogTag, "atlas \"%s\" rejected: %s", file.c_str(), error.c_str());
        return false;
    }
    if (scale > 0)
        atlas->scale = scale;
    put<SkeletonAtlas>(atlases_, name.empty() ? atlas->name : name, atlas);
    return true;
}

Armature* SkeletonFactory::buildArmature(const std::string& armatureName,
                                         const std::string& skeletonName,
                                         const std::string& atlasName) const {
    std::shared_ptr<const SkeletonData> data = get(skeletons_, skeletonName);
    if (!data) {
        ENG_LOGE(kAssetLogTag, "no skeleton data \"%s\" to build an armature from",
                 skeletonName.c_str());
        return nullptr;
    }
    // One past the last index stands for "not found" until the loop sets a real one.
    size_t index = data->armatures.size();
    for (size_t i = 0; i < data->armatures.size(); ++i) {
        if (armatureName.empty() || data->armatures[i].name == armatureName) {
            index = i;
            break;
        }
    }
    if (index == data->armatures.size()) {
        ENG_LOGE(kAssetLogTag, "skeleton \"%s\" has no armature \"%s\"", data->name.c_str(),
                 armatureName.c_str());
        return nullptr;
    }
    std::shared_ptr<const SkeletonAtlas> atlas =
        atlasName.empty() ? get(atlases_, data->name) : get(atlases_, atlasName);
    // The fallback to the first atlas is for callers who named none; a wrong atlas name is not
    // covered up by another atlas.
    if (!atlas && atlasName.empty())
        atlas = get(atlases_, "");
    // A missing atlas is logged but does not stop the build: create then gets a null atlas.
    if (!atlas)
        ENG_LOGE(kAssetLogTag, "armature \"%s\" has no atlas", data->armatures[index].name.c_str());
    return Armature::create(data, index, atlas);
}

std::shared_ptr<const SkeletonData> SkeletonFactory::getSkeletonData(
    const std::string& name) const {
    return get(skeletons_, name);
}

std::shared_ptr<const SkeletonAtlas> SkeletonFactory::getAtlas(const std::string& name) const {
    return get(atlases_, name);
}

void SkeletonFactory::clear() {
    skeletons_.clear();
    atlases_.clear();
}

}  // namespace eng
