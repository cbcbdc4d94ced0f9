/*
 * Fetches three lists of promoted apps as JSON, keeps the entries that are not installed, then
 * downloads and decodes their PNG icons under a memory budget. A list request and its reply meet
 * through a text tag, which selects a table row naming the list and flag to fill. Once all three
 * lists count as loaded, a repeating action on the running scene asks for icons one after another,
 * while the public icon calls can ask for a particular one. Failures of both kinds are retried
 * after growing delays, and an icon that cannot be had is replaced by a shared placeholder, so
 * that waiting ends.
 */
#include "platform/promo/AppManager.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Scene.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"

namespace {
constexpr const char* kLogTag = "AppList";
// The design canvas the promotion layouts are drawn for and fitted to the window from.
constexpr float kDesignWidth = 680;
constexpr float kDesignHeight = 1024;

// Clock of all the backoff times. Deadlines are stored and compared on this same scale, so the two
// must not be mixed with wall-clock time.
double engineTime() {
    return eng::Engine::getInstance().getTotalTime();
}

// Gives an empty string for a missing member or another type, so one odd field does not discard
// the whole entry.
std::string stringMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = eng::JsonReader::find(object, key);
    if (!value || !value->IsString())
        return "";
    // The explicit length keeps text after an embedded NUL, which a plain C string copy would cut
    // off.
    return std::string(value->GetString(), value->GetStringLength());
}

// Integers only: a number with a fraction or out of the 64-bit range reads as 0 like any other
// wrong type.
long long integerMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = eng::JsonReader::find(object, key);
    if (!value || !value->IsInt64())
        return 0;
    return value->GetInt64();
}

// Width and height from a PNG's header chunk, which libpng requires first; false when the bytes
// do not start like a PNG.
bool pngHeaderSize(const std::string& body, uint32_t* width, uint32_t* height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes cover all that is read below: the 8-byte signature, the chunk's length and type,
    // then width at 16 and height at 20. The size test must come first, since the comparisons and
    // reads rely on it.
    if (body.size() < 24 || std::memcmp(body.data(), kSignature, 8) != 0 ||
        body.compare(12, 4, "IHDR") != 0)
        return false;
    auto readBigEndian = [&body](size_t at) {
        uint32_t value = 0;
        // Most significant byte first: the bytes 0, 0, 1, 0 give 256. The cast to unsigned char
        // matters where char is signed, as a byte of 0x80 or more would otherwise extend its sign
        // over the higher bits.
        for (size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(body[at + i]);
        return value;
    };
    *width = readBigEndian(16);
    *height = readBigEndian(20);
    return true;
}
}  // namespace

// One row per app list. The member pointers let the same request, reply and retry code work on any
// of the three lists; they are applied with this->*.
struct AppManager::ListKind {
    int type;
    const char* tag;
    bool AppManager::*loaded;
    std::vector<APP_TYPE> AppManager::*apps;
    const char* name;  // in the log lines
};

// Returns a row of a static table, so the pointer stays valid for the whole run and a delayed
// retry may hold it. A tag outside the table gives null; the callers that dereference the result
// directly pass one of the table's own constants.
const AppManager::ListKind* AppManager::kindOfTag(const std::string& tag) {
    static const ListKind kinds[] = {
        {1, kTuiChuTag, &AppManager::tuichuLoaded, &AppManager::tuichuApps, "tuichu_app"},
        {2, kXinTag, &AppManager::xinLoaded, &AppManager::xinApps, "xin_app"},
        {5, kHuoBaoTag, &AppManager::huobaoLoaded, &AppManager::huobaoApps, "huobao_app"},
    };
    for (const ListKind& kind : kinds) {
        if (tag == kind.tag)
            return &kind;
    }
    return nullptr;
}

AppManager::AppManager() : badgePattern(std::rand() % 6) {}

AppManager* AppManager::getInstance() {
    static AppManager* instance = new AppManager();
    return instance;
}

void AppManager::addTuiChuAppHttp() {
    addAppHttp(*kindOfTag(kTuiChuTag));
}

