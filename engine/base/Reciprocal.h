#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace eng {

// The reciprocal of a divisor that many quotients share (an action's duration), for quotients
// rounded to float next. A divide waits some 13 cycles in a frame's chain of dependent steps, a
// multiply 3 or 4; over() gives a double that rounds to the very float a / divisor rounds to.
//
// Why the product serves: with r = RN(1 / divisor) and q = RN(a * r), each rounding errs by at
// most 2^-53 relatively, so q and RN(a / divisor) lie within 3 units in the last place of each
// other (6 counted in the smaller binade, where a power of two falls between them). Rounding a
// double to float changes its result only at the midpoints between two floats, the doubles whose
// 29 bits below a float's mantissa are 2^28. When q is more than 16 doubles from such a midpoint
// (and far from float's subnormal and overflow ranges), no midpoint lies between the two and
// neither is one, so both round to the same float. Otherwise, rarely, the divide decides.
class Reciprocal {
  public:
    Reciprocal() = default;
    explicit Reciprocal(double divisor) : value_(1.0 / divisor) {}

    // A double that rounds to the same float as dividend / divisor (the divisor this was made
    // of), and whose sign is its sign: the product where that is proven, else the quotient.
    double over(double dividend, double divisor) const {
        const double product = dividend * value_;
        uint64_t bits = 0;
        std::memcpy(&bits, &product, sizeof bits);
        const uint64_t exponent = (bits >> 52) & 0x7ff;
        const uint64_t belowFloat = bits & ((uint64_t{1} << 29) - 1);
        const bool inRange = exponent - (kBias - kRange) <= 2 * kRange;
        const bool nearMidpoint = belowFloat - (kMidpoint - kMargin) <= 2 * kMargin;
        return inRange && !nearMidpoint ? product : dividend / divisor;
    }

  private:
    static constexpr uint64_t kBias = 1023;
    // Products in [2^-120, 2^121): doubles that round to normal floats with room to spare.
    static constexpr uint64_t kRange = 120;
    static constexpr uint64_t kMidpoint = uint64_t{1} << 28;
    static constexpr uint64_t kMargin = 16;

    double value_ = std::numeric_limits<double>::infinity();  // of 0
};

}  // namespace eng
