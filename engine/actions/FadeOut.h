#pragma once

#include "engine/actions/FadeTo.h"

namespace eng {

// Fades to opacity 0.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
};

}  // namespace eng
