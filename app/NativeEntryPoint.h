#pragma once

#include <jni.h>

// The native library's entry point: JNI_OnLoad runs it once the Java VM is stored; the desktop
// host calls it itself. Each call replaces the process's application object.
void velmoraNativeEntryPoint(JNIEnv* env);
