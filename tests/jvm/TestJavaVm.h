#pragma once

#include <jni.h>

#include <string>

// The Java VM of a test process, started on first use with the given class path and checked
// JNI (invalid JNI use aborts). One VM per process; each case runs in a process of its own.
inline JavaVM* testJavaVm(const std::string& classPath) {
    static JavaVM* vm = [&classPath] {
        std::string classPathOption = "-Djava.class.path=" + classPath;
        JavaVMOption options[] = {
            {const_cast<char*>(classPathOption.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        return JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) == JNI_OK
                   ? created
                   : nullptr;
    }();
    return vm;
}
