// A test-only native library built like the game's: its entry point and its exported callback
// report back to Java through the library's own Java bridge.
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/app/NativeEntry.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JniExport.h"
#include "engine/java/JniStrings.h"

namespace {

void report(const std::string& text) {
    std::unique_ptr<eng::JavaBridge> bridge = eng::createDefaultJavaBridge();
    bridge->callStaticVoid({"jvmprobe/Recorder", "take", eng::kJavaVoidStringSignature}, text);
}

void probeEntryPoint(JNIEnv* env) {
    report(env ? "entry point ran" : "entry point without env");
}

// The plain C++ side of the callback.
void onEcho(const std::string& text) {
    report("native " + std::to_string(static_cast<long>(syscall(SYS_gettid))) + " " + text);
}

}  // namespace

ENG_NATIVE_ENTRY_POINT(probeEntryPoint)

extern "C" JNIEXPORT void JNICALL ENG_JNI_FUNCTION(NativeProbe, nativeEcho)(JNIEnv* env, jclass,
                                                                            jstring text) {
    onEcho(eng::javaStringToUtf8(env, text));
}
