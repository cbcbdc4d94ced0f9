#pragma once

#include <string>
#include <vector>

namespace eng {
class HttpClient;
struct HttpResponse;
}  // namespace eng

// The app-list service of the cross-promotion: requests the exit-dialog, "new" and "hot" lists
// from the maker's web service once the Java part has reported the installed apps.
class AppManager {
  public:
    static AppManager* getInstance();

    // List types 1, 2 and 5; a list already requested and not failed is not asked for again.
    void addTuiChuAppHttp();
    void addXinAppHttp();
    void addHuoBaoAppHttp();
    // Completion of the three list requests, on the engine's thread.
    void onResponseCallback(eng::HttpClient& client, const eng::HttpResponse& response);

    // The game's own entry in a list reply is marked as recommended; read by the Java bridge.
    bool self_type = true;
    // List tags requested and not failed since.
    std::vector<std::string> requestedListTags;

  private:
    AppManager() = default;
    ~AppManager() = default;
    void addAppHttp(int type, const std::string& tag);
};
