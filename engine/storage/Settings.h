#pragma once

#include <memory>
#include <string>

namespace eng {

// Typed key-value store. A value stored as another type reads as the default. Backed by SQLite
// in a writable directory: every set is one committed transaction unless a SettingsBatch is open,
// which commits its keys together. The run reads from a copy in memory that every set changes
// first, so a value reads back at once and is never lost; the commits reach the file in order
// on the store's own writer thread, so no frame waits for a lock or a sync. A file that cannot
// be written at the start (read-only, locked elsewhere, full disk, another program's database)
// is left as it is and its values are read, and a file that stops taking writes during play
// (disk full, a lock held elsewhere for more than a frame) keeps what it had committed while the
// run goes on in memory; the next start tries the file again. A corrupt or unreadable database
// is moved aside with a log line and the store starts empty; callers never see an error.
class Settings {
  public:
    // An in-memory store (nothing persists).
    Settings();
    // A store in `directory` (file "settings.db").
    explicit Settings(const std::string& directory);
    ~Settings();

    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;
    const std::string& getPath() const;

    // Waits, for 2 s at most, until every set and batch so far is in the file (or the file has
    // stopped taking writes); false, with a log line, when the wait ran out. Closing the store
    // waits the same way. For going to the background and leaving, when the OS may end the
    // process without a word.
    bool flush();

    // Batches nest; the outermost commits.
    void beginBatch();
    void commitBatch();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Commits every set made during its lifetime in one transaction; when one of them fails (or the
// transaction cannot start) none reaches the file, and the run keeps them all in memory.
class SettingsBatch {
  public:
    explicit SettingsBatch(Settings& settings) : settings_(settings) { settings_.beginBatch(); }
    ~SettingsBatch() { settings_.commitBatch(); }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

  private:
    Settings& settings_;
};

}  // namespace eng
