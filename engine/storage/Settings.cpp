#include "engine/storage/Settings.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/base/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "settings";
constexpr const char* kFileName = "settings.db";
// How long the start waits in all for locks held by other processes, and how long one save
// during play may wait before the run keeps its values in memory: about a frame.
constexpr auto kOpenLockWait = std::chrono::milliseconds(2000);
constexpr auto kPlayLockWait = std::chrono::milliseconds(20);

// Stored next to each value so that a key read as another type yields the caller's default.
enum Kind : int { kBool = 1, kInt = 2, kFloat = 3, kString = 4 };

// Corrupt: SQLite reports the file damaged or not a database, or it holds a table of another
// layout; only such a file is moved aside. NotWritable: it reads but cannot be changed (file or
// folder read-only, locked by another process, disk full). Unopenable: it cannot even be read
// (no access rights, out of file descriptors). Foreign: a sound database of another program,
// without our table. All but Corrupt leave the file untouched.
enum class OpenResult { Ok, NotWritable, Unopenable, Corrupt, Foreign };

bool isCorruptCode(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Every commit of the rollback journal creates and deletes a file beside the database, so a
// folder this process cannot change makes the store read-only even when the file could be
// written (a journal left there by a killed process would otherwise let the first writes pass).
bool folderWritable(const std::string& directory) {
    return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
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

bool exec(sqlite3* db, const char* sql) {
    return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void rollBackOpenTransaction(sqlite3* db) {
    if (db && !sqlite3_get_autocommit(db))
        exec(db, "ROLLBACK");
}

// The database's size in pages: 0 for a new or empty file, -1 when it cannot be read.
int pageCount(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    const int pages = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return pages;
}

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

}  // namespace

struct Settings::Impl {
    using Clock = std::chrono::steady_clock;

    // What the run reads. Every write lands here first, so a file that stops taking writes
    // loses nothing the run has stored.
    sqlite3* memory = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    // The file, while it takes writes; closed for the rest of the run at the first that fails.
    sqlite3* file = nullptr;
    sqlite3_stmt* fileUpsert = nullptr;
    std::string path;  // empty while the run keeps its values in memory only
    // Lock waits end here, for every connection: one budget for the whole start, a frame's
    // worth for each save during play.
    Clock::time_point lockDeadline;
    // What made the write probe fail, kept past its rollback.
    int probeCode = 0;
    std::string probeError;
    int batchDepth = 0;
    bool batchOpen = false;  // the file's transaction of the outermost batch

    ~Impl() {
        closeFile();
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_close_v2(memory);
    }

    void closeFile() {
        sqlite3_finalize(fileUpsert);
        fileUpsert = nullptr;
        if (file)
            sqlite3_close_v2(file);
        file = nullptr;
        batchOpen = false;
    }

    // SQLite's busy handler: waits in short steps until the deadline instead of a fixed time
    // per statement, so no number of retried statements adds up to more than the budget.
    static int waitForLock(void* context, int attempt) {
        const Impl* impl = static_cast<const Impl*>(context);
        const Clock::time_point now = Clock::now();
        if (now >= impl->lockDeadline)
            return 0;
        const Clock::duration step =
            attempt < 4 ? std::chrono::milliseconds(1) : std::chrono::milliseconds(5);
        std::this_thread::sleep_for(std::min(step, impl->lockDeadline - now));
        return 1;
    }

    void waitAtMost(Clock::duration wait) { lockDeadline = Clock::now() + wait; }

    sqlite3* openConnection(const std::string& name, int flags) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_handler(db, &Impl::waitForLock, this);
        }
        return db;
    }

    bool openMemory() {
        memory = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!exec(memory, kCreateTable) ||
            sqlite3_prepare_v2(memory, "SELECT kind, value FROM settings WHERE key = ?1", -1,
                               &select, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(memory, kUpsert, -1, &upsert, nullptr) != SQLITE_OK) {
            ENG_LOGE(kTag, "settings store unavailable: %s",
                     memory ? sqlite3_errmsg(memory) : "out of memory");
            return false;
        }
        return true;
    }

    // Copies every stored value of `source` into memory, all or none; a new (empty) file has
    // none. The SQLite result code of the failed step, SQLITE_OK when all were copied.
    int copyFrom(sqlite3* source, std::string* why) {
        if (pageCount(source) == 0)
            return SQLITE_OK;
        sqlite3_stmt* rows = nullptr;
        int rc =
            sqlite3_prepare_v2(source, "SELECT key, kind, value FROM settings", -1, &rows, nullptr);
        if (rc == SQLITE_OK && upsert && exec(memory, "BEGIN")) {
            while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
                StatementUse use(upsert);
                sqlite3_bind_value(upsert, 1, sqlite3_column_value(rows, 0));
                sqlite3_bind_value(upsert, 2, sqlite3_column_value(rows, 1));
                sqlite3_bind_value(upsert, 3, sqlite3_column_value(rows, 2));
                if (sqlite3_step(upsert) != SQLITE_DONE)
                    break;
            }
            if (rc == SQLITE_DONE) {
                rc = exec(memory, "COMMIT") ? SQLITE_OK : sqlite3_extended_errcode(memory);
            } else if (rc == SQLITE_ROW) {
                rc = sqlite3_extended_errcode(memory);
                *why = sqlite3_errmsg(memory);
            }
            rollBackOpenTransaction(memory);
        } else if (rc == SQLITE_OK) {
            rc = SQLITE_NOMEM;
            *why = "out of memory";
        }
        if (rc != SQLITE_OK && why->empty())
            *why = sqlite3_errmsg(source);
        sqlite3_finalize(rows);
        return rc;
    }

    // Opens `name` for reading and writing, checks that it reads and can be written, and copies
    // its values into memory. On anything but Ok the file connection is closed and `why` says
    // what failed.
    OpenResult tryOpen(const std::string& name, std::string* why) {
        closeFile();
        file = openConnection(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!file || sqlite3_errcode(file) != SQLITE_OK) {
            const int rc = file ? sqlite3_errcode(file) : SQLITE_NOMEM;
            return fail(isCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Unopenable, why);
        }
        // A rollback journal with full syncs: a process killed mid-transaction leaves a hot
        // journal that the next open rolls back, so a batch is never half applied.
        if (!exec(file, "PRAGMA journal_mode=DELETE") || !exec(file, "PRAGMA synchronous=FULL"))
            return failByCode(why);
        // A new (empty) file has nothing to check, and creating its table below is a committed
        // write that proves what the write probe would.
        const bool empty = pageCount(file) == 0;
        switch (empty ? SQLITE_OK : quickCheck()) {
            case SQLITE_OK:
                break;
            case SQLITE_CORRUPT:
                return fail(OpenResult::Corrupt, why, "integrity check failed");
            default:
                return failByCode(why);
        }
        if (!empty) {
            switch (tableCount()) {
                case 1:
                    break;
                case 0:
                    return fail(OpenResult::Foreign, why, "no settings table");
                default:
                    return failByCode(why);
            }
        }
        if (sqlite3_db_readonly(file, "main") == 1)
            return fail(OpenResult::NotWritable, why, "read-only file");
        if (!exec(file, kCreateTable))
            return failByCode(why);
        // A table that reads but is not the one this store writes: a file of another program.
        if (sqlite3_prepare_v2(file, kUpsert, -1, &fileUpsert, nullptr) != SQLITE_OK) {
            if ((sqlite3_errcode(file) & 0xff) == SQLITE_ERROR)
                return fail(OpenResult::Corrupt, why);
            return failByCode(why);
        }
        if (!empty && !probeWrite())
            return failByCode(why);
        std::string copyWhy;
        const int copied = copyFrom(file, &copyWhy);
        if (copied != SQLITE_OK) {
            const OpenResult result =
                isCorruptCode(copied) ? OpenResult::Corrupt : OpenResult::NotWritable;
            return fail(result, why, copyWhy.c_str());
        }
        return OpenResult::Ok;
    }

    // A write that is rolled back, under the exclusive lock a commit takes: the journal can be
    // made, no other process reads or writes, and the header page changes. Catches a read-only
    // file, a lock held elsewhere and a full disk at the start instead of at the first save.
    bool probeWrite() {
        if (!exec(file, "BEGIN EXCLUSIVE"))
            return false;
        const bool ok = exec(file, "PRAGMA user_version = 0");
        if (!ok) {
            probeCode = sqlite3_extended_errcode(file);
            probeError = sqlite3_errmsg(file);
        }
        rollBackOpenTransaction(file);
        return ok;
    }

    OpenResult failByCode(std::string* why) {
        const int code = probeCode ? probeCode : (file ? sqlite3_errcode(file) : SQLITE_OK);
        const OpenResult result =
            isCorruptCode(code) ? OpenResult::Corrupt : OpenResult::NotWritable;
        return fail(result, why, probeCode ? probeError.c_str() : nullptr);
    }

    OpenResult fail(OpenResult result, std::string* why, const char* reason = nullptr) {
        *why = reason ? reason : (file ? sqlite3_errmsg(file) : "out of memory");
        probeCode = 0;
        probeError.clear();
        closeFile();
        return result;
    }

    // 1 when the file holds our table, 0 when not, -1 when that cannot be read.
    int tableCount() {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(file,
                               "SELECT count(*) FROM sqlite_master "
                               "WHERE type = 'table' AND name = 'settings'",
                               -1, &stmt, nullptr) != SQLITE_OK)
            return -1;
        const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return count;
    }

    // SQLITE_OK for a sound file, SQLITE_CORRUPT when the check finds damage, otherwise the
    // code of the failed read.
    int quickCheck() {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(file, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK)
            return sqlite3_errcode(file);
        int result = SQLITE_CORRUPT;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            if (text && std::string(reinterpret_cast<const char*>(text)) == "ok")
                result = SQLITE_OK;
        } else {
            result = sqlite3_errcode(file);
        }
        sqlite3_finalize(stmt);
        return result;
    }

    // Renames the database and its journal files with a free ".corrupt-N" suffix; returns the
    // new name of the database, or empty when it could not be moved.
    static std::string moveAside(const std::string& name) {
        for (int n = 1; n < 1000; ++n) {
            std::string suffix = ".corrupt-" + std::to_string(n);
            std::string target = name + suffix;
            if (exists(target))
                continue;
            std::error_code ec;
            fs::rename(name, target, ec);
            if (ec)
                return "";
            for (const char* extra : {"-journal", "-wal", "-shm"}) {
                std::string side = name + extra;
                if (exists(side))
                    fs::rename(side, target + extra, ec);
            }
            return target;
        }
        return "";
    }

    // Serves the stored values of `name`, opened read-only, from memory; the file is not
    // changed. `why` says why it cannot be written.
    void openReadOnly(const std::string& name, const std::string& why) {
        sqlite3* source = openConnection(name, SQLITE_OPEN_READONLY);
        std::string readWhy;
        int rc = source ? sqlite3_errcode(source) : SQLITE_NOMEM;
        if (rc == SQLITE_OK)
            rc = copyFrom(source, &readWhy);
        else
            readWhy = source ? sqlite3_errmsg(source) : "out of memory";
        sqlite3_close_v2(source);
        if (rc == SQLITE_OK) {
            ENG_LOGW(kTag,
                     "settings store %s cannot be written (%s); stored values read, changes "
                     "kept in memory for this run",
                     name.c_str(), why.c_str());
        } else {
            ENG_LOGE(kTag,
                     "settings store %s cannot be opened (%s); left as it is, values kept in "
                     "memory for this run",
                     name.c_str(), readWhy.c_str());
        }
    }

    void openDirectory(const std::string& directory) {
        waitAtMost(kOpenLockWait);
        if (!openMemory())
            return;
        std::error_code ec;
        fs::create_directories(directory, ec);
        const std::string name = (fs::path(directory) / kFileName).string();
        if (!folderWritable(directory)) {
            if (exists(name)) {
                openReadOnly(name, "read-only folder");
            } else {
                ENG_LOGE(kTag,
                         "settings store %s cannot be created (read-only folder); keeping values "
                         "in memory only",
                         name.c_str());
            }
            return;
        }
        std::string why;
        OpenResult result = tryOpen(name, &why);
        if (result == OpenResult::Ok) {
            path = name;
            return;
        }
        if (result == OpenResult::Foreign) {
            ENG_LOGE(kTag,
                     "settings store %s is a database of another program (%s); left as it is, "
                     "values kept in memory for this run",
                     name.c_str(), why.c_str());
            return;
        }
        if (result != OpenResult::Corrupt) {
            // Sound or not, the file stays as it is: this run reads what it can and keeps its
            // changes in memory, the next one tries again.
            openReadOnly(name, why);
            return;
        }
        std::string aside = moveAside(name);
        if (aside.empty()) {
            ENG_LOGE(kTag,
                     "settings store %s unusable (%s) and cannot be moved; keeping values "
                     "in memory only",
                     name.c_str(), why.c_str());
            return;
        }
        ENG_LOGW(kTag, "settings store %s unusable (%s); moved to %s, starting empty", name.c_str(),
                 why.c_str(), aside.c_str());
        std::string again;
        if (tryOpen(name, &again) == OpenResult::Ok) {
            path = name;
            return;
        }
        // A fresh file that cannot be set up (a full disk) is not damaged: the next start reads
        // it as an empty store instead of moving it aside again.
        ENG_LOGE(kTag, "settings store %s cannot be created (%s); keeping values in memory only",
                 name.c_str(), again.c_str());
    }

    // The file stopped taking writes: what it had committed stays, the failed write or batch
    // is undone in it, and the run goes on from memory, which holds all of it.
    void keepInMemory(const char* what) {
        ENG_LOGE(kTag,
                 "settings store %s stopped taking writes (%s: %s); this run's values are kept in "
                 "memory, the file is tried again at the next start",
                 path.c_str(), what, sqlite3_errmsg(file));
        rollBackOpenTransaction(file);
        closeFile();
        path.clear();
    }

    bool execOnFile(const char* sql, const char* what) {
        if (!file)
            return false;
        waitAtMost(kPlayLockWait);
        if (exec(file, sql))
            return true;
        keepInMemory(what);
        return false;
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
            ENG_LOGW(kTag, "settings read of %s failed: %s", key.c_str(), sqlite3_errmsg(memory));
        return false;
    }

    // Writes `key` to memory, then to the file while it takes writes; `bindValue` binds the
    // value of a statement as parameter 3.
    template <typename Bind>
    void write(const std::string& key, int kind, Bind bindValue) {
        if (!stepWrite(upsert, key, kind, bindValue))
            ENG_LOGE(kTag, "settings write of %s failed: %s", key.c_str(), sqlite3_errmsg(memory));
        if (!fileUpsert)
            return;
        waitAtMost(kPlayLockWait);
        if (!stepWrite(fileUpsert, key, kind, bindValue))
            keepInMemory(("write of " + key).c_str());
    }

    template <typename Bind>
    static bool stepWrite(sqlite3_stmt* stmt, const std::string& key, int kind, Bind bindValue) {
        if (!stmt)
            return false;
        StatementUse use(stmt);
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, kind);
        bindValue(stmt);
        return sqlite3_step(stmt) == SQLITE_DONE;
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
    impl_->write(key, kBool,
                 [value](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 3, value ? 1 : 0); });
}

void Settings::setInt(const std::string& key, int value) {
    impl_->write(key, kInt, [value](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 3, value); });
}

void Settings::setFloat(const std::string& key, float value) {
    impl_->write(key, kFloat, [value](sqlite3_stmt* stmt) {
        sqlite3_bind_double(stmt, 3, static_cast<double>(value));
    });
}

void Settings::setString(const std::string& key, const std::string& value) {
    impl_->write(key, kString, [&value](sqlite3_stmt* stmt) {
        sqlite3_bind_text(stmt, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

const std::string& Settings::getPath() const {
    return impl_->path;
}

void Settings::beginBatch() {
    if (impl_->batchDepth++ > 0)
        return;
    impl_->batchOpen = impl_->execOnFile("BEGIN IMMEDIATE", "batch start");
}

void Settings::commitBatch() {
    if (impl_->batchDepth == 0) {
        ENG_LOGW(kTag, "settings batch committed without being begun");
        return;
    }
    if (--impl_->batchDepth > 0 || !impl_->batchOpen)
        return;
    impl_->batchOpen = false;
    impl_->execOnFile("COMMIT", "batch commit");
}

}  // namespace eng
