/*
 * Moves a station forward through its steps and applies what each one begins with. enter checks
 * and stores the step, looks up its row, shows the hint, lights the tool on the bar given to
 * setTools, and calls the station's hook last. Hint nodes are looked up from the station's UI node
 * at that moment, so a step entered before the layout is loaded shows no hint.
 */
#include "framework/toolkit/StepMachine.h"

#include <utility>

#include "framework/managers/LumoHeadManager.h"
#include "framework/toolkit/ToolTable.h"
#include "framework/views/LumoBaseView.h"

StepMachine::StepMachine(LumoBaseView& station, std::vector<StepRow> rows, EnterHook onEnterStep,
                         int start)
    : station_(station),
      rows_(std::move(rows)),
      onEnterStep_(std::move(onEnterStep)),
      current_(start) {}

const StepRow* StepMachine::rowOf(int step) const {
    for (const StepRow& row : rows_) {
        if (row.step == step)
            return &row;
    }
    return nullptr;
}

bool StepMachine::enter(int step) {
    // Steps may be skipped but not made up for: after enter(3) from step 1, enter(2) is refused.
    if (step <= current_)
        return false;
    // Stored before the hook runs, so a hook that calls enter again is compared with this step and
    // cannot re-enter it without end.
    current_ = step;
    if (const StepRow* row = rowOf(step)) {
        showHint(*row);
        if (row->tool && tools_)
            tools_->light(*row->tool);
    }
    if (onEnterStep_)
        onEnterStep_(step);
    return true;
}

void StepMachine::showHint(const StepRow& row) const {
    LumoHeadManager* hints = LumoHeadManager::getInstance();
    switch (row.hint) {
        case StepHint::None:
            return;
        case StepHint::Tap:
            if (row.hintNodes.empty())
                return;
            if (eng::Node* node = station_.findUINode(row.hintNodes[0]))
                hints->addClickHead(node, HEAD_CENTER);
            return;
        case StepHint::Drag: {
            if (row.hintNodes.size() < 2)
                return;
            eng::Node* from = station_.findUINode(row.hintNodes[0]);
            eng::Node* to = station_.findUINode(row.hintNodes[1]);
            if (from && to)
                hints->addMoveHead(from, to);
            return;
        }
    }
}
