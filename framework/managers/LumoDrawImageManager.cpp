#include "framework/managers/LumoDrawImageManager.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/storage/FileLocator.h"

eng::Image LumoDrawImageManager::decodeImage(const std::string& file) {
    eng::Image image;
    const std::string path = eng::Engine::getInstance().getFileLocator().fullPathForFilename(file);
    if (path.empty()) {
        ENG_LOGW(eng::kAssetLogTag, "missing picture to paint on: %s", file.c_str());
        return image;
    }
    std::string why;
    if (!image.loadPng(path, &why)) {
        ENG_LOGW(eng::kAssetLogTag, "unreadable picture to paint on: %s (%s)", file.c_str(),
                 why.c_str());
        image = eng::Image();
    }
    return image;
}

eng::Image* LumoDrawImageManager::findOrDecode(std::vector<std::unique_ptr<DrawImageIcon>>& cache,
                                               const std::string& file) {
    for (const std::unique_ptr<DrawImageIcon>& icon : cache) {
        if (icon->name == file)
            return &icon->image;
    }
    auto icon = std::make_unique<DrawImageIcon>();
    icon->name = file;
    icon->image = decodeImage(file);
    cache.push_back(std::move(icon));
    return &cache.back()->image;
}

eng::Image* LumoDrawImageManager::getInitCacheImage(const std::string& file) {
    return findOrDecode(initCache_, file);
}

eng::Image* LumoDrawImageManager::getDrawCacheImage(const std::string& file) {
    return findOrDecode(drawCache_, file);
}

void LumoDrawImageManager::reloadInitCacheImage(const std::string& file) {
    for (const std::unique_ptr<DrawImageIcon>& icon : initCache_) {
        if (icon->name == file)
            icon->image = decodeImage(file);
    }
}
