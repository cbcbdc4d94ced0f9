// Achievement points and levels as the player sees them: the level table, awards with their
// sparkles and level-up pop-up, the title bar, the panel and the level-up timeline.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/EngineHarness.h"
#include "engine/ui/BitmapLabel.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ProgressBar.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementOpenView.h"
#include "screens/AchievementTitleView.h"
#include "screens/AchievementView.h"
#include "tests/support/GameHarness.h"

namespace {

using eng::EngineHarness;

// Follows achievement points from the stored total to everything the player sees move. start()
// launches a game, sets the total and then builds a title bar, which registers itself with the
// manager; from there addAchievementNum() stores the points, sends sparkles, refreshes the bar and
// raises the pop-up when a level is crossed. Timed checks advance the clock to a frame or two on
// either side of the expected moment, which is why this frame length appears in so many sums.
// Effects and pop-ups are counted among the children of the effect and UI layers, and sounds in
// the harness's record. The level table is tested on the manager alone.
constexpr float kFrame = 1.0f / 60.0f;

// The size test comes first because the subtraction is unsigned: a suffix longer than the text
// would wrap round and make compare() throw.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Counts the sparkles still in flight, since one that has landed is taken off the layer.
int countSparkles() {
    int count = 0;
    for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        count += sprite && sprite->getFile() == "jiangbei/lizi.png";
    }
    return count;
}

int countParticles(const std::string& file) {
    int count = 0;
    for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren()) {
        auto* particle = dynamic_cast<eng::ParticleSystem*>(child);
        count += particle && endsWith(particle->getFile(), file);
    }
    return count;
}

// Sounds stay in the record after they have played, so a test either expects the full total or
// compares with a count taken earlier.
int countEffects(GameHarness& game, const std::string& file) {
    int count = 0;
    for (const auto& effect : game.audio().getEffects())
        count += endsWith(effect.file, file);
    return count;
}

// Includes hidden pop-ups: one is on the layer from the moment of the award and turns visible
// later.
std::vector<AchievementOpenView*> openViews() {
    std::vector<AchievementOpenView*> views;
    for (eng::Node* child : LumoUiLayer::getInstance()->getChildren()) {
        if (auto* view = dynamic_cast<AchievementOpenView*>(child))
            views.push_back(view);
    }
    return views;
}

template <class T>
T* findIn(eng::Node* root, const std::string& path) {
    return dynamic_cast<T*>(EngineHarness::find(root, path));
}

// A node's position is in its parent's space, so the parent does the conversion.
eng::Vec2 hudAchievementButton() {
    eng::Node* button = LumoButtonLayer::getInstance()->getAchievementButton();
    return button->getParent()->convertToWorldSpace(button->getPosition());
}

// Gives an empty string for a null node too, as the dynamic_cast of null is null.
std::string spriteFile(eng::Node* node) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    return sprite ? sprite->getFile() : "";
}

// A launched game whose main layer shows one achievement title bar, as the map does.
class AchievementScreen : public ::testing::Test {
  protected:
    // Called by each test in place of a SetUp, because the starting total differs. The total is
    // set before the bar is created, so the bar opens on it: start(36) shows 90 % without an
    // animation.
    void start(int points) {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        // The HUD folds its gear menu in its first 0.3 s.
        game->advance(0.5f);
        AchievementManager::getInstance()->setAchievementNum(points);
        bar = eng::createView<AchievementTitleView>();
        ASSERT_NE(bar, nullptr);
        LumoMainLayer::getInstance()->addChild(bar, 100);
        ASSERT_EQ(AchievementManager::getInstance()->getAchievementTitleView(), bar);
    }
    eng::Node* title(const std::string& child) {
        return EngineHarness::find(bar->getUINode(), "title/" + child);
    }
    float percent() { return dynamic_cast<eng::ProgressBar*>(title("progress"))->getPercent(); }
    std::string text() { return dynamic_cast<eng::BitmapLabel*>(title("num"))->getString(); }

