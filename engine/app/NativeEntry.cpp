#include "engine/app/NativeEntry.h"

#include "engine/core/Engine.h"
#include "engine/java/JniJavaBridge.h"

namespace eng {

namespace {
// A constant initialiser, set before any dynamic one runs, so it cannot wipe out a registration
// made during static initialisation.
NativeEntryPoint g_entry = nullptr;
}

void setNativeEntryPoint(NativeEntryPoint entry) {
    g_entry = entry;
}

NativeEntryPoint getNativeEntryPoint() {
    return g_entry;
}

bool runNativeEntryPoint(JNIEnv* env) {
    if (!g_entry) {
        return false;
    }
    g_entry(env);
    return true;
}

}  // namespace eng

// Java's System.load / loadLibrary calls this on the loading thread. From here on the app's
// Java threads may call native methods, before the platform launches the application on the
// thread that runs the game: their work waits for that thread instead of running on theirs.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::Engine::getInstance().holdUntilBound();
    eng::setJavaVM(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
        return JNI_ERR;
    }
    eng::runNativeEntryPoint(static_cast<JNIEnv*>(env));
    return JNI_VERSION_1_6;
}
