/*
 * Holds one entry function and runs it when Java loads the library.
 */
#include "engine/app/NativeEntry.h"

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

// Java's System.load / loadLibrary calls this on the loading thread.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::setJavaVM(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
        return JNI_ERR;
    }
    // The result is ignored: the library loads even with no entry point registered.
    eng::runNativeEntryPoint(static_cast<JNIEnv*>(env));
    return JNI_VERSION_1_6;
}