    std::unique_ptr<GameHarness> game;
    // Held by the layer it was added to, not by the fixture. After removeFromParent() the tests no
    // longer use it, nor title(), percent() and text(), which go through it.
    AchievementTitleView* bar = nullptr;
};

// A threshold belongs to the step it opens: 39 is still step 1 and 40 is already step 2.
TEST(AchievementLevels, TotalsGiveTheStepInProgress) {
    struct Case {
        // For a total, id is the step in progress, next the size of that step and max the total at
        // which it began. 100 is 40 + 60, so step 3 starts there, and its 80 points last up to
        // 179.
        int total, id, next, max;
    } cases[] = {
        {0, 1, 40, 0},
        {39, 1, 40, 0},
        {40, 2, 60, 40},
        {100, 3, 80, 100},
        {179, 3, 80, 100},
        {1540, 12, 260, 1540},
        {1799, 12, 260, 1540},
        {1800, 13, 1000000000, 1800},
        // Past the sentinel the step in progress stays the last one: never a step of size 0.
        {INT_MAX, 13, 1000000000, 1800},
    };
    // Each case overwrites the total, so the order of the rows does not matter.
    AchievementManager* manager = AchievementManager::getInstance();
    for (const Case& c : cases) {
        manager->setAchievementNum(c.total);
        EXPECT_EQ(manager->getNextAchievementID(), c.id) << c.total;
        EXPECT_EQ(manager->getNextAchievementNum(), c.next) << c.total;
        EXPECT_EQ(manager->getAchievementMaxNum(), c.max) << c.total;
    }
    // The show's lookups name dress-up items; no step carries a name.
    EXPECT_EQ(manager->getIsAchievenmentNode("toufa", 11), 0);
    EXPECT_EQ(manager->getIsAchievenmentNode("yifu", 7), 0);
}

TEST_F(AchievementScreen, OneCallAcrossTwoLevelsRaisesOnePopUpAfter2_2s) {
    start(30);
    // The second and third arguments are the world point the sparkles burst from, the last two the
    // point the pop-up's badge starts from. 30 + 70 = 100 crosses both 40 and 100 in one call.
    AchievementManager::getInstance()->addAchievementNum(70, 340, 512, 0, 0);
    // Stored at once.
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), 100);
    EXPECT_EQ(countSparkles(), AchievementManager::kSparkles);
    // The pop-up is created with the award and waits hidden, so a second one for the other level
    // would be seen here already.
    ASSERT_EQ(openViews().size(), 1u);
    EXPECT_FALSE(openViews()[0]->isVisible());

    // The last sparkle lands 1.1 s after the call.
    game->advance(1.1f + kFrame);
    EXPECT_EQ(countSparkles(), 0);
    // Each sparkle plays one sound and leaves one burst where it lands.
    EXPECT_EQ(countEffects(*game, "doudou.mp3"), 10);
    EXPECT_EQ(countParticles("baozha_xin.plist"), 10);

    // The clock now stands two frames before 2.2 s, and the three frames below bring it one frame
    // past.
    game->advance(2.2f - 1.1f - 3 * kFrame);
    EXPECT_FALSE(openViews()[0]->isVisible());
    game->advance(3 * kFrame);
    ASSERT_EQ(openViews().size(), 1u);
    AchievementOpenView* open = openViews()[0];
    EXPECT_TRUE(open->isVisible());
    int shown = 0;
    for (eng::Node* child : open->getUINode()->getChildren()) {
        // Every level has its badge among the children, tagged with its number; just one may be
        // visible.
        if (child->getName() == "chengjiu" && child->isVisible()) {
            ++shown;
            EXPECT_EQ(child->getTag(), 2) << "the badge of the last level reached";
        }
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(AchievementScreen, AwardWithoutBurstOrWithoutBarHasNoSparkles) {
    start(0);
    // A burst point of 0,0 asks for no sparkles, and the bar then shows the new total at once: 10
    // of 40 is 25 %.
    AchievementManager::getInstance()->addAchievementNum(10, 0, 0, 0, 0);
    EXPECT_EQ(countSparkles(), 0);
    EXPECT_EQ(text(), "10/40");
    EXPECT_FLOAT_EQ(percent(), 25);
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), 10);

    // Inside a station the map's bar is gone: points are still added and stored.
    bar->removeFromParent();
    // The bar takes back its registration as it leaves, so the manager is not left with a pointer
    // to a removed node.
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementTitleView(), nullptr);
    AchievementManager::getInstance()->addAchievementNum(10, 340, 512, 0, 0);
    EXPECT_EQ(countSparkles(), 0);
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), 20);
    // Runs past the time at which sparkles would land, to show that nothing scheduled still
    // reaches for the bar.
    game->advance(1.5f);
}

