#include "engine/base/Reciprocal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace eng;

namespace {

uint32_t floatBits(double value) {
    const auto rounded = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &rounded, sizeof bits);
    return bits;
}

// What an action makes of a quotient: clamped at 0, rounded to float.
uint32_t progress(double quotient) {
    return floatBits(std::max(0.0, quotient));
}

// Durations a screen uses (hundredths up to ten seconds, and thirds), and those of the frame
// benchmark.
std::vector<float> durations() {
    std::vector<float> all = {0.05f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f / 3, 2.0f / 3};
    for (int k = 1; k <= 1000; ++k)
        all.push_back(static_cast<float>(k) / 100.0f);
    return all;
}

// Every time a frame loop meets while an action of each duration runs (elapsed time summed from
// float frame steps, also from a later start within a sequence), and a spread of random
// dividends: the product's float is the quotient's, bit for bit.
TEST(Reciprocal, RoundsToTheQuotientsFloat) {
    const float steps[] = {1.0f / 60, 1.0f / 30, 0.0173f};
    for (const float duration : durations()) {
        const Reciprocal reciprocal(duration);
        for (const float dt : steps) {
            for (const double begin : {0.0, 0.35, 1.0 / 3}) {
                for (double time = begin; time < begin + duration + dt; time += dt) {
                    const double dividend = time - begin;
                    ASSERT_EQ(progress(reciprocal.over(dividend, duration)),
                              progress(dividend / duration))
                        << duration << " " << dividend;
                }
            }
        }
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> divisors(1e-3, 1e3);
    std::uniform_real_distribution<double> dividends(-10.0, 1e4);
    for (int i = 0; i < 200000; ++i) {
        const double divisor = divisors(random);
        const double dividend = dividends(random);
        ASSERT_EQ(floatBits(Reciprocal(divisor).over(dividend, divisor)),
                  floatBits(dividend / divisor))
            << divisor << " " << dividend;
    }
}

// Quotients at and next to the midpoints between two floats, where the product alone may round
// the other way; and the edges: zero, no duration, tiny and huge quotients.
TEST(Reciprocal, MidpointsAndEdgesRoundAsTheQuotient) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> values(0.0f, 1.0f);
    for (const float duration : durations()) {
        const Reciprocal reciprocal(duration);
        for (int i = 0; i < 40; ++i) {
            const float low = values(random);
            const double midpoint =
                (static_cast<double>(low) + std::nextafter(low, 2.0f)) / 2;  // exact
            double dividend = midpoint * duration;
            for (int j = 0; j < 8; ++j)
                dividend = std::nextafter(dividend, 0.0);
            for (int j = 0; j < 16; ++j, dividend = std::nextafter(dividend, 1e9)) {
                ASSERT_EQ(progress(reciprocal.over(dividend, duration)),
                          progress(dividend / duration))
                    << duration << " " << dividend;
            }
        }
    }
    const double edges[][2] = {{0.0, 0.5},    {-0.0, 0.5},   {0.2, 0.0},    {0.0, 0.0},
                               {-0.1, 0.0},   {1e-42, 0.3},  {1e-300, 3.0}, {1e38, 0.3},
                               {1e300, 1e-9}, {-0.25, 0.75}, {0.1, 1e-40}};
    for (const auto& edge : edges) {
        const double dividend = edge[0];
        const double divisor = edge[1];
        const double quotient = dividend / divisor;
        const double over = Reciprocal(divisor).over(dividend, divisor);
        if (std::isnan(quotient)) {
            EXPECT_TRUE(std::isnan(over)) << dividend << " " << divisor;
        } else {
            EXPECT_EQ(floatBits(over), floatBits(quotient)) << dividend << " " << divisor;
        }
    }
}

}  // namespace
