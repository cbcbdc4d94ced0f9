#include "engine/scene/Texture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pixman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/render/PixmanImage.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileLocator.h"
#include "tests/engine/TempDir.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

using test::TempDir;

Image makeImage(int width, int height, uint8_t seed) {
    Image image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height * 4; ++i)
        image.pixels.push_back(uint8_t(seed + i));
    return image;
}

class TextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("res/common/.keep", "");
        ASSERT_TRUE(picture_.savePng(dir_ / "res/common/pic.png"));
        ASSERT_TRUE(makeImage(1, 4, 50).savePng(dir_ / "res/common/other.png"));
        dir_.write("res/common/bad.png", "\x89PNG\r\n\x1a\n not really");
        FileLocator& files = Engine::getInstance().getFileLocator();
        files.setResourceRoot(dir_ / "res");
        files.setSearchPaths({"common"});
        Engine::getInstance().getLog().clear();
    }

    static size_t assetLines() {
        size_t count = 0;
        for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries()) {
            if (entry.tag == kAssetLogTag)
                ++count;
        }
        return count;
    }

    TempDir dir_;
    Image picture_ = makeImage(3, 2, 10);
};

TEST_F(TextureTest, CacheHoldsOneTexturePerResolvedPath) {
    TextureCache& cache = TextureCache::getInstance();
    Texture* byName = cache.addImage("pic.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(cache.addImage("common/pic.png"), byName);
    EXPECT_EQ(cache.addImage(dir_ / "res/common/pic.png"), byName);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.getTextureForKey("pic.png"), byName);
    EXPECT_EQ(cache.getTextureForKey(byName->getKey()), byName);
    EXPECT_EQ(cache.getTextureForKey("other.png"), nullptr);  // never loaded
    EXPECT_EQ(byName->getKey(), dir_ / "res/common/pic.png");
    EXPECT_EQ(byName->getPixelsWide(), 3);
    EXPECT_EQ(byName->getPixelsHigh(), 2);
    EXPECT_EQ(byName->getImage().pixels, picture_.pixels);
    EXPECT_EQ(assetLines(), 0u);
}

TEST_F(TextureTest, AMissingOrUnreadablePictureIsOneTransparentPixelAndOneLine) {
    TextureCache& cache = TextureCache::getInstance();
    for (const char* name : {"nothing.png", "bad.png"}) {
        SCOPED_TRACE(name);
        Engine::getInstance().getLog().clear();
        Texture* texture = cache.addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), 1);
        EXPECT_EQ(texture->getPixelsHigh(), 1);
        EXPECT_EQ(texture->getImage().pixels, (std::vector<uint8_t>{0, 0, 0, 0}));
        EXPECT_EQ(assetLines(), 1u);
        EXPECT_TRUE(Engine::getInstance().getLog().contains(name));
    }
    EXPECT_EQ(cache.size(), 0u);
}

