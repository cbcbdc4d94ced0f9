#pragma once

#include "framework/views/LumoBaseView.h"

// The spa station's screen.
class SPAView : public LumoBaseView {};
