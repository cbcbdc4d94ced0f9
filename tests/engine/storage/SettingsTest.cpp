#include "engine/storage/Settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "tests/engine/SlowDisk.h"
#include "tests/engine/TempDir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using test::SlowDisk;
using test::TempDir;

size_t countLogLines(const std::string& fragment) {
    size_t count = 0;
    for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries()) {
        if (entry.text.find(fragment) != std::string::npos)
            ++count;
    }
    return count;
}

// Runs `sql` on the store's file through a connection of its own; whether it opened and ran.
bool runSql(const TempDir& dir, const char* sql) {
    sqlite3* db = nullptr;
    const bool ran = sqlite3_open((dir / "settings.db").c_str(), &db) == SQLITE_OK &&
                     sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

// Keys are bound as parameters, so quotes and SQL in them are just characters.
const std::string kOddKey = "it's \"odd\"; DROP TABLE settings; --";

TEST(SettingsTest, ValuesSurviveARestart) {
    TempDir dir;
    {
        Settings settings(dir.path());
        settings.setBool("sound_flag", false);
        settings.setBool("yinsi_agree", true);
        settings.setInt("achievementNum", -123456);
        settings.setFloat("volume", 0.1f);
        settings.setString("name", std::string("a\0b", 3));
        settings.setString(kOddKey, "ok");
        settings.setInt("overwritten", 1);
        settings.setInt("overwritten", 2);
        EXPECT_EQ(settings.getPath(), dir / "settings.db");
    }
    Settings settings(dir.path());
    EXPECT_FALSE(settings.getBool("sound_flag", true));
    EXPECT_TRUE(settings.getBool("yinsi_agree", false));
    EXPECT_EQ(settings.getInt("achievementNum"), -123456);
    EXPECT_EQ(settings.getFloat("volume"), 0.1f);
    EXPECT_EQ(settings.getString("name"), std::string("a\0b", 3));
    EXPECT_EQ(settings.getString(kOddKey), "ok");
    EXPECT_EQ(settings.getInt("overwritten"), 2);
    EXPECT_TRUE(settings.has("sound_flag"));
    EXPECT_FALSE(settings.has("absent"));
}

TEST(SettingsTest, AbsentOrOtherTypeReadsTheDefault) {
    Settings settings;  // in memory
    EXPECT_TRUE(settings.getPath().empty());
    EXPECT_TRUE(settings.getBool("absent", true));
    EXPECT_EQ(settings.getInt("absent", 7), 7);
    EXPECT_EQ(settings.getString("absent", "x"), "x");

    settings.setInt("n", 1);
    EXPECT_TRUE(settings.has("n"));
    EXPECT_FALSE(settings.getBool("n", false));  // an int 1 is not a bool
    EXPECT_EQ(settings.getFloat("n", 2.5f), 2.5f);
    EXPECT_EQ(settings.getString("n", "d"), "d");
    EXPECT_EQ(settings.getInt("n", 0), 1);

    settings.setString("n", "5");  // a new type replaces the old one
    EXPECT_EQ(settings.getInt("n", -1), -1);
    EXPECT_EQ(settings.getString("n"), "5");

    settings.setBool("b", true);
    EXPECT_EQ(settings.getInt("b", 9), 9);
    settings.setFloat("f", 3);
    EXPECT_EQ(settings.getInt("f", 9), 9);
}

// Only the outermost commit writes: a process that ends inside the outer batch, after the inner
// one closed, leaves nothing of either behind.
TEST(SettingsTest, NestedBatchesCommitAtTheOutermost) {
    TempDir dir;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Settings settings(dir.path());
        settings.setInt("before", 1);
        settings.flush();
        settings.beginBatch();
        {
            SettingsBatch inner(settings);
            settings.setInt("inner", 1);
        }
        settings.setInt("outer", 1);
        _exit(settings.getInt("inner") == 1 ? 0 : 1);  // visible inside, never committed
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    {
        Settings settings(dir.path());
        EXPECT_EQ(settings.getInt("before"), 1);
        EXPECT_FALSE(settings.has("inner"));
        EXPECT_FALSE(settings.has("outer"));
        SettingsBatch outer(settings);
        {
            SettingsBatch inner(settings);
            settings.setInt("inner", 2);
        }
        settings.setInt("outer", 2);
    }
    Settings settings(dir.path());
    EXPECT_EQ(settings.getInt("inner"), 2);
    EXPECT_EQ(settings.getInt("outer"), 2);
}

// A child writes batches of eight keys in a loop and reports each commit through a pipe; it is
// killed shortly after a chosen number of reports, somewhere inside a later batch. Every batch in
// the reopened store is complete, and every reported batch is there.
TEST(SettingsTest, BatchIsAllOrNothingWhenTheProcessIsKilled) {
    TempDir dir;
    int reported = 0;
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Settings settings(dir.path());
            int base = settings.getInt("daily0_open");
            for (int i = 1; i <= 1000000; ++i) {
                {
                    SettingsBatch batch(settings);
                    for (int k = 0; k < 8; ++k) {
                        settings.setInt("daily" + std::to_string(k) + "_open", base + i);
                    }
                }
                settings.flush();  // reported once it is in the file
                if (write(fds[1], "x", 1) != 1)
                    break;
            }
            _exit(0);
        }
        close(fds[1]);
        int wanted = 3 + round * 5;
        int seen = 0;
        char byte;
        while (seen < wanted && read(fds[0], &byte, 1) == 1)
            ++seen;
        // A short pause that varies per round, so the kill does not always land just after a
        // commit; the child keeps writing meanwhile.
        usleep(static_cast<useconds_t>(150 + 650 * round));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(fds[0]);
        ASSERT_EQ(seen, wanted) << "the writer ended early";
        EXPECT_TRUE(WIFSIGNALED(status));

        reported += seen;
        Settings settings(dir.path());
        int value = settings.getInt("daily0_open", -1);
        EXPECT_GE(value, reported) << "a committed batch was lost in round " << round;
        for (int k = 1; k < 8; ++k) {
            EXPECT_EQ(settings.getInt("daily" + std::to_string(k) + "_open", -1), value)
                << "half a batch in round " << round;
        }
        reported = value;
    }
    EXPECT_FALSE(fs::exists(dir / "settings.db.corrupt-1"));
}

