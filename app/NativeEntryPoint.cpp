#include "app/NativeEntryPoint.h"

#include <signal.h>

#include <memory>
#include <utility>

#include "app/GameApplication.h"
#include "engine/app/NativeEntry.h"
#include "engine/base/Log.h"

namespace {
std::unique_ptr<GameApplication>& applicationHolder() {
    static std::unique_ptr<GameApplication> holder;
    return holder;
}
}  // namespace

void velmoraNativeEntryPoint(JNIEnv* /*env*/) {
    ENG_LOGD("main", "tovra_android_app_init");
    // A write past the process's file-size limit then fails with EFBIG like one on a full disk,
    // which the store survives, instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    // The new application registers itself before the old one goes, so the process is never
    // left without one.
    std::unique_ptr<GameApplication> previous =
        std::exchange(applicationHolder(), std::make_unique<GameApplication>());
    previous.reset();
}

ENG_NATIVE_ENTRY_POINT(velmoraNativeEntryPoint)
