#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Image.h"

// pixman's image handle, named here without its header.
union pixman_image;

namespace eng {

// A picture in memory (straight-alpha RGBA), with the premultiplied copy the renderer draws.
class Texture : public Ref {
  public:
    static Texture* createWithImage(const Image& image, const std::string& key = "");
    // A PNG file of the given size (read from its header), decoded on the first read of its
    // pixels: a layout names many pictures its first frame never shows. Pixels that turn out
    // damaged then read as transparent, with one log line.
    static Texture* createWithPngFile(const std::string& path, int width, int height);
    ~Texture() override;
    int getPixelsWide() const { return image_.width; }
    int getPixelsHigh() const { return image_.height; }
    const Image& getImage() const;
    // False while the straight pixels of a picture file wait to be decoded (drawing it makes
    // only the premultiplied copy).
    bool isDecoded() const { return pendingFile_.empty(); }
    // True while getPremultipliedImage() would have to decode the picture file first.
    bool waitsForFile() const;

    // A picture file decoded and premultiplied into a buffer of its own, away from the texture.
    struct FileDecode {
        pixman_image* image = nullptr;  // owned until handed to takeDecoded(); null on failure
        std::string why;                // what was wrong with the file, on failure
    };
    // Decodes the waiting picture file; reads nothing but the file, its path and the header's
    // size, so several textures' files may decode on as many threads at once.
    FileDecode decodeFile() const;
    // On the texture's own thread: installs a decode of the waiting file as the premultiplied
    // pixels, or, on failure, logs why once and falls back to transparent pixels of the
    // header's size. Nothing happens (the image is let go) once the file no longer waits.
    void takeDecoded(FileDecode&& decoded);
    // Replaces the pixels (same or new size) and bumps the version so renderers re-upload.
    void updateWithImage(const Image& image);
    // Copies the rectangle of `image`, a picture of this texture's size, at columns x .. x +
    // width - 1 and rows y .. y + height - 1 from the top over the pixels, and premultiplies
    // the same rectangle into the premultiplied copy, so a small change costs only its area;
    // the version stays. A rectangle past the edges is cut to them; a picture of another size
    // replaces everything as updateWithImage does.
    void updateRectWithImage(const Image& image, int x, int y, int width, int height);
    unsigned getVersion() const { return version_; }
    // Changes whenever the pixels do, by any of the updates (copies made from them compare it).
    unsigned getPixelsVersion() const { return pixelsVersion_; }
    const std::string& getKey() const { return key_; }

    // The pixels premultiplied (a pixman a8r8g8b8 image owned by the texture), made on first
    // use (from the file for a picture still to decode) and again after updateWithImage; null
    // for an empty texture.
    pixman_image* getPremultipliedImage();
    // Takes a reference to `image` as the premultiplied form of the current pixels, for
    // producers that hold them exactly (re-deriving from the straight copy rounds faint pixels
    // twice). Null drops the copy.
    void setPremultipliedImage(pixman_image* image);
    // Takes a reference to `image` (a8r8g8b8, written by no one from now on) as the new pixels,
    // at its size; null empties the picture. The straight pixels are derived from it when first
    // read, so a picture that is only drawn (a capture) is held once.
    void updateWithPremultipliedImage(pixman_image* image);

  private:
    // Brings the straight pixels up to date: decodes a pending file, or derives them from
    // premultiplied pixels handed in.
    void readStraight() const;
    void decodePending() const;
    // Gives up on the pending file: says why once, and leaves transparent pixels of its size.
    void dropPendingFile(const std::string& why) const;

    mutable Image image_;
    mutable std::string pendingFile_;       // the picture file still to decode, empty once done
    mutable bool straightPending_ = false;  // image_ waits to be derived from premultiplied_
    std::string key_;
    unsigned version_ = 0;
    unsigned pixelsVersion_ = 0;
    pixman_image* premultiplied_ = nullptr;
    unsigned premultipliedVersion_ = 0;  // the version `premultiplied_` was made from
    bool premultipliedShared_ = false;   // handed in by a producer that may still hold it
};

// Texture cache keyed by resolved path. A missing, refused or unreadable picture gives a 1 x 1
// transparent texture and one log line. An unreadable file is remembered and not read or logged
// again; a name that resolved to no file is not looked up again until the caches are purged (a
// scene switch), so a file put back is found then.
class TextureCache {
  public:
    static TextureCache& getInstance();
    Texture* addImage(const std::string& file);  // resolves through the file locator
    // A picture decoded by the caller, kept under `key` (the same key gives the first one back).
    Texture* addImage(const Image& image, const std::string& key);
    Texture* getTextureForKey(const std::string& file) const;
    void removeUnusedTextures();
    // Forgets the names that resolved to no file, so their next use looks again.
    void forgetMissing();
    size_t size() const;

  private:
    std::map<std::string, RefPtr<Texture>> textures_;  // resolved path -> texture
    std::set<std::string> broken_;                     // resolved paths that did not read
    std::set<std::string> missing_;                    // names that resolved to no file
};

}  // namespace eng
