/*
 * Checks the geometry behind tap tests: bounding boxes, conversions between world and node space,
 * and rectangle overlap. A world point is taken into the parent's space and compared with the
 * node's box there, so every ancestor's transform counts. The tests build small trees, most of
 * them under a harness scene, and compare with positions worked out by hand. Zero scales get cases
 * of their own because such a transform cannot be inverted. Angles are in degrees and turn
 * clockwise, with y growing upwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"

using namespace eng;

namespace {

// The game's tap test: the point in the parent's space inside the bounding box, edges included.
bool hits(Node* node, const Vec2& world) {
    // The box is expressed in the parent's space, so the point must be converted by the parent,
    // not by the node. The node has to have a parent.
    return node->getBoundingBox().containsPoint(node->getParent()->convertToNodeSpace(world));
}

// Points are in world space. parentScale goes on the parent; scale, rotation and anchor go on the
// node itself.
struct HitCase {
    std::string name;
    Vec2 parentScale;
    Vec2 scale;
    float rotation;
    Vec2 anchor;
    std::vector<Vec2> inside;
    std::vector<Vec2> outside;
};

// A 100 x 50 node placed at (300, 400) inside a parent at (100, 100).
TEST(HitGeometry, PointsInsideAndOutsideTheTransformedBox) {
    EngineHarness harness;
    // Unscaled, the node's origin is at world (100 + 300, 100 + 400) = (400, 500) and its far
    // corner at (500, 550). A centred anchor moves that back by half the size, to (350, 475) up to
    // (450, 525). A clockwise quarter turn maps the box to x 400 to 450 and y 400 to 500. A parent
    // scale of 2 doubles the node's offset as well as its size: 100 + 2 * 300 = 700 and 100 + 2 *
    // 400 = 900.
    const std::vector<HitCase> cases = {
        {"plain, edges inclusive",
         {1, 1},
         {1, 1},
         0,
         {0, 0},
         {{400, 500}, {500, 550}, {450, 520}, {400, 550}},
         {{399.9f, 500}, {500.1f, 500}, {450, 550.1f}}},
        {"centred anchor",
         {1, 1},
         {1, 1},
         0,
         {0.5f, 0.5f},
         {{350, 475}, {450, 525}},
         {{451, 500}, {349, 500}}},
        {"negative x scale mirrors to the left",
         {1, 1},
         {-1, 1},
         0,
         {0, 0},
         {{300, 500}, {400, 550}, {350, 520}},
         {{401, 520}, {450, 520}}},
        {"negative y scale mirrors down",
         {1, 1},
         {1, -1},
         0,
         {0, 0},
         {{450, 450}, {400, 500}},
         {{450, 520}}},
        {"rotated 90 clockwise",
         {1, 1},
         {1, 1},
         90,
         {0, 0},
         {{420, 420}, {440, 401}},
         {{420, 520}, {460, 420}}},
        {"scaled parent",
         {2, 2},
         {1, 1},
         0,
         {0, 0},
         {{700, 900}, {900, 1000}},
         {{699, 900}, {901, 1000}}},
        {"scale 0 ancestor never hits",
         {0, 0},
         {1, 1},
         0,
         {0, 0},
         {},
         {{100, 100}, {400, 500}, {0, 0}}},
        {"scale 0 on one axis of an ancestor never hits",
         {1, 0},
         {1, 1},
         0,
         {0, 0},
         {},
         {{100, 100}, {400, 500}}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setPosition(100, 100);
        parent->setScale(c.parentScale.x, c.parentScale.y);
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setAnchorPoint(c.anchor);
        node->setPosition(300, 400);
        node->setScale(c.scale.x, c.scale.y);
        node->setRotation(c.rotation);
        harness.scene()->addChild(parent);
        parent->addChild(node);
        for (const Vec2& p : c.inside)
            EXPECT_TRUE(hits(node, p)) << p.x << "," << p.y;
        for (const Vec2& p : c.outside)
            EXPECT_FALSE(hits(node, p)) << p.x << "," << p.y;
        // Takes this case's subtree out again so the scene does not collect nodes from one case to
        // the next.
        parent->removeFromParent();
    }
}

TEST(HitGeometry, BoundingBoxOfRotatedAndMirroredNodes) {
    EngineHarness harness;
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(0, 0);
    node->setRotation(90);
    Rect box = node->getBoundingBox();
    // The quarter turn swaps the sides: 100 x 50 about its centre becomes 50 wide and 100 high.
    EXPECT_NEAR(box.getMinX(), -25, 1e-4);
    EXPECT_NEAR(box.getMaxX(), 25, 1e-4);
    EXPECT_NEAR(box.getMinY(), -50, 1e-4);
    EXPECT_NEAR(box.getMaxY(), 50, 1e-4);
    node->setRotation(0);
    // A mirrored node still needs a box with positive width: corners at 100 and -100 give minimum
    // -100 and width 200.
    node->setScale(-2, 1);
    box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), -100, 1e-4);
    EXPECT_NEAR(box.size.width, 200, 1e-4);
    harness.scene()->addChild(node);
}

TEST(HitGeometry, ConversionsRoundTripAndCachesFollowAncestorChanges) {
    EngineHarness harness;
    Node* a = Node::create();
    Node* b = Node::create();
    harness.scene()->addChild(a);
    a->addChild(b);
    a->setPosition(10, 20);
    a->setRotation(30);
    b->setPosition(5, 5);
    b->setScale(1.5f, -0.5f);
    // This first conversion also fills the cached transforms, so the later move of a tests that
    // they are refreshed and not merely computed for the first time.
    const Vec2 world = b->convertToWorldSpace(Vec2(7, 3));
    const Vec2 back = b->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 7, 1e-3);
    EXPECT_NEAR(back.y, 3, 1e-3);
    // A change up the chain reaches the cached world transform of the descendants.
    a->setPosition(110, 20);
    const Vec2 moved = b->convertToWorldSpace(Vec2(7, 3));
    EXPECT_NEAR(moved.x - world.x, 100, 1e-3);
    EXPECT_NEAR(moved.y, world.y, 1e-3);
}

TEST(HitGeometry, WorldPositionGoesThroughTheParentOnly) {
    EngineHarness harness;
    Node* a = Node::create();
    Node* b = Node::create();
    // b's (3, 4) is doubled to (6, 8), turned to (8, -6) and moved by (10, 20), giving (18, 14).
    a->setPosition(10, 20);
    a->setScale(2);
    a->setRotation(90);
    b->setPosition(3, 4);
    b->setScale(5);
    b->setRotation(45);
    // Without a parent the position is already in world space.
    EXPECT_EQ(b->getWorldPosition().x, 3);
    EXPECT_EQ(b->getWorldPosition().y, 4);
    a->addChild(b);
    harness.scene()->addChild(a);
    // b's own scale and turn do not move its origin; a's do. Clockwise 90: (x, y) -> (y, -x).
    EXPECT_NEAR(b->getWorldPosition().x, 10 + 2 * 4, 1e-3);
    EXPECT_NEAR(b->getWorldPosition().y, 20 - 2 * 3, 1e-3);
}

TEST(HitGeometry, SingularTransformsGiveFiniteFarPoints) {
    EngineHarness harness;
    Node* a = Node::create();
    a->setScale(0);
    Node* b = Node::create();
    b->setContentSize(Size(10, 10));
    a->addChild(b);
    harness.scene()->addChild(a);
    EXPECT_FALSE(b->hasInvertibleWorldTransform());
    // With no inverse to apply, the result must still be finite, yet lie outside a rectangle
    // reaching from -1e30 to 1e30 on both axes. A point that far off misses any box of ordinary
    // size, which agrees with the scale 0 cases of the tap test.
    const Vec2 p = b->convertToNodeSpace(Vec2(0, 0));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_FALSE(Rect(-1e30f, -1e30f, 2e30f, 2e30f).containsPoint(p));
}

TEST(HitGeometry, RectTestsIncludeEdgesAndTouching) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool touches;
    };
    // A shared corner or edge counts as touching, and so does a rectangle of zero size inside or
    // on the edge. A gap of 0.01 does not.
    for (const Case& c :
         {Case{{10, 10, 5, 5}, true}, Case{{10.01f, 0, 5, 5}, false}, Case{{-5, -5, 5, 5}, true},
          Case{{5, 5, 0, 0}, true}, Case{{3, 11, 1, 1}, false}, Case{{10, 5, 0, 0}, true}}) {
        EXPECT_EQ(r.intersectsRect(c.other), c.touches)
            << c.other.origin.x << "," << c.other.origin.y;
        // Overlap must not depend on which rectangle is asked.
        EXPECT_EQ(c.other.intersectsRect(r), c.touches);
    }
    EXPECT_TRUE(r.containsPoint({0, 10}));
    EXPECT_FALSE(r.containsPoint({0, 10.001f}));
}

}  // namespace