TEST_F(AchievementScreen, SparklesStillLandInAWindowWithNoWidth) {
    start(0);
    // A window folded away to nothing: the random first leg has no width to draw from.
    eng::Engine::getInstance().getWindow().setSize(eng::Size(0, 1024));
    // Same award as in a normal window, with the same outcome: all sparkles fly, land and sound.
    AchievementManager::getInstance()->addAchievementNum(10, 340, 512, 0, 0);
    EXPECT_EQ(countSparkles(), AchievementManager::kSparkles);
    game->advance(1.1f + kFrame);
    EXPECT_EQ(countSparkles(), 0);
    EXPECT_EQ(countEffects(*game, "doudou.mp3"), 10);
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), 10);
}

// The three totals are each the very start of a step, so the percentage is 0 in every row. The
// first step has no star before it and the last none after it.
TEST_F(AchievementScreen, BarShowsTheStepAndItsStars) {
    struct Case {
        int total;
        const char* text;
        const char* start;  // empty: hidden
        const char* end;
    } cases[] = {
        {0, "0/40", "", "jiangbei/xing13.png"},
        {100, "0/80", "jiangbei/xing14.png", "jiangbei/xing15.png"},
        {1800, "0/1000000000", "jiangbei/xing24.png", ""},
    };
    start(0);
    for (const Case& c : cases) {
        AchievementManager::getInstance()->setAchievementNum(c.total);
        // With false the bar goes straight to its final state; the checks below run without
        // advancing a frame.
        bar->changeNum(false);
        EXPECT_EQ(text(), c.text) << c.total;
        EXPECT_FLOAT_EQ(percent(), 0) << c.total;
        eng::Node* first = title("start");
        eng::Node* last = title("end");
        // The first character is compared with the terminator, so an empty string in the table
        // expects a hidden star.
        EXPECT_EQ(first->isVisible(), *c.start != 0) << c.total;
        if (*c.start) {
            EXPECT_EQ(spriteFile(first), c.start) << c.total;
        }
        EXPECT_EQ(last->isVisible(), *c.end != 0) << c.total;
        if (*c.end) {
            EXPECT_EQ(spriteFile(last), c.end) << c.total;
        }
    }
}

TEST_F(AchievementScreen, AnimatedRefreshWrapsPast100) {
    start(36);
    ASSERT_FLOAT_EQ(percent(), 90);
    // 36 of 40 to 12 of 60: from 90 % to 20 %, running through 100 and on from 0.
    AchievementManager::getInstance()->addAchievementNum(16, 340, 512, 0, 0);
    EXPECT_EQ(countEffects(*game, "guzhang.mp3"), 1);
    float highest = 0;
    bool wrapped = false;
    float previous = percent();
    // Sampled frame by frame for 2.5 s, because the wrap shows only as a single drop between two
    // neighbouring samples.
    for (int frame = 0; frame < 150; ++frame) {
        game->advance(kFrame);
        const float now = percent();
        highest = std::max(highest, now);
        wrapped = wrapped || now < previous;
        previous = now;
    }
    EXPECT_TRUE(wrapped);
    // The bar has to be seen nearly full before it restarts and must not run beyond 100.
    EXPECT_GT(highest, 99.5f);
    EXPECT_LE(highest, 100.0f);
    // The overshoot of the wrapping tick is dropped: a little short of 20.
    EXPECT_NEAR(percent(), 20, 0.5f);
    EXPECT_LE(percent(), 20.0f);
    EXPECT_EQ(text(), "12/60");
}

