// The app-list service and its icon downloads against the scripted transport, driven the way the
// Java part and the engine drive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Scene.h"
#include "framework/managers/LumoData.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/AppView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PromoService.h"

namespace {

using promo_service::App;
using promo_service::listReply;

// Checks how app lists are requested, read, filtered and retried, and how their icons are fetched,
// shared and dropped. A test reports the installed packages, answers the list requests and then
// reads the public lists and flags of the one shared manager. Once the three lists have been
// loaded, a fetcher node in the scene asks for icons one at a time. To load a list again, a test
// has to undo the remembered state by hand: the request tags and, for a loaded list, its flag and
// entries. Retries run on engine time, so advancing frames drives them.
AppManager* apps() {
    return AppManager::getInstance();
}

// Searches the whole log of the run and says nothing about how often or at which level a line was
// written; warnings() below does that.
bool logged(const std::string& fragment) {
    return eng::Engine::getInstance().getLog().contains(fragment);
}

// Counts everything sent so far under the tag, answered or not, whereas openTags lists only what
// still waits for an answer.
size_t requestsTo(GameHarness& game, const std::string& tag) {
    const auto& all = game.http().getRequests();
    return static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [&tag](const auto& record) { return record.request.tag == tag; }));
}

std::vector<std::string> openTags(GameHarness& game) {
    std::vector<std::string> tags;
    for (const auto& record : game.http().getOpenRequests())
        tags.push_back(record.request.tag);
    return tags;
}

// A launched game with consent already given. The policy request is failed first so that openTags
// shows only requests made by the app service.
class AppListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game.launch();
        // The policy text's request of the launch is no part of these.
        game.http().failTo("http_yinsizhengce", "not here");
        game.advance(0.1f);
    }
    GameHarness game{GameHarness::withConsent()};
};

// --- requests ---------------------------------------------------------------------------------

TEST_F(AppListTest, InstalledAppsRequestTheThreeListsOnceWhileRequestedOrLoaded) {
    // One report of installed apps sends all three list requests, in this order.
    LumoJavaCallbacks::setAppList("a.b");
    EXPECT_EQ(openTags(game), (std::vector<std::string>{AppManager::kXinTag, AppManager::kHuoBaoTag,
                                                        AppManager::kTuiChuTag}));
    const size_t sent = game.http().getRequests().size();
    LumoJavaCallbacks::setAppList("a.b");
    EXPECT_EQ(game.http().getRequests().size(), sent);

    // Only the first list is answered, so the next report meets both cases at once: one list
    // loaded and two still on their way. Neither may be sent again.
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 2));
    LumoJavaCallbacks::setAppList("a.b");
    EXPECT_EQ(game.http().getRequests().size(), sent);
    EXPECT_TRUE(apps()->xinLoaded);
    EXPECT_EQ(apps()->xinApps.size(), 2u);
}

// --- reading a reply --------------------------------------------------------------------------

TEST(ReadApps, MembersOfAnotherTypeReadAsZeroOrEmptyAndNonObjectsAreSkipped) {
    struct Row {
        const char* what;
        const char* element;
        int id;
        const char* name;
        const char* link;
        bool recommend;
    };
    // Only whole numbers that fit an int count as numbers. So 7.5 and 4294967296, which is 2 to
    // the power of 32, read as id 0. The recommend flag is true for any whole number other than 0,
    // here 3 and -1, but not for 0.5 or the string "1".
    const Row rows[] = {
        {"all well typed",
         R"({"app_id":7,"app_name":"N","app_link":"https://s/a?package=p.q","app_image":"i",)"
         R"("ac_image1":"a1","ac_image2":"a2","is_recommend":3})",
         7, "N", "https://s/a?package=p.q", true},
        {"strings as numbers", R"({"app_id":"7","app_name":5,"app_link":[],"is_recommend":"1"})", 0,
         "", "", false},
        {"fraction and null", R"({"app_id":7.5,"app_name":null,"is_recommend":0.5})", 0, "", "",
         false},
        {"id past int", R"({"app_id":4294967296,"is_recommend":-1})", 0, "", "", true},
        {"empty object", R"({})", 0, "", "", false},
    };
    for (const Row& row : rows) {
        std::vector<APP_TYPE> read;
        // Four elements that are not objects stand before the tested one, and the size of 1 below
        // shows that each was skipped without spoiling the rest of the list.
        const std::string body =
            std::string(R"({"data":{"apps":[1,"x",null,[],)") + row.element + "]}}";
        ASSERT_TRUE(AppManager::readApps(body, &read)) << row.what;
        ASSERT_EQ(read.size(), 1u) << row.what;
        EXPECT_EQ(read[0].app_id, row.id) << row.what;
        EXPECT_EQ(read[0].app_name, row.name) << row.what;
        EXPECT_EQ(read[0].app_link, row.link) << row.what;
        EXPECT_EQ(read[0].is_recommend, row.recommend) << row.what;
        // Reading a reply never sets an icon; that is left to the download.
        EXPECT_EQ(read[0].icon, nullptr) << row.what;
    }
}

