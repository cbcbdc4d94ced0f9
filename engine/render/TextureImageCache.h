#pragma once

#include <pixman.h>

#include <unordered_map>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Texture.h"

namespace eng {

// Premultiplied pixman copies of textures, shared by every renderer. An entry is valid while its
// texture lives and keeps the version it was made from; a bumped version or a new texture at a
// recycled address makes a fresh copy.
class TextureImageCache {
  public:
    static TextureImageCache& getInstance();

    // The premultiplied image of the texture's current pixels, owned by the cache; null for an
    // empty texture.
    pixman_image_t* get(Texture* texture);
    // Records `image` (premultiplied, referenced by the cache) as the texture's current pixels,
    // for producers that already hold them premultiplied.
    void store(Texture* texture, pixman_image_t* image);
    void clear();
    // Drops the copies of destroyed textures (also run by the engine's cache purge).
    void sweep();
    size_t size() const { return entries_.size(); }

  private:
    TextureImageCache() = default;
    struct Entry {
        WeakPtr<Texture> texture;
        unsigned version = 0;
        pixman_image_t* image = nullptr;
    };
    void put(Texture* texture, pixman_image_t* image);

    std::unordered_map<const Texture*, Entry> entries_;
    size_t insertsSinceSweep_ = 0;
};

}  // namespace eng
