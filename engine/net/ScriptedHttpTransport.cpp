/*
 * Stands in for the network by keeping requests in memory until the test settles them. start()
 * appends an open record; respond() and fail() close it and queue an answer, which the next poll()
 * hands over. The tag variants find the oldest open record and go through the id variants, so a
 * request can be settled once only.
 */
#include "engine/net/ScriptedHttpTransport.h"

#include <utility>

namespace eng {

void ScriptedHttpTransport::start(unsigned id, const HttpRequest& request,
                                  const std::string& resolvedUrl) {
    records_.push_back(Record{id, request, resolvedUrl, true});
}

void ScriptedHttpTransport::poll(
    const std::function<void(unsigned id, HttpResponse response)>& done) {
    std::vector<std::pair<unsigned, HttpResponse>> answers;
    // Answers queued while `done` runs go to the emptied list and wait for the next poll.
    answers.swap(answers_);
    for (auto& [id, response] : answers) {
        done(id, std::move(response));
    }
}

size_t ScriptedHttpTransport::inFlight() const {
    // A settled request still counts until its answer is polled: it moves from the open records to
    // answers_, so it is never counted twice.
    size_t n = answers_.size();
    for (const Record& r : records_) {
        n += r.open ? 1 : 0;
    }
    return n;
}

std::vector<ScriptedHttpTransport::Record> ScriptedHttpTransport::getOpenRequests() const {
    std::vector<Record> open;
    for (const Record& r : records_) {
        if (r.open) {
            open.push_back(r);
        }
    }
    return open;
}

const ScriptedHttpTransport::Record* ScriptedHttpTransport::findOpen(const std::string& tag) const {
    // The returned pointer leads into records_ and may dangle after the next start(), which can
    // reallocate the vector.
    for (const Record& r : records_) {
        if (r.open && r.request.tag == tag) {
            return &r;
        }
    }
    return nullptr;
}

ScriptedHttpTransport::Record* ScriptedHttpTransport::findOpenById(unsigned id) {
    for (Record& r : records_) {
        if (r.open && r.id == id) {
            return &r;
        }
    }
    return nullptr;
}

bool ScriptedHttpTransport::respond(unsigned id, long status, const std::string& body) {
    Record* r = findOpenById(id);
    if (!r) {
        return false;
    }
    // The record stays as history; closing it makes a second answer for this id return false.
    r->open = false;
    HttpResponse response;
    applyHttpStatus(response, status);
    response.body = body;
    answers_.emplace_back(id, std::move(response));
    return true;
}

bool ScriptedHttpTransport::fail(unsigned id, const std::string& error) {
    Record* r = findOpenById(id);
    if (!r) {
        return false;
    }
    r->open = false;
    HttpResponse response;
    // The status stays 0 and `succeeded` false, as for a request that got no HTTP reply.
    response.error = error;
    answers_.emplace_back(id, std::move(response));
    return true;
}

bool ScriptedHttpTransport::respondTo(const std::string& tag, long status,
                                      const std::string& body) {
    const Record* r = findOpen(tag);
    return r && respond(r->id, status, body);
}

bool ScriptedHttpTransport::failTo(const std::string& tag, const std::string& error) {
    const Record* r = findOpen(tag);
    return r && fail(r->id, error);
}

}  // namespace eng