// Once found unreadable, a picture is not read again on later uses, not even after a purge:
// mending the file during the run changes nothing, and nothing more is logged.
TEST_F(TextureTest, AnUnreadablePictureIsRememberedAsBroken) {
    TextureCache& cache = TextureCache::getInstance();
    EXPECT_EQ(cache.addImage("bad.png")->getPixelsWide(), 1);
    ASSERT_TRUE(picture_.savePng(dir_ / "res/common/bad.png"));
    Engine::getInstance().purgeCaches();
    for (int use = 0; use < 3; ++use) {
        Texture* texture = cache.addImage("bad.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), 1);
    }
    EXPECT_EQ(assetLines(), 1u);
    EXPECT_EQ(cache.size(), 0u);
}

// One missing picture used to log on every use (189 lines in one demo), and a refused name twice
// on each; the name is looked up again only after a purge.
TEST_F(TextureTest, AMissingOrRefusedNameIsLoggedOnceUntilThePurge) {
    TextureCache& cache = TextureCache::getInstance();
    for (int use = 0; use < 5; ++use) {
        EXPECT_EQ(cache.addImage("late.png")->getPixelsWide(), 1);
        EXPECT_EQ(cache.addImage("../../etc/passwd")->getPixelsWide(), 1);
    }
    // "missing picture" for each name, "refused asset name" once for the second.
    EXPECT_EQ(assetLines(), 3u);
    ASSERT_TRUE(picture_.savePng(dir_ / "res/common/late.png"));
    EXPECT_EQ(cache.addImage("late.png")->getPixelsWide(), 1);
    Engine::getInstance().purgeCaches();
    EXPECT_EQ(cache.addImage("late.png")->getPixelsWide(), 3);
}

// Running out of descriptors says nothing about the file, so it is not remembered as broken.
TEST_F(TextureTest, APictureUnreadableForWantOfDescriptorsIsReadOnItsNextUse) {
    // The same stream calls once with descriptors to spare, so the sanitizer's type checks of
    // them are settled before none are left.
    EXPECT_EQ(TextureCache::getInstance().addImage("other.png")->getPixelsWide(), 1);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> held;
    struct rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;)
        held.push_back(fd);
    Texture* starved = TextureCache::getInstance().addImage("pic.png");
    for (int fd : held)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(starved->getPixelsWide(), 1);
    EXPECT_EQ(TextureCache::getInstance().addImage("pic.png")->getPixelsWide(), 3);
}

TEST_F(TextureTest, PurgeDropsOnlyTexturesNobodyElseHolds) {
    TextureCache& cache = TextureCache::getInstance();
    RefPtr<Texture> held = cache.addImage("pic.png");
    cache.addImage("other.png");
    cache.removeUnusedTextures();  // both still wait in the release pool
    EXPECT_EQ(cache.size(), 2u);
    AutoreleasePool::drain();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.getTextureForKey("pic.png"), held.get());
    EXPECT_EQ(cache.getTextureForKey("other.png"), nullptr);
    EXPECT_EQ(held->getReferenceCount(), 2u);  // ours and the cache's
}

