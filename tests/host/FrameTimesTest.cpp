// The frame times a dense run prints: percentiles by rank, the worst frame and its moment.
#include <gtest/gtest.h>

#include <string>

#include "host/FrameTimes.h"

namespace {

using host::FrameTimes;

FrameTimes timesOf(std::initializer_list<double> ms) {
    FrameTimes times(8.3);
    int line = 0;
    for (double m : ms) {
        FrameTimes::Sample s;
        s.ms = m;
        s.drawMs = m / 2;
        s.line = ++line;
        s.scene = 3;
        s.time = line / 60.0;
        times.add(s);
    }
    return times;
}

TEST(FrameTimes, PercentilesAreNearestRankAndTheWorstKeepsItsMoment) {
    struct Case {
        std::initializer_list<double> ms;
        double median, p99, worst;
        size_t over;
    };
    // Nearest rank picks a value that was measured and never averages two. For four frames the
    // median is rank 2, so 2.0 and not 2.5, and the 99th percentile is rank 4 (3.96 rounded up).
    const Case cases[] = {
        {{5.0}, 5.0, 5.0, 5.0, 0},
        {{9.0, 1.0, 3.0}, 3.0, 9.0, 9.0, 1},
        {{1.0, 2.0, 3.0, 4.0}, 2.0, 4.0, 4.0, 0},
        // At 8.3 a frame is within the limit; only longer ones count.
        {{8.3, 8.4, 2.0, 2.0, 2.0}, 2.0, 8.4, 8.4, 1},
    };
    for (const Case& c : cases) {
        const FrameTimes times = timesOf(c.ms);
        EXPECT_DOUBLE_EQ(times.percentile(50), c.median);
        EXPECT_DOUBLE_EQ(times.percentile(99), c.p99);
        ASSERT_NE(times.worst(), nullptr);
        EXPECT_DOUBLE_EQ(times.worst()->ms, c.worst);
        EXPECT_EQ(times.countOver(times.getLimit()), c.over);
    }
    // 100 frames: the 99th percentile is the 99th smallest, not the worst.
    FrameTimes hundred(8.3);
    for (int i = 1; i <= 100; ++i) {
        FrameTimes::Sample s;
        s.ms = i;
        hundred.add(s);
    }
    // Rank 0.99 x 100 is exactly 99, so the 100 ms frame is left out.
    EXPECT_DOUBLE_EQ(hundred.percentile(99), 99.0);
    EXPECT_DOUBLE_EQ(hundred.percentile(50), 50.0);
}

TEST(FrameTimes, TheSummaryNamesTheWorstFramesLineSceneAndTime) {
    const std::string line = timesOf({2.0, 12.5, 3.0}).summary("demo.play");
    EXPECT_NE(line.find("frames: 3, median 3.000 ms, p99 12.500 ms, worst 12.500 ms (drawing "
                        "6.250 ms) at demo.play:2, scene 3 (map), game time 0.033 s; 1 over "
                        "8.3 ms"),
              std::string::npos)
        << line;
    // With no samples there is no rank to take: the percentile is 0 and worst() is null, so
    // callers must check it.
    EXPECT_EQ(FrameTimes(8.3).summary("demo.play"), "frames: none drawn");
    EXPECT_EQ(FrameTimes(8.3).worst(), nullptr);
    EXPECT_EQ(FrameTimes(8.3).percentile(50), 0.0);
}

}  // namespace
