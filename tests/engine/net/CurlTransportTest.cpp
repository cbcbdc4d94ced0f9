// The libcurl transport against a real HTTP server on 127.0.0.1, run inside the test process.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/CurlTransport.h"
#include "engine/net/HttpClient.h"
#include "tests/engine/TempDir.h"

namespace eng {
namespace {

// A port on 127.0.0.1 that nothing listens on.
int unusedPort() {
    // Port 0 makes the kernel pick a free port, and getsockname reads the choice back in network
    // byte order. The socket never calls listen and is closed before returning, so a connection to
    // that port is refused at once.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Each test gets a server of its own, listening on `thread`, while the client is polled on the
// test's thread. Only `release` is shared with the waiting handler, and `mutex` guards it.
class CurlTransportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.set_keep_alive_max_count(1);  // one request per connection: no idle workers
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, world", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // Holds its answer for up to 10 s, longer than either total timeout set in these tests, so
        // a client gives up or is destroyed first. The predicate also covers a release that came
        // before the wait began.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait_for(lock, std::chrono::seconds(10), [this] { return release; });
            res.set_content("late", "text/plain");
        });
        // The first capture group is the body length: /bytes/1001 answers with 1001 letters.
        server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        server.Get(R"(/echo/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.matches[1], "text/plain");
        });
        // A redirect out of HTTP altogether, which the transport has to refuse instead of reading
        // a local file.
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        server.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        // Binding here and not on the server's thread means the port is known before any test
        // builds a URL.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so wait for it.
        while (!server.is_running()) {
            std::this_thread::yield();
        }
    }
    void TearDown() override {
        {
            // The flag is set under the mutex so that a handler that has just tested it, but is
            // not yet waiting, cannot miss the notification. This comes before stop() and join(),
            // since the server finishes its running handlers before the listening thread ends, and
            // a /slow one could hold that up for 10 s.
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::unique_ptr<HttpClient> makeClient(const HttpLimits& limits = fastLimits()) {
        auto client = std::make_unique<HttpClient>(std::make_unique<CurlTransport>(limits));
        // An empty path leaves just scheme, host and port, so requests may give a bare path such
        // as "/hello".
        client->setServiceBaseUrl(url(""));
        return client;
    }
    // Both limits lie well under the 20 s or more that runFrames allows, so a stuck request ends
    // with the transport's own error and not at the frame cap.
    static HttpLimits fastLimits() {
        HttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.totalTimeoutMs = 5000;
        return limits;
    }
    // Runs frames until nothing is in flight; the server answers on its own threads meanwhile.
    static int runFrames(HttpClient& client, int maxFrames = 20000) {
        int frames = 0;
        while (client.inFlight() > 0 && frames < maxFrames) {
            client.poll();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }
    // Sends one request and polls until it is answered. The callback writes to locals by
    // reference, which works because the polling happens before this returns. The tag is built
    // from the address so that a test can check that the request comes back with its response.
    HttpResponse fetch(HttpClient& client, const std::string& urlOrPath) {
        HttpResponse out;
        bool done = false;
        client.send({urlOrPath, "tag:" + urlOrPath}, [&](HttpClient&, const HttpResponse& r) {
            out = r;
            done = true;
        });
        runFrames(client);
        EXPECT_TRUE(done) << urlOrPath;
        return out;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

TEST_F(CurlTransportTest, AnswersAndHttpErrors) {
    auto client = makeClient();
    HttpResponse ok = fetch(*client, "/hello");
    EXPECT_TRUE(ok.succeeded);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "hello, world");
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(ok.request.tag, "tag:/hello");

    // A full URL is accepted as well as a path. A 404 is a complete answer, yet it counts as a
    // failure and keeps its status.
    HttpResponse missing = fetch(*client, url("/missing"));
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, "HTTP 404");

    HttpResponse followed = fetch(*client, "/to-hello");
    EXPECT_TRUE(followed.succeeded);
    EXPECT_EQ(followed.body, "hello, world");
}

TEST_F(CurlTransportTest, TransportFailuresCarryCurlsMessageAndNoBody) {
    HttpLimits limits = fastLimits();
    // Each limit is set to be hit by one case below: 300 ms by /slow, 1000 bytes by /bytes/1001,
    // three redirects by /loop.
    limits.totalTimeoutMs = 300;
    limits.maxBodyBytes = 1000;
    limits.maxRedirects = 3;
    auto client = makeClient(limits);
    // The fragments are short because the rest of the wording is curl's; "onnect" matches with
    // either a capital or a small c.
    struct Case {
        std::string url, errorFragment;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(unusedPort()) + "/x", "onnect"},
        {url("/slow"), "timed out"},
        {url("/bytes/1001"), "body larger than 1000 bytes"},
        {url("/to-file"), "file"},
        {url("/loop"), "redirect"},
    };
    // One client serves all the cases, so a failure must also leave it usable for the next
    // request.
    for (const Case& c : cases) {
        HttpResponse r = fetch(*client, c.url);
        EXPECT_FALSE(r.succeeded) << c.url;
        EXPECT_TRUE(r.body.empty()) << c.url;
        EXPECT_NE(r.error.find(c.errorFragment), std::string::npos) << c.url << ": " << r.error;
    }
    // The cap is inclusive: exactly 1000 bytes pass, while 1001 failed above.
    HttpResponse atCap = fetch(*client, url("/bytes/1000"));
    EXPECT_TRUE(atCap.succeeded) << atCap.error;
    EXPECT_EQ(atCap.body.size(), 1000u);
}

// The app-list service re-sends a failed list from its completion handler, without delay.
TEST_F(CurlTransportTest, FailedRequestReSentFromItsCompletionRunsOncePerFrameAtMost) {
    auto client = makeClient();
    client->setServiceBaseUrl("http://127.0.0.1:" + std::to_string(unusedPort()));
    int depth = 0, maxDepth = 0, failures = 0, frames = 0, worstPerFrame = 0, thisFrame = 0;
    // The lambda refers to `retry` itself, so that variable has to outlive the polling. `depth`
    // would reach 2 if send() reported a failure from inside the handler that called it.
    HttpCallback retry = [&](HttpClient& c, const HttpResponse& r) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ++failures;
        ++thisFrame;
        EXPECT_FALSE(r.succeeded);
        // The first send and four re-sends make five failures; the fifth sends nothing, which lets
        // the loop below end.
        if (failures < 5) {
            c.send(r.request, retry);
        }
        --depth;
    };
    client->send({"/port/api/appList?type=2", "http_xin_app"}, retry);
    while (client->inFlight() > 0 && frames < 20000) {
        thisFrame = 0;
        client->poll();
        // A re-sent request that failed within the same poll() would make this 2. With at most one
        // failure per poll, five failures need at least five frames.
        worstPerFrame = std::max(worstPerFrame, thisFrame);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(failures, 5);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(worstPerFrame, 1);
    EXPECT_GE(frames, 5);
}

TEST_F(CurlTransportTest, ManyRequestsInFlightAtOnce) {
    // The server's short accept backlog drops some connection attempts, which the kernel retries
    // after a second or more: the default limits leave room for that on a busy machine.
    auto client = makeClient(HttpLimits());
    constexpr int kCount = 40;
    std::vector<std::string> bodies(kCount);
    int completed = 0;
    for (int i = 0; i < kCount; ++i) {
        std::string word = "w" + std::to_string(i);
        // Answers may arrive in any order, so the tag carries the slot: /echo/w17 is tagged "17"
        // and fills bodies[17].
        client->send({"/echo/" + word, std::to_string(i)}, [&](HttpClient&, const HttpResponse& r) {
            EXPECT_TRUE(r.succeeded) << r.error;
            bodies[std::stoi(r.request.tag)] = r.body;
            ++completed;
        });
    }
    // Nothing completes inside send(), and the transport holds all 40 at once instead of making
    // some wait their turn.
    EXPECT_EQ(client->inFlight(), static_cast<size_t>(kCount));
    EXPECT_EQ(client->getTransport().inFlight(), static_cast<size_t>(kCount));
    runFrames(*client);
    EXPECT_EQ(completed, kCount);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(bodies[i], "w" + std::to_string(i));
    }
    EXPECT_EQ(client->getTransport().inFlight(), 0u);
}

