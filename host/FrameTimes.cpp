/*
 * Reduces the collected frame samples to a percentile, a slowest frame and a count over a limit,
 * then joins them into one report line. Each query scans the samples afresh, so the queries need
 * no order among themselves and frames may be added between calls.
 */
#include "host/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/GameProbe.h"

namespace host {

double FrameTimes::percentile(double p) const {
    if (samples_.empty())
        return 0;
    std::vector<double> ms;
    ms.reserve(samples_.size());
    for (const Sample& s : samples_)
        ms.push_back(s.ms);
    // The rank counts from 1 and rounds up: p99 of 50 frames gives 49.5, so rank 50 and index 49.
    // For p0 the rank is 0 and is lifted to 1, the fastest frame.
    const double rank =
        std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(ms.size()));
    const size_t at = std::min(ms.size() - 1, static_cast<size_t>(std::max(1.0, rank)) - 1);
    // Puts just this one index in its sorted place, on a copy, so samples_ keeps the order of the
    // run.
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(at), ms.end());
    return ms[at];
}

const FrameTimes::Sample* FrameTimes::worst() const {
    // Among equally slow frames the earliest is returned.
    const auto it = std::max_element(samples_.begin(), samples_.end(),
                                     [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
    return it == samples_.end() ? nullptr : &*it;
}

size_t FrameTimes::countOver(double ms) const {
    return static_cast<size_t>(std::count_if(samples_.begin(), samples_.end(),
                                             [ms](const Sample& s) { return s.ms > ms; }));
}

std::string FrameTimes::summary(const std::string& script) const {
    const Sample* slowest = worst();
    if (!slowest)
        return "frames: none drawn";
    char moment[256];
    if (slowest->line > 0)
        std::snprintf(moment, sizeof moment, "%s:%d", script.c_str(), slowest->line);
    else
        std::snprintf(moment, sizeof moment, "outside the script");
    char text[768];
    std::snprintf(
        text, sizeof text,
        "frames: %zu, median %.3f ms, p99 %.3f ms, worst %.3f ms (drawing %.3f ms) at %s, "
        "scene %d (%s), game time %.3f s; %zu over %.1f ms",
        samples_.size(), percentile(50), percentile(99), slowest->ms, slowest->drawMs, moment,
        slowest->scene, GameProbe::sceneName(slowest->scene).c_str(), slowest->time,
        countOver(limitMs_), limitMs_);
    return text;
}

}  // namespace host