void AppManager::addXinAppHttp() {
    addAppHttp(*kindOfTag(kXinTag));
}

void AppManager::addHuoBaoAppHttp() {
    addAppHttp(*kindOfTag(kHuoBaoTag));
}

void AppManager::addAppHttp(const ListKind& kind) {
    // The tag is not removed after a successful reply, so a kind is requested once. Only a failed
    // request takes it out again, through onListFailed.
    if (ishadValueFromVector(requestedListTags, kind.tag))
        return;
    eng::HttpRequest request;
    request.url = "/port/api/appList?type=" + std::to_string(kind.type);
    request.tag = kind.tag;
    // The manager is never destroyed, so the handler may keep `this`.
    eng::Engine::getInstance().getHttpClient().send(
        request, [this](eng::HttpClient& client, const eng::HttpResponse& response) {
            onResponseCallback(client, response);
        });
    requestedListTags.push_back(kind.tag);
}

// Books one more failure for the tag and returns the wait in seconds. A new entry starts at
// kFirstRetryDelay and each later call doubles it up to the cap: a first delay of 2 with a cap of
// 10 would give 2, 4, 8, 10, 10. The end of the wait is stored too, which iconWaiting reads.
double AppManager::nextDelay(std::map<std::string, Backoff>& table, const std::string& tag,
                             double cap) {
    Backoff& backoff = table[tag];
    backoff.delay = backoff.delay <= 0 ? kFirstRetryDelay : std::min(backoff.delay * 2, cap);
    backoff.notBefore = engineTime() + backoff.delay;
    return backoff.delay;
}

void AppManager::onResponseCallback(eng::HttpClient& /*client*/,
                                    const eng::HttpResponse& response) {
    const ListKind* kind = kindOfTag(response.request.tag);
    if (!kind)
        return;
    if (!response.succeeded) {
        onListFailed(*kind, response.error);
        return;
    }
    // A success ends the series of failures, so a later one would start again from the shortest
    // delay.
    listBackoff_.erase(kind->tag);
    // A list that has been filled is left as it is: indices into it, such as the badge indices,
    // stay valid.
    if (this->*kind->loaded)
        return;
    readReply(*kind, response.body);
    // Tested after every list reply that gets this far, so the fetcher starts with whichever list
    // completes the set, in any order of arrival.
    if (xinLoaded && huobaoLoaded && tuichuLoaded) {
        LumoData::getInstance()->setISAPPQUEST(true);
        startIconFetcher();
    }
    // The conversion to std::string makes this a comparison of text; two const char pointers would
    // compare addresses.
    if (kind->tag == std::string(kHuoBaoTag))
        spreadBadges();
}

void AppManager::onListFailed(const ListKind& kind, const std::string& error) {
    ENG_LOGW(kLogTag, "http fail: %s", error.c_str());
    eng::Scene* scene = eng::Engine::getInstance().getRunningScene();
    // Holds its own copy of the tag because it may run much later, inside the delayed action,
    // after this call has returned.
    auto forget = [this, tag = std::string(kind.tag)]() {
        requestedListTags.erase(
            std::remove(requestedListTags.begin(), requestedListTags.end(), tag),
            requestedListTags.end());
    };
    if (!scene) {
        // Nothing to time the retry with: the list is not requested until it is asked for again.
        forget();
        return;
    }
    // The tag stays requested while the retry waits, so no second request of the kind is queued
    // meanwhile; the retry is timed by the scene, so it follows engine time.
    const double delay = nextDelay(listBackoff_, kind.tag, kMaxListRetryDelay);
    ENG_LOGI(kLogTag, "AppList : %s sent again in %.0f s", kind.tag, delay);
    const ListKind* again = &kind;
    scene->runAction(eng::Sequence::create({eng::DelayTime::create(static_cast<float>(delay)),
                                            eng::CallFunc::create([this, forget, again]() {
                                                // Has to come before addAppHttp, which returns at
                                                // once while the tag is still listed as requested.
                                                forget();
                                                addAppHttp(*again);
                                            })}));
}

