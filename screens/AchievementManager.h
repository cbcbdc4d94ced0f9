#pragma once

#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"

class AchievementTitleView;

// One step of the achievement levels.
struct ACHIEVEMENT_TYPE {
    int id = 0;
    int num = 0;  // points needed to complete the step
    std::string name;
    int iconNum = 0;
};

// Owns the achievement points (stored as "achievementNum"), the table of steps and the arithmetic
// that turns a total into a level, and stages the visible reaction to new points: sparkles into
// the registered title bar and the level-up pop-up.
class AchievementManager {
  public:
    static constexpr float kLevelUpDelay = 2.2f;
    static constexpr int kSparkles = 10;

    static AchievementManager* getInstance();

    virtual int getAchievementNum() const { return achievementNum_; }
    virtual void setAchievementNum(int points) { achievementNum_ = points; }
    virtual AchievementTitleView* getAchievementTitleView() const;
    virtual void setAchievementTitleView(AchievementTitleView* view);

    void onInitAchievement();

    // The step in progress (1 to 13), its size and the total at which it began. A total past
    // every entry reads as the last entry, so the size is never 0.
    int getNextAchievementID() const { return stepFor(achievementNum_).id; }
    int getNextAchievementNum() const { return stepFor(achievementNum_).num; }
    int getAchievementMaxNum() const;
    // The id of the step in progress at another total.
    int getNextAchievementIDFor(int total) const { return stepFor(total).id; }

    // Adds the points, stores the total and stages the reactions. A burst point of (0, 0) means
    // no sparkles; a badge point of (0, 0) leaves the level-up badge at its place.
    void addAchievementNum(int points, int burstX, int burstY, int badgeX, int badgeY);
    // Adds and stores points without any reaction (playAchievementReaction shows them later).
    void addAchievementNumSilently(int points);
    // The reactions to points already added while the step in progress was `fromId`: the level-up
    // pop-up when a step was completed, the sparkles and the title bar's refresh.
    void playAchievementReaction(int fromId, int burstX, int burstY, int badgeX, int badgeY);

    // 1-based position of the first entry with this name and icon number, 0 when none.
    int getIsAchievenmentNode(const std::string& name, int iconNum) const;

    // Clears the registration only while it still names `view`.
    void clearAchievementTitleView(AchievementTitleView* view);

  private:
    AchievementManager();
    ~AchievementManager() = default;

    const ACHIEVEMENT_TYPE& stepFor(int total) const;
    void addSparkles(AchievementTitleView* bar, int burstX, int burstY);

    int achievementNum_ = 0;
    eng::WeakPtr<AchievementTitleView> titleView_;
    std::vector<ACHIEVEMENT_TYPE> steps_;
};
