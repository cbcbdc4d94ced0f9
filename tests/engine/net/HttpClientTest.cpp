// The client's own rules (URL resolution, delivery order, never inside send) on the scripted
// transport; the network itself is covered by CurlTransportTest.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"

namespace eng {
namespace {

// Checks when and in what order an HTTP client calls its handlers. The fixture builds a client
// over a transport whose replies the test chooses by tag, and send() collects each response it
// gets in a shared list. A typical test sends, confirms that nothing has arrived, scripts
// outcomes, then polls and reads the list. Delivery happens in poll(), so assertions made before
// and after it mean different things. The last test swaps a client into the shared engine and lets
// a frame step do the polling.
class HttpClientTest : public ::testing::Test {
  protected:
    // The raw pointer is taken before the move, because the local unique_ptr is null afterwards.
    // The client then owns the transport, so scripted must not be used once the client is gone.
    HttpClientTest() {
        auto transport = std::make_unique<ScriptedHttpTransport>();
        scripted = transport.get();
        client = std::make_unique<HttpClient>(std::move(transport));
    }
    void send(const std::string& url, const std::string& tag) {
        client->send({url, tag},
                     [this](HttpClient&, const HttpResponse& r) { delivered.push_back(r); });
    }
    ScriptedHttpTransport* scripted = nullptr;
    std::unique_ptr<HttpClient> client;
    // Declared after client, so it is destroyed first. That order relies on the client's
    // destructor making no callbacks, which DestroyingTheClientDropsOpenRequestsSilently checks.
    std::vector<HttpResponse> delivered;
};

TEST_F(HttpClientTest, ResolvesServicePathsAgainstTheBaseUrl) {
    struct Case {
        std::string base, input, expected;
    } cases[] = {
        {"https://svc.example", "/port/api/appList?type=1",
         "https://svc.example/port/api/appList?type=1"},
        {"https://svc.example/", "/a", "https://svc.example/a"},
        {"https://svc.example", "http://other.example/x.png", "http://other.example/x.png"},
        {"", "/a", ""},
    };
    for (const Case& c : cases) {
        client->setServiceBaseUrl(c.base);
        EXPECT_EQ(client->resolve(c.input), c.expected) << c.base << " + " << c.input;
    }
    // The loop leaves its last case's base in place, so a usable one has to be set before a send
    // that should reach the transport.
    client->setServiceBaseUrl("https://svc.example");
    send("/port/api/protocal?p_type=1", "policy");
    ASSERT_EQ(scripted->getRequests().size(), 1u);
    // The transport sees the resolved address, while the request kept beside it still holds the
    // path as the caller wrote it.
    EXPECT_EQ(scripted->getRequests()[0].url, "https://svc.example/port/api/protocal?p_type=1");
    EXPECT_EQ(scripted->getRequests()[0].request.url, "/port/api/protocal?p_type=1");
}

TEST_F(HttpClientTest, RefusedUrlsFailAtTheNextPollNotInsideSend) {
    struct Case {
        std::string url, errorFragment;
    } cases[] = {
        {"file:///etc/passwd", "unsupported URL"},
        {"ftp://host/file", "unsupported URL"},
        {"https:/one-slash", "unsupported URL"},
        {"", "unsupported URL"},
    };
    for (const Case& c : cases) {
        send(c.url, "t");
    }
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(scripted->getRequests().empty()) << "refused before reaching the transport";
    // A refused request still counts as in flight until poll() has delivered its failure.
    EXPECT_EQ(client->inFlight(), 4u);
    client->poll();
    ASSERT_EQ(delivered.size(), 4u);
    for (size_t i = 0; i < delivered.size(); ++i) {
        EXPECT_FALSE(delivered[i].succeeded);
        // Matching by index works because refusals are delivered in the order they were sent.
        EXPECT_EQ(delivered[i].request.url, cases[i].url);
        EXPECT_NE(delivered[i].error.find(cases[i].errorFragment), std::string::npos)
            << delivered[i].error;
    }
    EXPECT_EQ(client->inFlight(), 0u);
}

// Schemes are compared without regard to case, here and in the transport's redirect rule.
TEST_F(HttpClientTest, SchemesMatchInAnyCase) {
    struct Case {
        const char* url;
        bool http, https;
    } cases[] = {
        {"https://h/x", true, true},  {"HTTPS://h/x", true, true}, {"Https://h", true, true},
        {"HtTp://h/x", true, false},  {"https://", false, false},  {"https:/h", false, false},
        {"httpsx://h", false, false}, {"ftp://h", false, false},   {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(hasHttpScheme(c.url), c.http);
        EXPECT_EQ(hasUrlScheme(c.url, "https"), c.https);
    }
    send("HTTPS://svc.example/icon.png", "icon");
    ASSERT_EQ(scripted->getRequests().size(), 1u);
    // Matching ignores case but does not rewrite the address: the capitals reach the transport
    // unchanged.
    EXPECT_EQ(scripted->getRequests()[0].url, "HTTPS://svc.example/icon.png");
}

// Without a service address a service path is never sent and never completes, so a handler
// that re-sends on failure cannot spin; one line says so, however many are asked for.
TEST_F(HttpClientTest, WithoutAServiceAddressServicePathsAreNotSentAndLoggedOnce) {
    // The log belongs to the engine singleton and outlives single tests, so older entries would
    // upset the count below.
    Engine::getInstance().getLog().clear();
    client->setServiceBaseUrl("");
    int completions = 0;
    for (int i = 0; i < 3; ++i) {
        client->send({"/port/api/appList?type=1", "list"},
                     [&](HttpClient&, const HttpResponse&) { ++completions; });
    }
    send("http://other.example/x.png", "icon");  // a full URL still goes out
    client->poll();
    client->poll();
    EXPECT_EQ(completions, 0);
    ASSERT_EQ(scripted->getRequests().size(), 1u);
    EXPECT_EQ(scripted->getRequests()[0].request.tag, "icon");
    // The one open request is the icon, which was never given a reply; the three service paths are
    // not counted.
    EXPECT_EQ(client->inFlight(), 1u);
    size_t lines = 0;
    for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries())
        lines += entry.text.find("no web service address") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(HttpClientTest, DeliversInCompletionOrderWithTheRequestAndItsTag) {
    send("http://h/1", "one");
    send("http://h/2", "two");
    send("http://h/3", "three");
    client->poll();
    EXPECT_TRUE(delivered.empty());
    // Replies are scripted in the order three, one, two, so delivery in sending order would fail
    // the checks below.
    ASSERT_TRUE(scripted->respondTo("three", 200, "3"));
    ASSERT_TRUE(scripted->failTo("one", "Couldn't connect"));
    ASSERT_TRUE(scripted->respondTo("two", 500, "oops"));
    client->poll();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].request.tag, "three");
    EXPECT_TRUE(delivered[0].succeeded);
    EXPECT_EQ(delivered[0].body, "3");
    EXPECT_EQ(delivered[1].request.tag, "one");
    EXPECT_FALSE(delivered[1].succeeded);
    EXPECT_EQ(delivered[1].error, "Couldn't connect");
    EXPECT_EQ(delivered[2].request.tag, "two");
    EXPECT_EQ(delivered[2].status, 500);
    // An error status gets its error text from the code, whereas failTo's own message is passed
    // through as given.
    EXPECT_EQ(delivered[2].error, "HTTP 500");
    EXPECT_EQ(client->inFlight(), 0u);
}

// A handler that re-sends its failed request: one delivery per poll, never nested.
TEST_F(HttpClientTest, RequestReSentFromItsCompletionWaitsForTheNextPoll) {
    int depth = 0, maxDepth = 0, deliveries = 0;
    // The handler captures itself and the counters by reference, so it may only run while this
    // test body does. A send that called back directly would raise depth to 2.
    HttpCallback retry = [&](HttpClient& c, const HttpResponse& r) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ++deliveries;
        c.send(r.request, retry);
        --depth;
    };
    client->send({"ftp://h/list", "list"}, retry);  // refused, fails at every poll
    for (int frame = 1; frame <= 10; ++frame) {
        client->poll();
        // If poll() also delivered requests added during its own run, the first frame would
        // already count more than one.
        EXPECT_EQ(deliveries, frame);
    }
    EXPECT_EQ(maxDepth, 1);