TEST_F(TextureTest, SpriteTakesThePictureOrSubRectangleSize) {
    RefPtr<Sprite> sprite = Sprite::create("pic.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 3, 2));
    EXPECT_EQ(sprite->getFile(), "pic.png");
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance().getTextureForKey("pic.png"));

    sprite->setTextureRect(Rect(1, 0, 2, 1), true);
    EXPECT_EQ(sprite->getContentSize(), Size(2, 1));
    EXPECT_TRUE(sprite->isTextureRectRotated());

    sprite->setTexture("other.png");
    EXPECT_EQ(sprite->getContentSize(), Size(1, 4));
    EXPECT_FALSE(sprite->isTextureRectRotated());
    EXPECT_EQ(sprite->getFile(), "other.png");

    RefPtr<Sprite> part = Sprite::createWithTexture(sprite->getTexture(), Rect(0, 1, 1, 2), false);
    EXPECT_EQ(part->getContentSize(), Size(1, 2));
    EXPECT_EQ(part->getFile(), "");

    RefPtr<Sprite> missing = Sprite::create("nothing.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getContentSize(), Size(1, 1));
    EXPECT_EQ(assetLines(), 1u);

    RefPtr<Sprite> empty = Sprite::create();
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
}

// A picture file is opened for its size and decoded only when its pixels are first read: a
// sprite is laid out by the header alone, and the pixels are the file's once read.
TEST_F(TextureTest, APictureIsDecodedOnlyWhenItsPixelsAreRead) {
    RefPtr<Sprite> sprite = Sprite::create("pic.png");
    Texture* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(texture->getImage().pixels, picture_.pixels);
    EXPECT_TRUE(texture->isDecoded());
    EXPECT_EQ(assetLines(), 0u);

    // New pixels before the first read win over the file's.
    Texture* other = TextureCache::getInstance().addImage("other.png");
    const Image replaced = makeImage(2, 2, 7);
    other->updateWithImage(replaced);
    EXPECT_TRUE(other->isDecoded());
    EXPECT_EQ(other->getImage().pixels, replaced.pixels);
}

// Damage past the header shows only when decoding: the picture then reads as transparent at
// the size it was laid out by, with one log line naming it, and is not read again.
TEST_F(TextureTest, APictureDamagedPastItsHeaderReadsTransparentAtItsSize) {
    const std::vector<uint8_t> good = makeImage(4, 3, 90).encodePng();
    dir_.write("res/common/cut.png", std::string(good.begin(), good.begin() + 40));
    RefPtr<Sprite> sprite = Sprite::create("cut.png");
    EXPECT_EQ(sprite->getContentSize(), Size(4, 3));
    EXPECT_EQ(assetLines(), 0u);
    const Image& pixels = sprite->getTexture()->getImage();
    EXPECT_EQ(pixels.width, 4);
    EXPECT_EQ(pixels.height, 3);
    EXPECT_EQ(pixels.pixels, std::vector<uint8_t>(4 * 3 * 4, 0));
    EXPECT_EQ(assetLines(), 1u);
    EXPECT_TRUE(Engine::getInstance().getLog().contains("unreadable picture"));
    EXPECT_TRUE(Engine::getInstance().getLog().contains("cut.png"));
    sprite->getTexture()->getPremultipliedImage();
    EXPECT_EQ(Sprite::create("cut.png")->getTexture()->getImage().pixels, pixels.pixels);
    EXPECT_EQ(assetLines(), 1u);
}

// The premultiplied copy is made once, kept while the pixels stand, replaced when they change,
// and a producer's exact copy is kept as it is until the next change.
TEST_F(TextureTest, PremultipliedCopyFollowsThePixels) {
    Image half = makeImage(1, 1, 0);
    half.pixels = {200, 100, 50, 128};
    RefPtr<Texture> texture = Texture::createWithImage(half);
    pixman_image_t* first = texture->getPremultipliedImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(texture->getPremultipliedImage(), first);
    EXPECT_EQ(pixman_image_get_data(first)[0], 0x80643219u);  // 200, 100, 50 scaled by 128/255

    Image green = half;
    green.pixels = {0, 255, 0, 255};
    texture->updateWithImage(green);
    pixman_image_t* second = texture->getPremultipliedImage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pixman_image_get_data(second)[0], 0xff00ff00u);

    // Exact pixels handed over stand until the next change, whatever the straight copy holds.
    pixman_image_t* exact = createPremultipliedImage(half);
    pixman_image_get_data(exact)[0] = 0x01010101u;
    texture->setPremultipliedImage(exact);
    pixman_image_unref(exact);  // the texture holds its own reference
    EXPECT_EQ(texture->getPremultipliedImage(), exact);
    EXPECT_EQ(pixman_image_get_data(exact)[0], 0x01010101u);
    texture->updateWithImage(green);
    EXPECT_EQ(pixman_image_get_data(texture->getPremultipliedImage())[0], 0xff00ff00u);

    Image empty;
    RefPtr<Texture> none = Texture::createWithImage(empty);
    EXPECT_EQ(none->getPremultipliedImage(), nullptr);
}

bool samePremultiplied(Texture* a, Texture* b) {
    pixman_image_t* x = a->getPremultipliedImage();
    pixman_image_t* y = b->getPremultipliedImage();
    const size_t bytes =
        static_cast<size_t>(pixman_image_get_stride(x)) * pixman_image_get_height(x);
    return pixman_image_get_stride(x) == pixman_image_get_stride(y) &&
           std::memcmp(pixman_image_get_data(x), pixman_image_get_data(y), bytes) == 0;
}

