#include "engine/java/JavaCallback.h"

#include <atomic>
#include <exception>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"

namespace eng {

namespace {

constexpr const char* kTag = "jni";

std::atomic<bool> g_calledOffThread{false};

void runCaught(const std::string& name, const std::function<void()>& work) noexcept {
    try {
        try {
            work();
        } catch (const std::exception& error) {
            ENG_LOGE(kTag, "native callback %s failed: %s", name.c_str(), error.what());
        } catch (...) {
            ENG_LOGE(kTag, "native callback %s failed", name.c_str());
        }
    } catch (...) {
        // Logging itself failed (out of memory): the call is dropped.
    }
}

}  // namespace

void runJavaCallback(const char* name, std::function<void()> work) noexcept {
    try {
        std::string callback = name ? name : "";
        Engine& engine = Engine::getInstance();
        if (engine.isEngineThread()) {
            runCaught(callback, work);
            return;
        }
        // The log is the engine thread's, so even the notice waits for it.
        const bool first = !g_calledOffThread.exchange(true);
        engine.runOnEngineThread(
            [callback = std::move(callback), work = std::move(work), first]() noexcept {
                if (first) {
                    runCaught(callback, [&callback] {
                        ENG_LOGW(kTag,
                                 "native callback %s came from another thread; such calls run on "
                                 "the engine's thread",
                                 callback.c_str());
                    });
                }
                runCaught(callback, work);
            });
    } catch (...) {
        // Out of memory before the work could be run or queued: the call is dropped.
    }
}

}  // namespace eng
