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

// Bytes that would split a line or reorder what a reader sees: C0 controls and DEL, the C1
// controls (U+0080-U+009F) and the bidirectional overrides and isolates (U+202A-U+202E,
// U+2066-U+2069). Returns the length of the sequence at `at`, or 0 when it is plain text.
size_t controlLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    if (c < 0x20 || c == 0x7f)
        return 1;
    if (c == 0xc2 && at + 1 < text.size() && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9f)
        return 2;
    if (c == 0xe2 && at + 2 < text.size()) {
        const unsigned char b1 = byte(at + 1);
        const unsigned char b2 = byte(at + 2);
        if ((b1 == 0x80 && b2 >= 0xaa && b2 <= 0xae) || (b1 == 0x81 && b2 >= 0xa6 && b2 <= 0xa9))
            return 3;
    }
    return 0;
}

// Text from outside (service replies, file names) reaches log lines: each entry stays one
// line, with its control characters written as escapes.
std::string escapeControls(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && controlLength(text, at) == 0)
        ++at;
    if (at == text.size())
        return text;
    std::string out = text.substr(0, at);
    while (at < text.size()) {
        const size_t length = controlLength(text, at);
        if (length == 0) {
            out += text[at++];
            continue;
        }
        const char c = text[at];
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            for (size_t i = 0; i < length; ++i) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[at + i]));
                out += hex;
            }
        }
        at += length;
    }
    return out;
}

}  // namespace

void Log::write(LogLevel level, const std::string& tag, const std::string& rawText) {
    const std::string text = escapeControls(rawText);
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
