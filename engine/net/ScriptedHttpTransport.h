#pragma once

#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace eng {

// A transport for tests: it records every request, and the test answers or fails each one. The
// answers are reported at the client's next poll, in the order they were given.
class ScriptedHttpTransport : public HttpTransport {
  public:
    struct Record {
        unsigned id = 0;
        HttpRequest request;
        std::string url;   // the resolved URL
        bool open = true;  // not yet answered or failed
    };

    void start(unsigned id, const HttpRequest& request, const std::string& resolvedUrl) override;
    void poll(const std::function<void(unsigned id, HttpResponse response)>& done) override;
    size_t inFlight() const override;

    // Every request ever started, in order.
    const std::vector<Record>& getRequests() const { return records_; }
    std::vector<Record> getOpenRequests() const;
    // The oldest open request with this tag, or null.
    const Record* findOpen(const std::string& tag) const;

    // Answers an open request: success for a 2xx status, otherwise the error "HTTP <status>".
    // False when `id` is not open.
    bool respond(unsigned id, long status, const std::string& body);
    // Fails an open request with a transport error.
    bool fail(unsigned id, const std::string& error);
    // Answers or fails the oldest open request with `tag`; false when there is none.
    bool respondTo(const std::string& tag, long status, const std::string& body);
    bool failTo(const std::string& tag, const std::string& error);

  private:
    Record* findOpenById(unsigned id);
    std::vector<Record> records_;
    std::vector<std::pair<unsigned, HttpResponse>> answers_;
};

}  // namespace eng
