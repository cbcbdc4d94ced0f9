/*
 * Formats printf-style lines and keeps them in a bounded list in memory. Control runs from logf,
 * which builds the whole text first, to write on the engine instance's log, which makes room,
 * stores the entry and echoes it to stderr if echo is on. A search with contains sees just the
 * entries still kept.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/core/Engine.h"

namespace eng {

namespace {

const char* levelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warn:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

}  // namespace

void Log::write(LogLevel level, const std::string& tag, const std::string& text) {
    // At 20000 entries the oldest 5000 go, so 15001 remain after the push below; written_ is not
    // reduced.
    if (entries_.size() >= kMaxEntries) {
        // Drop a quarter at once so a chatty loop does not shift the whole vector per line.
        entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 4);
    }
    entries_.push_back({level, tag, text});
    ++written_;
    if (echo_) {
        std::fprintf(stderr, "[%s] %s: %s\n", levelLetter(level), tag.c_str(), text.c_str());
    }
}

bool Log::contains(const std::string& fragment) const {
    for (const Entry& entry : entries_) {
        if (entry.text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

void logf(LogLevel level, const char* tag, const char* format, ...) {
    char stackBuffer[512];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass needs a copy taken beforehand.
    va_list copy;
    va_copy(copy, args);
    // The result is the full length without the terminator, even when cut short: 511 still fits
    // the buffer, 512 takes the heap path.
    int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    std::string text;
    if (needed < 0) {
        text = format;  // malformed format: keep the raw text rather than nothing
    } else if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        text.assign(stackBuffer, static_cast<size_t>(needed));
    } else {
        std::vector<char> heap(static_cast<size_t>(needed) + 1);
        std::vsnprintf(heap.data(), heap.size(), format, copy);
        text.assign(heap.data(), static_cast<size_t>(needed));
    }
    va_end(copy);
    Engine::getInstance().getLog().write(level, tag ? tag : "", text);
}

}  // namespace eng
