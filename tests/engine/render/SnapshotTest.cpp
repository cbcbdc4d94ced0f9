/*
 * Renders a small node tree to an image, or to a PNG on disk, and checks where a known red pixel
 * lands and which requests are refused. A fresh tree is built for each test, then the snapshot
 * functions run on the scene root, on the sprite alone or on null. Images count rows from the top,
 * while the scene's y grows upwards.
 */
#include "engine/render/Snapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/scene/Sprite.h"
#include "tests/engine/TempDir.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

using test::pixelAt;
using test::solidImage;

class SnapshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A parent moved by (2, 1) holding a red 1 x 1 sprite at its origin.
        parent_->setPosition(2, 1);
        scene_->addChild(parent_);
        sprite_ = Sprite::createWithTexture(
            Texture::createWithImage(solidImage(1, 1, Color4B(255, 0, 0, 255))));
        sprite_->setAnchorPoint(Vec2(0, 0));
        parent_->addChild(sprite_);
    }
    void TearDown() override { AutoreleasePool::drain(); }

    RefPtr<Node> scene_ = Node::create();
    // Only scene_ keeps a counted reference; parent_ and sprite_ are plain pointers, valid while
    // the tree holds them.
    Node* parent_ = Node::create();
    Sprite* sprite_ = nullptr;
};

TEST_F(SnapshotTest, WritesAPngOfTheGivenSize) {
    test::TempDir dir;
    std::string path = dir / "shot.png";
    ASSERT_TRUE(saveSnapshot(scene_.get(), 5, 3, path));

    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    Image loaded;
    ASSERT_TRUE(loaded.loadPng(path));
    EXPECT_EQ(loaded.width, 5);
    EXPECT_EQ(loaded.height, 3);
    // Scene (2, 1) is column 2 of the middle row.
    EXPECT_EQ(pixelAt(loaded, 2, 1), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixelAt(loaded, 2, 2), Color4B(0, 0, 0, 0));
}

TEST_F(SnapshotTest, NodeShowsWhereItsAncestorsPutIt) {
    // The sprite's own position is never set, so column 2 of the middle row comes from the
    // parent's (2, 1).
    Image image = snapshot(sprite_, 5, 3);
    EXPECT_EQ(pixelAt(image, 2, 1), Color4B(255, 0, 0, 255));
}

TEST_F(SnapshotTest, NothingToShoot) {
    test::TempDir dir;
    // A null node or a zero width yields an empty image, not an error.
    EXPECT_TRUE(snapshot(nullptr, 4, 4).empty());
    EXPECT_TRUE(snapshot(scene_.get(), 0, 4).empty());
    EXPECT_FALSE(saveSnapshot(nullptr, 4, 4, dir / "none.png"));
    EXPECT_FALSE(saveSnapshot(scene_.get(), 4, 4, dir / "missing/dir/shot.png"));
}

}  // namespace
}  // namespace eng
