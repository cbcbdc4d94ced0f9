// The app lists and icons against a real HTTP server on 127.0.0.1 inside the test process, which
// counts what reaches it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/CurlTransport.h"
#include "engine/net/HttpClient.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "platform/promo/AppManager.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PromoService.h"

namespace {

// Runs the game on the test thread and the server on its own thread. The request handlers run on
// the server's side, so order and hits are touched only under the mutex, and the two values used
// without it, failing and icons, are atomic.
class AppListServer : public ::testing::Test {
  protected:
    void SetUp() override {
        // Records the list type before looking at failing, so that refused requests are counted
        // too; the retry test depends on that.
        server.Get(
            "/port/api/appList", [this](const httplib::Request& req, httplib::Response& res) {
                const std::string type = req.get_param_value("type");
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(type);
                    ++hits[type];
                }
                if (failing) {
                    res.status = 500;
                    return;
                }
                // Type 1 is answered with T names, type 2 with X names and any other with H names.
                // In these tests the third type is 5.
                const char* prefix = type == "1" ? "T" : type == "2" ? "X" : "H";
                // The shared test data points its icons at another host. The 19 characters
                // replaced are exactly the length of that host prefix, and the loop ends because
                // the local address put in its place does not contain it.
                std::string body = promo_service::listReply(promo_service::apps(prefix, 3));
                // The icons live on this server.
                for (size_t at; (at = body.find("https://icons.test/")) != std::string::npos;)
                    body.replace(at, 19, base + "/icons/");
                res.set_content(body, "application/json");
            });
        server.Get(R"(/icons/(.+))", [this](const httplib::Request&, httplib::Response& res) {
            ++icons;
            res.set_content(promo_service::png(12, 10), "image/png");
        });
        // The system picks a free port, and base must be complete before the server thread starts,
        // because the list handler reads it without a lock.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        base = "http://127.0.0.1:" + std::to_string(port);
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();

        // The launch sends its own request through the scripted transport. Only afterwards is the
        // client swapped for one that uses real sockets, so that request never reaches the server
        // and does not count as in flight here.
        game.launch();
        eng::HttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.totalTimeoutMs = 5000;
        auto client =
            std::make_unique<eng::HttpClient>(std::make_unique<eng::CurlTransport>(limits));
        client->setServiceBaseUrl(base);
        eng::Engine::getInstance().setHttpClient(std::move(client));
    }
    void TearDown() override {
        // The stop has to come before the join: the thread stays in listen_after_bind until the
        // server is stopped. Without the join, destroying a running std::thread would end the
        // process.
        server.stop();
        thread.join();
    }

    // One frame; while requests are on their way it waits for them on the wall clock, capped.
    void frame() {
        // Engine time and network time are independent here. Without this wait, many frames could
        // pass before a local reply arrived. The cap is 2000 sleeps of 0.5 ms, about one second,
        // so a lost reply cannot hang the test.
        for (int i = 0; i < 2000 && eng::Engine::getInstance().getHttpClient().inFlight() > 0;
             ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            eng::Engine::getInstance().getHttpClient().poll();
        }
        game.advance(1.0f / 60);
    }

    GameHarness game{GameHarness::withConsent()};
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string base;
    std::atomic<bool> failing{false};
    std::atomic<int> icons{0};
    std::mutex mutex;
    std::vector<std::string> order;
    std::map<std::string, int> hits;
};

TEST_F(AppListServer, EachListOnceThenEveryIconOnce) {
    LumoJavaCallbacks::setAppList("org.test.h2");
    AppManager* apps = AppManager::getInstance();
    // Eight icons are due: three T, three X and two H, since H2 is installed. The loop gives up
    // after 600 frames, ten seconds of engine time.
    for (int i = 0; i < 600 && icons < 8; ++i)
        frame();
    // Half a second more of engine time, in which a repeated request for a list or an icon would
    // push the counts past the expected ones.
    for (int i = 0; i < 30; ++i)
        frame();
    {
        // Each list once; the three go out together, so they may arrive in any order.
        std::lock_guard<std::mutex> lock(mutex);
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "5"}));
    }
    EXPECT_EQ(apps->tuichuApps.size(), 3u);
    EXPECT_EQ(apps->xinApps.size(), 3u);
    ASSERT_EQ(apps->huobaoApps.size(), 2u);  // H2 is installed
    EXPECT_EQ(icons, 8);
    for (const auto* list : {&apps->tuichuApps, &apps->xinApps, &apps->huobaoApps}) {
        for (const APP_TYPE& app : *list) {
            ASSERT_NE(app.icon, nullptr) << app.app_name;
            EXPECT_EQ(app.icon->width, 12);
            EXPECT_EQ(app.icon->height, 10);
        }
    }
}

TEST_F(AppListServer, AFailingServerIsAskedAFewTimesAMinuteNotEveryFrame) {
    // Set before the app list is handed over, because that call sends the first requests.
    failing = true;
    LumoJavaCallbacks::setAppList("");
    // 3600 frames are one minute of engine time, which is the clock the retries follow; the wall
    // clock time is much shorter.
    for (int i = 0; i < 60 * 60; ++i)
        frame();
    std::lock_guard<std::mutex> lock(mutex);
    // At 0, 1, 3, 7, 15 and 31 s.
    for (const char* type : {"1", "2", "5"}) {
        // Six requests are expected, and the bounds leave one on either side for delays that start
        // only when the failure has come in.
        EXPECT_GE(hits[type], 5) << type;
        EXPECT_LE(hits[type], 7) << type;
    }
}

}  // namespace