TEST_F(AppListTest, AReplyThatIsNotAListAddsNothingSetsNoFlagAndIsNotSentAgain) {
    // Nesting this deep has to be refused and not followed level by level, which could use up the
    // stack.
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    // A valid list followed by blanks, which JSON allows, so nothing but the size can be the
    // reason for refusing it.
    const std::string tooLong =
        listReply(promo_service::apps("X", 1)) + std::string(AppManager::kMaxReplyBytes, ' ');
    struct Row {
        const char* what;
        std::string body;
    };
    const Row rows[] = {
        {"not JSON", "<html>"},
        {"trailing garbage", R"({"data":{"apps":[]}} x)"},
        {"deeply nested", nested},
        {"an array", "[]"},
        {"no data", R"({"apps":[]})"},
        {"data not an object", R"({"data":[{"apps":[]}]})"},
        {"apps not an array", R"({"data":{"apps":{"0":{}}}})"},
        {"apps empty", R"({"data":{"apps":[]}})"},
        {"a NUL byte", std::string(R"({"data":{"apps":[]}})") + '\0'},
        {"over the size cap", tooLong},
    };
    LumoJavaCallbacks::setAppList("");
    for (const Row& row : rows) {
        const size_t before = game.http().getRequests().size();
        // A reply that came but held no list leaves its tag noted as requested. Forgetting the
        // tags lets the next row send its own request.
        apps()->requestedListTags.clear();
        apps()->addXinAppHttp();
        ASSERT_TRUE(game.http().respondTo(AppManager::kXinTag, 200, row.body)) << row.what;
        // Two seconds are longer than the first retry delay of one second, so a repeated request
        // would appear in the count below.
        game.advance(2);
        // This also holds for the empty list: a reply without entries does not count as loaded.
        EXPECT_FALSE(apps()->xinLoaded) << row.what;
        EXPECT_TRUE(apps()->xinApps.empty()) << row.what;
        EXPECT_EQ(game.http().getRequests().size(), before + 1) << row.what;
    }
}

TEST_F(AppListTest, AListKeepsAtMostItsFirstTwoHundredEntries) {
    LumoJavaCallbacks::setAppList("");
    promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 250));
    // The entries are named H1 to H250. The cap keeps the front of the list, so the last one held
    // is H200.
    ASSERT_EQ(apps()->huobaoApps.size(), AppManager::kMaxListEntries);
    EXPECT_EQ(apps()->huobaoApps.back().app_name, "H200");
}

