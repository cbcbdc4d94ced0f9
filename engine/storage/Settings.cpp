#include "engine/storage/Settings.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "settings";
constexpr const char* kFileName = "settings.db";
// How long the start waits in all for locks held by other processes, and how long the writer
// waits for one during play before the run keeps its values in memory: about a frame.
constexpr auto kOpenLockWait = std::chrono::milliseconds(2000);
constexpr auto kPlayLockWait = std::chrono::milliseconds(20);
// How long going to the background, leaving and closing wait for the writes still queued: the
// OS may end the process soon after, without another word.
constexpr auto kFlushWait = std::chrono::milliseconds(2000);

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

// One key's value, as the memory and the file store it.
struct Write {
    std::string key;
    int kind = 0;
    sqlite3_int64 integer = 0;  // kBool and kInt
    double real = 0;            // kFloat
    std::string text;           // kString
};

// The writes of one set or one outermost batch: they reach the file together or not at all.
using Batch = std::vector<Write>;

bool stepWrite(sqlite3_stmt* stmt, const Write& write) {
    if (!stmt)
        return false;
    StatementUse use(stmt);
    sqlite3_bind_text(stmt, 1, write.key.data(), static_cast<int>(write.key.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, write.kind);
    if (write.kind == kString) {
        sqlite3_bind_text(stmt, 3, write.text.data(), static_cast<int>(write.text.size()),
                          SQLITE_TRANSIENT);
    } else if (write.kind == kFloat) {
        sqlite3_bind_double(stmt, 3, write.real);
    } else {
        sqlite3_bind_int64(stmt, 3, write.integer);
    }
    return sqlite3_step(stmt) == SQLITE_DONE;
}

// The line of a file that stopped taking writes, made on the writer thread and logged once on
// the engine thread, at the store's next use (a set, a flush, the close).
struct FailureLine {
    std::mutex mutex;
    std::string text;
    bool logged = false;

    void logOnce() {
        std::string line;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (logged || text.empty())
                return;
            logged = true;
            line = text;
        }
        ENG_LOGE(kTag, "%s", line.c_str());
    }
};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

}  // namespace

struct Settings::Impl {
    using Clock = std::chrono::steady_clock;

    // What the run reads, on the engine thread. Every write lands here first, so a file that
    // stops taking writes loses nothing the run has stored.
    sqlite3* memory = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::string path;  // empty while the run keeps its values in memory only
    int batchDepth = 0;
    Batch pending;  // the writes of the open batch

    // The file, while it takes writes: the start opens and checks it, then the writer thread
    // owns it, so that no frame waits for a lock or a sync. Closed for the rest of the run at
    // the first write that fails.
    sqlite3* file = nullptr;
    sqlite3_stmt* fileUpsert = nullptr;
    std::string fileName;
    // Lock waits end here: one budget for the whole start, a frame's worth for each commit.
    Clock::time_point lockDeadline;
    // What made the write probe fail, kept past its rollback.
    int probeCode = 0;
    std::string probeError;

    // Handed from the engine thread to the writer, under `mutex`.
    std::thread writer;
    std::mutex mutex;
    std::condition_variable wake;  // a batch queued, or closing
    std::condition_variable idle;  // the queue written out
    std::deque<Batch> queue;
    size_t inFlight = 0;   // batches the writer took and is committing
    bool closing = false;  // the writer ends once the queue is written
    bool abandon = false;  // the writer ends after its current commit
    std::atomic<bool> writerFailed{false};
    FailureLine failure;