TEST_F(CurlTransportTest, DestroyingTheClientAbortsOpenTransfers) {
    auto client = makeClient();
    bool called = false;
    client->send({"/slow", "slow"}, [&](HttpClient&, const HttpResponse&) { called = true; });
    // A few polls get the transfer going; /slow cannot answer yet because only TearDown releases
    // it early.
    for (int i = 0; i < 5; ++i) {
        client->poll();
    }
    // Destroying the client drops the request without running its callback, which may refer to
    // objects already gone.
    client.reset();
    EXPECT_FALSE(called);
}

// An https request may be redirected only to https: a reply sending it to plain http (where
// anyone on the path reads and changes it) is refused, while https to https is followed.
TEST_F(CurlTransportTest, AnHttpsRequestIsNotRedirectedDownToHttp) {
    test::TempDir dir;
    const std::string key = dir / "key.pem";
    const std::string cert = dir / "cert.pem";
    // The certificate signs itself and names the IP address as a subject alternative name, because
    // the client checks the host in the URL against it.
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";
    httplib::SSLServer secure(cert.c_str(), key.c_str());
    ASSERT_TRUE(secure.is_valid());
    secure.set_keep_alive_max_count(1);
    const std::string plainHello = url("/hello");
    secure.Get("/down", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plainHello);
    });
    secure.Get("/across", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/secret");
    });
    secure.Get("/secret", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("kept", "text/plain");
    });
    const int securePort = secure.bind_to_any_port("127.0.0.1");
    ASSERT_GT(securePort, 0);
    std::thread serving([&] { secure.listen_after_bind(); });
    while (!secure.is_running())
        std::this_thread::yield();

    HttpLimits limits = fastLimits();
    // Trusting the test certificate lets the handshake succeed. Without it both requests would
    // fail there, and the refused redirect would prove nothing; the success of /across shows that
    // the handshake works.
    limits.caBundle = cert;
    auto client = makeClient(limits);
    const std::string base = "https://127.0.0.1:" + std::to_string(securePort);
    HttpResponse across = fetch(*client, base + "/across");
    HttpResponse down = fetch(*client, base + "/down");
    // The server is stopped and joined before the results are checked. No ASSERT may stand between
    // starting `serving` and this join: it would return early, and destroying a joinable
    // std::thread ends the program.
    secure.stop();
    serving.join();

    EXPECT_TRUE(across.succeeded) << across.error;
    EXPECT_EQ(across.body, "kept");
    // The target, /hello, does answer over plain http, so the failure comes from the change of
    // scheme and not from a dead address.
    EXPECT_FALSE(down.succeeded);
    EXPECT_TRUE(down.body.empty());
    EXPECT_NE(down.error.find("http"), std::string::npos) << down.error;
}

}  // namespace
}  // namespace eng
