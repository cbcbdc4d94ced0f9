// The embedded stand-in of the web service, fetched with the engine's real HTTP client on
// loopback: the three app lists and the privacy text in the game's wire format (the privacy
// text read by the game's own service), the icons as PNG pictures, and nothing outside its
// folder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Image.h"
#include "engine/testing/EngineHarness.h"
#include "host/ServiceServer.h"
#include "host/SettlingTransport.h"
#include "platform/consent/YinSiZhengCeManager.h"

namespace {

// Checks ServiceServer at two levels: over real loopback connections, and by handing request text
// straight to respond. The fixture starts a server on its own port for each case and points an
// HttpClient at it, with the default transport wrapped in SettlingTransport so that one poll
// brings in all replies. The tests then read those replies as the game would, as JSON lists,
// privacy text and PNG icons, or expect a 404. One test puts such a client into the engine to run
// the game's own privacy service, and another writes to a bare socket.
class ServiceServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server_.start(&error)) << error;
        client_ = std::make_unique<eng::HttpClient>(
            std::make_unique<host::SettlingTransport>(eng::createDefaultHttpTransport()));
        // Must follow start, because the base URL contains the port the server is listening on.
        client_->setServiceBaseUrl(server_.getBaseUrl());
    }

    // GETs every URL (paths join the service base URL) and waits for all replies, by URL.
    std::multimap<std::string, eng::HttpResponse> fetch(const std::vector<std::string>& urls) {
        // A multimap, so that asking for one URL twice gives two entries and the size check below
        // still holds. The callbacks write to this local by reference, so they must all have run
        // before the function returns.
        std::multimap<std::string, eng::HttpResponse> replies;
        for (const std::string& url : urls) {
            client_->send({url, url}, [&replies](eng::HttpClient&, const eng::HttpResponse& r) {
                replies.emplace(r.request.tag, r);
            });
        }
        client_->poll();  // settles: every reply is in
        EXPECT_EQ(replies.size(), urls.size());
        return replies;
    }

    host::ServiceServer server_{std::string(VELMORA_ASSET_DIR) + "/service"};
    // Declared after server_ and so destroyed before it: the client's connections close while the
    // server still exists.
    std::unique_ptr<eng::HttpClient> client_;
};

std::string str(const rapidjson::Value& object, const char* member) {
    // A missing or non-string member fails the test without stopping it, and the caller gets an
    // empty string. Reading the member without this check would trip rapidjson's own assertion.
    EXPECT_TRUE(object.HasMember(member) && object[member].IsString()) << member;
    return object.HasMember(member) && object[member].IsString() ? object[member].GetString() : "";
}