// A write that fails inside a batch (here a trigger stands in for a full disk) rolls the whole
// batch back in the file, also the keys written before it; the run keeps the batch and what
// follows in memory, and the next start writes to the file again. Saves that queue up behind a
// slow sync go to the file together; when one of them fails, the file still ends at the last
// good one.
TEST(SettingsTest, BatchWithAFailedWriteLeavesNothingOfItInTheFile) {
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued behind a slow sync" : "one save at a time");
        Engine::getInstance().getLog().clear();
        TempDir dir;
        { Settings settings(dir.path()); }
        ASSERT_TRUE(runSql(dir,
                           "CREATE TRIGGER refuse BEFORE INSERT ON settings "
                           "WHEN NEW.key = 'day4' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        {
            SlowDisk disk;
            Settings settings(dir.path());
            if (queued) {
                disk.hold();
                settings.setInt("first", 1);
                ASSERT_TRUE(disk.waitForHeldSync());
            }
            settings.setInt("before", 1);
            {
                SettingsBatch batch(settings);
                for (int k = 0; k < 8; ++k)
                    settings.setInt("day" + std::to_string(k), 1);
            }
            settings.setInt("after", 1);
            disk.release();
            EXPECT_TRUE(settings.flush());
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(settings.getInt("day" + std::to_string(k)), 1) << k;
            EXPECT_EQ(settings.getInt("after"), 1);
            EXPECT_TRUE(settings.getPath().empty());
        }
        EXPECT_EQ(countLogLines("stopped taking writes (write of day4: disk full)"), 1u);
        {
            Settings settings(dir.path());
            for (int k = 0; k < 8; ++k)
                EXPECT_FALSE(settings.has("day" + std::to_string(k))) << k;
            EXPECT_EQ(settings.getInt("before"), 1);
            EXPECT_FALSE(settings.has("after"));
            settings.setInt("next", 1);
        }
        Settings settings(dir.path());
        EXPECT_EQ(settings.getInt("next"), 1);
    }
}

