#pragma once

#include <jni.h>

#include <optional>
#include <string>

namespace eng {

// UTF-8 <-> UTF-16 for Java strings. JNI's own "UTF" functions use modified UTF-8, which encodes
// characters outside the basic plane differently and rejects invalid input, so strings always go
// through UTF-16 (NewString / GetStringChars).
//
// Invalid UTF-8 (bad lead bytes, truncated or overlong sequences, surrogates, values above
// U+10FFFF) becomes U+FFFD, one per maximal invalid subpart; unpaired surrogates in UTF-16
// become U+FFFD as well.
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const std::u16string& utf16);

// A new local reference to a Java string, or null (with no exception left pending) on failure.
jstring newJavaString(JNIEnv* env, const std::string& utf8);
// The text of a Java string; nullopt for null or on failure (no exception left pending).
std::optional<std::string> readJavaString(JNIEnv* env, jstring text);
// The same, empty for null or on failure.
std::string javaStringToUtf8(JNIEnv* env, jstring text);

}  // namespace eng