// Drawing a picture file makes its premultiplied copy straight from the file; the straight
// pixels decode only when read, and a change then still reaches both.
TEST_F(TextureTest, DrawingAPictureFileLeavesItsStraightPixelsToDecodeWhenRead) {
    picture_ = makeImage(5, 3, 200);  // faint and clipped alphas, more than four to a row
    ASSERT_TRUE(picture_.savePng(dir_ / "res/common/wide.png"));
    Texture* texture = TextureCache::getInstance().addImage("wide.png");
    pixman_image_t* drawnCopy = texture->getPremultipliedImage();
    ASSERT_NE(drawnCopy, nullptr);
    EXPECT_FALSE(texture->isDecoded());
    RefPtr<Texture> fromPixels = Texture::createWithImage(picture_);
    EXPECT_TRUE(samePremultiplied(texture, fromPixels.get()));
    EXPECT_EQ(pixman_image_get_width(drawnCopy), 5);
    EXPECT_EQ(pixman_image_get_height(drawnCopy), 3);

    EXPECT_EQ(texture->getImage().pixels, picture_.pixels);
    EXPECT_TRUE(texture->isDecoded());
    EXPECT_EQ(texture->getPremultipliedImage(), drawnCopy);
    const Image next = makeImage(5, 3, 30);
    texture->updateRectWithImage(next, 1, 1, 3, 2);
    Image want = picture_;
    for (int y = 1; y < 3; ++y)
        std::copy_n(next.pixels.begin() + (y * 5 + 1) * 4, 12,
                    want.pixels.begin() + (y * 5 + 1) * 4);
    RefPtr<Texture> wanted = Texture::createWithImage(want);
    EXPECT_TRUE(samePremultiplied(texture, wanted.get()));
    EXPECT_EQ(texture->getImage().pixels, want.pixels);

    // A damaged file is still named once and reads transparent at its size.
    const std::vector<uint8_t> good = makeImage(4, 3, 90).encodePng();
    dir_.write("res/common/cut.png", std::string(good.begin(), good.begin() + 40));
    Texture* cut = TextureCache::getInstance().addImage("cut.png");
    pixman_image_t* blank = cut->getPremultipliedImage();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(pixman_image_get_width(blank), 4);
    EXPECT_EQ(*pixman_image_get_data(blank), 0u);
    EXPECT_EQ(cut->getImage().pixels, std::vector<uint8_t>(4 * 3 * 4, 0));
    EXPECT_EQ(assetLines(), 1u);
}

// A render gathers its pictures still to decode and decodes them together when it paints:
// the bytes and the one line for each damaged or missing file are those of decoding each
// picture before drawing it, and a picture that is not drawn stays to decode.
TEST_F(TextureTest, ARenderDecodesItsWaitingPicturesTogetherAsOneByOne) {
    struct Picture {
        const char* name;
        int width, height;
        float x, y, scale, turn;
        bool shown;  // drawn, not hidden or off the target
    };
    const Picture pictures[] = {
        {"small.png", 5, 3, 10, 12, 1, 0, true},       {"large.png", 48, 36, 30, 25, 1, 0, true},
        {"middle.png", 20, 14, 42, 30, 1.5f, 0, true}, {"turned.png", 16, 16, 20, 40, 1, 30, true},
        {"cut.png", 4, 3, 50, 10, 2, 0, true},         {"gone.png", 4, 3, 8, 45, 1, 0, true},
        {"hidden.png", 6, 6, 30, 30, 1, 0, false},     {"away.png", 6, 6, 500, 30, 1, 0, false},
    };
    const std::vector<uint8_t> good = makeImage(4, 3, 90).encodePng();
    for (const Picture& p : pictures) {
        if (std::string(p.name) == "cut.png") {
            dir_.write("res/common/cut.png", std::string(good.begin(), good.begin() + 40));
        } else if (std::string(p.name) != "gone.png") {
            ASSERT_TRUE(makeImage(p.width, p.height, uint8_t(p.width * 7))
                            .savePng(dir_ / ("res/common/" + std::string(p.name))));
        }
    }
    struct Drawn {
        Image pixels;
        std::vector<std::string> lines;
        std::vector<bool> waiting;
    };
    auto render = [&](bool decodeFirst) {
        Engine::getInstance().getLog().clear();
        RefPtr<Node> root = Node::create();
        std::vector<RefPtr<Texture>> textures;
        for (const Picture& p : pictures) {
            textures.emplace_back(Texture::createWithPngFile(
                dir_ / ("res/common/" + std::string(p.name)), p.width, p.height));
            if (decodeFirst && p.shown)
                textures.back()->getPremultipliedImage();
            // Each picture twice, the second copy a little further on.
            for (float shift : {0.0f, 6.5f}) {
                Sprite* sprite = Sprite::createWithTexture(textures.back().get());
                sprite->setPosition(p.x + shift, p.y + shift);
                sprite->setScale(p.scale);
                sprite->setRotation(p.turn);
                sprite->setVisible(std::string(p.name) != "hidden.png");
                root->addChild(sprite);
            }
        }
        Renderer renderer(80, 60);
        renderer.setFilter(Renderer::Filter::Bilinear);
        renderer.clear(Color4B(30, 60, 90, 255));
        renderer.render(root.get());
        Drawn out{renderer.readPixels(), {}, {}};
        for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries()) {
            if (entry.tag == kAssetLogTag)
                out.lines.push_back(entry.text);
        }
        for (const RefPtr<Texture>& texture : textures)
            out.waiting.push_back(texture->waitsForFile());
        return out;
    };
    const Drawn oneByOne = render(true);
    const Drawn together = render(false);
    EXPECT_EQ(together.pixels.pixels, oneByOne.pixels.pixels);
    ASSERT_EQ(together.lines.size(), 2u);
    EXPECT_EQ(together.lines, oneByOne.lines);
    EXPECT_NE(together.lines[0].find("cut.png"), std::string::npos);
    EXPECT_NE(together.lines[1].find("gone.png"), std::string::npos);
    for (size_t i = 0; i < std::size(pictures); ++i)
        EXPECT_EQ(together.waiting[i], !pictures[i].shown) << pictures[i].name;
}

