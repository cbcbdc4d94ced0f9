#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Standard base64 (RFC 4648 alphabet). Whitespace between characters is skipped, as in text
// embedded in XML; padding is optional.
class Base64 {
  public:
    // False on a character outside the alphabet or a dangling single character.
    static bool decode(const std::string& text, std::vector<uint8_t>& out);
};

}  // namespace eng
