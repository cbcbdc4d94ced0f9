#pragma once

#include "framework/views/LumoBaseView.h"

// The sauna station's screen.
class SaunaView : public LumoBaseView {};
