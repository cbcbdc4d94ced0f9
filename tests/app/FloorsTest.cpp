// The source folders form floors; no file includes a header of a floor above its own. The Java
// bridge sits beside the framework: it both calls the framework and is called by it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Floor {
    const char* folder;
    int level;
};

// Longer folders first, so "platform/bridge" wins over a shorter match.
const Floor kFloors[] = {
    {"engine/", 0},         {"platform/bridge/", 1}, {"framework/", 1}, {"platform/consent/", 2},
    {"platform/promo/", 2}, {"screens/", 2},         {"stations/", 2},  {"app/", 3},
    {"host/", 4},
};

int levelOf(const std::string& path) {
    for (const Floor& floor : kFloors) {
        if (path.rfind(floor.folder, 0) == 0)
            return floor.level;
    }
    return -1;
}

// The project headers a file includes, as written ("framework/views/LumoBaseView.h").
std::vector<std::string> includesOf(const fs::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    const std::string directive = "#include \"";
    while (std::getline(in, line)) {
        const size_t at = line.find(directive);
        if (at == std::string::npos)
            continue;
        const size_t start = at + directive.size();
        const size_t end = line.find('"', start);
        if (end != std::string::npos)
            found.push_back(line.substr(start, end - start));
    }
    return found;
}

TEST(Floors, NoFileIncludesAHigherFloor) {
    const fs::path root = VELMORA_SOURCE_DIR;
    std::vector<std::string> upward;
    int files = 0;
    for (const Floor& floor : kFloors) {
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(root / floor.folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            if (levelOf(file) != floor.level)
                continue;  // a deeper folder of its own floor, counted there
            ++files;
            for (const std::string& header : includesOf(entry.path())) {
                if (levelOf(header) > floor.level)
                    upward.push_back(file + " includes " + header);
            }
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_EQ(upward, std::vector<std::string>{});
}

TEST(Floors, TheCheckSeesAnUpwardInclude) {
    EXPECT_GT(levelOf("screens/MapView.h"), levelOf("framework/views/LumoBaseView.h"));
    EXPECT_GT(levelOf("platform/promo/TuiChuView.h"), levelOf("platform/bridge/LumoSDKManager.h"));
    EXPECT_EQ(levelOf("platform/bridge/LumoSDKManager.h"),
              levelOf("framework/managers/LumoData.h"));
    EXPECT_GT(levelOf("app/GameRegistry.h"), levelOf("stations/hair/MakeHairView.h"));
    EXPECT_EQ(levelOf("tests/support/GameHarness.h"), -1);
}

}  // namespace
