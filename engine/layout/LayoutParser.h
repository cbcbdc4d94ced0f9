#pragma once

#include <memory>
#include <string>

#include "engine/layout/LayoutData.h"

namespace eng {

// Reads the JSON layout format (see assets/README.md, "Layouts"). Input is untrusted: every
// member's type is checked and nesting is bounded.
class LayoutParser {
  public:
    // Null with `error` set when the text is not a valid layout.
    static std::shared_ptr<const LayoutData> parse(const std::string& text, std::string& error);

    static constexpr int kMaxDepth = 64;
};

}  // namespace eng
