#pragma once

#include <pixman.h>

#include "engine/scene/Image.h"

namespace eng {

// Conversions between the engine's straight-alpha RGBA pictures and pixman's premultiplied
// ARGB32 images (native-endian words, rows top first in both).

// A new premultiplied image owning its pixels; null for an empty or inconsistent picture.
pixman_image_t* createPremultipliedImage(const Image& image);
// The same, made in the picture's own pixel buffer, which the image then owns: no second
// buffer to fill. `image` is left empty; null for an empty or inconsistent picture (then
// left as it was) or when out of memory.
pixman_image_t* createPremultipliedImageInPlace(Image&& image);
// Premultiplies the rectangle of `image` at columns x .. x + width - 1 and rows y .. y + height
// - 1 into the same place of `into`, an image of its size; the rectangle lies inside both.
void premultiplyRect(const Image& image, int x, int y, int width, int height, pixman_image_t* into);
// Copies the same rectangle of `from` into `to`, pictures of one size, and premultiplies it into
// `into`, an image of that size, in one pass over the source; the rectangle lies inside all
// three.
void copyAndPremultiplyRect(const Image& from, Image& to, int x, int y, int width, int height,
                            pixman_image_t* into);
// Whether premultiplying may use vector instructions (on by default); the results are the same
// either way, which tests check by turning them off.
void setPremultiplyVectorUnits(bool allowed);
// A straight-alpha copy of a premultiplied ARGB32 image; empty for null.
Image imageFromPremultiplied(pixman_image_t* image);
// A new image with a copy of the pixels of `image`.
pixman_image_t* copyPremultipliedImage(pixman_image_t* image);

}  // namespace eng