// Appends the reply's entries to `apps` and returns false, with a log line, when the body is too
// large, is not JSON or lacks the array. An empty array is a success with nothing added.
bool AppManager::readApps(const std::string& body, std::vector<APP_TYPE>* apps) {
    if (body.size() > kMaxReplyBytes) {
        ENG_LOGW(kLogTag, "AppList : the reply has %zu bytes, more than %zu; nothing read",
                 body.size(), kMaxReplyBytes);
        return false;
    }
    rapidjson::Document document;
    std::string error;
    if (!eng::JsonReader::parse(body, &document, &error)) {
        ENG_LOGW(kLogTag, "AppList : the reply %s; nothing read", error.c_str());
        return false;
    }
    const rapidjson::Value* data = eng::JsonReader::find(document, "data");
    const rapidjson::Value* list = data ? eng::JsonReader::find(*data, "apps") : nullptr;
    if (!list || !list->IsArray()) {
        ENG_LOGW(kLogTag, "AppList : the reply has no array \"data\".\"apps\"; nothing read");
        return false;
    }
    for (const rapidjson::Value& object : list->GetArray()) {
        // Skipped elements do not count towards kMaxListEntries, which limits the entries actually
        // taken.
        if (!object.IsObject())
            continue;
        if (apps->size() >= kMaxListEntries) {
            ENG_LOGW(kLogTag, "AppList : only the first %zu apps of the reply are read",
                     kMaxListEntries);
            break;
        }
        APP_TYPE app;
        const long long id = integerMember(object, "app_id");
        // A value outside the 32-bit range becomes 0 instead of being truncated to some other
        // app's id.
        app.app_id = id >= INT32_MIN && id <= INT32_MAX ? static_cast<int>(id) : 0;
        app.app_name = stringMember(object, "app_name");
        app.app_link = stringMember(object, "app_link");
        app.app_image = stringMember(object, "app_image");
        app.ac_image1 = stringMember(object, "ac_image1");
        app.ac_image2 = stringMember(object, "ac_image2");
        app.is_recommend = integerMember(object, "is_recommend") != 0;
        // Derived once here; readReply compares it with the installed packages.
        app.package = packageOfLink(app.app_link);
        apps->push_back(std::move(app));
    }
    return true;
}

// Merges a reply into the list of its kind, leaving out installed apps and links already present.
// A body that cannot be read changes neither the list nor its flag.
void AppManager::readReply(const ListKind& kind, const std::string& body) {
    std::vector<APP_TYPE> replyApps;
    if (!readApps(body, &replyApps))
        return;
    const std::vector<std::string> installed = LumoData::getInstance()->getAppList();
    std::vector<APP_TYPE>& list = this->*kind.apps;
    bool& loaded = this->*kind.loaded;
    for (APP_TYPE& app : replyApps) {
        if (ishadValueFromVector(installed, app.package)) {
            ENG_LOGI(kLogTag, "AppList : package_name = %s is installed", app.package.c_str());
            // An installed app marks the list as loaded although it is not added, so a reply
            // naming only installed apps gives an empty list that still counts as loaded.
            loaded = true;
            if (app.package == kOwnPackage) {
                ENG_LOGI(kLogTag, "tovra_test_self = %d", app.is_recommend ? 1 : 0);
                // The own package's entry is never listed for promotion; it only carries this
                // setting, and it is looked at only when the package is among the installed ones.
                self_type = app.is_recommend;
            }
            continue;
        }
        ENG_LOGI(kLogTag, "AppList : package_name = %s is not installed", app.package.c_str());
        if (ishadValueFromVector(list, app))
            continue;
        if (list.size() >= kMaxListEntries)
            break;
        ENG_LOGI(kLogTag, "AppList : %s", kind.tag);
        loaded = true;
        ENG_LOGI(kLogTag, "http %s name:%s\niamge:%s\nimage1:%s\nimage2:%s", kind.name,
                 app.app_name.c_str(), app.app_image.c_str(), app.ac_image1.c_str(),
                 app.ac_image2.c_str());
        // The entry is moved from, so the log lines that use its fields have to stay above.
        list.push_back(std::move(app));
    }
}

