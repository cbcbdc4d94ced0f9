#pragma once

// Decides when the map asks the player to rate the game: every third check of a run, until the
// player has confirmed once ("has_pingfen").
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
