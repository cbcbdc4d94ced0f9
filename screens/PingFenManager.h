#pragma once

// Counts the map's rating checks in this run; every third one shows the rating prompt until the
// player has confirmed it once ("has_pingfen").
class PingFenManager {
  public:
    static PingFenManager* getInstance();

    // True when the prompt was shown now.
    bool check_add_pingfen();

  private:
    PingFenManager() = default;
    ~PingFenManager() = default;

    int count_ = 0;
};