// Draws the six indices kept in Bottom_New. With 15 or more apps in the list, it redraws until the
// sorted indices are at least 2 apart, or falls back to even spacing after kMaxBadgeRedraws
// redraws.
void AppManager::spreadBadges() {
    const int n = static_cast<int>(huobaoApps.size());
    if (n <= 0)
        return;
    Bottom_New[0] = std::rand() % 6;
    for (int i = 1; i < 6; ++i)
        Bottom_New[i] = std::rand() % n;
    // A shorter list keeps its draws as they fell, unsorted and possibly repeated. The spacing
    // loop runs only where there is ample room for six separated indices.
    if (n < 15)
        return;
    for (int redraws = 0;; ++redraws) {
        const int index = getNotGoodIndex();
        if (index == 666)
            return;
        if (redraws == kMaxBadgeRedraws)
            break;
        // The index refers to the order getNotGoodIndex has just sorted, so exactly one of the
        // crowded pair is replaced. The next check sorts again, since the new value may belong
        // elsewhere.
        Bottom_New[index] = std::rand() % n;
        ENG_LOGD(kLogTag, "AppList : while (true)");
    }
    // Random draws keep crowding: evenly spaced indices are sorted and, with n >= 15, at least 2
    // apart.
    for (int i = 0; i < 6; ++i)
        Bottom_New[i] = i * n / 6;
    ENG_LOGI(kLogTag, "AppList : badge indices spread evenly after %d redraws", kMaxBadgeRedraws);
}

// Sorts Bottom_New in place, then returns the position of the first value to redraw, or 666, which
// cannot be a position, when all neighbours are at least 2 apart. Sorted 1, 4, 4, 9, 12, 14 gives
// 1, the first of the equal pair; 1, 3, 4, 9, 12, 14 gives 2, the upper of the two that differ by
// 1.
int AppManager::getNotGoodIndex() {
    std::sort(std::begin(Bottom_New), std::end(Bottom_New));
    for (int i = 0; i < 6; ++i)
        ENG_LOGD(kLogTag, "AppList : Bottom_New[%d] = %d", i, Bottom_New[i]);
    for (int i = 0; i + 1 < 6; ++i) {
        if (Bottom_New[i] == Bottom_New[i + 1])
            return i;
        if (Bottom_New[i + 1] - Bottom_New[i] < 2)
            return i + 1;
    }
    return 666;
}

// Empty pieces between separators are kept, but none is added after a trailing one: "a&&b" gives
// "a", "", "b", while "a&" gives only "a". An empty text gives no pieces at all, so callers must
// check before taking the first.
std::vector<std::string> AppManager::split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == separator) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!text.empty() && text.back() != separator)
        pieces.push_back(piece);
    return pieces;
}