TEST_F(ServiceServerTest, TheThreeAppListsAnswerInTheListFormatWithFetchableIcons) {
    const std::vector<std::string> lists = {"/port/api/appList?type=1", "/port/api/appList?type=2",
                                            "/port/api/appList?type=5"};
    std::vector<std::string> icons;
    for (const auto& [url, reply] : fetch(lists)) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(reply.succeeded) << reply.error;
        rapidjson::Document doc;
        // The size is passed because the body is a run of bytes; parsing does not depend on a
        // terminating zero.
        doc.Parse(reply.body.data(), reply.body.size());
        ASSERT_FALSE(doc.HasParseError());
        ASSERT_TRUE(doc.IsObject() && doc.HasMember("data") && doc["data"].IsObject());
        const rapidjson::Value& data = doc["data"];
        ASSERT_TRUE(data.HasMember("apps") && data["apps"].IsArray());
        const rapidjson::Value& apps = data["apps"];
        EXPECT_GE(apps.Size(), 3u);
        for (const rapidjson::Value& app : apps.GetArray()) {
            ASSERT_TRUE(app.IsObject());
            EXPECT_TRUE(app.HasMember("app_id") && app["app_id"].IsInt());
            EXPECT_TRUE(app.HasMember("is_recommend") && app["is_recommend"].IsInt());
            EXPECT_FALSE(str(app, "app_name").empty());
            // Called just for the check inside str: both members must be present as strings, but
            // they may be empty.
            str(app, "ac_image1");
            str(app, "ac_image2");
            const std::string link = str(app, "app_link");
            EXPECT_NE(link.find("?"), std::string::npos) << link;
            EXPECT_NE(link.find("package=org.velmora.promo."), std::string::npos) << link;
            // Absolute, on this server: the base placeholder is filled in.
            const std::string image = str(app, "app_image");
            // Searching backwards from position 0 can match only at the start, so this is a
            // starts-with test.
            EXPECT_EQ(image.rfind(server_.getBaseUrl() + "/icons/", 0), 0u) << image;
            icons.push_back(image);
        }
    }
    ASSERT_FALSE(icons.empty());
    // A few at a time, as the game asks: the server's listen queue is short.
    std::multimap<std::string, eng::HttpResponse> pictures;
    // Seven icons would be fetched as 0 to 2, 3 to 5 and 6 alone; the min keeps the last group
    // inside the vector. Each fetch settles before the next group is sent, so at most three
    // requests are open at a time.
    for (size_t i = 0; i < icons.size(); i += 3) {
        pictures.merge(fetch(std::vector<std::string>(
            icons.begin() + static_cast<long>(i),
            icons.begin() + static_cast<long>(std::min(i + 3, icons.size())))));
    }
    // Icons shared by several apps stay as separate entries in the multimap, so the counts match
    // even with duplicates.
    EXPECT_EQ(pictures.size(), icons.size());
    for (const auto& [url, reply] : pictures) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(reply.succeeded) << reply.error;
        eng::Image picture;
        ASSERT_TRUE(picture.loadPngData(reinterpret_cast<const uint8_t*>(reply.body.data()),
                                        reply.body.size()));
        EXPECT_EQ(picture.width, 96);
        EXPECT_EQ(picture.height, 96);
    }
}

TEST_F(ServiceServerTest, ThePrivacyTextAnswersWithItsMarkup) {
    const auto replies = fetch({"/port/api/protocal?p_type=1"});
    const eng::HttpResponse& reply = replies.begin()->second;
    ASSERT_TRUE(reply.succeeded) << reply.error;
    rapidjson::Document doc;
    doc.Parse(reply.body.data(), reply.body.size());
    ASSERT_TRUE(!doc.HasParseError() && doc.IsObject() && doc.HasMember("data") &&
                doc["data"].IsObject());
    const std::string content = str(doc["data"], "p_content");
    // The tags must come through the JSON unchanged, since turning them into line breaks is left
    // to the reader of the text.
    EXPECT_NE(content.find("</p>"), std::string::npos);
    EXPECT_NE(content.find("<br/>"), std::string::npos);
}

TEST_F(ServiceServerTest, TheGamesPrivacyServiceTakesTheReplyAsItsText) {
    eng::EngineHarness harness;
    auto client = std::make_unique<eng::HttpClient>(
        std::make_unique<host::SettlingTransport>(eng::createDefaultHttpTransport()));
    client->setServiceBaseUrl(server_.getBaseUrl());
    // The engine is shared by the whole process, so this client stays in use until it is replaced
    // at the end of the test.
    eng::Engine::getInstance().setHttpClient(std::move(client));

    YinSiZhengCeManager::getInstance()->addYinSiHttp();
    // One frame is enough because, over SettlingTransport, a single poll brings the reply in, as
    // fetch also relies on.
    harness.advanceFrames(1);
    // The expected text has line breaks and no tags, although the reply carries markup such as
    // </p> and <br/>: the manager has converted it by now.
    EXPECT_EQ(YinSiZhengCeManager::getInstance()->getYinSiNeiRong(),
              "Privacy policy\n"
              "This desktop build talks only to a stand-in web service on this computer.\n"
              "Nothing you do in the game leaves the machine.\n"
              "Your progress is kept in the settings folder of the host.\n"
              "Delete that folder to start again.\n");
    // Its connections go before the server does.
    eng::Engine::getInstance().setHttpClient(
        std::make_unique<eng::HttpClient>(eng::createDefaultHttpTransport()));
}

