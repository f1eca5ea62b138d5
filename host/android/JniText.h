// Java strings to and from the game's UTF-8, through UTF-16 (see Utf16.h for why not JNI's own "UTF" calls).
#pragma once

#include <jni.h>

#include <string>

#include "Utf16.h"

// The text of `s`; empty for a null string. `env` is the calling thread's.
inline std::string toUtf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize length = env->GetStringLength(s);
    std::u16string utf16(size_t(length), u'\0');
    env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(&utf16[0]));
    return utf16ToUtf8(utf16);
}

// A new local Java string of `s`; null (with a Java exception pending) when the VM is out of memory.
inline jstring toJava(JNIEnv* env, const std::string& s) {
    const std::u16string utf16 = utf8ToUtf16(s);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), jsize(utf16.size()));
}