// A save during play returns while the disk is still syncing the one before; the values read
// back at once and reach the file once the disk is done.
TEST(SettingsTest, ASaveDuringPlayDoesNotWaitForTheDisk) {
    using std::chrono::steady_clock;
    TempDir dir;
    SlowDisk disk;
    Settings settings(dir.path());
    disk.hold(std::chrono::seconds(1));
    steady_clock::time_point start = steady_clock::now();
    settings.setInt("achievementNum", 1);
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(100))
        << "a save waited for the disk";
    ASSERT_TRUE(disk.waitForHeldSync());
    start = steady_clock::now();
    settings.setInt("achievementNum", 2);
    {
        SettingsBatch batch(settings);
        for (int k = 0; k < 16; ++k)
            settings.setInt("day" + std::to_string(k), k);
    }
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(100))
        << "a save waited for the disk";
    EXPECT_EQ(settings.getInt("achievementNum"), 2);
    EXPECT_EQ(settings.getInt("day15"), 15);
    disk.release();
    EXPECT_TRUE(settings.flush());
    EXPECT_EQ(SlowDisk::storedInt(dir.path(), "achievementNum"), 2);
    EXPECT_EQ(SlowDisk::storedInt(dir.path(), "day15"), 15);
    EXPECT_FALSE(settings.getPath().empty());
}

// Closing the store (the end of the run) writes out every save still queued on a slow disk.
TEST(SettingsTest, ClosingWritesOutWhatIsQueued) {
    Engine::getInstance().getLog().clear();
    TempDir dir;
    {
        SlowDisk disk;
        {
            Settings settings(dir.path());
            disk.delayEachSync(std::chrono::milliseconds(20));
            for (int k = 0; k < 8; ++k)
                settings.setInt("day" + std::to_string(k), k + 1);
        }
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(SlowDisk::storedInt(dir.path(), "day" + std::to_string(k)), k + 1) << k;
    }
    EXPECT_EQ(Engine::getInstance().getLog().getEntries().size(), 0u);
}

// A disk that does not finish within the bound: the flush and the close each give up with a
// line, and the file keeps whole the last batch that reached it.
TEST(SettingsTest, AFlushThatRunsOutOfTimeSaysSo) {
    TempDir dir;
    Engine::getInstance().getLog().clear();
    {
        SlowDisk disk;
        {
            Settings settings(dir.path());
            disk.hold(std::chrono::seconds(3));
            settings.setInt("achievementNum", 1);
            ASSERT_TRUE(disk.waitForHeldSync());
            settings.setInt("achievementNum", 2);
            EXPECT_FALSE(settings.flush());
            EXPECT_EQ(countLogLines("2 save(s) still being written after 2000 ms"), 1u);
            disk.release();
            EXPECT_TRUE(settings.flush());
            EXPECT_EQ(SlowDisk::storedInt(dir.path(), "achievementNum"), 2);

            disk.hold(std::chrono::seconds(3));
            settings.setInt("achievementNum", 3);
            ASSERT_TRUE(disk.waitForHeldSync());
            settings.setInt("achievementNum", 4);
        }
        EXPECT_EQ(countLogLines("closed with 2 save(s) not written after 2000 ms"), 1u);
    }
    Settings settings(dir.path());
    EXPECT_EQ(settings.getInt("achievementNum"), 3);
}

