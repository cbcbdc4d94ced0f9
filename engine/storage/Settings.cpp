#include "engine/storage/Settings.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "settings";
constexpr const char* kFileName = "settings.db";

// Stored next to each value so that a key read as another type yields the caller's default.
enum Kind : int { kBool = 1, kInt = 2, kFloat = 3, kString = 4 };

// Busy: another connection holds the file; it is left alone, never moved aside.
enum class OpenResult { Ok, ReadOnly, Busy, Broken };

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Resets a statement (and drops its bindings) when a read or write is done with it.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* stmt_;
};

}  // namespace

struct Settings::Impl {
    sqlite3* db = nullptr;
    std::string path;  // empty for an in-memory store
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    int batchDepth = 0;
    bool batchOpen = false;
    // A batch whose transaction could not start or one of whose writes failed: its remaining
    // writes are skipped and it rolls back, so no batch is ever half written.
    bool batchBroken = false;

    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        select = upsert = nullptr;
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }

    const char* lastError() const { return db ? sqlite3_errmsg(db) : "no database"; }

    bool exec(const char* sql) {
        if (!db)
            return false;
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Opens `file`, sets it up and checks it. On anything but Ok the connection is closed.
    OpenResult tryOpen(const std::string& file, std::string* why) {
        close();
        int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            return fail(OpenResult::Broken, why);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        // A rollback journal with full syncs: a process killed mid-transaction leaves a hot
        // journal that the next open rolls back, so a batch is never half applied.
        if (!exec("PRAGMA journal_mode=DELETE") || !exec("PRAGMA synchronous=FULL") ||
            !exec("CREATE TABLE IF NOT EXISTS settings("
                  "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")) {
            return fail(OpenResult::Broken, why);
        }
        if (!quickCheck())
            return fail(OpenResult::Broken, why, "integrity check failed");
        if (sqlite3_db_readonly(db, "main") == 1) {
            return fail(OpenResult::ReadOnly, why, "read-only");
        }
        if (sqlite3_prepare_v2(db, "SELECT kind, value FROM settings WHERE key = ?1", -1, &select,
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db,
                               "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
                               "value = excluded.value",
                               -1, &upsert, nullptr) != SQLITE_OK) {
            return fail(OpenResult::Broken, why);
        }
        return OpenResult::Ok;
    }

    OpenResult fail(OpenResult result, std::string* why, const char* reason = nullptr) {
        *why = reason ? reason : lastError();
        int code = db ? (sqlite3_errcode(db) & 0xff) : SQLITE_OK;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            result = OpenResult::Busy;
        close();
        return result;
    }

    bool quickCheck() {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) {
            return false;
        }
        bool ok = false;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
        }
        sqlite3_finalize(stmt);
        return ok;
    }

    // Renames the database and its journal files with a free ".corrupt-N" suffix; returns the
    // new name of the database, or empty when it could not be moved.
    static std::string moveAside(const std::string& file) {
        for (int n = 1; n < 1000; ++n) {
            std::string suffix = ".corrupt-" + std::to_string(n);
            std::string target = file + suffix;
            if (exists(target))
                continue;
            std::error_code ec;
            fs::rename(file, target, ec);
            if (ec)
                return "";
            for (const char* extra : {"-journal", "-wal", "-shm"}) {
                std::string side = file + extra;
                if (exists(side))
                    fs::rename(side, target + extra, ec);
            }
            return target;
        }
        return "";
    }

    // Copies a read-only but healthy store into the fresh file so the stored progress survives.
    static bool copyInto(const std::string& from, const std::string& to) {
        sqlite3* src = nullptr;
        sqlite3* dst = nullptr;
        bool ok = sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                  sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
            ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            if (backup)
                sqlite3_backup_finish(backup);
        }
        sqlite3_close_v2(src);
        sqlite3_close_v2(dst);
        return ok;
    }

    void openMemory() {
        std::string why;
        path.clear();
        if (tryOpen(":memory:", &why) != OpenResult::Ok) {
            ENG_LOGE(kTag, "settings store unavailable: %s", why.c_str());
        }
    }

    void openDirectory(const std::string& directory) {
        std::error_code ec;
        fs::create_directories(directory, ec);
        path = (fs::path(directory) / kFileName).string();
        std::string why;
        OpenResult result = tryOpen(path, &why);
        if (result == OpenResult::Ok)
            return;
        if (result == OpenResult::Busy) {
            ENG_LOGE(kTag, "settings store %s is busy (%s); keeping values in memory only",
                     path.c_str(), why.c_str());
            openMemory();
            return;
        }

        std::string aside = moveAside(path);
        if (aside.empty()) {
            ENG_LOGE(kTag,
                     "settings store %s unusable (%s) and cannot be moved; keeping values "
                     "in memory only",
                     path.c_str(), why.c_str());
            openMemory();
            return;
        }
        bool copied = result == OpenResult::ReadOnly && copyInto(aside, path);
        ENG_LOGW(kTag, "settings store %s unusable (%s); moved to %s, %s", path.c_str(),
                 why.c_str(), aside.c_str(), copied ? "values copied" : "starting empty");
        std::string again;
        if (tryOpen(path, &again) == OpenResult::Ok)
            return;
        ENG_LOGE(kTag, "settings store %s cannot be created (%s); keeping values in memory only",
                 path.c_str(), again.c_str());
        openMemory();
    }

    // Steps the select for `key`; true with the statement on its row when the key holds `kind`.
    bool find(const std::string& key, int kind) {
        if (!select)
            return false;
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(select);
        if (rc == SQLITE_ROW)
            return kind == 0 || sqlite3_column_int(select, 0) == kind;
        if (rc != SQLITE_DONE)
            ENG_LOGW(kTag, "settings read of %s failed: %s", key.c_str(), lastError());
        return false;
    }

    // Binds key and kind; the caller binds the value as parameter 3.
    bool beginWrite(const std::string& key, int kind) {
        if (!upsert)
            return false;
        if (batchDepth > 0 && batchBroken) {
            ENG_LOGE(kTag, "settings write of %s skipped: its batch failed", key.c_str());
            return false;
        }
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert, 2, kind);
        return true;
    }

    void finishWrite(const std::string& key) {
        if (sqlite3_step(upsert) != SQLITE_DONE) {
            ENG_LOGE(kTag, "settings write of %s failed: %s", key.c_str(), lastError());
            if (batchDepth > 0)
                batchBroken = true;
        }
    }
};