TEST_F(AchievementScreen, NewRefreshReplacesOneStillRunning) {
    start(0);
    AchievementManager::getInstance()->addAchievementNum(10, 340, 512, 0, 0);
    game->advance(0.3f);
    // The second award comes while the first is still being shown. If both refreshes kept adding,
    // the bar would run past the 50 % that 20 of 40 makes.
    AchievementManager::getInstance()->addAchievementNum(10, 340, 512, 0, 0);
    game->advance(2.5f);
    EXPECT_NEAR(percent(), 50, 0.5f);
}

TEST_F(AchievementScreen, LaterBarKeepsItsRegistrationWhenAnEarlierOneLeaves) {
    start(0);
    AchievementTitleView* second = eng::createView<AchievementTitleView>();
    LumoUiLayer::getInstance()->addChild(second);
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementTitleView(), second);
    // The earlier bar may clear the registration only if it is still the registered one; clearing
    // it regardless would cut off the second bar.
    bar->removeFromParent();
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementTitleView(), second);
    second->removeFromParent();
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementTitleView(), nullptr);
}

TEST_F(AchievementScreen, LevelUpTimeline) {
    start(30);
    const eng::Vec2 from(100, 200);
    // 30 + 10 reaches exactly 40, so the first level's badge comes up. The 0,0 burst point leaves
    // the sparkles out, and the badge starts at 100,200.
    AchievementManager::getInstance()->addAchievementNum(10, 0, 0, 100, 200);
    game->advance(2.2f + kFrame);
    ASSERT_EQ(openViews().size(), 1u);
    AchievementOpenView* open = openViews()[0];
    eng::Node* badge = open->getUINode()->getChildByTag(1);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(countEffects(*game, "hecai.mp3"), 1);
    const float scale = badge->getScale();
    // Starts from the given world point.
    const eng::Vec2 start = badge->getParent()->convertToWorldSpace(badge->getPosition());
    // The check runs about a frame after the flight has begun, so the badge has already left its
    // starting point a little.
    EXPECT_NEAR(start.x, from.x, 15);
    EXPECT_NEAR(start.y, from.y, 15);
    eng::Node* rays = open->getUINode()->getChildByName("guang");
    const float turned = rays->getRotation();
    EXPECT_GT(turned, 0);

    // At its place after 1 s, then three pulses of 1 s.
    game->advance(1.0f);
    const eng::Vec2 place = badge->getPosition();
    game->advance(0.5f);
    // Halfway through the first pulse the badge is at its largest, one and a half times its scale,
    // and must not have moved.
    EXPECT_NEAR(badge->getScale(), scale * 1.5f, scale * 0.05f);
    EXPECT_EQ(badge->getPosition(), place);
    // This adds up to 4 s since the pop-up appeared: 1 s of flight and three pulses, with the
    // scale back where it began.
    game->advance(2.5f);
    EXPECT_NEAR(badge->getScale(), scale, scale * 0.05f);

    // Then the flight into the HUD's achievements button, shrinking and trailing sparkles.
    eng::WeakPtr<AchievementOpenView> alive(open);
    const eng::Vec2 before = badge->getParent()->convertToWorldSpace(badge->getPosition());
    game->advance(0.5f);
    EXPECT_NEAR(badge->getScale(), scale * 0.5f, scale * 0.05f);
    const eng::Vec2 button = hudAchievementButton();
    const eng::Vec2 now = badge->getParent()->convertToWorldSpace(badge->getPosition());
    // Half a second is the middle of the last 1 s flight, so the badge should be midway between
    // its place and the button, at half its scale.
    EXPECT_NEAR(now.x, (before.x + button.x) / 2, 10);
    EXPECT_NEAR(now.y, (before.y + button.y) / 2, 10);
    bool trail = false;
    for (eng::Node* child : badge->getChildren()) {
        // The trail is a child of the badge, which makes it travel along.
        auto* particle = dynamic_cast<eng::ParticleSystem*>(child);
        trail = trail || (particle && endsWith(particle->getFile(), "gensui.plist"));
    }
    EXPECT_TRUE(trail);
    // The pop-up removes itself 5 s after it was shown, as the badge reaches the button.
    game->advance(0.5f - 2 * kFrame);
    ASSERT_NE(alive.get(), nullptr);
    game->advance(2 * kFrame);
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(AchievementScreen, PanelFromTheBarShowsReachedBadgesAndHighlightsTaps) {
    // 100 points are the start of step 3, so badges 1 and 2 are reached and the stars match those
    // the bar shows for the same total.
    start(100);
    ASSERT_TRUE(game->tapNode(title("di")));
    AchievementView* panel = nullptr;
    for (eng::Node* child : LumoUiLayer::getInstance()->getChildren())
        panel = panel ? panel : dynamic_cast<AchievementView*>(child);
    ASSERT_NE(panel, nullptr);
    // Lets the panel finish opening before its nodes are tapped.
    game->advance(0.6f);
    eng::Node* ui = panel->getUINode();

    // Two levels reached: their badges show uncovered.
    for (eng::Node* cover : ui->getChildByName("chengjiu_hui")->getChildren())
        EXPECT_EQ(cover->isVisible(), cover->getTag() >= 3) << cover->getTag();
    EXPECT_EQ(spriteFile(ui->getChildByName("start")), "jiangbei/xing14.png");
    EXPECT_EQ(spriteFile(ui->getChildByName("end")), "jiangbei/xing15.png");

    // Badge 1 is highlighted on opening; a covered badge highlights like any other.
    auto glowAt = [&]() {
        eng::Node* glow = ui->getChildByName("select_par");
        // With no highlight this gives a point where no badge lies, so the comparison fails
        // cleanly instead of going through a null pointer.
        return glow ? glow->getPosition() : eng::Vec2(-1, -1);
    };
    eng::Node* badges = ui->getChildByName("chengjiu");
    EXPECT_EQ(glowAt(), badges->getChildByTag(1)->getPosition());
    // Taken before the tap, since only the sound added by the tap matters.
    const int sounds = countEffects(*game, "doudou.mp3");
    EXPECT_TRUE(game->tapNode(badges->getChildByTag(5)));
    EXPECT_EQ(glowAt(), badges->getChildByTag(5)->getPosition());
    EXPECT_EQ(countEffects(*game, "doudou.mp3"), sounds + 1);
    // Looking up by name finds one node at most, so the children are counted to show that the old
    // highlight was removed when the new one came.
    int glows = 0;
    for (eng::Node* child : ui->getChildren())
        glows += child->getName() == "select_par";
    EXPECT_EQ(glows, 1);

    // The panel takes every touch before the screen below; close pops it out.
    EXPECT_TRUE(game->tap({5, 5}));
    EXPECT_TRUE(game->tapNode(ui->getChildByName("close")));
    // The pop-out lasts 0.5 s; two more frames let the removal take place. The panel pointer is
    // not used from here on, and the layer is searched by type instead.
    game->advance(0.5f + 2 * kFrame);
    for (eng::Node* child : LumoUiLayer::getInstance()->getChildren())
        EXPECT_EQ(dynamic_cast<AchievementView*>(child), nullptr);
}

}  // namespace
