/*
 * Keeps premultiplied pixman copies of textures, keyed by the texture's address and checked on
 * lookup against a weak pointer and a version. Both a miss in get() and a call to store() end in
 * put(), which takes over one reference to the image.
 */
#include "engine/render/TextureImageCache.h"

#include "engine/core/Engine.h"
#include "engine/render/PixmanImage.h"

namespace eng {

namespace {
// Entries of destroyed textures are dropped in batches rather than on every lookup.
constexpr size_t kSweepEvery = 64;
}  // namespace

TextureImageCache& TextureImageCache::getInstance() {
    // Never destroyed, like the texture cache: nodes alive at exit may still draw.
    static TextureImageCache* cache = [] {
        auto* created = new TextureImageCache();
        Engine::getInstance().addPurgeHook([created] { created->sweep(); });
        return created;
    }();
    return *cache;
}

pixman_image_t* TextureImageCache::get(Texture* texture) {
    if (!texture)
        return nullptr;
    auto found = entries_.find(texture);
    // An address can be reused by a new texture, so the weak pointer must still lead to this one.
    if (found != entries_.end() && found->second.texture.get() == texture &&
        found->second.version == texture->getVersion()) {
        return found->second.image;
    }
    pixman_image_t* image = createPremultipliedImage(texture->getImage());
    if (!image) {
        // The stale entry goes too, or its outdated image would stay in memory.
        if (found != entries_.end()) {
            pixman_image_unref(found->second.image);
            entries_.erase(found);
        }
        return nullptr;
    }
    put(texture, image);
    return image;
}

void TextureImageCache::store(Texture* texture, pixman_image_t* image) {
    if (!texture || !image)
        return;
    // The caller keeps its own reference, so put() is given an extra one; get() hands over the one
    // it was created with.
    pixman_image_ref(image);
    put(texture, image);
}

void TextureImageCache::put(Texture* texture, pixman_image_t* image) {
    Entry& entry = entries_[texture];
    if (entry.image)
        pixman_image_unref(entry.image);
    entry.texture = texture;
    entry.version = texture->getVersion();
    entry.image = image;
    // The entry just written survives this sweep because its texture is alive, so get() can still
    // return the image.
    if (++insertsSinceSweep_ >= kSweepEvery)
        sweep();
}

void TextureImageCache::sweep() {
    insertsSinceSweep_ = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.texture) {
            pixman_image_unref(it->second.image);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureImageCache::clear() {
    for (auto& [key, entry] : entries_)
        pixman_image_unref(entry.image);
    entries_.clear();
    insertsSinceSweep_ = 0;
}

}  // namespace eng
