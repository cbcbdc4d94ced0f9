#pragma once

#include <string>
#include <vector>

namespace host {

// Wall-clock times of the frames of a run, each with the moment it happened (script line, scene,
// game time), summarised as the median, the 99th percentile and the worst against a limit.
class FrameTimes {
  public:
    struct Sample {
        double ms = 0;      // the frame: the game's step and the picture drawn
        double drawMs = 0;  // the picture alone
        int line = 0;       // script line being played; 0 outside a script
        int scene = 0;
        double time = 0;  // game seconds when the frame ended
    };

    explicit FrameTimes(double limitMs) : limitMs_(limitMs) {}

    void add(const Sample& sample) { samples_.push_back(sample); }
    const std::vector<Sample>& getSamples() const { return samples_; }
    double getLimit() const { return limitMs_; }

    // The nearest-rank percentile (0-100) of the frame times; 0 without frames.
    double percentile(double p) const;
    // The slowest frame; null without frames.
    const Sample* worst() const;
    size_t countOver(double ms) const;
    // One line: frames, median, p99, worst with its moment, frames over the limit.
    std::string summary(const std::string& script) const;

  private:
    double limitMs_;
    std::vector<Sample> samples_;
};

}  // namespace host
