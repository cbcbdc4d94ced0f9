#pragma once

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace eng::test {

// A disk as slow as a test wants it: SQLite's own file system, made the default for the
// helper's lifetime, whose syncs first wait at a gate the test holds, or take a set time. Only
// connections opened while it is registered use it. One at a time.
class SlowDisk {
  public:
    using Duration = std::chrono::steady_clock::duration;

    SlowDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "slow-disk";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &SlowDisk::open;
        current() = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SlowDisk() {
        release();
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        current() = nullptr;
    }
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    // Syncs wait until release(), or until `atMost` has passed, so a store that waits on its
    // disk shows as slow instead of hanging the test.
    void hold(Duration atMost = std::chrono::seconds(5)) {
        std::lock_guard<std::mutex> lock(mutex_);
        heldUntil_ = std::chrono::steady_clock::now() + atMost;
        waiting_ = 0;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            heldUntil_ = {};
        }
        changed_.notify_all();
    }
    // Every sync takes this long on top.
    void delayEachSync(Duration delay) {
        std::lock_guard<std::mutex> lock(mutex_);
        delay_ = delay;
    }
    // Whether a sync came to the held gate within `atMost`.
    bool waitForHeldSync(Duration atMost = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, atMost, [this] { return waiting_ > 0; });
    }

    // Reads `key` of the store in `folder` as its file holds it, past SQLite's own file system
    // (no sync involved): -1 when the key is absent or the file cannot be read now.
    static int storedInt(const std::string& folder, const std::string& key) {
        sqlite3* db = nullptr;
        int value = -1;
        if (sqlite3_open_v2((folder + "/settings.db").c_str(), &db, SQLITE_OPEN_READONLY, "unix") ==
            SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(stmt) == SQLITE_ROW)
                    value = sqlite3_column_int(stmt, 0);
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close_v2(db);
        return value;
    }

  private:
    // The real file lives right behind this header.
    struct File {
        sqlite3_file base;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static SlowDisk*& current() {
        static SlowDisk* disk = nullptr;
        return disk;
    }
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real(); }

    void beforeSync() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait_until(lock, heldUntil_,
                            [this] { return heldUntil_ <= std::chrono::steady_clock::now(); });
        const Duration delay = delay_;
        lock.unlock();
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);  // the slow part of this disk
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        SlowDisk* disk = current();
        File* shim = reinterpret_cast<File*>(file);
        const int rc = disk->real_->xOpen(disk->real_, name, shim->real(), flags, outFlags);
        if (rc != SQLITE_OK || !shim->real()->pMethods) {
            shim->base.pMethods = nullptr;
            return rc;
        }
        shim->base.pMethods = &disk->methods_;
        if (disk->methods_.xClose)
            return SQLITE_OK;
        // Filled at the first open, before any other thread uses the disk.
        disk->methods_ = *shim->real()->pMethods;
        disk->methods_.iVersion = 1;  // no shared memory or mapping: the journal is a file
        disk->methods_.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        disk->methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), data, amount, offset);
        };
        disk->methods_.xWrite = [](sqlite3_file* f, const void* data, int amount,
                                   sqlite3_int64 offset) {
            return real(f)->pMethods->xWrite(real(f), data, amount, offset);
        };
        disk->methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        disk->methods_.xSync = [](sqlite3_file* f, int flags) {
            current()->beforeSync();
            return real(f)->pMethods->xSync(real(f), flags);
        };
        disk->methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        disk->methods_.xLock = [](sqlite3_file* f, int level) {
            return real(f)->pMethods->xLock(real(f), level);
        };
        disk->methods_.xUnlock = [](sqlite3_file* f, int level) {
            return real(f)->pMethods->xUnlock(real(f), level);
        };
        disk->methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        disk->methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        disk->methods_.xSectorSize = [](sqlite3_file* f) {
            return real(f)->pMethods->xSectorSize(real(f));
        };
        disk->methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        return SQLITE_OK;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point heldUntil_{};
    Duration delay_{};
    int waiting_ = 0;
};

}  // namespace eng::test
