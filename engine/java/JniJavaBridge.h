#pragma once

#include <jni.h>

#include "engine/java/JavaBridge.h"

namespace eng {

// The process's Java VM: stored by JNI_OnLoad when Java loads the native library, or by whoever
// creates the VM. Null while none is known. Storing one also looks up the helper class.
void setJavaVM(JavaVM* vm);
// Looks up the helper class (javaHelperClassPath()) on the calling thread, which must see the
// app's classes (JNI_OnLoad's does), and keeps it as a global reference that calls from every
// thread use. setJavaVM and setJavaHelperClassPath call it; without a VM it does nothing.
void rememberJavaHelperClass();
JavaVM* getJavaVM();
// The JNI environment of the calling thread, attaching the thread when needed (it is detached
// again when the thread ends). Null without a VM or when attaching fails.
JNIEnv* getJniEnv();

// Calls static Java methods through JNI. Every lookup and call is followed by an exception check;
// a pending exception is logged and cleared, so a missing method leaves none behind (and is
// logged the first time only). A method that was found and then threw counts as called (true)
// with no result (nullopt).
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
