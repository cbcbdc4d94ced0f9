#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class LumoBaseView;
class ToolTable;

// What a step shows the player when it begins.
enum class StepHint {
    None,
    Tap,   // the tapping hand on the centre of hintNodes[0]
    Drag,  // the gliding hand from hintNodes[0] to hintNodes[1]
};

// The table row of one step. Hint nodes are paths from the station's UI node. `tool` names the
// tool the bar lights (ToolTable::light); an empty name greys every tool; no value leaves the bar
// as it is.
struct StepRow {
    int step = 0;
    StepHint hint = StepHint::None;
    std::vector<std::string> hintNodes;
    std::optional<std::string> tool;
};

// The step machine of a station: steps only move forward. enter(step) refuses the current step
// and earlier ones; otherwise it stores the step, applies its row (the hint, then the tool) and
// calls the station's own onEnterStep for what is unique to the step. Every path that begins a
// step (the station's changeStep, its timed callbacks, its pop-ups) calls enter, so they cannot
// drift apart. Steps without a row are stored and passed to onEnterStep only.
//
// For station authors:
//   enum SAUNA_STEP : int { SAUNA_STEP_START = 0, SAUNA_STEP_ROBE = 1, SAUNA_STEP_STOVE = 2, ... };
//   StepMachine steps_{*this, {{SAUNA_STEP_STOVE, StepHint::Tap, {"luzi/shitou"}},
//                              {SAUNA_STEP_LADLE, StepHint::Drag, {"shuitong/shao",
//                              "luzi/shitou"}}},
//                      [this](int step) { onEnterStep(step); }};
//   void SaunaView::changeStep(SAUNA_STEP step) { steps_.enter(step); }
// The machine holds a reference to its station, so it is a member of the station.
class StepMachine {
  public:
    using EnterHook = std::function<void(int step)>;

    StepMachine(LumoBaseView& station, std::vector<StepRow> rows, EnterHook onEnterStep,
                int start = 0);

    // False, and nothing happens, for the current step or an earlier one.
    bool enter(int step);
    int current() const { return current_; }
    const StepRow* rowOf(int step) const;

    // The bar whose tools the rows light; none by default. A station whose bar changes (the hair
    // salon's style bars) sets the current one.
    void setTools(ToolTable* tools) { tools_ = tools; }

  private:
    void showHint(const StepRow& row) const;

    LumoBaseView& station_;
    std::vector<StepRow> rows_;
    EnterHook onEnterStep_;
    int current_;
    ToolTable* tools_ = nullptr;
};