bool AppManager::ishadValueFromVector(const std::vector<std::string>& list,
                                      const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Two entries are the same app when their links match, whatever their names or ids. Entries
// without a link therefore all count as one.
bool AppManager::ishadValueFromVector(const std::vector<APP_TYPE>& list, const APP_TYPE& value) {
    return std::any_of(list.begin(), list.end(),
                       [&value](const APP_TYPE& app) { return app.app_link == value.app_link; });
}

// Reads the value of the "package" parameter: "page?id=3&package=a.b" gives "a.b". Without a "?"
// the whole link is read as parameters. The result is empty when the parameter is absent or has no
// value, and a value containing "=" ends before it.
std::string AppManager::packageOfLink(const std::string& link) {
    const size_t query = link.find('?');
    const std::string parameters = query == std::string::npos ? link : link.substr(query + 1);
    for (const std::string& piece : split(parameters, '&')) {
        const std::vector<std::string> parts = split(piece, '=');
        // The emptiness test comes first because an empty piece, as between two "&", splits into
        // no parts.
        if (parts.empty() || parts[0] != "package")
            continue;
        return parts.size() > 1 ? parts[1] : "";
    }
    return "";
}

// --- icons ---

struct AppManager::IconList {
    // The list is found again from a tag by this prefix, so no prefix may be the beginning of
    // another.
    std::vector<APP_TYPE> AppManager::*apps;
    const char* prefix;  // of the icon tags
    float frame;         // the largest frame its icons fill, in design points
};

namespace {
// Size of a square picture at 4 bytes per pixel: a side of 100 takes 40000 bytes. It is the upper
// estimate for an icon fitted into that side.
size_t decodedBytes(int side) {
    return static_cast<size_t>(side) * static_cast<size_t>(side) * 4;
}
}  // namespace

const std::vector<AppManager::IconList>& AppManager::iconLists() {
    // In the fetcher's order: the exit dialog's list first, which the back key may open at any
    // time.
    static const std::vector<IconList> kinds = {
        {&AppManager::tuichuApps, "tuichu_", kExitIconFrame},
        {&AppManager::xinApps, "xin_", kIconFrame},
        {&AppManager::huobaoApps, "huobao_", kIconFrame},
    };
    return kinds;
}

const AppManager::IconList* AppManager::iconListOfTag(const std::string& tag) {
    for (const IconList& kind : iconLists()) {
        // rfind with position 0 can match only at the very start, so this is a "begins with" test.
        if (tag.rfind(kind.prefix, 0) == 0)
            return &kind;
    }
    return nullptr;
}

// Pixel side to which icons of this kind are decoded. It accepts a bare prefix or a full tag, as
// both begin with the prefix. The frame is scaled to the window and rounded up, so a frame of 150
// at scale 0.75 gives 113, and the result stays within 1 and kMaxIconSide.
int AppManager::iconSideOf(const std::string& prefix) {
    const IconList* kind = iconListOfTag(prefix);
    const float frame = kind ? kind->frame : kExitIconFrame;
    const float side =
        std::ceil(frame * LumoScreenManager::getScreenSmallScale(kDesignWidth, kDesignHeight));
    // A window of no size still decodes something to show.
    return side >= 1 ? static_cast<int>(std::min<float>(side, kMaxIconSide)) : 1;
}

// Built on the first call and then shared: a light grey square with a darker border 2 pixels wide.
// storeIcon recognises it by comparing pointers, so every user must take this instance and not a
// copy.
std::shared_ptr<const eng::Image> AppManager::placeholderIcon() {
    static const std::shared_ptr<const eng::Image> placeholder = [] {
        auto image = std::make_shared<eng::Image>();
        constexpr int kSide = 64;
        image->width = kSide;
        image->height = kSide;
        image->pixels.resize(kSide * kSide * 4);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const bool edge = x < 2 || y < 2 || x >= kSide - 2 || y >= kSide - 2;
                uint8_t* pixel = &image->pixels[(y * kSide + x) * 4];
                const uint8_t grey = edge ? 150 : 210;
                pixel[0] = pixel[1] = pixel[2] = grey;
                pixel[3] = 255;
            }
        }
        return std::shared_ptr<const eng::Image>(std::move(image));
    }();
    return placeholder;
}

// Always returns a picture to show: the decoded icon, or the placeholder when the body is too
// large, claims excessive dimensions or cannot be decoded.
std::shared_ptr<const eng::Image> AppManager::decodeIcon(const std::string& body,
                                                         const std::string& tag, int maxSide) {
    if (body.size() > kMaxReplyBytes) {
        ENG_LOGW(kLogTag, "http png %s: %zu bytes, more than %zu; placeholder shown", tag.c_str(),
                 body.size(), kMaxReplyBytes);
        return placeholderIcon();
    }
    uint32_t width = 0, height = 0;
    // The header is checked before decoding because a small file can declare a huge picture. Bytes
    // that do not start like a PNG pass this test and are turned down by the loader below.
    if (pngHeaderSize(body, &width, &height) && (width > static_cast<uint32_t>(kMaxIconSide) ||
                                                 height > static_cast<uint32_t>(kMaxIconSide))) {
        ENG_LOGW(kLogTag, "http png %s: %u x %u is larger than %d x %d; placeholder shown",
                 tag.c_str(), width, height, kMaxIconSide, kMaxIconSide);
        return placeholderIcon();
    }
    auto image = std::make_shared<eng::Image>();
    if (!image->loadPngDataFitting(reinterpret_cast<const uint8_t*>(body.data()), body.size(),
                                   maxSide) ||
        image->empty()) {
        ENG_LOGW(kLogTag, "http png %s: not a PNG picture; placeholder shown", tag.c_str());
        return placeholderIcon();
    }
    return image;
}