void writeGarbage(const TempDir& dir) {
    std::string junk;
    for (int i = 0; i < 300; ++i)
        junk += "this is not a database file. ";
    dir.write("settings.db", junk);
    dir.write("settings.db-journal", junk);
}

void damagePages(const TempDir& dir) {
    {
        Settings settings(dir.path());
        SettingsBatch batch(settings);
        for (int i = 0; i < 400; ++i) {
            settings.setString("key" + std::to_string(i), std::string(100, 'v'));
        }
    }
    std::fstream file(dir / "settings.db", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);
    file << std::string(8192, '\x55');
}

void foreignSchema(const TempDir& dir) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE settings(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST(SettingsTest, AnUnusableFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        void (*prepare)(const TempDir&);
    };
    const Case cases[] = {
        {"garbage with a journal", writeGarbage},
        {"damaged pages", damagePages},
        {"foreign table", foreignSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::getInstance().getLog().clear();
        TempDir dir;
        c.prepare(dir);
        {
            Settings settings(dir.path());
            EXPECT_FALSE(settings.has("key1"));
            EXPECT_EQ(settings.getInt("key1", 42), 42);
            settings.setInt("fresh", 1);
        }
        EXPECT_EQ(countLogLines("moved to"), 1u);
        EXPECT_TRUE(fs::exists(dir / "settings.db.corrupt-1"));
        EXPECT_FALSE(fs::exists(dir / "settings.db-journal"));
        Settings reopened(dir.path());
        EXPECT_EQ(reopened.getInt("fresh"), 1);  // the new store persists
    }
}

TEST(SettingsTest, ASecondBadFileGetsItsOwnSuffix) {
    TempDir dir;
    writeGarbage(dir);
    { Settings settings(dir.path()); }
    writeGarbage(dir);
    { Settings settings(dir.path()); }
    EXPECT_TRUE(fs::exists(dir / "settings.db.corrupt-1"));
    EXPECT_TRUE(fs::exists(dir / "settings.db.corrupt-2"));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `player` in a child process as an unprivileged user (file modes do not bind root) and
// returns its exit status: 0 when every check in it held.
int runAsPlayer(const TempDir& dir, int (*player)(const TempDir&)) {
    constexpr uid_t kNobody = 65534;
    const bool asRoot = geteuid() == 0;
    if (asRoot && chown(dir.path().c_str(), kNobody, kNobody) != 0)
        return 100;
    const pid_t child = fork();
    if (child < 0)
        return 101;
    if (child == 0) {
        if (asRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(102);
        Engine::getInstance().getLog().clear();
        _exit(player(dir));
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 103;
    return WEXITSTATUS(status);
}

// Each number is a failed check, so a failure says which one.
#define PLAYER_CHECK(condition, code) \
    if (!(condition))                 \
    return code

// The next start, without the fault, has the stored progress and writes again.
int nextStartStoresAgain(const std::string& folder) {
    {
        Settings settings(folder);
        PLAYER_CHECK(settings.getInt("achievementNum") == 12, 30);
        PLAYER_CHECK(!settings.has("look0"), 32);
        settings.setInt("achievementNum", 14);
    }
    Settings settings(folder);
    PLAYER_CHECK(settings.getInt("achievementNum") == 14, 31);
    return 0;
}

// Ways a sound store becomes unwritable or unreadable for one start, and how they are undone.
struct Fault {
    const char* name;
    bool readable;       // the stored values can still be read
    const char* reason;  // what the log line names
    std::function<std::function<void()>(const TempDir&)> apply;
};

void withoutFileSizeLimit() {
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// No file may grow: every write to the journal or the database fails as on a full disk.
std::function<void()> fillTheDisk(const TempDir&) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{0, RLIM_INFINITY};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &limit);
    return withoutFileSizeLimit;
}

// A second connection to the store that runs `begin` now and `end` when undone: another
// process's lock or transaction.
std::function<void()> heldByAnotherConnection(const TempDir& dir, const char* begin,
                                              const char* end) {
    sqlite3* other = nullptr;
    sqlite3_open((dir / "settings.db").c_str(), &other);
    sqlite3_exec(other, begin, nullptr, nullptr, nullptr);
    return [other, end] {
        sqlite3_exec(other, end, nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
}

// The lowest free descriptor becomes the limit, so no new one can be had; the returned call
// lifts it.
std::function<void()> noFreeDescriptor() {
    const int lowestFree = open("/dev/null", O_RDONLY);
    close(lowestFree);
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(lowestFree);
    setrlimit(RLIMIT_NOFILE, &limit);
    return [saved] { setrlimit(RLIMIT_NOFILE, &saved); };
}

const Fault kFaults[] = {
    {"read-only file", true, "read-only file",
     [](const TempDir& dir) -> std::function<void()> {
         const std::string file = dir / "settings.db";
         fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
         return [file] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); };
     }},
    {"read-only folder", true, "read-only folder",
     [](const TempDir& dir) -> std::function<void()> {
         const std::string folder = dir.path();
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         return [folder] { fs::permissions(folder, fs::perms::owner_all); };
     }},
    {"locked by another process", true, "database is locked",
     [](const TempDir& dir) {
         return heldByAnotherConnection(
             dir, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('other', 2, 1)", "ROLLBACK");
     }},
    {"read by another process", true, "database is locked",
     [](const TempDir& dir) {
         // An open read transaction: reads go on, every commit would wait for it to end.
         return heldByAnotherConnection(dir, "BEGIN; SELECT count(*) FROM settings", "COMMIT");
     }},
    {"locked exclusively by another process", false, "database is locked",
     [](const TempDir& dir) {
         return heldByAnotherConnection(dir, "BEGIN EXCLUSIVE", "ROLLBACK");
     }},
    {"disk full", true, "disk I/O error", fillTheDisk},
    {"no access rights", false, "unable to open database file",
     [](const TempDir& dir) -> std::function<void()> {
         const std::string file = dir / "settings.db";
         fs::permissions(file, fs::perms::none);
         return [file] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); };
     }},
    {"out of file descriptors", false, "unable to open database file",
     [](const TempDir&) { return noFreeDescriptor(); }},
};

const Fault* g_fault = nullptr;

int playThroughFault(const TempDir& dir) {
    {
        Settings settings(dir.path());
        settings.setInt("achievementNum", 12);
        settings.setBool("yinsi_agree", true);
    }
    const std::string before = readFile(dir / "settings.db");
    {
        std::function<void()> undo = g_fault->apply(dir);
        {
            using std::chrono::steady_clock;
            const steady_clock::time_point start = steady_clock::now();
            Settings settings(dir.path());
            // A lock held elsewhere costs the start one wait of 2 s at most.
            PLAYER_CHECK(steady_clock::now() - start < std::chrono::seconds(3), 13);
            const int expected = g_fault->readable ? 12 : -1;
            PLAYER_CHECK(settings.getInt("achievementNum", -1) == expected, 10);
            PLAYER_CHECK(settings.getBool("yinsi_agree", false) == g_fault->readable, 11);
            const steady_clock::time_point save = steady_clock::now();
            settings.setInt("achievementNum", 13);  // the run goes on with its changes
            PLAYER_CHECK(steady_clock::now() - save < std::chrono::milliseconds(250), 14);
            PLAYER_CHECK(settings.getInt("achievementNum") == 13, 12);
        }
        undo();
    }
    const char* line = g_fault->readable ? "cannot be written" : "cannot be opened";
    PLAYER_CHECK(countLogLines(line) == 1u, 20);
    PLAYER_CHECK(Engine::getInstance().getLog().getEntries().size() == 1u, 21);
    // The line names what failed, not the state SQLite was left in after it.
    PLAYER_CHECK(countLogLines("not an error") == 0u, 24);
    PLAYER_CHECK(countLogLines(std::string("(") + g_fault->reason + ")") == 1u, 25);
    PLAYER_CHECK(readFile(dir / "settings.db") == before, 22);
    PLAYER_CHECK(!fs::exists(dir / "settings.db.corrupt-1"), 23);
    return nextStartStoresAgain(dir.path());
}

TEST(SettingsTest, ASoundFileIsNeverMovedAsideAndItsValuesAreKeptWhenReadable) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        TempDir dir;
        g_fault = &fault;
        EXPECT_EQ(runAsPlayer(dir, playThroughFault), 0)
            << "see the PLAYER_CHECK codes; 100-103: the child could not run as the player";
    }
}

