#pragma once

// The one place that knows the stored progress keys: reads them all once at launch and hands
// each value to its owner; each owner asks for its whole group to be written when it changes.
class LumoLocalManager {
  public:
    static LumoLocalManager* getInstance();

    void onReadLocal();

    void onWriteLocal_Achievement();
    void onWriteLocal_Language();
    void onWriteLocal_Map();
    void onWriteLocal_Daily();
    void onWriteLocal_Sound();

  private:
    LumoLocalManager() = default;
    ~LumoLocalManager() = default;
};
