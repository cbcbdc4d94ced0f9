/*
 * Plays the app-list service for a test by answering requests the game has already opened. Made-up
 * apps become a JSON reply, the reply goes to the open request with the list's tag, and the game
 * then gets time to act on it. Icon requests follow from the lists, so they are answered
 * afterwards, frame by frame.
 */
#include "tests/support/PromoService.h"

#include <cctype>

#include "engine/scene/Image.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "tests/support/GameHarness.h"

namespace promo_service {

std::vector<App> apps(const std::string& prefix, int n) {
    std::vector<App> out;
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char c : prefix)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 1; i <= n; ++i)
        out.push_back({prefix + std::to_string(i), "org.test." + lower + std::to_string(i), 0});
    return out;
}

std::string listReply(const std::vector<App>& list) {
    std::string body = R"({"code":200,"data":{"apps":[)";
    for (size_t i = 0; i < list.size(); ++i) {
        const App& app = list[i];
        if (i)
            body += ",";
        // Ids count from 1 by position in the list. Names and packages are pasted in unescaped, so
        // they must hold no quotes or backslashes.
        body += R"({"app_id":)" + std::to_string(i + 1) + R"(,"app_name":")" + app.name +
                R"(","app_link":"https://store.test/app?id=)" + std::to_string(i + 1) +
                "&package=" + app.package + R"(","app_image":"https://icons.test/)" + app.name +
                R"(.png","ac_image1":"","ac_image2":"","is_recommend":)" +
                std::to_string(app.recommend) + "}";
    }
    return body + "]}}";
}

std::string png(int width, int height) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
    const std::vector<uint8_t> bytes = image.encodePng();
    return std::string(bytes.begin(), bytes.end());
}

bool answerList(GameHarness& game, const std::string& tag, const std::vector<App>& list) {
    const bool answered = game.http().respondTo(tag, 200, listReply(list));
    game.advance(0.02f);
    return answered;
}

void answerIcons(GameHarness& game, int frames) {
    const std::string picture = png(8, 8);
    // Requests are looked up afresh each frame, so icons asked for late are answered too. The loop
    // does not stop early: the default 200 frames are about 3.3 s of game time.
    for (int i = 0; i < frames; ++i) {
        for (const auto& record : game.http().getOpenRequests()) {
            if (record.request.url.rfind("https://icons.test/", 0) == 0)
                game.http().respond(record.id, 200, picture);
        }
        game.advance(1.0f / 60);
    }
}

void loadAll(GameHarness& game, int tuichu, int xin, int huobao, bool icons) {
    LumoJavaCallbacks::setAppList("");
    // The results are ignored, so a list without an open request goes unnoticed here; a test that
    // cares should call answerList itself.
    answerList(game, "http_xin_app", apps("X", xin));
    answerList(game, "http_huobao_app", apps("H", huobao));
    answerList(game, "http_tuichu_app", apps("T", tuichu));
    if (icons)
        answerIcons(game);
}

}  // namespace promo_service
