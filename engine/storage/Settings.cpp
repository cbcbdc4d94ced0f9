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
constexpr int kBusyTimeoutMs = 2000;

// Stored next to each value so that a key read as another type yields the caller's default.
enum Kind : int { kBool = 1, kInt = 2, kFloat = 3, kString = 4 };

// Corrupt: SQLite reports the file damaged or not a database, or it holds a table of another
// layout; only such a file is moved aside. NotWritable: it reads but cannot be changed (file or
// folder read-only, locked by another process, disk full). Unopenable: it cannot even be read
// (no access rights, out of file descriptors). The last two leave the file untouched.
enum class OpenResult { Ok, NotWritable, Unopenable, Corrupt };

bool isCorruptCode(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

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
    // What made the write probe fail, kept past its rollback.
    int probeCode = 0;
    std::string probeError;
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

    // Creates the table when missing and prepares the two statements; an SQLite result code.
    int setUp() {
        if (sqlite3_exec(db,
                         "CREATE TABLE IF NOT EXISTS settings("
                         "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            return sqlite3_errcode(db);
        }
        if (sqlite3_prepare_v2(db, "SELECT kind, value FROM settings WHERE key = ?1", -1, &select,
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db,
                               "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
                               "value = excluded.value",
                               -1, &upsert, nullptr) != SQLITE_OK) {
            return sqlite3_errcode(db);
        }
        return SQLITE_OK;
    }

    // Opens `file` for reading and writing and checks that it reads and can be written. On
    // anything but Ok the connection is closed and `why` says what failed.
    OpenResult tryOpen(const std::string& file, std::string* why) {
        close();
        int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            return fail(isCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Unopenable, why);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // A rollback journal with full syncs: a process killed mid-transaction leaves a hot
        // journal that the next open rolls back, so a batch is never half applied.
        if (!exec("PRAGMA journal_mode=DELETE") || !exec("PRAGMA synchronous=FULL"))
            return failByCode(why);
        // A new (empty) file has nothing to check, and creating its table below is a committed
        // write that proves what the write probe would.
        const bool empty = pageCount() == 0;
        switch (empty ? SQLITE_OK : quickCheck()) {
            case SQLITE_OK:
                break;
            case SQLITE_CORRUPT:
                return fail(OpenResult::Corrupt, why, "integrity check failed");
            default:
                return failByCode(why);
        }
        if (sqlite3_db_readonly(db, "main") == 1)
            return fail(OpenResult::NotWritable, why, "read-only file");
        rc = setUp();
        // The table reads but is not the one this store writes: a file of another program.
        if ((rc & 0xff) == SQLITE_ERROR)
            return fail(OpenResult::Corrupt, why);
        if (rc != SQLITE_OK)
            return failByCode(why);
        if (!empty && !probeWrite())
            return failByCode(why);
        return OpenResult::Ok;
    }

    // A write that is rolled back: the journal can be made, the lock taken and the header
    // page changed. Catches a read-only folder, a lock held elsewhere and a full disk at the
    // start instead of at the first lost write.
    bool probeWrite() {
        if (!exec("BEGIN IMMEDIATE"))
            return false;
        const bool ok = exec("PRAGMA user_version = 0");
        if (!ok) {
            probeCode = sqlite3_extended_errcode(db);
            probeError = lastError();
        }
        if (!sqlite3_get_autocommit(db))
            exec("ROLLBACK");
        return ok;
    }

    OpenResult failByCode(std::string* why) {
        const int code = probeCode ? probeCode : (db ? sqlite3_errcode(db) : SQLITE_OK);
        const OpenResult result =
            isCorruptCode(code) ? OpenResult::Corrupt : OpenResult::NotWritable;
        return fail(result, why, probeCode ? probeError.c_str() : nullptr);
    }

    OpenResult fail(OpenResult result, std::string* why, const char* reason = nullptr) {
        *why = reason ? reason : lastError();
        probeCode = 0;
        probeError.clear();
        close();
        return result;
    }

    // The database's size in pages: 0 for a new or empty file, -1 when it cannot be read.
    int pageCount() {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &stmt, nullptr) != SQLITE_OK)
            return -1;
        const int pages = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return pages;
    }

    // SQLITE_OK for a sound file, SQLITE_CORRUPT when the check finds damage, otherwise the
    // code of the failed read.
    int quickCheck() {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK)
            return sqlite3_errcode(db);
        int result = SQLITE_CORRUPT;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            if (text && std::string(reinterpret_cast<const char*>(text)) == "ok")
                result = SQLITE_OK;
        } else {
            result = sqlite3_errcode(db);
        }
        sqlite3_finalize(stmt);
        return result;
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

    bool openMemory(std::string* why) {
        close();
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
                SQLITE_OK ||
            setUp() != SQLITE_OK) {
            *why = lastError();
            close();
            return false;
        }
        return true;
    }

    void openMemory() {
        std::string why;
        path.clear();
        if (!openMemory(&why))
            ENG_LOGE(kTag, "settings store unavailable: %s", why.c_str());
    }

    // Copies the stored values of `file`, opened read-only, into a store in memory; the file is
    // not changed. False (and an empty store in memory) when it cannot be read.
    bool openSnapshot(const std::string& file, std::string* why) {
        sqlite3* source = nullptr;
        bool ok = false;
        if (sqlite3_open_v2(file.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(source, kBusyTimeoutMs);
            ok = openMemory(why);
            if (ok) {
                sqlite3_finalize(select);
                sqlite3_finalize(upsert);
                select = upsert = nullptr;
                sqlite3_backup* backup = sqlite3_backup_init(db, "main", source, "main");
                ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
                if (!ok)
                    *why = sqlite3_errmsg(source);
                if (backup)
                    sqlite3_backup_finish(backup);
                ok = ok && setUp() == SQLITE_OK;
            }
        } else {
            *why = source ? sqlite3_errmsg(source) : "cannot open";
        }
        sqlite3_close_v2(source);
        if (!ok)
            openMemory();
        return ok;
    }

    void openDirectory(const std::string& directory) {
        std::error_code ec;
        fs::create_directories(directory, ec);
        const std::string file = (fs::path(directory) / kFileName).string();
        path = file;
        std::string why;
        OpenResult result = tryOpen(file, &why);
        if (result == OpenResult::Ok)
            return;
        if (result != OpenResult::Corrupt) {
            // Sound or not, the file stays as it is: this run reads what it can and keeps its
            // changes in memory, the next one tries again.
            std::string readWhy;
            if (openSnapshot(file, &readWhy)) {
                ENG_LOGW(kTag,
                         "settings store %s cannot be written (%s); stored values read, changes "
                         "kept in memory for this run",
                         file.c_str(), why.c_str());
            } else {
                ENG_LOGE(kTag,
                         "settings store %s cannot be opened (%s); left as it is, values kept in "
                         "memory for this run",
                         file.c_str(), readWhy.c_str());
            }
            path.clear();
            return;
        }
        std::string aside = moveAside(file);
        if (aside.empty()) {
            ENG_LOGE(kTag,
                     "settings store %s unusable (%s) and cannot be moved; keeping values "
                     "in memory only",
                     file.c_str(), why.c_str());
            openMemory();
            return;
        }
        ENG_LOGW(kTag, "settings store %s unusable (%s); moved to %s, starting empty", file.c_str(),
                 why.c_str(), aside.c_str());
        std::string again;
        if (tryOpen(file, &again) == OpenResult::Ok)
            return;
        // A fresh file that cannot be set up (a full disk) is not damaged: the next start reads
        // it as an empty store instead of moving it aside again.
        ENG_LOGE(kTag, "settings store %s cannot be created (%s); keeping values in memory only",
                 file.c_str(), again.c_str());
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