// The texture drawn turned and scaled with smoothing, so every pixel of it counts.
Image drawn(Texture* texture) {
    RefPtr<Node> root = Node::create();
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(20, 15);
    sprite->setScale(1.3f);
    sprite->setRotation(20);
    root->addChild(sprite);
    Renderer renderer(40, 30);
    renderer.setFilter(Renderer::Filter::Bilinear);
    renderer.clear(Color4B(30, 60, 90, 255));
    renderer.render(root.get());
    return renderer.readPixels();
}

// A rectangle brought up to date in place draws as the whole picture given afresh would, its
// premultiplied copy included, wherever the rectangle lies; the version stays.
TEST_F(TextureTest, ARectangleUpdateDrawsAsAFullUpdate) {
    const auto before = [](int x, int y) {
        return Color4B(x * 9, y * 11, 200 - x, (x * 37 + y * 53) % 256);
    };
    const auto after = [](int x, int y) {
        return Color4B(255 - x * 5, 40 + y, x ^ y, (x * 11 + y * 7 + 3) % 256);
    };
    constexpr int kW = 24;
    constexpr int kH = 16;
    struct Case {
        const char* name;
        int x, y, w, h;
    };
    const Case cases[] = {
        {"inside", 5, 3, 9, 6},
        {"past the far corner", 20, 12, 40, 40},
        {"before the origin", -4, -2, 7, 5},
        {"one pixel", 0, 0, 1, 1},
        {"whole", 0, 0, kW, kH},
        {"empty", 3, 3, 0, 4},
        {"outside", 30, 2, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image start = test::makeImage(kW, kH, before);
        const Image next = test::makeImage(kW, kH, [&](int x, int y) {
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
            return inside ? after(x, y) : before(x, y);
        });
        RefPtr<Texture> inPlace = Texture::createWithImage(start);
        drawn(inPlace.get());
        const unsigned version = inPlace->getVersion();
        inPlace->updateRectWithImage(next, c.x, c.y, c.w, c.h);
        EXPECT_EQ(inPlace->getVersion(), version);
        EXPECT_EQ(inPlace->getImage().pixels, next.pixels);
        RefPtr<Texture> whole = Texture::createWithImage(next);
        EXPECT_TRUE(samePremultiplied(inPlace.get(), whole.get()));
        EXPECT_EQ(drawn(inPlace.get()).pixels, drawn(whole.get()).pixels);
    }

    // A copy handed in by a producer is not written into; the texture makes its own.
    RefPtr<Texture> texture = Texture::createWithImage(test::makeImage(kW, kH, before));
    pixman_image_t* exact = createPremultipliedImage(texture->getImage());
    texture->setPremultipliedImage(exact);
    const std::vector<uint32_t> held(pixman_image_get_data(exact),
                                     pixman_image_get_data(exact) + kW * kH);
    const Image next = test::makeImage(kW, kH, after);
    texture->updateRectWithImage(next, 0, 0, kW, kH);
    RefPtr<Texture> whole = Texture::createWithImage(next);
    EXPECT_TRUE(samePremultiplied(texture.get(), whole.get()));
    EXPECT_TRUE(std::equal(held.begin(), held.end(), pixman_image_get_data(exact)));
    pixman_image_unref(exact);

    // A picture file still to decode keeps its own pixels outside the rectangle.
    Texture* file = TextureCache::getInstance().addImage("pic.png");
    ASSERT_FALSE(file->isDecoded());
    const Image patch = makeImage(3, 2, 99);
    file->updateRectWithImage(patch, 0, 0, 1, 1);
    Image want = picture_;
    std::copy(patch.pixels.begin(), patch.pixels.begin() + 4, want.pixels.begin());
    EXPECT_EQ(file->getImage().pixels, want.pixels);

    // A picture of another size replaces everything.
    texture->updateRectWithImage(makeImage(3, 2, 7), 0, 0, 1, 1);
    EXPECT_EQ(texture->getImage().pixels, makeImage(3, 2, 7).pixels);
    EXPECT_NE(texture->getVersion(), 0u);
}

// Premultiplied pixels handed in are the only copy until the straight ones are read: every way
// of reading or changing the picture sees them, and drawing it never derives them.
TEST_F(TextureTest, PremultipliedPixelsHandedInAreTheWholePicture) {
    const Image start = test::makeImage(
        6, 4, [](int x, int y) { return Color4B(x * 40, y * 60, 90, (x * 50 + y * 30) % 256); });
    pixman_image_t* pixels = createPremultipliedImage(start);
    const Image straight = imageFromPremultiplied(pixels);
    const auto handedIn = [&]() {
        RefPtr<Texture> texture = Texture::createWithImage(makeImage(2, 2, 5));
        const unsigned version = texture->getVersion();
        texture->updateWithPremultipliedImage(pixels);
        EXPECT_NE(texture->getVersion(), version);
        EXPECT_EQ(texture->getPixelsWide(), 6);
        EXPECT_EQ(texture->getPixelsHigh(), 4);
        EXPECT_EQ(texture->getPremultipliedImage(), pixels);
        return texture;
    };

    RefPtr<Texture> read = handedIn();
    RefPtr<Texture> fromStraight = Texture::createWithImage(straight);
    EXPECT_EQ(drawn(read.get()).pixels, drawn(fromStraight.get()).pixels);
    EXPECT_EQ(read->getImage().pixels, straight.pixels);

    // Dropping the premultiplied copy keeps the picture.
    RefPtr<Texture> dropped = handedIn();
    dropped->setPremultipliedImage(nullptr);
    EXPECT_EQ(dropped->getImage().pixels, straight.pixels);

    // A rectangle changes only itself, in both forms.
    RefPtr<Texture> patched = handedIn();
    const Image next = test::makeImage(6, 4, [](int, int) { return Color4B(1, 2, 3, 255); });
    patched->updateRectWithImage(next, 2, 1, 2, 2);
    Image want = straight;
    for (int y = 1; y < 3; ++y)
        std::copy_n(next.pixels.begin() + (y * 6 + 2) * 4, 8,
                    want.pixels.begin() + (y * 6 + 2) * 4);
    EXPECT_EQ(patched->getImage().pixels, want.pixels);
    RefPtr<Texture> wanted = Texture::createWithImage(want);
    EXPECT_TRUE(samePremultiplied(patched.get(), wanted.get()));
    pixman_image_unref(pixels);

    // Null empties the picture.
    read->updateWithPremultipliedImage(nullptr);
    EXPECT_EQ(read->getPixelsWide(), 0);
    EXPECT_EQ(read->getPremultipliedImage(), nullptr);
}

}  // namespace
}  // namespace eng
