// The generated placeholder pictures that a player of the desktop host must tell apart by more
// than their colour: each grade of the show carries its own mark, each promotion button its word.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Image.h"

namespace {

// Pixels of the picture that are neither its fill nor its outline: its label's ink.
int inkPixels(const std::string& file) {
    eng::Image image;
    EXPECT_TRUE(image.loadPng(std::string(VELMORA_ASSET_DIR) + "/" + file)) << file;
    if (image.width < 8 || image.height < 8)
        return -1;
    // The fill is the colour at the middle of the left edge, inside the outline.
    const auto at = [&image](int x, int y) {
        return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    };
    const uint8_t* fill = at(3, image.height / 2);
    int ink = 0;
    for (int y = 2; y < image.height - 2; ++y) {
        for (int x = 2; x < image.width - 2; ++x) {
            const uint8_t* p = at(x, y);
            ink += p[0] != fill[0] || p[1] != fill[1] || p[2] != fill[2];
        }
    }
    return ink;
}

TEST(PlaceholderArt, EveryGradeCarriesAMarkOfItsOwn) {
    std::set<int> marks;
    for (int grade = 1; grade <= 4; ++grade) {
        const int ink = inkPixels("6/pingfen" + std::to_string(grade) + ".png");
        EXPECT_GT(ink, 50) << "grade " << grade;
        marks.insert(ink);
    }
    EXPECT_EQ(marks.size(), 4u);
}

TEST(PlaceholderArt, ThePromotionsButtonsSayWhatTheyDo) {
    for (const char* button :
         {"apps/tuichu.png", "apps/more_apps.png", "apps/btn_more.png", "apps/close.png"}) {
        EXPECT_GT(inkPixels(button), 50) << button;
    }
}

// The pop-ups' shade is stretched over the whole screen: an outline would draw dark bands down
// its edges and keep the renderer from filling it as the one colour it is.
TEST(PlaceholderArt, ThePopUpsShadeIsOneColour) {
    eng::Image image;
    ASSERT_TRUE(image.loadPng(std::string(VELMORA_ASSET_DIR) + "/common/hui.png"));
    const std::vector<uint8_t> first(image.pixels.begin(), image.pixels.begin() + 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        ASSERT_TRUE(std::equal(first.begin(), first.end(), image.pixels.begin() + i)) << i / 4;
    EXPECT_EQ(first[3], 0xb4);
}

}  // namespace
