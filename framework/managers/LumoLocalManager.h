#pragma once

#include <functional>
#include <vector>

// The one place that knows the stored progress keys: reads them all once at launch and hands
// each value to its owner; each owner asks for its whole group to be written when it changes.
// The owners of the points, the map stops and the reward days live above the framework: the app
// registers them before the launch read, and a group without an owner is neither read nor
// written.
class LumoLocalManager {
  public:
    // A numbered entry of a stored list of flags: a map stop, a reward day.
    struct StoredFlag {
        int id = 0;
        bool open = false;
    };
    // Where a group's current values come from and where the read ones go.
    struct NumberOwner {
        std::function<int()> get;
        std::function<void(int)> set;
    };
    struct FlagsOwner {
        std::function<std::vector<StoredFlag>()> get;
        std::function<void(const std::vector<StoredFlag>&)> set;
    };

    static LumoLocalManager* getInstance();

    void setAchievementOwner(NumberOwner points);
    void setMapOwner(FlagsOwner stops);
    void setDailyOwner(NumberOwner dayOfMonth, FlagsOwner days);

    void onReadLocal();

    void onWriteLocal_Achievement();
    void onWriteLocal_Language();
    void onWriteLocal_Map();
    void onWriteLocal_Daily();
    void onWriteLocal_Sound();

  private:
    LumoLocalManager() = default;
    ~LumoLocalManager() = default;

    NumberOwner points_;
    FlagsOwner stops_;
    NumberOwner dayOfMonth_;
    FlagsOwner days_;
};
