/*
 * Keeps each picture in up to two forms, straight RGBA in image_ and a premultiplied pixman copy
 * for drawing, and makes either one from the other or from its PNG file only when it is asked for.
 * pendingFile_ and straightPending_ say that image_ holds only a size so far; the premultiplied
 * copy counts as current only while premultipliedVersion_ equals version_. Changes therefore go
 * through the update methods, which keep flags and versions in step. TextureCache shares textures
 * by key and hands out uncached placeholders for files it cannot use.
 */
#include "engine/scene/Texture.h"

#include <cerrno>

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/PixmanImage.h"
#include "engine/storage/FileLocator.h"

namespace eng {

namespace {

// Stands in for a picture that cannot be found or read; a fresh one per request so that code
// painting into its texture never touches another sprite's.
Texture* createPlaceholder(const std::string& name) {
    Image image;
    image.width = 1;
    image.height = 1;
    image.pixels.assign(4, 0);
    return Texture::createWithImage(image, name);
}

}  // namespace

Texture* Texture::createWithImage(const Image& image, const std::string& key) {
    Texture* texture = new (std::nothrow) Texture();
    if (!texture)
        return nullptr;
    texture->image_ = image;
    texture->key_ = key;
    texture->autorelease();
    return texture;
}

// Only the size and path are stored here; image_.pixels stays empty until readStraight() runs, so
// code in this class must call that before touching the pixels.
Texture* Texture::createWithPngFile(const std::string& path, int width, int height) {
    Texture* texture = new (std::nothrow) Texture();
    if (!texture)
        return nullptr;
    texture->image_.width = width;
    texture->image_.height = height;
    texture->pendingFile_ = path;
    texture->key_ = path;
    texture->autorelease();
    return texture;
}

const Image& Texture::getImage() const {
    readStraight();
    return image_;
}

// At most one of the two pending states holds at a time: whatever sets straightPending_ also
// clears pendingFile_. With neither set this does nothing, so it is cheap to call before each
// read.
void Texture::readStraight() const {
    if (!pendingFile_.empty()) {
        decodePending();
    } else if (straightPending_) {
        straightPending_ = false;
        image_ = imageFromPremultiplied(premultiplied_);
    }
}

void Texture::decodePending() const {
    const std::string path = pendingFile_;
    const int width = image_.width;
    const int height = image_.height;
    std::string why;
    // loadPng writes into image_ itself, which is why the expected size was saved above. A file
    // that now has other dimensions is refused like a damaged one, and both end with the old size
    // put back.
    if (image_.loadPng(path, &why) && image_.width == width && image_.height == height) {
        pendingFile_.clear();
        return;
    }
    image_.width = width;
    image_.height = height;
    dropPendingFile(why);
}

void Texture::dropPendingFile(const std::string& why) const {
    ENG_LOGW(kAssetLogTag, "unreadable picture: %s (%s)", pendingFile_.c_str(),
             why.empty() ? "changed since it was opened" : why.c_str());
    pendingFile_.clear();
    // The size stays what the header said: sprites were laid out by it.
    image_.pixels.assign(static_cast<size_t>(image_.width) * static_cast<size_t>(image_.height) * 4,
                         0);
}

// False as well once takeDecoded() has installed a copy, although pendingFile_ is still set then:
// drawing needs nothing more, while getImage() would still decode the file.
bool Texture::waitsForFile() const {
    return !pendingFile_.empty() && !(premultiplied_ && premultipliedVersion_ == version_);
}

Texture::FileDecode Texture::decodeFile() const {
    FileDecode out;
    Image decoded;
    // Decodes into a local picture and leaves image_ alone. On a bad read or a changed size
    // out.image stays null, which takeDecoded() treats as failure.
    if (decoded.loadPng(pendingFile_, &out.why) && decoded.width == image_.width &&
        decoded.height == image_.height) {
        out.image = createPremultipliedImageInPlace(std::move(decoded));
    }
    return out;
}

void Texture::takeDecoded(FileDecode&& decoded) {
    // Ownership moves out of the struct here, so from now on the image must be either unreferenced
    // or stored in premultiplied_.
    pixman_image* image = std::exchange(decoded.image, nullptr);
    if (!waitsForFile()) {
        if (image)
            pixman_image_unref(image);
        return;
    }
    setPremultipliedImage(nullptr);
    // On failure image_ is first filled with transparent pixels, then premultiplied, so that a
    // valid copy is installed and the file is not tried again.
    if (!image) {
        dropPendingFile(decoded.why);
        image = createPremultipliedImage(image_);
    }
    // The straight pixels of a decoded file are decoded again if something reads them: most
    // pictures are only ever drawn.
    premultiplied_ = image;
    premultipliedVersion_ = version_;
    premultipliedShared_ = false;
}

Texture::~Texture() {
    if (premultiplied_)
        pixman_image_unref(premultiplied_);
}

void Texture::updateWithImage(const Image& image) {
    pendingFile_.clear();
    // Without this the next readStraight() would overwrite the new pixels with ones derived from
    // the old premultiplied copy.
    straightPending_ = false;
    image_ = image;
    // Makes the premultiplied copy stale without freeing it; getPremultipliedImage() releases it
    // when it builds the next one.
    ++version_;
    ++pixelsVersion_;
}

void Texture::updateRectWithImage(const Image& image, int x, int y, int width, int height) {
    readStraight();  // pixels still to decode or derive stand outside the rectangle
    if (image.width != image_.width || image.height != image_.height ||
        image.pixels.size() != image_.pixels.size()) {
        updateWithImage(image);
        return;
    }
    // Cuts the rectangle to the picture, in 64 bits so that x + width cannot overflow. With a
    // picture 100 wide, x = -10 and width = 30 give left = 0 and right = 20, so 20 columns are
    // copied. An empty result returns before any version changes.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, image_.width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, image_.height);
    if (left >= right || top >= bottom)
        return;
    // version_ must stay as it is here, or the premultiplied copy patched below would count as
    // stale and be rebuilt whole.
    ++pixelsVersion_;
    const auto l = static_cast<int>(left);
    const auto t = static_cast<int>(top);
    const auto w = static_cast<int>(right - left);
    const auto h = static_cast<int>(bottom - top);
    if (premultiplied_ && premultipliedVersion_ == version_ && premultipliedShared_) {
        // Not ours to write into: the next draw makes our own.
        setPremultipliedImage(nullptr);
    }
    if (premultiplied_ && premultipliedVersion_ == version_) {
        // One pass over the rectangle fills both copies.
        copyAndPremultiplyRect(image, image_, l, t, w, h, premultiplied_);
        return;
    }
    // The premultiplied copy is made afresh on the next draw anyway.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int row = t; row < t + h; ++row) {
        // The same offset serves source and target because both pictures have the same size. In a
        // picture 100 wide, row 2 and column 5 give (2 * 100 + 5) * 4 = 820.
        const size_t at = (static_cast<size_t>(row) * image_.width + l) * 4;
        std::memcpy(image_.pixels.data() + at, image.pixels.data() + at, rowBytes);
    }
}