TEST(Split, Table) {
    struct Row {
        const char* text;
        std::vector<std::string> pieces;
    };
    // An empty text gives no piece at all, and a separator at the end adds no empty piece after
    // it, while empty pieces at the start and in the middle stay. So "&" gives one empty piece,
    // the one before the separator.
    const Row rows[] = {
        {"", {}},          {"a", {"a"}},  {"a&b", {"a", "b"}}, {"a&&b", {"a", "", "b"}},
        {"&a", {"", "a"}}, {"a&", {"a"}}, {"&", {""}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppManager::split(row.text, '&'), row.pieces) << row.text;
}

TEST(PackageOfLink, Table) {
    struct Row {
        const char* link;
        const char* package;
    };
    // The key must match exactly, so "packages" does not count, and the first match wins. A value
    // ends at a further "=", as in "a.b=c", which gives "a.b". A link without a "?" is read as
    // parameters from its start.
    const Row rows[] = {
        {"https://s/app?id=1&package=a.b", "a.b"},
        {"https://s/app?package=a.b&package=c.d", "a.b"},
        {"https://s/app?package=&id=1", ""},
        {"https://s/app?package", ""},
        {"https://s/app?packages=a.b", ""},
        {"package=a.b", "a.b"},
        {"https://s/app?id=1&&package=a.b=c", "a.b"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppManager::packageOfLink(row.link), row.package) << row.link;
}

// --- filtering ----------------------------------------------------------------------------------

TEST_F(AppListTest, InstalledAppsAreLeftOutAndTheOwnEntrySetsSelfType) {
    // The installed packages arrive as one string separated by commas. Here they are the second
    // app of the list and the game itself.
    LumoJavaCallbacks::setAppList(std::string("org.test.t2,") + AppManager::kOwnPackage);
    std::vector<App> list = promo_service::apps("T", 3);
    list.push_back({"Self", AppManager::kOwnPackage, 0});
    list.push_back({"T1 again", "org.test.t1", 0});  // its link differs: a second entry
    promo_service::answerList(game, AppManager::kTuiChuTag, list);

    std::vector<std::string> names;
    for (const APP_TYPE& app : apps()->tuichuApps)
        names.push_back(app.app_name);
    // T2 and the game's own entry are installed and drop out. The second entry for T1 stays
    // because duplicates are told by link and not by package.
    EXPECT_EQ(names, (std::vector<std::string>{"T1", "T3", "T1 again"}));
    EXPECT_FALSE(apps()->self_type);
    EXPECT_TRUE(logged("AppList : package_name = org.test.t2 is installed"));
    EXPECT_TRUE(logged("tovra_test_self = 0"));
    // Index 1 is T3 once T2 has been left out, so the package belongs to the filtered position and
    // not to that in the reply.
    EXPECT_EQ(apps()->tuichuApps[1].package, "org.test.t3");
}

TEST_F(AppListTest, DuplicateLinksGiveOneEntryAndALoadedListIgnoresLaterReplies) {
    LumoJavaCallbacks::setAppList("");
    // Two entries with different names but the same link; the first one in the reply is kept.
    const std::string one = R"({"app_name":"A","app_link":"https://s/x?package=a.b"})";
    const std::string two = R"({"app_name":"B","app_link":"https://s/x?package=a.b"})";
    ASSERT_TRUE(game.http().respondTo(AppManager::kXinTag, 200,
                                      R"({"data":{"apps":[)" + one + "," + two + "]}}"));
    game.advance(0.02f);
    ASSERT_EQ(apps()->xinApps.size(), 1u);
    EXPECT_EQ(apps()->xinApps[0].app_name, "A");
    // The reply holds no entry for the game's own package, so the flag is true, unlike in the test
    // above.
    EXPECT_TRUE(apps()->self_type);

    // Even with the request forgotten, a loaded list must not grow: the size stays 1 and does not
    // become 4.
    apps()->requestedListTags.clear();
    apps()->addXinAppHttp();
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("Y", 3));
    EXPECT_EQ(apps()->xinApps.size(), 1u);
}

TEST_F(AppListTest, AListWhoseAppsAreAllInstalledIsLoadedAndEmpty) {
    LumoJavaCallbacks::setAppList("org.test.t1,org.test.t2");
    promo_service::answerList(game, AppManager::kTuiChuTag, promo_service::apps("T", 2));
    // The list had entries, so it counts as loaded although the filter left none. A reply whose
    // list is empty from the start sets no flag.
    EXPECT_TRUE(apps()->tuichuLoaded);
    EXPECT_TRUE(apps()->tuichuApps.empty());
}

// --- badges -------------------------------------------------------------------------------------

TEST(NotGoodIndex, Table) {
    struct Row {
        std::vector<int> values;
        int index;
    };
    // The result 666 means that no two sorted values are closer than 2. Equal neighbours give the
    // index of the first, as 0 for {0, 0, 4, ...}; neighbours one apart give the index of the
    // second, as 5 for {..., 8, 9}.
    const Row rows[] = {
        {{0, 2, 4, 6, 8, 10}, 666}, {{10, 8, 6, 4, 2, 0}, 666}, {{0, 1, 4, 6, 8, 10}, 1},
        {{0, 0, 4, 6, 8, 10}, 0},   {{0, 2, 4, 6, 8, 9}, 5},    {{3, 3, 3, 3, 3, 3}, 0},
    };
    for (const Row& row : rows) {
        // Every row needs six values, because the test leaves any slot it does not copy with its
        // value from the row before.
        std::copy(row.values.begin(), row.values.end(), apps()->Bottom_New);
        EXPECT_EQ(apps()->getNotGoodIndex(), row.index);
        // The call also sorts the array in place, which the descending row shows.
        EXPECT_TRUE(std::is_sorted(std::begin(apps()->Bottom_New), std::end(apps()->Bottom_New)));
    }
}

TEST_F(AppListTest, AHotListOfTwentySpreadsItsBadgesAndOneOfTenDrawsThemPlainly) {
    // Fixed seeds make the draws repeatable, and twenty of them try the spreading on different
    // draws.
    for (int seed = 1; seed <= 20; ++seed) {
        std::srand(static_cast<unsigned>(seed));
        // Entries, loaded flag and request tags are reset together. With the flag or the tags left
        // as they were, the hot list would not be loaded anew.
        apps()->huobaoApps.clear();
        apps()->huobaoLoaded = false;
        apps()->requestedListTags.clear();
        apps()->addHuoBaoAppHttp();
        promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 20));
        const int* badges = apps()->Bottom_New;
        for (int i = 0; i < 6; ++i) {
            // Each badge is an index into the list of twenty, so it has to lie between 0 and 19.
            EXPECT_GE(badges[i], 0);
            EXPECT_LT(badges[i], 20);
            if (i) {
                // Sorted and at least 2 apart, so no two badges sit on neighbouring entries.
                EXPECT_GE(badges[i] - badges[i - 1], 2) << "seed " << seed;
            }
        }
    }
    apps()->huobaoApps.clear();
    apps()->huobaoLoaded = false;
    apps()->requestedListTags.clear();
    apps()->addHuoBaoAppHttp();
    promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 10));
    // Six indices that are 2 apart need at least the range 0 to 10, and ten entries offer only 0
    // to 9. So only the ranges are checked here: below 6 for the first badge and below 10 for the
    // others.
    EXPECT_LT(apps()->Bottom_New[0], 6);
    for (int i = 1; i < 6; ++i)
        EXPECT_LT(apps()->Bottom_New[i], 10);
}

