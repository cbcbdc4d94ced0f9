#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Image.h"

namespace eng {
class HttpClient;
struct HttpResponse;
}  // namespace eng

// One promoted app of a list reply. Copies share the icon.
struct APP_TYPE {
    int app_id = 0;
    std::string app_name;
    std::string app_link;
    std::string app_image;
    std::string ac_image2;
    std::string ac_image1;
    // Set by the icon download, scaled to the size the views draw it (the placeholder when the
    // icon was unusable or could not be had); dropped again when the icons held outgrow their
    // budget.
    std::shared_ptr<const eng::Image> icon;
    bool is_recommend = false;
    // The "package" query parameter of app_link; empty when it has none.
    std::string package;
};

// The app-list service of the cross-promotion: fetches the exit-dialog, "new" and "hot" lists
// once the Java part has reported the installed apps, keeps the games that are not installed,
// and downloads their icons. The promotion views read the public fields directly. Engine thread
// only; never destroyed.
class AppManager {
  public:
    static constexpr const char* kTuiChuTag = "http_tuichu_app";
    static constexpr const char* kXinTag = "http_xin_app";
    static constexpr const char* kHuoBaoTag = "http_huobao_app";
    static constexpr const char* kOwnPackage = "com.quillon.Velmora.Orvane";
    static constexpr const char* kFetcherName = "http_request_node";
    static constexpr float kFetchInterval = 0.02f;
    // Replies larger than this are refused unread, lists and icons alike.
    static constexpr size_t kMaxReplyBytes = 512 * 1024;
    // Entries a list keeps at most; the rest of a reply is not read.
    static constexpr size_t kMaxListEntries = 200;
    // Icons declaring a larger side are refused before decoding.
    static constexpr int kMaxIconSide = 1024;
    // The largest frames the views fill with an icon, in points of the 680 x 1024 design: the
    // exit dialog's slots, and the frames of the other views.
    static constexpr float kExitIconFrame = 140;
    static constexpr float kIconFrame = 120;
    // Decoded icons held at once; past it the oldest are dropped (asked for again when a view
    // shows them) and the fetcher fetches no more ahead.
    static constexpr size_t kIconBudgetBytes = 8u << 20;
    // Retry delays after a failure: the first, and the caps of lists and of icons.
    static constexpr double kFirstRetryDelay = 1.0;
    static constexpr double kMaxListRetryDelay = 300.0;
    static constexpr double kMaxIconRetryDelay = 60.0;
    // Failed downloads of an icon before it takes the placeholder for the run.
    static constexpr int kMaxIconFailures = 4;
    // Redraws of a crowded badge index before the indices are spread evenly instead.
    static constexpr int kMaxBadgeRedraws = 64;

    static AppManager* getInstance();

    // List types 1, 2 and 5; a list queued, in flight or waiting for its retry is not asked for
    // again.
    void addTuiChuAppHttp();
    void addXinAppHttp();
    void addHuoBaoAppHttp();
    void onResponseCallback(eng::HttpClient& client, const eng::HttpResponse& response);

    // Icon of entry `index` of the "new", exit-dialog or "hot" list: nothing for an index out of
    // range, an entry with its icon, a tag requested or still waiting after a failure. An entry
    // whose icon address is not an http(s) URL takes the placeholder at once.
    void addPngHttp(int index);
    void addPngHttp2(int index);
    void addPngHttp3(int index);
    void onResponseCallbackApp(eng::HttpClient& client, const eng::HttpResponse& response);
    // One tick of the icon fetcher on the running scene: the next icon missing, while the
    // budget has room for it; an icon dropped for the budget waits for a view to ask for it.
    void fetchNextIcon();
    // Bytes of the decoded icons held (the placeholder not counted).
    size_t getIconBytes() const { return iconBytes_; }
    // The side icons of the list named by `prefix` ("tuichu_", "xin_", "huobao_") decode to:
    // its largest frame fitted to this window, in window points.
    static int iconSideOf(const std::string& prefix);

    virtual bool getisFirst() const { return isFirst; }
    virtual void setisFirst(bool first) { isFirst = first; }

    // Pieces of `text` at each `separator`: empty pieces between separators count, none after a
    // trailing one; an empty text gives none.
    static std::vector<std::string> split(const std::string& text, char separator);
    static bool ishadValueFromVector(const std::vector<std::string>& list,
                                     const std::string& value);
    // Entries are the same app when their links are equal.
    static bool ishadValueFromVector(const std::vector<APP_TYPE>& list, const APP_TYPE& value);
    // Sorts Bottom_New; the index of a value closer than 2 to its neighbour, or 666.
    int getNotGoodIndex();
    // The "package" parameter of an app link.
    static std::string packageOfLink(const std::string& link);

    // The reply's "data"."apps" read into entries; false (one log line) when the body is not such
    // a reply. Members of another type read as 0 or empty, elements that are not objects are
    // skipped, at most kMaxListEntries entries are read.
    static bool readApps(const std::string& body, std::vector<APP_TYPE>* apps);
    // The picture an entry takes when its icon's bytes were unusable: one shared, valid image.
    static std::shared_ptr<const eng::Image> placeholderIcon();
    // The icon of a reply body scaled down to fit `maxSide`, or the placeholder (with one log
    // line naming `tag`).
    static std::shared_ptr<const eng::Image> decodeIcon(const std::string& body,
                                                        const std::string& tag, int maxSide);

    bool tuichuLoaded = false;
    bool xinLoaded = false;
    bool huobaoLoaded = false;
    int badgePattern = 0;
    int Bottom_New[6] = {1, 6, 10, 20, 30, 40};
    std::vector<APP_TYPE> tuichuApps;
    std::vector<APP_TYPE> xinApps;
    std::vector<APP_TYPE> huobaoApps;
    bool self_type = true;
    std::vector<std::string> requestedIconTags;
    std::vector<std::string> requestedListTags;
    bool isFirst = true;

  protected:
    AppManager();
    virtual ~AppManager() = default;

  private:
    struct ListKind;
    struct IconList;
    struct Backoff {
        double delay = 0;
        double notBefore = 0;
        int failures = 0;
    };
    struct HeldIcon {
        std::string tag;
        size_t bytes;
    };
    static const ListKind* kindOfTag(const std::string& tag);
    void addAppHttp(const ListKind& kind);
    void onListFailed(const ListKind& kind, const std::string& error);
    void readReply(const ListKind& kind, const std::string& body);
    void spreadBadges();
    void startIconFetcher();
    static const std::vector<IconList>& iconLists();
    static const IconList* iconListOfTag(const std::string& tag);
    void addIconHttp(const IconList& kind, int index);
    bool iconWaiting(const std::string& tag) const;
    // Gives every entry of `tag` the icon, dropping the oldest icons held past the budget.
    void storeIcon(const std::string& tag, const std::shared_ptr<const eng::Image>& icon);
    void dropOldestIcon();
    // The next delay after a failure of `tag`, doubled from the last one up to `cap`.
    double nextDelay(std::map<std::string, Backoff>& table, const std::string& tag, double cap);

    std::map<std::string, Backoff> listBackoff_;
    std::map<std::string, Backoff> iconBackoff_;
    // The decoded icons held, oldest first, and their bytes.
    std::deque<HeldIcon> heldIcons_;
    size_t iconBytes_ = 0;
    // Icons dropped for the budget: the fetcher leaves them to the views.
    std::set<std::string> droppedIconTags_;
};