    ~Impl() {
        stopWriter();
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
            adopt(name);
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
            adopt(name);
            return;
        }
        // A fresh file that cannot be set up (a full disk) is not damaged: the next start reads
        // it as an empty store instead of moving it aside again.
        ENG_LOGE(kTag, "settings store %s cannot be created (%s); keeping values in memory only",
                 name.c_str(), again.c_str());
    }

    // The file the start checked takes the run's writes, on a thread of its own.
    void adopt(const std::string& name) {
        fileName = name;
        try {
            writer = std::thread(&Impl::runWriter, this);
        } catch (const std::system_error& error) {
            ENG_LOGE(kTag,
                     "settings store %s gets no writer thread (%s); values kept in memory for "
                     "this run",
                     name.c_str(), error.what());
            closeFile();
            return;
        }
        path = name;
    }

    void runWriter() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !queue.empty() || closing; });
            if (queue.empty() || abandon)
                break;
            std::vector<Batch> taken(std::make_move_iterator(queue.begin()),
                                     std::make_move_iterator(queue.end()));
            queue.clear();
            inFlight = taken.size();
            lock.unlock();
            if (file)
                commitAll(taken);
            lock.lock();
            inFlight = 0;
            idle.notify_all();
        }
    }

    // Whatever queued up while the last commit synced goes in one transaction, one sync. When
    // that fails, the batches go one at a time, so the file ends at the last one that could be
    // written, as if each had been committed on its own.
    void commitAll(const std::vector<Batch>& batches) {
        if (batches.size() > 1) {
            Batch all;
            for (const Batch& batch : batches)
                all.insert(all.end(), batch.begin(), batch.end());
            if (commit(all, false))
                return;
        }
        for (const Batch& batch : batches) {
            if (!commit(batch, true))
                return;
        }
    }

    // One transaction on the file; a failure rolls it back, and when `final` ends the file's
    // writes for this run.
    bool commit(const Batch& batch, bool final) {
        waitAtMost(kPlayLockWait);
        std::string what;
        if (!exec(file, "BEGIN IMMEDIATE")) {
            what = "batch start";
        } else {
            for (const Write& write : batch) {
                if (!stepWrite(fileUpsert, write)) {
                    what = "write of " + write.key;
                    break;
                }
            }
            if (what.empty() && !exec(file, "COMMIT"))
                what = "batch commit";
        }
        if (what.empty())
            return true;
        const std::string why = sqlite3_errmsg(file);
        rollBackOpenTransaction(file);
        if (final)
            stopTakingWrites(what, why);
        return false;
    }

    // The file stopped taking writes: what it had committed stays, the failed batch is undone
    // in it, and the run goes on from memory, which holds all of it.
    void stopTakingWrites(const std::string& what, const std::string& why) {
        closeFile();
        {
            std::lock_guard<std::mutex> lock(failure.mutex);
            failure.text = "settings store " + fileName + " stopped taking writes (" + what + ": " +
                           why +
                           "); this run's values are kept in memory, the file is tried again at "
                           "the next start";
        }
        writerFailed.store(true);
    }

    // On the engine thread: takes in what the writer found.
    void noteWriter() {
        if (!writerFailed.load())
            return;
        path.clear();
        failure.logOnce();
    }

    void submit(Batch batch) {
        if (batch.empty() || !writer.joinable() || writerFailed.load())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(batch));
        }
        wake.notify_one();
    }

    // Waits until the queue is written, for kFlushWait at most; the number of batches still
    // queued or being written when the wait runs out.
    size_t waitForQueue() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait_for(lock, kFlushWait, [this] { return queue.empty() && inFlight == 0; });
        return queue.size() + inFlight;
    }

    bool flush() {
        if (!writer.joinable())
            return true;
        const size_t left = waitForQueue();
        noteWriter();
        if (left > 0) {
            ENG_LOGW(kTag,
                     "settings store %s: %zu save(s) still being written after %lld ms; they "
                     "follow in the background",
                     path.c_str(), left, static_cast<long long>(kFlushWait.count()));
        }
        return left == 0;
    }

    // Writes out the queue, waiting as a flush does; what is still queued after that is left
    // to the memory of this run, and the file keeps the last batch it committed.
    void stopWriter() {
        if (!writer.joinable())
            return;
        const size_t left = waitForQueue();
        {
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
            abandon = left > 0;
        }
        wake.notify_all();
        writer.join();
        noteWriter();
        if (left > 0) {
            ENG_LOGE(kTag,
                     "settings store %s closed with %zu save(s) not written after %lld ms; the "
                     "file keeps the last one written",
                     path.c_str(), left, static_cast<long long>(kFlushWait.count()));
        }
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

    // Writes to memory at once, and queues the write for the file while it takes writes: on
    // its own, or with the rest of the open batch at its end.
    void write(Write value) {
        if (!stepWrite(upsert, value)) {
            ENG_LOGE(kTag, "settings write of %s failed: %s", value.key.c_str(),
                     sqlite3_errmsg(memory));
        }
        noteWriter();
        if (!writer.joinable() || writerFailed.load())
            return;
        pending.push_back(std::move(value));
        if (batchDepth == 0) {
            submit(std::move(pending));
            pending.clear();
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
    impl_->write(Write{key, kBool, value ? 1 : 0, 0, {}});
}

void Settings::setInt(const std::string& key, int value) {
    impl_->write(Write{key, kInt, value, 0, {}});
}

void Settings::setFloat(const std::string& key, float value) {
    impl_->write(Write{key, kFloat, 0, static_cast<double>(value), {}});
}

void Settings::setString(const std::string& key, const std::string& value) {
    impl_->write(Write{key, kString, 0, 0, value});
}

const std::string& Settings::getPath() const {
    impl_->noteWriter();
    return impl_->path;
}

bool Settings::flush() {
    return impl_->flush();
}

void Settings::beginBatch() {
    ++impl_->batchDepth;
}

void Settings::commitBatch() {
    if (impl_->batchDepth == 0) {
        ENG_LOGW(kTag, "settings batch committed without being begun");
        return;
    }
    if (--impl_->batchDepth > 0)
        return;
    impl_->submit(std::move(impl_->pending));
    impl_->pending.clear();
}

}  // namespace eng