// --- the icon fetcher ---------------------------------------------------------------------------

TEST_F(AppListTest, TheFetcherStartsAfterTheLastListAndFetchesOneIconAtATimeFromTheEnd) {
    LumoJavaCallbacks::setAppList("");
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 2));
    promo_service::answerList(game, AppManager::kTuiChuTag, promo_service::apps("T", 3));
    // Two of three lists are there, and half a second of frames must still not start the fetcher.
    game.advance(0.5f);
    EXPECT_EQ(game.scene()->getChildByName(AppManager::kFetcherName), nullptr);
    EXPECT_FALSE(LumoData::getInstance()->getISAPPQUEST());
    promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 2));
    EXPECT_NE(game.scene()->getChildByName(AppManager::kFetcherName), nullptr);
    EXPECT_TRUE(LumoData::getInstance()->getISAPPQUEST());

    std::vector<std::string> order;
    // Seven icons are due, 2 + 3 + 2. The limit of twenty steps ends the loop if the fetcher
    // stalls, and the comparison of the order then fails.
    for (int step = 0; step < 20 && order.size() < 7; ++step) {
        game.advance(0.1f);
        const std::vector<std::string> open = openTags(game);
        // Each request is answered in the step that sees it, so a second open one would mean that
        // the fetcher did not wait.
        ASSERT_LE(open.size(), 1u) << "one request of the fetcher at a time";
        if (open.empty())
            continue;
        order.push_back(open[0]);
        game.http().respondTo(open[0], 200, promo_service::png(4, 4));
    }
    // The exit list comes first, then the "new" and then the "hot" list, each from its last entry
    // to its first.
    EXPECT_EQ(order, (std::vector<std::string>{"tuichu_T3", "tuichu_T2", "tuichu_T1", "xin_X2",
                                               "xin_X1", "huobao_H2", "huobao_H1"}));
    // The seventh reply was given after the last frames of the loop and needs these to reach its
    // entry.
    game.advance(0.1f);
    // A picture smaller than its frame keeps its own size and is not enlarged.
    for (const APP_TYPE& app : apps()->tuichuApps)
        EXPECT_EQ(app.icon->width, 4);
}

