#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

// In-memory log (tests read it); the host also echoes it to stderr.
class Log {
  public:
    struct Entry {
        LogLevel level;
        std::string tag;
        std::string text;
    };
    // Control characters in `text` are kept as escapes ("\n", "\x1b"), so an entry is one line.
    void write(LogLevel level, const std::string& tag, const std::string& text);
    const std::vector<Entry>& getEntries() const { return entries_; }
    void clear() { entries_.clear(); }
    void setEcho(bool echo) { echo_ = echo; }
    bool contains(const std::string& fragment) const;
    // Lines written since the start, dropped ones included: a reader that follows the log keeps
    // this count, and entry i of getEntries() is line number (count - size + i).
    uint64_t getWrittenCount() const { return written_; }
    // Entries kept at most; older ones are dropped.
    static constexpr size_t kMaxEntries = 20000;

  private:
    std::vector<Entry> entries_;
    uint64_t written_ = 0;
    bool echo_ = false;
};

// printf-style helpers writing to the engine's log.
void logf(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
#define ENG_LOGD(tag, ...) ::eng::logf(::eng::LogLevel::Debug, tag, __VA_ARGS__)
#define ENG_LOGI(tag, ...) ::eng::logf(::eng::LogLevel::Info, tag, __VA_ARGS__)
#define ENG_LOGW(tag, ...) ::eng::logf(::eng::LogLevel::Warn, tag, __VA_ARGS__)
#define ENG_LOGE(tag, ...) ::eng::logf(::eng::LogLevel::Error, tag, __VA_ARGS__)

// Tag of the lines about assets that could not be found or read; test harnesses fail on them.
inline constexpr const char* kAssetLogTag = "asset";

}  // namespace eng