// True only until the tag's wait is over. The entry itself stays after that, so the next failure
// goes on with the doubled delay and the failure count.
bool AppManager::iconWaiting(const std::string& tag) const {
    auto it = iconBackoff_.find(tag);
    return it != iconBackoff_.end() && engineTime() < it->second.notBefore;
}

void AppManager::addPngHttp(int index) {
    // The prefix must be one from iconLists, as the result is dereferenced unchecked; the same
    // holds for the two calls below.
    addIconHttp(*iconListOfTag("xin_"), index);
}

void AppManager::addPngHttp2(int index) {
    addIconHttp(*iconListOfTag("tuichu_"), index);
}

void AppManager::addPngHttp3(int index) {
    addIconHttp(*iconListOfTag("huobao_"), index);
}

// Requests the icon of one entry. It does nothing for an index outside the list, an icon already
// held, a request under way or a wait after a failure, so views may call it repeatedly.
void AppManager::addIconHttp(const IconList& kind, int index) {
    const std::vector<APP_TYPE>& list = this->*kind.apps;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const APP_TYPE& app = list[static_cast<size_t>(index)];
    if (app.icon)
        return;
    // Built from the app's name, so entries of one list with the same name share one request and
    // one picture.
    const std::string tag = kind.prefix + app.app_name;
    if (ishadValueFromVector(requestedIconTags, tag) || iconWaiting(tag))
        return;
    if (!eng::hasHttpScheme(app.app_image)) {
        // Nothing to fetch: the views show the placeholder instead of waiting for good.
        ENG_LOGW(kLogTag,
                 "http png %s: the address \"%s\" is not an http(s) URL; placeholder shown",
                 tag.c_str(), app.app_image.c_str());
        storeIcon(tag, placeholderIcon());
        return;
    }
    eng::HttpRequest request;
    request.url = app.app_image;
    request.tag = tag;
    eng::Engine::getInstance().getHttpClient().send(
        request, [this](eng::HttpClient& client, const eng::HttpResponse& response) {
            onResponseCallbackApp(client, response);
        });
    requestedIconTags.push_back(tag);
}

void AppManager::onResponseCallbackApp(eng::HttpClient& /*client*/,
                                       const eng::HttpResponse& response) {
    const std::string& tag = response.request.tag;
    // Removed whatever the outcome, since a listed tag blocks every further request for that icon.
    requestedIconTags.erase(std::remove(requestedIconTags.begin(), requestedIconTags.end(), tag),
                            requestedIconTags.end());
    if (!response.succeeded) {
        const double delay = nextDelay(iconBackoff_, tag, kMaxIconRetryDelay);
        // nextDelay has just created or updated this same entry, so the count and the delay belong
        // to one record.
        if (++iconBackoff_[tag].failures >= kMaxIconFailures) {
            // The views stop waiting: the slot shows the placeholder for the rest of the run.
            ENG_LOGW(kLogTag, "http fail: %s (%s failed %d times; placeholder shown)",
                     response.error.c_str(), tag.c_str(), kMaxIconFailures);
            storeIcon(tag, placeholderIcon());
            return;
        }
        // Asked for again by the fetcher or a view once the wait is over; meanwhile the fetcher
        // goes on with the other icons.
        ENG_LOGW(kLogTag, "http fail: %s (%s again in %.0f s at the earliest)",
                 response.error.c_str(), tag.c_str(), delay);
        return;
    }
    iconBackoff_.erase(tag);
    storeIcon(tag, decodeIcon(response.body, tag, iconSideOf(tag)));
}

