#pragma once

#include <string>
#include <vector>

class AchievementTitleView;

// One step of the achievement levels.
struct ACHIEVEMENT_TYPE {
    int id = 0;
    int num = 0;  // points needed to complete the step
    std::string name;
    int iconNum = 0;
};

// Owns the achievement points (stored as "achievementNum") and the table of steps.
class AchievementManager {
  public:
    static AchievementManager* getInstance();

    virtual int getAchievementNum() const { return achievementNum_; }
    virtual void setAchievementNum(int points) { achievementNum_ = points; }
    virtual AchievementTitleView* getAchievementTitleView() const { return titleView_; }
    virtual void setAchievementTitleView(AchievementTitleView* view) { titleView_ = view; }

    void onInitAchievement();
    const std::vector<ACHIEVEMENT_TYPE>& getAchievementList() const { return steps_; }

  private:
    AchievementManager();
    ~AchievementManager() = default;

    int achievementNum_ = 0;
    AchievementTitleView* titleView_ = nullptr;
    std::vector<ACHIEVEMENT_TYPE> steps_;
};
