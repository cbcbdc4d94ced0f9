// The policy request against a real HTTP server on 127.0.0.1 inside the test
// process, which counts what reaches it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/net/CurlTransport.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/EngineHarness.h"
#include "platform/consent/YinSiZhengCeManager.h"

namespace {

class YinSiZhengCeServer : public ::testing::Test {
  protected:
    void SetUp() override {
        server.set_keep_alive_max_count(1);
        server.Get("/port/api/protocal",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       ++requests;
                       std::unique_lock<std::mutex> lock(mutex);
                       opened.wait_for(lock, std::chrono::seconds(10), [this] { return open; });
                       if (req.get_param_value("p_type") != "1" || status != 200) {
                           res.status = req.get_param_value("p_type") != "1" ? 400 : status;
                           return;
                       }
                       res.set_content(body, "application/json");
                   });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();

        eng::HttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.totalTimeoutMs = 5000;
        auto client =
            std::make_unique<eng::HttpClient>(std::make_unique<eng::CurlTransport>(limits));
        client->setServiceBaseUrl("http://127.0.0.1:" + std::to_string(port));
        eng::Engine::getInstance().setHttpClient(std::move(client));
    }
    void TearDown() override {
        setGate(true);
        server.stop();
        thread.join();
    }

    void setGate(bool isOpen) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = isOpen;
        }
        opened.notify_all();
    }
    void answer(int code, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        status = code;
        body = text;
    }
    // Runs frames until `done` holds; the server answers on its own threads
    // meanwhile, so this waits on the wall clock in small steps, with a cap.
    bool runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            if (done())
                return true;
            engine.advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    static size_t inFlight() { return eng::Engine::getInstance().getHttpClient().inFlight(); }

    eng::EngineHarness engine;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> requests{0};
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    int status = 200;
    std::string body;
};

TEST_F(YinSiZhengCeServer, OneRequestInFlightAFailureClearsTheFlag) {
    YinSiZhengCeManager* service = YinSiZhengCeManager::getInstance();
    answer(200, "{\"data\":{\"p_content\":\"<p>first</p>\"}}");
    setGate(false);
    service->addYinSiHttp();
    ASSERT_TRUE(runUntil([&] { return requests == 1; }));
    // Asked again while the server holds the first: nothing more reaches it.
    for (int i = 0; i < 20; ++i) {
        service->addYinSiHttp();
        engine.advanceFrames(1);
    }
    EXPECT_EQ(requests, 1);
    setGate(true);
    ASSERT_TRUE(runUntil([] { return inFlight() == 0; }));
    EXPECT_EQ(service->getYinSiNeiRong(), "first\n");
    EXPECT_EQ(requests, 1);

    // A failure logs and clears the flag; the text stays.
    answer(503, "");
    service->addYinSiHttp();
    ASSERT_TRUE(runUntil([] { return inFlight() == 0; }));
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(eng::Engine::getInstance().getLog().contains("http fail: HTTP 503"));
    EXPECT_EQ(service->getYinSiNeiRong(), "first\n");
    answer(200, "{\"data\":{\"p_content\":\"second\"}}");
    service->addYinSiHttp();
    ASSERT_TRUE(runUntil([] { return inFlight() == 0; }));
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(service->getYinSiNeiRong(), "second\n");
}

// The game's requests go out with the HTTP layer's default body cap of 1 MiB: a larger reply is
// a failed request, a reply at the cap is read.
TEST_F(YinSiZhengCeServer, RepliesOverOneMebibyteFailAndKeepTheText) {
    YinSiZhengCeManager* service = YinSiZhengCeManager::getInstance();
    auto replyOfSize = [](size_t bytes) {
        const std::string head = "{\"data\":{\"p_content\":\"";
        const std::string tail = "\"}}";
        return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
    };
    answer(200, replyOfSize(eng::HttpClient::kMaxBodyBytes));
    service->addYinSiHttp();
    ASSERT_TRUE(runUntil([] { return inFlight() == 0; }));
    const std::string atCap = service->getYinSiNeiRong();
    EXPECT_GT(atCap.size(), eng::HttpClient::kMaxBodyBytes - 100);

    answer(200, replyOfSize(eng::HttpClient::kMaxBodyBytes + 1));
    service->addYinSiHttp();
    ASSERT_TRUE(runUntil([] { return inFlight() == 0; }));
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(eng::Engine::getInstance().getLog().contains("http fail: body larger than"));
    EXPECT_EQ(service->getYinSiNeiRong(), atCap);
    // The flag is clear again: the next ask is sent.
    service->addYinSiHttp();
    ASSERT_TRUE(runUntil([&] { return requests == 3 && inFlight() == 0; }));
}

TEST_F(YinSiZhengCeServer, AReplyOfAnotherTagOnlyClearsTheFlag) {
    YinSiZhengCeManager* service = YinSiZhengCeManager::getInstance();
    answer(200, "{\"data\":{\"p_content\":\"policy\"}}");
    setGate(false);
    service->addYinSiHttp();
    ASSERT_TRUE(runUntil([&] { return requests == 1; }));

    eng::HttpResponse other;
    other.succeeded = true;
    other.status = 200;
    other.body = "{\"data\":{\"p_content\":\"not the policy\"}}";
    other.request.tag = "http_applist";
    service->onResponseCallback(eng::Engine::getInstance().getHttpClient(), other);
    EXPECT_EQ(service->getYinSiNeiRong(), "");

    // The flag is clear: the next ask reaches the server while the first is still
    // held.
    service->addYinSiHttp();
    ASSERT_TRUE(runUntil([&] { return requests == 2; }));
    setGate(true);
    ASSERT_TRUE(runUntil([] { return inFlight() == 0; }));
    EXPECT_EQ(service->getYinSiNeiRong(), "policy\n");
}

}  // namespace
