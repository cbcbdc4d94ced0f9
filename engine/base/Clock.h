#pragma once

#include <ctime>
#include <optional>

namespace eng {

// Wall clock that tests can set. Local calendar fields come from localtime_r.
class Clock {
  public:
    std::time_t now() const;
    void setFixed(std::time_t t) { fixed_ = t; }
    void clearFixed() { fixed_.reset(); }
    std::tm localTime() const;
    int dayOfMonth() const { return localTime().tm_mday; }

  private:
    std::optional<std::time_t> fixed_;
};

}  // namespace eng
