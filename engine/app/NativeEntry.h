#pragma once

#include <jni.h>

namespace eng {

// The native entry point: the game registers it, and JNI_OnLoad runs it once Java has loaded the
// library and the VM is stored. The desktop host calls runNativeEntryPoint(nullptr) itself.
using NativeEntryPoint = void (*)(JNIEnv* env);
void setNativeEntryPoint(NativeEntryPoint entry);
NativeEntryPoint getNativeEntryPoint();
// Runs the registered entry point; false when none is registered.
bool runNativeEntryPoint(JNIEnv* env);

}  // namespace eng

// Registers `function` as the native entry point while the library is being loaded (before
// JNI_OnLoad runs). Use once, at namespace scope, in the file that defines the entry point.
#define ENG_NATIVE_ENTRY_POINT(function)                       \
    namespace {                                                \
    [[maybe_unused]] const bool eng_native_entry_registered_ = \
        (::eng::setNativeEntryPoint(function), true);          \
    }
