// The stored progress as the launch reads it back: a settings file holding any rows under the
// game's keys (any kind tag, any SQLite value), or on an odd first byte a settings file of raw
// bytes, is opened by the settings store and read by LumoLocalManager, then every group written
// back. A file the store sets aside must be one SQLite finds damaged; a sound one stays.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LumoLocalManager.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

namespace fs = std::filesystem;

const char* const kKeys[] = {
    "achievementNum", "language",    "map1_open",   "map2_open",   "map3_open",
    "map4_open",      "map5_open",   "map6_open",   "dailyTime",   "daily1_open",
    "daily2_open",    "daily3_open", "daily4_open", "daily5_open", "daily6_open",
    "daily7_open",    "sound_flag",  "yinsi_agree", "has_pingfen",
};

// A folder in memory when the machine has one: each input writes a file.
const std::string& folder() {
    static const std::string path = [] {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        return (base / ("velmora-fuzz-settings-" + std::to_string(getpid()))).string();
    }();
    return path;
}

class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return offset_ >= size_; }
    uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }
    std::string bytes(size_t count) {
        count = std::min(count, size_ - std::min(offset_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + offset_), count);
        offset_ += count;
        return out;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

void writeRows(const std::string& file, Reader& in) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE settings("
                 "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings VALUES(?1, ?2, ?3)", -1, &insert,
                       nullptr);
    for (int row = 0; row < 64 && !in.done(); ++row) {
        const uint8_t key = in.byte();
        const std::string name = key < sizeof kKeys / sizeof kKeys[0]
                                     ? kKeys[key]
                                     : kKeys[key % (sizeof kKeys / sizeof kKeys[0])] +
                                           std::string(1, static_cast<char>(key));
        const uint8_t kind = in.byte();
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, kind < 8 ? kind : static_cast<int8_t>(kind) * 1000003);
        const uint8_t type = in.byte();
        switch (type % 5) {
            case 0: {
                int64_t value = 0;
                const std::string raw = in.bytes(8);
                std::memcpy(&value, raw.data(), raw.size());
                sqlite3_bind_int64(insert, 3, value);
                break;
            }
            case 1: {
                double value = 0;
                const std::string raw = in.bytes(8);
                std::memcpy(&value, raw.data(), raw.size());
                sqlite3_bind_double(insert, 3, value);
                break;
            }
            case 2:
                sqlite3_bind_text(insert, 3, in.bytes(in.byte()).c_str(), -1, SQLITE_TRANSIENT);
                break;
            case 3: {
                const std::string blob = in.bytes(in.byte());
                sqlite3_bind_blob(insert, 3, blob.data(), static_cast<int>(blob.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(insert, 3);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    if (size < 1)
        return 0;
    std::error_code ec;
    fs::remove_all(folder(), ec);
    fs::create_directories(folder(), ec);
    const std::string file = folder() + "/settings.db";
    Reader in(data + 1, size - 1);
    if (data[0] & 1)
        std::ofstream(file, std::ios::binary) << in.bytes(size - 1);
    else
        writeRows(file, in);
    const std::string before = readFile(file);

    eng::Engine& engine = eng::Engine::getInstance();
    engine.setSettings(std::make_unique<eng::Settings>(folder()));
    LumoLocalManager* local = LumoLocalManager::getInstance();
    local->onReadLocal();
    (void)engine.getSettings().getBool("yinsi_agree", false);
    (void)engine.getSettings().getBool("has_pingfen", false);
    {
        // One transaction for the write-back: the writers' path, without a sync per key.
        eng::SettingsBatch batch(engine.getSettings());
        local->onWriteLocal_Achievement();
        local->onWriteLocal_Language();
        local->onWriteLocal_Map();
        local->onWriteLocal_Daily();
        local->onWriteLocal_Sound();
    }
    engine.setSettings(std::make_unique<eng::Settings>());  // closes the file

    // A file moved aside is one SQLite cannot use: it kept its bytes, and a sound store never
    // goes there.
    if (fs::exists(file + ".corrupt-1")) {
        if (readFile(file + ".corrupt-1") != before)
            __builtin_trap();
        sqlite3* db = nullptr;
        bool sound = false;
        if (sqlite3_open_v2((file + ".corrupt-1").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* check = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                sqlite3_step(check) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(check, 0);
                sound = text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
            }
            sqlite3_finalize(check);
            // The store's own statements: a file whose table they do not fit (another layout)
            // is not a store of ours either; a file without the table is, the store adds it.
            for (const char* sql : {"SELECT kind, value FROM settings WHERE key = ?1",
                                    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                                    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
                                    "value = excluded.value"}) {
                sqlite3_stmt* statement = nullptr;
                if (sound && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK &&
                    std::strstr(sqlite3_errmsg(db), "no such table") == nullptr) {
                    sound = false;
                }
                sqlite3_finalize(statement);
            }
        }
        sqlite3_close(db);
        if (sound)
            __builtin_trap();
    }
    return 0;
}
