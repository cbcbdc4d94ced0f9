#pragma once

#include <functional>

namespace eng {

// Runs the work of a native method that Java called. On the engine's thread it runs at once; a
// call from any other thread is queued for the engine's thread (the first such call logs one
// line there). An exception thrown by the work is caught and logged: none may cross into Java,
// where it would end the process.
void runJavaCallback(const char* name, std::function<void()> work) noexcept;

}  // namespace eng