    EXPECT_EQ(client->inFlight(), 1u) << "the re-sent request waits for the next poll";
}

TEST_F(HttpClientTest, DestroyingTheClientDropsOpenRequestsSilently) {
    bool called = false;
    client->send({"http://h/x", "x"}, [&](HttpClient&, const HttpResponse&) { called = true; });
    client.reset();
    EXPECT_FALSE(called);
}

// The engine polls its client once per frame, whichever client is current.
TEST(EngineHttpTest, FramesDeliverCompletions) {
    Engine& engine = Engine::getInstance();
    auto transport = std::make_unique<ScriptedHttpTransport>();
    ScriptedHttpTransport* scripted = transport.get();
    engine.setHttpClient(std::make_unique<HttpClient>(std::move(transport)));
    engine.getHttpClient().setServiceBaseUrl("https://svc.example");
    std::string body;
    engine.getHttpClient().send({"/port/api/appList?type=5", "http_huobao_app"},
                                [&](HttpClient&, const HttpResponse& r) { body = r.body; });
    // Scripting the reply does not run the handler; body changes only when stepFrame() polls.
    ASSERT_TRUE(scripted->respondTo("http_huobao_app", 200, "{}"));
    EXPECT_EQ(body, "");
    engine.stepFrame();
    EXPECT_EQ(body, "{}");
}

}  // namespace
}  // namespace eng
