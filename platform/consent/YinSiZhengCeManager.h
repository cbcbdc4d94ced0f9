#pragma once

// The privacy-policy text service.
class YinSiZhengCeManager {
  public:
    static YinSiZhengCeManager* getInstance();

    // Starts the download of the policy text unless one is already in flight.
    void addYinSiHttp();

  private:
    YinSiZhengCeManager() = default;
    ~YinSiZhengCeManager() = default;
};
