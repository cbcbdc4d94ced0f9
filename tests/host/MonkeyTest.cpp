// A random player on every screen and station, on the desktop host's banner lift and a window
// shape that changes with the seed: fingers at random places and times for some minutes of game
// time, then the HUD's way out. A crash or sanitizer report, a map not reached
// a few seconds after the way out, a loop still playing on the map or stored points going down
// fails the case with its seed.
//
// The test command plays a small budget: 6 seeds of a game minute per screen. By hand (the
// binary, not ctest, whose time limit is two minutes a case):
//   MONKEY_SEEDS=1-200 MONKEY_MINUTES=5 build/dev/tests/tests_host --gtest_filter='*Monkey*/spa'
// MONKEY_SEEDS is a count ("20": seeds 1 to 20), a range ("40-60") or a list ("3,17");
// MONKEY_TRACE=1 prints every press.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "host/DesktopJava.h"
#include "stations/hair/MakeHairSelectView.h"
#include "stations/hair/MakeHairToolView.h"
#include "stations/hair/MakeHairView.h"
#include "stations/sauna_spa/SPAView.h"
#include "stations/sauna_spa/SaunaView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Monkey.h"
#include "tests/support/PromoService.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VELMORA_LEAK_CHECK 1
#endif

namespace {

// Seconds after the way out within which the map must be built: the overlay's switch and a
// stage-complete pop-up that ends by itself fit.
constexpr float kWayOutLimit = 6;

std::vector<unsigned> seedsFrom(const char* text) {
    std::vector<unsigned> seeds;
    const std::string list = text && *text ? text : "6";
    const size_t dash = list.find('-');
    if (list.find(',') != std::string::npos) {
        size_t start = 0;
        while (start <= list.size()) {
            const size_t comma = std::min(list.find(',', start), list.size());
            seeds.push_back(static_cast<unsigned>(std::stoul(list.substr(start, comma - start))));
            start = comma + 1;
        }
    } else if (dash != std::string::npos) {
        const unsigned first = static_cast<unsigned>(std::stoul(list.substr(0, dash)));
        const unsigned last = static_cast<unsigned>(std::stoul(list.substr(dash + 1)));
        for (unsigned seed = first; seed <= last; ++seed)
            seeds.push_back(seed);
    } else {
        for (unsigned seed = 1; seed <= std::stoul(list); ++seed)
            seeds.push_back(seed);
    }
    return seeds;
}

float minutesFrom(const char* text) {
    return text && *text ? std::stof(text) : 1.0f;
}

// How far a station got, for the by-hand runs' lines; 0 for a screen without steps.
int stepOf(eng::Node* screen) {
    if (auto* sauna = dynamic_cast<SaunaView*>(screen))
        return sauna->getStep();
    if (auto* spa = dynamic_cast<SPAView*>(screen))
        return spa->getCurrentStep();
    if (auto* salon = dynamic_cast<MakeHairView*>(screen))
        return salon->getMakeStep();
    return 0;
}

// The design window, a tall phone and a wide tablet, in turn by seed.
struct Shape {
    const char* name;
    eng::Size window;
};
constexpr Shape kShapes[] = {
    {"design", {680, 1024}}, {"tall", {720, 1560}}, {"wide", {1536, 2048}}};

// Odd seeds of the spa and the salon begin further in, where random fingers seldom get: the spa
// at a step of the seed's (as the spa's own tests enter one), the salon with a style chosen and
// Next pressed into the styling. What was done, for the run's lines.
std::string headStart(GameHarness& game, unsigned seed) {
    eng::Node* screen = LumoMainLayer::getInstance()->getUINode();
    if (auto* spa = dynamic_cast<SPAView*>(screen)) {
        game.advance(SPAView::kFirstStepDelay);
        const auto step = static_cast<SPA_STEP>(SPA_STEP_SHOWER + (seed / 2) % 12);
        spa->changeStep(step);
        game.advance(0.1f);
        return "step " + std::to_string(step);
    }
    auto* salon = dynamic_cast<MakeHairView*>(screen);
    if (!salon)
        return "none";
    game.advance(1.6f);
    MakeHairSelectView* picker = nullptr;
    for (eng::Node* child : salon->getChildren())
        picker = picker ? picker : dynamic_cast<MakeHairSelectView*>(child);
    eng::Node* pictures = picker ? picker->getUINode()->getChildByName("toufa") : nullptr;
    const int style = 1 + static_cast<int>((seed / 2) % 6);
    eng::Node* picture = nullptr;
    for (eng::Node* child : pictures ? pictures->getChildren() : std::vector<eng::Node*>()) {
        if (child->getName() == "toufa" && child->getTag() == style)
            picture = child;
    }
    if (!picture)
        return "none (no picker)";
    game.tapNode(picture);
    game.advance(1.3f);
    game.tapNode(picker->getUINode()->getChildByName("sure"));
    game.advance(0.6f);
    // Next shows once every washing tool was picked up.
    if (MakeHairToolView* bar = salon->washToolView.get()) {
        for (const char* tool : {"xifaye", "pentou", "chuifengji", "shuzi"}) {
            if (eng::Node* item = bar->getUINode()->findByPath(std::string("tool/tool1/") + tool)) {
                game.touchDown(1, item);
                game.advance(0.1f);
                game.touchUp(1);
                game.advance(0.35f);
            }
        }
    }
    game.tapNode(LumoButtonLayer::getInstance()->getNextButton());
    game.advance(0.6f);
    return "style " + std::to_string(style) + (salon->makeToolView.get() ? ", styling" : "");
}

struct Screen {
    const char* name;
    CURRENTSCENE scene;
};

void PrintTo(const Screen& screen, std::ostream* os) {
    *os << screen.name;
}

// One seed on one screen, in a child process of its own: singletons start fresh, and a crash
// or sanitizer abort of one seed names that seed.
int playSeed(const Screen& screen, unsigned seed, float minutes) {
    return runInChildProcess([&] {
        const Shape& shape = kShapes[seed % std::size(kShapes)];
        std::printf("monkey: %s, seed %u, %.2f game minutes, %s window %.0f x %.0f\n", screen.name,
                    seed, minutes, shape.name, shape.window.width, shape.window.height);
        std::fflush(stdout);
        {
            GameHarness::Options options = GameHarness::withConsent();
            options.window = shape.window;
            options.bannerHeight = host::DesktopJava::kBannerHeight;
            GameHarness game(options);
            game.defineJavaVoid("hideBanner");
            game.java().defineVoidString(eng::javaHelperClassPath(), "onApp");
            game.launch();
            game.http().failTo("http_yinsizhengce", "not here");
            promo_service::loadAll(game, 3, 3, 8);
            LumoScreenManager::getInstance()->changeScene(screen.scene, false);
            game.advance(0.1f);
            if (seed % 2)
                std::printf("monkey: %s, seed %u, head start: %s\n", screen.name, seed,
                            headStart(game, seed).c_str());

            Monkey monkey(game, seed);
            monkey.play(minutes * 60);
            const CURRENTSCENE ended = LumoScreenManager::getInstance()->getCurrentScene();
            const int step = stepOf(LumoMainLayer::getInstance()->getUINode());
            monkey.leave(kWayOutLimit);
            for (const std::string& fault : monkey.faults())
                ADD_FAILURE() << screen.name << ", " << fault;
            std::printf(
                "monkey: %s, seed %u: %d gestures (%d taken), scene %d step %d at the way out, "
                "%zu faults\n",
                screen.name, seed, monkey.gestures(), monkey.claimed(), static_cast<int>(ended),
                step, monkey.faults().size());
        }
#ifdef VELMORA_LEAK_CHECK
        // The child ends without exit handlers, so the leak check runs here.
        if (__lsan_do_recoverable_leak_check() != 0)
            return 98;
#endif
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
}

class MonkeyTest : public ::testing::TestWithParam<Screen> {};

TEST_P(MonkeyTest, RandomFingersThenTheWayOutReachTheMapWithNothingLost) {
    std::vector<unsigned> seeds;
    float minutes = 0;
    try {
        seeds = seedsFrom(std::getenv("MONKEY_SEEDS"));
        minutes = minutesFrom(std::getenv("MONKEY_MINUTES"));
    } catch (const std::exception&) {
        FAIL() << "MONKEY_SEEDS takes a count, a range or a list of seeds (\"20\", \"40-60\", "
                  "\"3,17\") and MONKEY_MINUTES a number of game minutes";
    }
    ASSERT_FALSE(seeds.empty()) << "MONKEY_SEEDS names no seed";
    ASSERT_GT(minutes, 0) << "MONKEY_MINUTES must be more than 0";
    // Every seed runs before the first expectation: a child inherits the parent's failures.
    std::vector<int> codes;
    for (unsigned seed : seeds)
        codes.push_back(playSeed(GetParam(), seed, minutes));
    int clean = 0;
    for (size_t i = 0; i < seeds.size(); ++i) {
        EXPECT_EQ(codes[i], 0) << GetParam().name << ", seed " << seeds[i]
                               << (codes[i] < 0 ? ": the child died by a signal" : "");
        clean += codes[i] == 0;
    }
    std::printf("monkey: %s: %d of %zu seeds clean, %.2f game minutes each\n", GetParam().name,
                clean, seeds.size(), minutes);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MonkeyTest,
    ::testing::Values(Screen{"title", SCENE_HOME}, Screen{"map", SCENE_MAP},
                      Screen{"sauna", SCENE_SAUNA}, Screen{"spa", SCENE_SPA},
                      Screen{"salon", SCENE_MAKE_HAIR}, Screen{"makeup", SCENE_MAKE_UP},
                      Screen{"dressup", SCENE_DRESS_UP}, Screen{"show", SCENE_SHOW}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
