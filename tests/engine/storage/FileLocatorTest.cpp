/*
 * Checks how a file name becomes a path on disk: the resource root is tried first, then the search
 * paths in order, then the name as given. The fixture builds a small tree and sets up one locator
 * over it, which the tests ask for paths, existence and contents. Names that climb with ".." or
 * carry a NUL must come back empty and leave a line in the engine-wide log.
 */
#include "engine/storage/FileLocator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "tests/engine/TempDir.h"

namespace eng {
namespace {

using test::TempDir;

class FileLocatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* file :
             {"res/a.png", "res/common/a.png", "res/common/d.png", "res/sound/b.mp3",
              "res/sound/d.png", "res/common/sub/c.png", "res/a..b.png", "cwd/local.png"}) {
            // Each file holds its own relative path as content, so a read shows which of several
            // files with the same name was picked.
            dir_.write(file, file);
        }
        locator_.setResourceRoot(dir_ / "res");
        locator_.addSearchPath("common");
        locator_.addSearchPath("sound");
        ASSERT_EQ(chdir((dir_ / "cwd").c_str()), 0);  // each case runs in its own process
    }

    TempDir dir_;
    FileLocator locator_;
};

TEST_F(FileLocatorTest, ResolvesInOrder) {
    struct Case {
        std::string name;
        std::string expected;  // relative to the temp dir; empty when not found
    };
    const Case cases[] = {
        {"a.png", "res/a.png"},                 // root before search paths
        {"b.mp3", "res/sound/b.mp3"},           // second search path
        {"d.png", "res/common/d.png"},          // first search path wins
        {"sub/c.png", "res/common/sub/c.png"},  // names may have folders
        {"common/a.png", "res/common/a.png"},   // root/name with a folder
        {"local.png", "cwd/local.png"},         // as given, relative to the working dir
        {"a..b.png", "res/a..b.png"},           // dots inside a name are fine
        {"missing.png", ""},
        {"common", ""},  // folders are not files
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got = locator_.fullPathForFilename(c.name);
        if (c.expected.empty()) {
            EXPECT_EQ(got, "");
        } else if (c.expected.rfind("cwd/", 0) == 0) {
            // A hit in the working directory comes back just as it was asked for: "local.png",
            // without the temp dir in front.
            EXPECT_EQ(got, c.name);
        } else {
            EXPECT_EQ(got, dir_ / c.expected);
        }
        EXPECT_EQ(locator_.isFileExist(c.name), !c.expected.empty());
    }
    std::string absolute = dir_ / "res/sound/d.png";
    EXPECT_EQ(locator_.fullPathForFilename(absolute), absolute);
    EXPECT_EQ(locator_.fullPathForFilename(dir_ / "res/nothing.png"), "");

    // The loop above already resolved d.png to res/common, so this also fails if an earlier answer
    // outlives a change of search paths.
    locator_.setSearchPaths({"sound", "common"});
    EXPECT_EQ(locator_.fullPathForFilename("d.png"), dir_ / "res/sound/d.png");
}

TEST_F(FileLocatorTest, RefusesNamesThatClimbOutOrCarryNul) {
    Engine::getInstance().getLog().clear();
    // An existing target does not help: common/../a.png would lead to res/a.png. The last name
    // needs its length of 10, since without it the string would end at the NUL and become a.png,
    // which is found.
    const std::string names[] = {"../res/a.png", "common/../a.png", "sub/..", "..\\res\\a.png",
                                 std::string("a.png\0.txt", 10)};
    for (const std::string& name : names) {
        EXPECT_EQ(locator_.fullPathForFilename(name), "") << name;
    }
    size_t refused = 0;
    for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries()) {
        if (entry.tag == kAssetLogTag && entry.text.find("refused") != std::string::npos) {
            ++refused;
        }
    }
    // One line per name, five in all, however many places a lookup might try.
    EXPECT_EQ(refused, std::size(names));
}

TEST_F(FileLocatorTest, ReadsWholeFiles) {
    EXPECT_EQ(locator_.readFile("b.mp3"), std::optional<std::string>("res/sound/b.mp3"));
    std::string binary("\0\x01\xff", 3);
    dir_.write("res/bin.dat", binary);
    EXPECT_EQ(locator_.readFile("bin.dat"), std::optional<std::string>(binary));
    EXPECT_FALSE(locator_.readFile("missing.png").has_value());
}

}  // namespace
}  // namespace eng