// Ways the file stops taking writes while the game runs: the disk fills before the journal
// can be written, inside its header, or while the database grows at a commit; no descriptor is
// left for the journal; another process reads or writes for longer than a save may wait.
std::function<void()> fileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{0, RLIM_INFINITY};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    return withoutFileSizeLimit;
}

std::function<void()> otherConnection(const TempDir& dir, const char* sql) {
    sqlite3* other = nullptr;
    sqlite3_open((dir / "settings.db").c_str(), &other);
    sqlite3_exec(other, sql, nullptr, nullptr, nullptr);
    return [other] {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
}

struct PlayFault {
    const char* name;
    const char* reason;  // what the log line names
    std::function<std::function<void()>(const TempDir&)> apply;
};

const PlayFault kPlayFaults[] = {
    {"disk full", "disk I/O error", [](const TempDir&) { return fileSizeLimit(0); }},
    {"disk full inside the journal", "disk I/O error",
     [](const TempDir&) { return fileSizeLimit(1024); }},
    {"disk full as the file grows", "disk I/O error",
     [](const TempDir& dir) {
         return fileSizeLimit(static_cast<rlim_t>(fs::file_size(dir / "settings.db") + 4096));
     }},
    {"out of file descriptors", "unable to open database file",
     [](const TempDir&) { return noFreeDescriptor(); }},
    {"read by another process", "database is locked",
     [](const TempDir& dir) {
         return otherConnection(dir, "BEGIN; SELECT count(*) FROM settings");
     }},
    {"written by another process", "database is locked",
     [](const TempDir& dir) {
         return otherConnection(dir, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('x', 2, 1)");
     }},
};

const PlayFault* g_playFault = nullptr;

std::string look(int k) {
    return std::string(1000, static_cast<char>('a' + k));
}

int playThroughPlayFault(const TempDir& dir) {
    using std::chrono::steady_clock;
    Settings settings(dir.path());
    settings.setInt("achievementNum", 1);
    PLAYER_CHECK(settings.flush() && !settings.getPath().empty(), 9);
    {
        std::function<void()> undo = g_playFault->apply(dir);
        const steady_clock::time_point start = steady_clock::now();
        {
            SettingsBatch batch(settings);
            for (int k = 0; k < 16; ++k)
                settings.setString("look" + std::to_string(k), look(k));
        }
        settings.setInt("achievementNum", 2);
        settings.flush();
        // A lock held elsewhere is waited for about a frame, not seconds per save.
        PLAYER_CHECK(steady_clock::now() - start < std::chrono::milliseconds(250), 10);
        undo();
    }
    PLAYER_CHECK(settings.getInt("achievementNum") == 2, 11);
    for (int k = 0; k < 16; ++k)
        PLAYER_CHECK(settings.getString("look" + std::to_string(k)) == look(k), 12);
    PLAYER_CHECK(countLogLines("stopped taking writes") == 1u, 13);
    PLAYER_CHECK(countLogLines(std::string(g_playFault->reason) + ")") == 1u, 14);
    // The rest of the run goes on in memory, with no more lines.
    settings.setInt("achievementNum", 3);
    PLAYER_CHECK(settings.getInt("achievementNum") == 3, 15);
    PLAYER_CHECK(Engine::getInstance().getLog().getEntries().size() == 1u, 16);

    // The next start finds the file as the last save that reached it left it, whole.
    Engine::getInstance().getLog().clear();
    {
        Settings next(dir.path());
        PLAYER_CHECK(Engine::getInstance().getLog().getEntries().empty(), 20);
        PLAYER_CHECK(next.getInt("achievementNum") == 1, 21);
        PLAYER_CHECK(!next.has("look0") && !next.has("look15"), 22);
        next.setInt("achievementNum", 4);
    }
    PLAYER_CHECK(!fs::exists(dir / "settings.db.corrupt-1"), 23);
    Settings last(dir.path());
    PLAYER_CHECK(last.getInt("achievementNum") == 4, 24);
    return 0;
}

TEST(SettingsTest, AFileThatStopsTakingWritesDuringPlayLosesNothingOfTheRun) {
    for (const PlayFault& fault : kPlayFaults) {
        SCOPED_TRACE(fault.name);
        TempDir dir;
        g_playFault = &fault;
        EXPECT_EQ(runAsPlayer(dir, playThroughPlayFault), 0);
    }
}

// A process killed inside a batch leaves its journal; in a folder that has since become
// read-only the store must not take the file as writable: a write would rewrite that journal
// and fail at its deletion, after which not even reading the file works. A journal that holds
// pages already written to the file (a large batch cut short) must be rolled back before the
// file reads, which cannot be done there: that start runs in memory.
bool g_pagesWritten = false;

int startWithAJournalInAReadOnlyFolder(const TempDir& dir) {
    {
        Settings settings(dir.path());
        settings.setInt("achievementNum", 12);
    }
    const pid_t killed = fork();
    if (killed == 0) {
        sqlite3* db = nullptr;
        sqlite3_open((dir / "settings.db").c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (g_pagesWritten) {
            // A page cache too small for the batch spills its changes into the file.
            sqlite3_exec(db, "PRAGMA cache_size = 1", nullptr, nullptr, nullptr);
            for (int k = 0; k < 100; ++k) {
                const std::string sql = "INSERT INTO settings VALUES('look" + std::to_string(k) +
                                        "', 4, '" + look(k % 16) + "')";
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "UPDATE settings SET value = 99 WHERE key = 'achievementNum'", nullptr,
                     nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    PLAYER_CHECK(waitpid(killed, &status, 0) == killed, 1);
    PLAYER_CHECK(fs::exists(dir / "settings.db-journal"), 2);
    const std::string file = readFile(dir / "settings.db");
    const std::string journal = readFile(dir / "settings.db-journal");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    for (int start = 0; start < 2; ++start) {
        Engine::getInstance().getLog().clear();
        Settings settings(dir.path());
        PLAYER_CHECK(settings.getInt("achievementNum", -1) == (g_pagesWritten ? -1 : 12), 10);
        settings.setInt("achievementNum", 13);
        PLAYER_CHECK(settings.getInt("achievementNum") == 13, 11);
        const char* line = g_pagesWritten
                               ? "cannot be opened (attempt to write a readonly database)"
                               : "cannot be written (read-only folder)";
        PLAYER_CHECK(countLogLines(line) == 1u, 12);
        PLAYER_CHECK(Engine::getInstance().getLog().getEntries().size() == 1u, 13);
    }
    PLAYER_CHECK(readFile(dir / "settings.db") == file, 20);
    PLAYER_CHECK(readFile(dir / "settings.db-journal") == journal, 21);
    fs::permissions(dir.path(), fs::perms::owner_all);
    return nextStartStoresAgain(dir.path());
}

TEST(SettingsTest, AJournalLeftInAReadOnlyFolderIsLeftAlone) {
    for (bool pagesWritten : {false, true}) {
        SCOPED_TRACE(pagesWritten ? "pages written" : "nothing written yet");
        TempDir dir;
        g_pagesWritten = pagesWritten;
        EXPECT_EQ(runAsPlayer(dir, startWithAJournalInAReadOnlyFolder), 0);
    }
}

// A sound database of another program, without our table, is neither adopted nor moved aside.
TEST(SettingsTest, ADatabaseOfAnotherProgramIsLeftAlone) {
    TempDir dir;
    ASSERT_TRUE(runSql(dir,
                       "CREATE TABLE scores(name TEXT, points INTEGER);"
                       "INSERT INTO scores VALUES('achievementNum', 7)"));
    const std::string before = readFile(dir / "settings.db");
    for (int start = 0; start < 2; ++start) {
        Engine::getInstance().getLog().clear();
        Settings settings(dir.path());
        EXPECT_FALSE(settings.has("achievementNum"));
        settings.setInt("achievementNum", 5);
        EXPECT_EQ(settings.getInt("achievementNum"), 5);
        EXPECT_TRUE(settings.getPath().empty());
        EXPECT_EQ(countLogLines("a database of another program (no settings table)"), 1u);
    }
    EXPECT_TRUE(readFile(dir / "settings.db") == before) << "the file was changed";
    EXPECT_FALSE(fs::exists(dir / "settings.db.corrupt-1"));
}

// A first start (no file yet, or an empty one) skips the checks of a stored file: it still
// finds out at once that nothing can be written, and keeps its values in memory.
int firstStartOnAFullDisk(const TempDir& dir) {
    for (bool emptyFile : {false, true}) {
        if (emptyFile)
            dir.write("settings.db", "");
        std::function<void()> undo = fillTheDisk(dir);
        {
            Settings settings(dir.path());
            settings.setInt("achievementNum", 5);
            PLAYER_CHECK(settings.getInt("achievementNum") == 5, 10);
        }
        undo();
        PLAYER_CHECK(countLogLines("cannot be written") == 1u, 11);
        PLAYER_CHECK(!fs::exists(dir / "settings.db.corrupt-1"), 12);
        Engine::getInstance().getLog().clear();
    }
    {
        Settings settings(dir.path());
        PLAYER_CHECK(settings.getInt("achievementNum", -1) == -1, 20);
        settings.setInt("achievementNum", 6);
    }
    Settings settings(dir.path());
    PLAYER_CHECK(settings.getInt("achievementNum") == 6, 21);
    return 0;
}

TEST(SettingsTest, AFirstStartOnAFullDiskKeepsItsValuesInMemory) {
    TempDir dir;
    EXPECT_EQ(runAsPlayer(dir, firstStartOnAFullDisk), 0);
}

// A full disk moves a damaged file aside once: the fresh file that cannot be set up is not
// taken for a damaged one at the following starts.
int startOnAFullDisk(const TempDir& dir) {
    writeGarbage(dir);
    const std::string garbage = readFile(dir / "settings.db");
    std::function<void()> undo = fillTheDisk(dir);
    for (int start = 0; start < 3; ++start) {
        Settings settings(dir.path());
        settings.setInt("achievementNum", 5);
        PLAYER_CHECK(settings.getInt("achievementNum") == 5, 10);
    }
    undo();
    PLAYER_CHECK(countLogLines("moved to") == 1u, 20);
    PLAYER_CHECK(readFile(dir / "settings.db.corrupt-1") == garbage, 21);
    PLAYER_CHECK(!fs::exists(dir / "settings.db.corrupt-2"), 22);
    {
        Settings settings(dir.path());
        settings.setInt("achievementNum", 6);
    }
    Settings settings(dir.path());
    PLAYER_CHECK(settings.getInt("achievementNum") == 6, 30);
    PLAYER_CHECK(!fs::exists(dir / "settings.db.corrupt-2"), 31);
    return 0;
}

TEST(SettingsTest, AFullDiskPilesUpNoMovedAsideFiles) {
    TempDir dir;
    EXPECT_EQ(runAsPlayer(dir, startOnAFullDisk), 0);
}

}  // namespace
}  // namespace eng
