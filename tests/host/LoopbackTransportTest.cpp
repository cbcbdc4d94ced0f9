// The host's requests to its own service go over loopback without libcurl; any other URL goes
// to the transport beside it.
#include "host/LoopbackTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "host/ServiceServer.h"
#include "host/SettlingTransport.h"

namespace {

// Sends requests through an HttpClient to a real ServiceServer on loopback and checks which ones
// LoopbackTransport answers itself and which it passes on. The fixture starts a new server for
// each case, builds the transport with that server's base URL and gives it a ScriptedHttpTransport
// that records what reaches it. SettlingTransport wraps the pair, so one poll in fetch is enough
// to have the reply. The last test uses no server or client and hands raw reply text to
// parseReply.
class LoopbackTransportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server_.start(&error)) << error;
        auto other = std::make_unique<eng::ScriptedHttpTransport>();
        // Taken before the move below: client_ ends up owning the transport, so this pointer is
        // good only as long as client_ lives.
        other_ = other.get();
        client_ = std::make_unique<eng::HttpClient>(std::make_unique<host::SettlingTransport>(
            std::make_unique<host::LoopbackTransport>(server_.getBaseUrl(), std::move(other))));
        client_->setServiceBaseUrl(server_.getBaseUrl());
    }

    eng::HttpResponse fetch(const std::string& url) {
        eng::HttpResponse reply;
        client_->send({url, url},
                      [&reply](eng::HttpClient&, const eng::HttpResponse& r) { reply = r; });
        client_->poll();  // settles: the reply is in
        return reply;
    }

    host::ServiceServer server_{std::string(VELMORA_ASSET_DIR) + "/service"};
    eng::ScriptedHttpTransport* other_ = nullptr;
    // Declared after server_, so it is destroyed first and its transports are gone before the
    // server is.
    std::unique_ptr<eng::HttpClient> client_;
};

TEST_F(LoopbackTransportTest, TheServicesRepliesArriveWholeWithTheirStatus) {
    const eng::HttpResponse text = fetch("/port/api/protocal?p_type=1");
    EXPECT_TRUE(text.succeeded) << text.error;
    EXPECT_EQ(text.status, 200);
    EXPECT_NE(text.body.find("p_content"), std::string::npos) << text.body;

    const eng::HttpResponse missing = fetch("/port/api/appList?type=3");
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, "HTTP 404");
    EXPECT_TRUE(other_->getRequests().empty());
}

TEST_F(LoopbackTransportTest, OtherAddressesGoToTheTransportBesideIt) {
    const std::string base = server_.getBaseUrl();
    // The second URL starts with the base as text but names another port: with a base ending in
    // :4000 it asks for port 40000. A plain prefix test would wrongly keep it. The third shows
    // that localhost does not count as the base's 127.0.0.1.
    for (const std::string& url :
         {std::string("https://service.example/port/api/appList?type=1"), base + "0/icons/a.png",
          std::string("http://localhost:") + std::to_string(server_.getPort()) + "/"}) {
        client_->send({url, url}, [](eng::HttpClient&, const eng::HttpResponse&) {});
    }
    ASSERT_EQ(other_->getRequests().size(), 3u);
    EXPECT_EQ(other_->getRequests()[1].url, base + "0/icons/a.png");
}

TEST_F(LoopbackTransportTest, AStoppedServiceFailsTheRequest) {
    server_.stop();
    // The client still holds the base URL given in SetUp, so this path goes to the port that was
    // just closed.
    const eng::HttpResponse reply = fetch("/port/api/protocal?p_type=1");
    EXPECT_FALSE(reply.succeeded);
    EXPECT_FALSE(reply.error.empty());
    EXPECT_EQ(reply.status, 0);
}

TEST(LoopbackTransport, AReplyIsTakenOnlyWhole) {
    const struct {
        const char* reply;
        long status;
        const char* body;
        const char* error;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi", 200, "hi", ""},
        {"HTTP/1.0 200 OK\r\n\r\nto close", 200, "to close", ""},
        {"HTTP/1.1 404 Not Found\r\ncontent-length: 3\r\n\r\n{ }", 404, "{ }", "HTTP 404"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhi", 0, "", "reply cut short"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2", 0, "", "reply cut short"},
        {"SSH-2.0-x\r\n\r\n", 0, "", "not an HTTP reply"},
        {"HTTP/1.1 2x0 OK\r\n\r\n", 0, "", "not an HTTP reply"},
        {"HTTP/1.1 200 OK\r\n\r\n0123456789A", 0, "", "body larger than 10 bytes"},
        {"", 0, "", "not an HTTP reply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The limit is 10 bytes: "to close" has 8 and passes without a Content-Length, while
        // "0123456789A" has 11 and is refused. A 404 keeps its status and body although it counts
        // as failed; a broken reply keeps neither.
        const eng::HttpResponse response = host::LoopbackTransport::parseReply(c.reply, 10);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(response.error, c.error);
        EXPECT_EQ(response.succeeded, c.status == 200);
    }
}

}  // namespace