Settings::Settings() : impl_(std::make_unique<Impl>()) {
    impl_->openMemory();
}

Settings::Settings(const std::string& directory) : impl_(std::make_unique<Impl>()) {
    impl_->openDirectory(directory);
}

Settings::~Settings() {
    if (impl_->batchDepth > 0) {
        ENG_LOGW(kTag, "settings closed with %d open batch(es); committing", impl_->batchDepth);
        impl_->batchDepth = 1;
        commitBatch();
    }
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    StatementUse use(impl_->select);
    if (!impl_->find(key, kBool))
        return fallback;
    return sqlite3_column_int64(impl_->select, 1) != 0;
}

int Settings::getInt(const std::string& key, int fallback) const {
    StatementUse use(impl_->select);
    if (!impl_->find(key, kInt))
        return fallback;
    return sqlite3_column_int(impl_->select, 1);
}

float Settings::getFloat(const std::string& key, float fallback) const {
    StatementUse use(impl_->select);
    if (!impl_->find(key, kFloat))
        return fallback;
    return static_cast<float>(sqlite3_column_double(impl_->select, 1));
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    StatementUse use(impl_->select);
    if (!impl_->find(key, kString))
        return fallback;
    const unsigned char* text = sqlite3_column_text(impl_->select, 1);
    if (!text)
        return "";
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(impl_->select, 1)));
}

bool Settings::has(const std::string& key) const {
    StatementUse use(impl_->select);
    return impl_->find(key, 0);
}

void Settings::setBool(const std::string& key, bool value) {
    StatementUse use(impl_->upsert);
    if (!impl_->beginWrite(key, kBool))
        return;
    sqlite3_bind_int(impl_->upsert, 3, value ? 1 : 0);
    impl_->finishWrite(key);
}

void Settings::setInt(const std::string& key, int value) {
    StatementUse use(impl_->upsert);
    if (!impl_->beginWrite(key, kInt))
        return;
    sqlite3_bind_int(impl_->upsert, 3, value);
    impl_->finishWrite(key);
}

void Settings::setFloat(const std::string& key, float value) {
    StatementUse use(impl_->upsert);
    if (!impl_->beginWrite(key, kFloat))
        return;
    sqlite3_bind_double(impl_->upsert, 3, static_cast<double>(value));
    impl_->finishWrite(key);
}

void Settings::setString(const std::string& key, const std::string& value) {
    StatementUse use(impl_->upsert);
    if (!impl_->beginWrite(key, kString))
        return;
    sqlite3_bind_text(impl_->upsert, 3, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    impl_->finishWrite(key);
}

const std::string& Settings::getPath() const {
    return impl_->path;
}

void Settings::beginBatch() {
    if (impl_->batchDepth++ > 0)
        return;
    impl_->batchOpen = impl_->exec("BEGIN IMMEDIATE");
    impl_->batchBroken = !impl_->batchOpen;
    if (!impl_->batchOpen) {
        ENG_LOGE(kTag, "settings batch cannot start: %s", impl_->lastError());
    }
}

void Settings::commitBatch() {
    if (impl_->batchDepth == 0) {
        ENG_LOGW(kTag, "settings batch committed without being begun");
        return;
    }
    if (--impl_->batchDepth > 0)
        return;
    const bool broken = impl_->batchBroken;
    impl_->batchBroken = false;
    if (!impl_->batchOpen)
        return;
    impl_->batchOpen = false;
    if (broken) {
        ENG_LOGE(kTag, "settings batch rolled back: one of its writes failed");
        if (impl_->db && !sqlite3_get_autocommit(impl_->db))
            impl_->exec("ROLLBACK");
        return;
    }
    if (!impl_->exec("COMMIT")) {
        ENG_LOGE(kTag, "settings batch commit failed: %s", impl_->lastError());
        if (impl_->db && !sqlite3_get_autocommit(impl_->db))
            impl_->exec("ROLLBACK");
    }
}

}  // namespace eng