TEST_F(AppListTest, IconRequestsOutOfRangeOrAlreadyAskedSendNothingAndSameNamesShareOneImage) {
    LumoJavaCallbacks::setAppList("");
    std::vector<App> list = promo_service::apps("H", 2);
    list.push_back({"H1", "org.other.h1", 0});  // same name, another link
    // Only this list is answered, so the fetcher does not run and the request counts below come
    // from the direct calls alone.
    promo_service::answerList(game, AppManager::kHuoBaoTag, list);
    const size_t before = game.http().getRequests().size();
    // The list has three entries, so -1 and 3 lie just outside its range on either side.
    apps()->addPngHttp3(-1);
    apps()->addPngHttp3(3);
    apps()->addPngHttp(0);  // the "new" list is empty
    EXPECT_EQ(game.http().getRequests().size(), before);
    // Entries 0 and 2 are both named H1 and share the tag huobao_H1. The first call sends, the
    // other two find the request already on its way.
    apps()->addPngHttp3(0);
    apps()->addPngHttp3(2);
    apps()->addPngHttp3(0);
    ASSERT_EQ(game.http().getRequests().size(), before + 1);
    EXPECT_EQ(game.http().getRequests().back().url, "https://icons.test/H1.png");
    game.http().respondTo("huobao_H1", 200, promo_service::png(5, 5));
    game.advance(0.02f);
    ASSERT_NE(apps()->huobaoApps[0].icon, nullptr);
    // The pointers are compared, not the pixels: both entries hold the same image in memory.
    EXPECT_EQ(apps()->huobaoApps[0].icon, apps()->huobaoApps[2].icon);
    // Now the entry has its icon, which is a different reason from the open request above for
    // sending nothing.
    apps()->addPngHttp3(0);
    EXPECT_EQ(game.http().getRequests().size(), before + 1);
}

