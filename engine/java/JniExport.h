#pragma once

#include <jni.h>

// The exported name of the native method `method` of the Java class `cls`, in the Java package
// that the build sets (ENG_JNI_PREFIX, e.g. Java_org_example_app_). Use as
//   extern "C" JNIEXPORT void JNICALL ENG_JNI_FUNCTION(SomeClass, someMethod)(JNIEnv*, jclass)
// Class and method names must not contain "_" (JNI would need it escaped).
#define ENG_JNI_CAT_(a, b) a##b
#define ENG_JNI_CAT(a, b) ENG_JNI_CAT_(a, b)
#define ENG_JNI_FUNCTION(cls, method) ENG_JNI_CAT(ENG_JNI_PREFIX, cls##_##method)
