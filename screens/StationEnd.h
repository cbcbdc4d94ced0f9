#pragma once

class LumoBaseView;

// The end of a station: the stage-complete pop-up awarding its points, added to the station
// itself (so it goes with the station), and the HUD's Next button shown to lead on.
//
// For station authors, in the last step's onEnterStep:
//   StationEnd::show(this, StationEnd::kPoints);
class StationEnd {
  public:
    static constexpr int kPoints = 10;

    static void show(LumoBaseView* station, int points);

    StationEnd() = delete;
};
