#pragma once

#include <jni.h>

#include "engine/java/JavaBridge.h"

namespace eng {

// The process's Java VM: stored by JNI_OnLoad when Java loads the native library, or by whoever
// creates the VM. Null while none is known.
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();
// The JNI environment of the calling thread, attaching the thread when needed (it is detached
// again when the thread ends). Null without a VM or when attaching fails.
JNIEnv* getJniEnv();

// Calls static Java methods through JNI. Every lookup and call is followed by an exception check;
// a pending exception is logged and cleared, so a missing method leaves none behind. A method
// that was found and then threw counts as called (true) with no result (nullopt).
class JniJavaBridge : public JavaBridge {
  public:
    explicit JniJavaBridge(JavaVM* vm);

    bool hasStaticMethod(const Method& method) override;
    bool callStaticVoid(const Method& method) override;
    bool callStaticVoid(const Method& method, const std::string& argument) override;
    std::optional<std::string> callStaticString(const Method& method) override;

  private:
    JNIEnv* env();
    JavaVM* vm_;
};

}  // namespace eng
