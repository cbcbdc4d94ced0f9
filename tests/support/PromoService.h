#pragma once

#include <string>
#include <vector>

class GameHarness;

// Stands in for the app-list service in the promotion tests: builds replies and icon pictures
// and answers the game's open requests through the harness's scripted transport.
namespace promo_service {

struct App {
    std::string name;
    std::string package;
    int recommend = 0;
};

// Apps named prefix + "1" .. prefix + n, packages "org.test." + lower-case prefix + number.
std::vector<App> apps(const std::string& prefix, int n);
// A list reply holding the apps, icons at "https://icons.test/<name>.png".
std::string listReply(const std::vector<App>& apps);
// A valid PNG of the given size.
std::string png(int width, int height);

// Answers the open request of one list ("http_tuichu_app", ...) with the apps; false when none
// is open.
bool answerList(GameHarness& game, const std::string& tag, const std::vector<App>& apps);
// Answers the three open list requests with `tuichu`, `xin` and `huobao` apps (names "T", "X",
// "H" plus a number), then every icon request until none is open; runs a frame after each.
void loadAll(GameHarness& game, int tuichu, int xin, int huobao, bool icons = true);
// Answers every open icon request with a small PNG, repeating for `frames` frames.
void answerIcons(GameHarness& game, int frames = 200);

}  // namespace promo_service