TEST_F(AppListTest, UnusableIconBytesGiveAValidPlaceholderAndAreNotAskedAgain) {
    // A header that declares 2000 x 2000 and nothing after it: refused before decoding.
    std::string huge = promo_service::png(1, 1).substr(0, 33);
    // In a PNG file bytes 16 to 19 hold the width and 20 to 23 the height, highest byte first.
    // 0x07D0 is 7 * 256 + 208 = 2000.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x07, huge[19] = static_cast<char>(0xD0);
    huge[20] = 0, huge[21] = 0, huge[22] = 0x07, huge[23] = static_cast<char>(0xD0);
    struct Row {
        const char* what;
        std::string body;
        const char* log;
    };
    // The log texts tell the reasons apart, since every row ends with the same placeholder.
    const Row rows[] = {
        {"not a picture", "<html>404</html>", "not a PNG picture"},
        {"empty", "", "not a PNG picture"},
        {"truncated", promo_service::png(16, 16).substr(0, 40), "not a PNG picture"},
        {"larger than 1024", huge, "2000 x 2000 is larger than 1024 x 1024"},
        {"over the size cap", std::string(AppManager::kMaxReplyBytes + 1, 'x'), "more than"},
    };
    LumoJavaCallbacks::setAppList("");
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 5));
    // Row i goes to entry i of the list, whose name is X followed by i + 1, so each entry sees one
    // kind of unusable reply.
    for (size_t i = 0; i < std::size(rows); ++i) {
        apps()->addPngHttp(static_cast<int>(i));
        const std::string tag = "xin_X" + std::to_string(i + 1);
        ASSERT_TRUE(game.http().respondTo(tag, 200, rows[i].body)) << rows[i].what;
        game.advance(0.02f);
        const APP_TYPE& app = apps()->xinApps[i];
        ASSERT_NE(app.icon, nullptr) << rows[i].what;
        // All failures share one placeholder image, so comparing pointers is enough to recognise
        // it.
        EXPECT_EQ(app.icon, AppManager::placeholderIcon()) << rows[i].what;
        EXPECT_FALSE(app.icon->empty()) << rows[i].what;
        EXPECT_TRUE(logged(rows[i].log)) << rows[i].what;
    }
    const size_t before = game.http().getRequests().size();
    // An entry with the placeholder counts as served, so asking again sends nothing.
    apps()->addPngHttp(0);
    EXPECT_EQ(game.http().getRequests().size(), before);
}

// --- retries after failures ---------------------------------------------------------------------

TEST_F(AppListTest, AFailingListIsSentAgainAfterDoublingDelaysDrivenByEngineTime) {
    LumoJavaCallbacks::setAppList("");
    std::vector<double> sentAt{eng::Engine::getInstance().getTotalTime()};
    // 3600 frames of a sixtieth of a second make one minute of engine time, without waiting on a
    // real clock.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        // Fails the request if one is open in this frame. In the other frames there is nothing to
        // fail, so the result is not checked.
        game.http().failTo(AppManager::kXinTag, "connection refused");
        const size_t before = requestsTo(game, AppManager::kXinTag);
        game.advance(1.0f / 60);
        if (requestsTo(game, AppManager::kXinTag) > before)
            sentAt.push_back(eng::Engine::getInstance().getTotalTime());
        // Asked for again while the retry waits: nothing more is queued.
        LumoJavaCallbacks::setAppList("");
    }
    // Sent at 0, then 1, 2, 4, 8 and 16 s after each failure: six in a minute, not thousands.
    ASSERT_EQ(sentAt.size(), 6u);
    // These gaps put the requests at about 0, 1, 3, 7, 15 and 31 seconds. A further doubling to 32
    // would place the next one near 63, after the minute has ended.
    const double gaps[] = {1, 2, 4, 8, 16};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(sentAt[i + 1] - sentAt[i], gaps[i], 0.1) << i;
    EXPECT_TRUE(logged("http fail: connection refused"));

    // A success resets the delay.
    game.advance(40);
    // The 40 seconds before this let the waiting retry go out, so that there is an open request to
    // answer.
    ASSERT_TRUE(promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 1)));
    EXPECT_TRUE(apps()->xinLoaded);
}

