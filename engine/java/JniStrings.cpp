/*
 * Converts text between UTF-8 and UTF-16 and moves it in and out of Java strings. The two
 * converters are pure and replace malformed input instead of failing; the JNI functions wrap them,
 * return null or nullopt on failure and clear the exception behind it.
 */
#include "engine/java/JniStrings.h"

#include "engine/base/Utf8.h"

namespace eng {

namespace {

// Code points from U+10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

}  // namespace

std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for valid text: one to three bytes make one unit, four bytes make two.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Sequence sequence = decodeUtf8At(utf8, i);
        appendUtf16(out, sequence.codePoint);  // the replacement when invalid
        // The loop ends only because a sequence, even an invalid one, is at least one byte long.
        i += sequence.length;
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& utf16) {
    std::string out;
    out.reserve(utf16.size());
    size_t n = utf16.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
                // Steps over the low surrogate just used, which would otherwise be read again as
                // an unpaired one.
                ++i;
            } else {
                // Only the high surrogate is replaced; the unit after it is handled in its own
                // turn, so 0xD83D 0x0041 gives U+FFFD and "A".
                c = kReplacementCharacter;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacementCharacter;
        }
        appendUtf8(out, c);
    }
    return out;
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    if (!env) {
        return nullptr;
    }
    std::u16string utf16 = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is UTF-16");
    // The length is passed explicitly, so a NUL inside the text does not cut it short.
    jstring result = env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                    static_cast<jsize>(utf16.size()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (result) {
            env->DeleteLocalRef(result);
        }
        return nullptr;
    }
    return result;
}

std::optional<std::string> readJavaString(JNIEnv* env, jstring text) {
    if (!env || !text) {
        return std::nullopt;
    }
    jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars || env->ExceptionCheck()) {
        env->ExceptionClear();
        if (chars) {
            env->ReleaseStringChars(text, chars);
        }
        return std::nullopt;
    }
    // Copied by length, as the characters need not end in NUL, and before the release, after which
    // the pointer is invalid.
    std::u16string utf16(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
    env->ReleaseStringChars(text, chars);
    return utf16ToUtf8(utf16);
}

std::string javaStringToUtf8(JNIEnv* env, jstring text) {
    return readJavaString(env, text).value_or("");
}

}  // namespace eng
