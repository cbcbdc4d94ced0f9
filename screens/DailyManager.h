#pragma once

#include <vector>

// One day of the seven-day reward cycle.
struct DAILY_TYPE {
    int id = 0;  // day of the cycle 1 to 7
    bool open = false;
};

// The seven-day reward cycle and the day of the month of the last award.
class DailyManager {
  public:
    static DailyManager* getInstance();

    virtual int getDailyTime() const { return dailyTime_; }
    virtual void setDailyTime(int dayOfMonth) { dailyTime_ = dayOfMonth; }

    void onInitDaily();
    // Opens a closed day and stores the whole group; an open day is left alone.
    void onOpenDaily(int day);
    // The daily test: true when a day was awarded now; the day's points are then already added
    // and stored (the board only shows them).
    bool onOpenDailyView();
    // Ten points times the day of the cycle.
    static int getDailyPoints(int day) { return day * 10; }
    // The newest open day, scanning from day 7 back; 0 when none is open.
    int getNewestOpenDay() const;
    std::vector<DAILY_TYPE>& getDailyList() { return days_; }

  private:
    DailyManager();
    ~DailyManager() = default;

    int dailyTime_ = 0;
    std::vector<DAILY_TYPE> days_;
};
