/*
 * Holds one process-wide helper class path and picks the bridge backend by whether a Java VM is
 * known at that moment.
 */
#include "engine/java/JavaBridge.h"

#include "engine/java/JniJavaBridge.h"
#include "engine/java/ScriptedJavaBridge.h"

#ifndef ENG_JAVA_HELPER_CLASS
#define ENG_JAVA_HELPER_CLASS ""
#endif

namespace eng {

namespace {
std::string& helperClassPath() {
    static std::string path = ENG_JAVA_HELPER_CLASS;
    return path;
}
}  // namespace

const std::string& javaHelperClassPath() {
    return helperClassPath();
}

void setJavaHelperClassPath(const std::string& classPath) {
    // Stored first, because the lookup on the next line reads the path back through
    // javaHelperClassPath().
    helperClassPath() = classPath;
    rememberJavaHelperClass();
}

std::unique_ptr<JavaBridge> createDefaultJavaBridge() {
    if (JavaVM* vm = getJavaVM()) {
        return std::make_unique<JniJavaBridge>(vm);
    }
    return std::make_unique<ScriptedJavaBridge>();
}

}  // namespace eng
