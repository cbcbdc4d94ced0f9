#pragma once

#include "engine/actions/FadeTo.h"

namespace eng {

// Fades to opacity 255.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
};

}  // namespace eng