TEST_F(AppListTest, AFailingIconTakesThePlaceholderAfterItsRetriesAndHoldsNoOtherBack) {
    LumoJavaCallbacks::setAppList("");
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 3));
    promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 1));
    promo_service::answerList(game, AppManager::kTuiChuTag, promo_service::apps("T", 1));
    for (int frame = 0; frame < 60 * 60; ++frame) {
        // openTags returns a copy, so answering requests inside the loop does not disturb it.
        for (const std::string& tag : openTags(game)) {
            if (tag == "xin_X2")
                game.http().failTo(tag, "HTTP 500");
            else
                game.http().respondTo(tag, 200, promo_service::png(4, 4));
        }
        game.advance(1.0f / 60);
    }
    // X1 comes after X2 in the fetch order, which runs from the end, so its icon shows that a
    // waiting retry does not hold up the rest.
    EXPECT_NE(apps()->xinApps[0].icon, nullptr);
    EXPECT_NE(apps()->xinApps[2].icon, nullptr);
    EXPECT_NE(apps()->huobaoApps[0].icon, nullptr);
    // Tried at 0, 1, 2 and 4 s after each failure, then the placeholder for the run.
    EXPECT_EQ(apps()->xinApps[1].icon, AppManager::placeholderIcon());
    // Four tries with waits of 1, 2 and 4 seconds are over after about 7 seconds. In the rest of
    // the minute nothing more may be sent.
    EXPECT_EQ(requestsTo(game, "xin_X2"), static_cast<size_t>(AppManager::kMaxIconFailures));
    EXPECT_TRUE(logged("xin_X2 failed 4 times; placeholder shown"));
    // One request each: the failures of X2 cause no repeats for its neighbours.
    for (const char* tag : {"xin_X1", "xin_X3", "huobao_H1", "tuichu_T1"})
        EXPECT_EQ(requestsTo(game, tag), 1u) << tag;
}

// Counts the entries of warning level that contain the text; each comparison adds 0 or 1.
size_t warnings(const std::string& fragment) {
    size_t n = 0;
    for (const auto& entry : eng::Engine::getInstance().getLog().getEntries())
        n += entry.level == eng::LogLevel::Warn && entry.text.find(fragment) != std::string::npos;
    return n;
}

// Nothing to download: the entry takes the placeholder at once, with one line, and nothing is
// sent or retried.
TEST_F(AppListTest, AnIconAddressThatIsNotAnHttpUrlTakesThePlaceholderOnce) {
    // An empty address, other schemes, a bare path and a host without a scheme: none of them
    // begins as an http address does.
    const char* addresses[] = {"",
                               "ftp://icons.test/a.png",
                               "file:///etc/passwd",
                               "/icons/a.png",
                               "icons.test/a.png",
                               "javascript:alert(1)"};
    std::string body = R"({"data":{"apps":[)";
    for (size_t i = 0; i < std::size(addresses); ++i) {
        // The id in the link differs per entry, because entries with equal links would be merged
        // into one and the addresses after the first would go untested.
        body += std::string(i ? "," : "") + R"({"app_name":"B)" + std::to_string(i) +
                R"(","app_link":"https://s/a?id=)" + std::to_string(i) + R"(","app_image":")" +
                addresses[i] + R"("})";
    }
    body += "]}}";
    LumoJavaCallbacks::setAppList("");
    ASSERT_TRUE(game.http().respondTo(AppManager::kHuoBaoTag, 200, body));
    promo_service::answerList(game, AppManager::kXinTag, {});
    promo_service::answerList(game, AppManager::kTuiChuTag, {});
    for (int second = 0; second < 60; ++second) {
        game.advance(1);
        // Besides the frames, each entry is asked for directly ten times, 60 calls over six
        // entries. That makes the single warning below a real limit.
        apps()->addPngHttp3(second % static_cast<int>(std::size(addresses)));
    }
    ASSERT_EQ(apps()->huobaoApps.size(), std::size(addresses));
    for (const APP_TYPE& app : apps()->huobaoApps) {
        EXPECT_EQ(app.icon, AppManager::placeholderIcon()) << app.app_image;
        EXPECT_EQ(requestsTo(game, "huobao_" + app.app_name), 0u) << app.app_image;
        // The colon after the name keeps the search to lines about this very entry.
        EXPECT_EQ(warnings("huobao_" + app.app_name + ":"), 1u) << app.app_image;
    }
}