// Gives the icon to every entry of the list that has this tag and still lacks one. The picture is
// counted once in the budget, however many entries share it.
void AppManager::storeIcon(const std::string& tag, const std::shared_ptr<const eng::Image>& icon) {
    const IconList* kind = iconListOfTag(tag);
    if (!kind)
        return;
    std::vector<APP_TYPE*> waiting;
    for (APP_TYPE& app : this->*kind->apps) {
        if (!app.icon && kind->prefix + app.app_name == tag)
            waiting.push_back(&app);
    }
    // Leaves before the budget is touched, so a picture nobody needs pushes out no other.
    if (waiting.empty())
        return;
    // The placeholder is a single shared picture, so it takes no budget and is never queued for
    // dropping.
    if (icon != placeholderIcon()) {
        const size_t bytes = icon->pixels.size();
        // Room is made before the new icon is queued, so it cannot be dropped itself. The test for
        // an empty queue ends the loop when one icon alone exceeds the budget; it is then held all
        // the same.
        while (!heldIcons_.empty() && iconBytes_ + bytes > kIconBudgetBytes)
            dropOldestIcon();
        heldIcons_.push_back({tag, bytes});
        iconBytes_ += bytes;
    }
    droppedIconTags_.erase(tag);
    for (APP_TYPE* app : waiting)
        app->icon = icon;
    if (kind->apps == &AppManager::tuichuApps)
        ENG_LOGI(kLogTag, "http png success");
}

// Drops the icon stored first, regardless of when it was last shown. The queue must not be empty.
void AppManager::dropOldestIcon() {
    const HeldIcon oldest = heldIcons_.front();
    heldIcons_.pop_front();
    iconBytes_ -= oldest.bytes;
    // Remembered so that the fetcher does not load it again and displace another icon in turn; a
    // direct request through addIconHttp can still bring it back.
    droppedIconTags_.insert(oldest.tag);
    const IconList* kind = iconListOfTag(oldest.tag);
    for (APP_TYPE& app : this->*kind->apps) {
        if (kind->prefix + app.app_name == oldest.tag)
            app.icon.reset();
    }
}

// Asks for at most one icon per call, going through each list from its end.
void AppManager::fetchNextIcon() {
    for (const IconList& kind : iconLists()) {
        // Fetching ahead never pushes out an icon held: past the budget only views ask.
        if (iconBytes_ + decodedBytes(iconSideOf(kind.prefix)) > kIconBudgetBytes)
            continue;
        // Skipping a kind over budget does not end the search, since another kind may have a
        // smaller frame and still fit.
        const std::vector<APP_TYPE>& list = this->*kind.apps;
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            const APP_TYPE& app = list[static_cast<size_t>(i)];
            const std::string tag = kind.prefix + app.app_name;
            // An icon waiting after a failure does not hold the others back.
            if (app.icon || iconWaiting(tag) || droppedIconTags_.count(tag))
                continue;
            addIconHttp(kind, i);
            // Returns even if addIconHttp sent nothing because this icon is already on its way.
            // The fetcher thus waits for one answer before it turns to the next icon.
            return;
        }
    }
}

void AppManager::startIconFetcher() {
    eng::Scene* scene = eng::Engine::getInstance().getRunningScene();
    // The name marks a scene that already has its fetcher, so calling this again adds no second
    // timer. The check looks at the running scene only, as the node is that scene's child.
    if (!scene || scene->getChildByName(kFetcherName))
        return;
    eng::Node* fetcher = eng::Node::create();
    scene->addChild(fetcher);
    fetcher->setName(kFetcherName);
    fetcher->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::DelayTime::create(kFetchInterval),
                               eng::CallFunc::create([this]() { fetchNextIcon(); })})));
}