TEST_F(ServiceServerTest, AnythingElseIsNotFound) {
    // Covers an unknown list type, a missing type, another privacy type, climbing out of the icons
    // folder with an encoded and a plain slash, an absent icon, a file name asked for directly,
    // and an extension in capitals.
    const auto replies =
        fetch({"/port/api/appList?type=3", "/port/api/appList", "/port/api/protocal?p_type=2",
               "/icons/..%2FappList_type1.json", "/icons/../appList_type1.json",
               "/icons/nothing_here.png", "/appList_type1.json", "/icons/petal_garden.PNG"});
    for (const auto& [url, reply] : replies) {
        EXPECT_FALSE(reply.succeeded) << url;
        EXPECT_EQ(reply.status, 404) << url;
    }
}

// The request line decides the reply: GET and HEAD of the service's paths, with the query
// decoded; anything malformed is a bad request and nothing but the two methods is served.
TEST(ServiceServer, AnswersEachRequestLineByItsShape) {
    // Never started: respond works from the request text alone, so this test needs no port or
    // connection.
    const host::ServiceServer server(std::string(VELMORA_ASSET_DIR) + "/service");
    // In the second row %32 decodes to "2", so type=2 is found even after another parameter, and
    // bare newlines are accepted as line ends. type=12 must not pass as type 1. A missing version,
    // a doubled space, a path without its leading slash, HTTP/2 and an empty request are all
    // malformed, which gives 400 and not 404.
    const struct {
        const char* request;
        const char* statusLine;
        bool body;
    } cases[] = {
        {"GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 200 OK", true},
        {"GET /port/api/appList?lang=en&type=%32 HTTP/1.0\n\n", "HTTP/1.1 200 OK", true},
        {"HEAD /port/api/appList?type=1 HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", false},
        {"GET /port/api/appList?type=12 HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", true},
        {"GET /icons/..%2Fsecret.png HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", true},
        {"POST /port/api/appList?type=1 HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", true},
        {"GET /port/api/appList?type=1\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
        {"GET  /port/api/appList HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
        {"GET port/api/appList HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
        {"GET / HTTP/2\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
        {"", "HTTP/1.1 400 Bad Request", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string reply = server.respond(c.request);
        EXPECT_EQ(reply.substr(0, reply.find("\r\n")), c.statusLine);
        const size_t headEnd = reply.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos);
        // Skips the four characters of the blank line that ends the head; what follows is the
        // body.
        const std::string body = reply.substr(headEnd + 4);
        EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos);
        EXPECT_EQ(body.empty(), !c.body);
        // HEAD must come back with no body, so its Content-Length cannot be compared with the
        // bytes received and is left out.
        if (c.body) {
            EXPECT_NE(reply.find("Content-Length: " + std::to_string(body.size()) + "\r\n"),
                      std::string::npos);
        }
    }
}

// Over a socket: a head longer than any the game sends is refused, and the server goes on.
TEST_F(ServiceServerTest, AnOverlongRequestIsRefusedAndServingGoesOn) {
    // A bare socket, so that the exact bytes sent are under the test's control.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server_.getPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The request is 20018 bytes long but otherwise well formed. A short request for an unknown
    // path gets 404, so the 400 below comes from the length. MSG_NOSIGNAL in the send keeps a
    // connection closed early by the server from killing the test with SIGPIPE.
    const std::string request = "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n";
    ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[512];
    // Reads until the server closes the connection, which returns 0, or until an error, which
    // returns -1. The reply may arrive in several pieces, so they are joined before it is checked.
    for (ssize_t n; (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<size_t>(n));
    ::close(socket);
    EXPECT_EQ(reply.substr(0, reply.find("\r\n")), "HTTP/1.1 400 Bad Request");

    // An ordinary request through the real client afterwards shows that the refusal did not end
    // the serving.
    const auto replies = fetch({"/port/api/protocal?p_type=1"});
    EXPECT_TRUE(replies.begin()->second.succeeded) << replies.begin()->second.error;
}

TEST(ServiceServer, StopsAndFreesItsPort) {
    host::ServiceServer server(std::string(VELMORA_ASSET_DIR) + "/service");
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    EXPECT_GT(server.getPort(), 0);
    EXPECT_EQ(server.getBaseUrl(), "http://127.0.0.1:" + std::to_string(server.getPort()));
    server.stop();
    EXPECT_FALSE(server.isRunning());
    // With no port to name, the base URL is empty, so anyone who needs the address later must copy
    // it before stop.
    EXPECT_EQ(server.getBaseUrl(), "");
}

}  // namespace