// The exit dialog's list is one of the three the fetcher waits for, whatever the order.
TEST_F(AppListTest, TheFetcherWaitsForTheExitList) {
    LumoJavaCallbacks::setAppList("");
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 2));
    promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 2));
    game.advance(1);
    EXPECT_EQ(game.scene()->getChildByName(AppManager::kFetcherName), nullptr);
    // Only the exit list is open, so no icon request has gone out in the second before.
    EXPECT_EQ(openTags(game), std::vector<std::string>{AppManager::kTuiChuTag});
    promo_service::answerList(game, AppManager::kTuiChuTag, promo_service::apps("T", 2));
    EXPECT_NE(game.scene()->getChildByName(AppManager::kFetcherName), nullptr);
    game.advance(0.05f);
    // The fetcher begins with the list that came last, at its last entry, so its order does not
    // depend on the order of the replies.
    EXPECT_EQ(openTags(game), std::vector<std::string>{"tuichu_T2"});
}

// Three lists of 200 with icons of 1024 x 1024: each decodes at its frame's size, the icons held
// stay within the budget (against some 2.4 GB at full size) and pages and dialogs still fill,
// asking again for what was dropped.
TEST_F(AppListTest, ThreeListsOfLargeIconsStayWithinTheBudgetAndTheViewsStillFill) {
    // Exit icons are decoded at 140 to a side and the others at 120. That is 19,600 or 14,400
    // pixels in place of the 1,048,576 of a full picture.
    for (const char* prefix : {"tuichu_", "xin_", "huobao_"})
        EXPECT_EQ(AppManager::iconSideOf(prefix), prefix[0] == 't' ? 140 : 120);
    LumoJavaCallbacks::setAppList("");
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 200));
    promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 200));
    promo_service::answerList(game, AppManager::kTuiChuTag, promo_service::apps("T", 200));
    const std::string large = promo_service::png(1024, 1024);
    size_t peak = 0;
    // Runs frames and answers the icon requests open in each of them. Icon tags have the form
    // list_name, so tags without an underscore and the list tags that begin with "http_" are
    // passed over.
    auto serve = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            for (const auto& record : game.http().getOpenRequests()) {
                const std::string& tag = record.request.tag;
                if (tag.find('_') == std::string::npos || tag.rfind("http_", 0) == 0)
                    continue;
                game.http().respond(record.id, 200, large);
            }
            game.advance(1.0f / 60);
            // The peak is taken after every frame, so an excess that is gone by the end still
            // counts.
            peak = std::max(peak, apps()->getIconBytes());
        }
    };
    serve(60 * 10);
    EXPECT_LE(peak, AppManager::kIconBudgetBytes);
    // The icons must come close to the budget, or staying below it would prove nothing.
    EXPECT_GT(peak, AppManager::kIconBudgetBytes * 3 / 4);
    size_t held = 0;
    // An entry may be without an icon here, because the budget can drop it again, so the null
    // check is part of the normal case.
    for (const APP_TYPE& app : apps()->tuichuApps) {
        if (!app.icon)
            continue;
        ++held;
        EXPECT_EQ(app.icon->width, 140);
    }
    // The bounds show both sides of the budget: many exit icons are held, yet not all 200.
    EXPECT_GT(held, 50u);
    EXPECT_LT(held, 200u);

    // The more-apps page shows every "new" and "hot" app, asking for what the budget left out.
    AppManager::getInstance()->setisFirst(false);
    AppView* page = AppView::openOnRunningScene();
    // The page now asks for what it shows, and serve keeps adding to the same peak, so the last
    // check covers both phases.
    serve(60 * 20);
    // A slot counts when it is visible and its "kuang" node has a child, which the page adds for
    // the picture.
    size_t filled = 0;
    for (eng::Node* row : page->findUINode("gundong/gengduo")->getChildren())
        for (eng::Node* slot : row->getChildByName("gengduo")->getChildren())
            filled += slot->isVisible() && slot->getChildByName("kuang")->getChildrenCount() > 0;
    EXPECT_EQ(filled, 200u);
    EXPECT_LE(peak, AppManager::kIconBudgetBytes);
}

}  // namespace