pixman_image* Texture::getPremultipliedImage() {
    if (premultiplied_ && premultipliedVersion_ == version_)
        return premultiplied_;
    if (waitsForFile()) {
        // A picture file still to decode goes straight to its premultiplied form.
        takeDecoded(decodeFile());
        return premultiplied_;
    }
    // Releases a stale copy first; if that copy is the only source of the straight pixels, they
    // are derived from it before it goes.
    setPremultipliedImage(nullptr);
    premultiplied_ = createPremultipliedImage(getImage());
    premultipliedVersion_ = version_;
    premultipliedShared_ = false;
    return premultiplied_;
}

void Texture::setPremultipliedImage(pixman_image* image) {
    if (straightPending_)
        readStraight();  // the copy is the only form of the pixels
    // The new reference is taken before the old one is dropped, so handing in the image already
    // held does not free it.
    if (image)
        pixman_image_ref(image);
    if (premultiplied_)
        pixman_image_unref(premultiplied_);
    premultiplied_ = image;
    premultipliedVersion_ = version_;
    // Marks a handed-in image as one updateRectWithImage() must not write into. version_ is left
    // alone because the pixels are meant to be the same, only in another form.
    premultipliedShared_ = image != nullptr;
    ++pixelsVersion_;
}

void Texture::updateWithPremultipliedImage(pixman_image* image) {
    if (!image) {
        updateWithImage(Image());
        return;
    }
    pixman_image_ref(image);
    if (premultiplied_)
        pixman_image_unref(premultiplied_);
    premultiplied_ = image;
    pendingFile_.clear();
    // The old straight pixels are dropped unread, since the new image replaces them; only the size
    // is filled in, so that the size getters are right before anything is derived.
    image_ = Image();
    image_.width = pixman_image_get_width(image);
    image_.height = pixman_image_get_height(image);
    straightPending_ = true;
    ++version_;
    ++pixelsVersion_;
    // Must follow the increment of version_: the copy has to count as current, being the sole
    // holder of the pixels while straightPending_ is set.
    premultipliedVersion_ = version_;
    premultipliedShared_ = false;
}

TextureCache& TextureCache::getInstance() {
    // Never destroyed: textures may still be referenced by nodes alive at exit.
    static TextureCache* cache = new TextureCache();
    return *cache;
}

Texture* TextureCache::addImage(const std::string& file) {
    // missing_ is keyed by the name as asked for, while textures_ and broken_ use the resolved
    // path, so this check spares the file look-up altogether.
    if (missing_.count(file))
        return createPlaceholder(file);
    std::string path = Engine::getInstance().getFileLocator().fullPathForFilename(file);
    if (path.empty()) {
        ENG_LOGW(kAssetLogTag, "missing picture: %s", file.c_str());
        missing_.insert(file);
        return createPlaceholder(file);
    }
    auto found = textures_.find(path);
    if (found != textures_.end())
        return found->second.get();
    if (broken_.count(path))
        return createPlaceholder(file);

    int width = 0;
    int height = 0;
    std::string why;
    // Cleared so that a value left by some earlier call is not taken for the cause of a failure
    // here.
    errno = 0;
    if (!Image::readPngSize(path, &width, &height, &why)) {
        ENG_LOGW(kAssetLogTag, "unreadable picture: %s (%s)", path.c_str(), why.c_str());
        // Out of descriptors says nothing about the file: the next use reads it again.
        if (errno != EMFILE && errno != ENFILE)
            broken_.insert(path);
        return createPlaceholder(file);
    }
    Texture* texture = Texture::createWithPngFile(path, width, height);
    if (!texture)
        return createPlaceholder(file);
    // The map's reference keeps the texture alive after its autorelease. Placeholders are never
    // stored here, so each request for a bad file gets its own.
    textures_[path] = texture;
    return texture;
}

Texture* TextureCache::addImage(const Image& image, const std::string& key) {
    // An existing entry wins and the new pixels are ignored; to change them, update the returned
    // texture. These keys share one map with resolved paths.
    auto found = textures_.find(key);
    if (found != textures_.end())
        return found->second.get();
    Texture* texture = Texture::createWithImage(image, key);
    if (texture)
        textures_[key] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
    // Tries the string as it stands first, which finds pictures stored under a caller's key, then
    // as a file name to resolve. Nothing is loaded or created on a miss.
    auto found = textures_.find(file);
    if (found != textures_.end())
        return found->second.get();
    std::string path = Engine::getInstance().getFileLocator().fullPathForFilename(file);
    if (path.empty())
        return nullptr;
    found = textures_.find(path);
    return found != textures_.end() ? found->second.get() : nullptr;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the map's own reference, so nobody else holds the texture. erase()
        // returns the next iterator, which is why only the other branch advances.
        if (it->second->getReferenceCount() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::forgetMissing() {
    // broken_ is kept: files that resolved but did not read stay refused.
    missing_.clear();
}

size_t TextureCache::size() const {
    return textures_.size();
}

}  // namespace eng
