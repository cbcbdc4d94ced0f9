/*
 * Calls static Java methods from whichever thread asks. A call checks its signature, gets the
 * thread's JNIEnv (attaching the thread if needed), resolves class and method through Lookup,
 * makes the JNI call, then logs and clears what was thrown. The VM pointer is atomic, while the
 * cached helper class, its path and the set of reported misses share g_mutex. The helper class has
 * to be remembered on a thread that sees the app's classes before other threads can rely on it.
 */
#include "engine/java/JniJavaBridge.h"

#include <atomic>
#include <mutex>
#include <set>

#include "engine/base/Log.h"
#include "engine/java/JniStrings.h"

namespace eng {

namespace {

constexpr const char* kTag = "jni";

std::atomic<JavaVM*> g_vm{nullptr};

// The helper class, found on a thread that sees the app's classes and kept for every thread: a
// thread the bridge attached itself finds only the system's classes by name. Also the methods
// already reported missing, so each is logged once.
std::mutex g_mutex;
// Changes together with g_helperClass under g_mutex: it is non-empty only while a class is held,
// so a path match means the cached class is the right one.
std::string g_helperPath;
jclass g_helperClass = nullptr;  // a global reference
std::set<std::string> g_reported;

// Detaches a thread that this code attached, when the thread ends.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) {
            vm->DetachCurrentThread();
        }
    }
};
// Its vm stays null on threads that were already attached, so those are not detached here; whoever
// attached them keeps that duty.
thread_local ThreadAttachment t_attachment;

JNIEnv* envOf(JavaVM* vm) {
    if (!vm) {
        return nullptr;
    }
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    // JNI_EDETACHED is the one status that attaching can cure; others, such as an unsupported JNI
    // version, give up here.
    if (status != JNI_EDETACHED) {
        ENG_LOGE(kTag, "GetEnv failed: %d", static_cast<int>(status));
        return nullptr;
    }
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK ||
        !attached) {
        ENG_LOGE(kTag, "cannot attach the thread to the Java VM");
        return nullptr;
    }
    t_attachment.vm = vm;
    return attached;
}

// Owns one local reference.
template <typename T>
class LocalRef {
  public:
    // Local references are normally freed when a native method returns to Java. A thread attached
    // from native code may not return there for a long time, so without this they would pile up
    // until it detaches.
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) {
            env_->DeleteLocalRef(ref_);
        }
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

  private:
    JNIEnv* env_;
    T ref_;
};

// Logs and clears a pending exception; true when there was one. With `once`, a method is
// logged only the first time (a missing one is looked up again at every call).
bool clearException(JNIEnv* env, const JavaBridge::Method& m, const char* what, bool once = false) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    if (once) {
        // A missing class once for all its methods, a missing method once for itself.
        const bool noClass = std::string(what) == "no class";
        // For example "no class org/example/Helper" covers all methods of that class, while "no
        // method org/example/Helper.show()V" leaves another overload of show its own log line.
        const std::string key =
            std::string(what) + " " + m.classPath + (noClass ? "" : "." + m.name + m.signature);
        std::lock_guard<std::mutex> lock(g_mutex);
        // Already reported: the exception must still be cleared, since most JNI functions may not
        // be called while one is pending.
        if (!g_reported.insert(key).second) {
            env->ExceptionClear();
            return true;
        }
    }
    // The throwable is fetched before the clear, which would lose it, and the clear comes before
    // toString is looked up and called, since neither may run with an exception pending.
    LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    std::string description;
    if (thrown) {
        LocalRef<jclass> cls(env, env->GetObjectClass(thrown.get()));
        jmethodID toString =
            cls ? env->GetMethodID(cls.get(), "toString", "()Ljava/lang/String;") : nullptr;
        if (toString && !env->ExceptionCheck()) {
            LocalRef<jstring> text(
                env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
            if (!env->ExceptionCheck()) {
                description = javaStringToUtf8(env, text.get());
            }
        }
        // toString itself, or the lookups for it, may have thrown; the description then stays
        // empty and the original failure is still logged.
        env->ExceptionClear();
    }
    ENG_LOGW(kTag, "%s %s.%s%s: %s", what, m.classPath.c_str(), m.name.c_str(), m.signature.c_str(),
             description.c_str());
    return true;
}

// The class and static method, or nulls (nothing pending) when either is missing.
struct Lookup {
    JNIEnv* env;
    LocalRef<jclass> cls;
    jmethodID method = nullptr;

    // With a null env, find returns null before touching it, and the empty LocalRef never uses env
    // either, so callers need to test only the Lookup.
    Lookup(JNIEnv* e, const JavaBridge::Method& m) : env(e), cls(e, find(e, m)) {
        if (!cls) {
            return;
        }
        method = env->GetStaticMethodID(cls.get(), m.name.c_str(), m.signature.c_str());
        if (clearException(env, m, "no method", true)) {
            method = nullptr;
        }
    }
    static jclass find(JNIEnv* env, const JavaBridge::Method& m) {
        if (!env || m.classPath.empty() || m.name.empty() || m.signature.empty()) {
            return nullptr;
        }
        {
            // The lock spans the NewLocalRef so that rememberJavaHelperClass on another thread
            // cannot delete the global reference between the check and its use. It ends before
            // clearException, which takes the same non-recursive mutex and would deadlock.
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_helperClass && m.classPath == g_helperPath)
                return static_cast<jclass>(env->NewLocalRef(g_helperClass));
        }
        jclass c = env->FindClass(m.classPath.c_str());
        if (clearException(env, m, "no class", true)) {
            if (c) {
                env->DeleteLocalRef(c);
            }
            return nullptr;
        }
        return c;
    }
    explicit operator bool() const { return method != nullptr; }
};

// JNI does not check that the Call...Method variant and its arguments fit the method ID, so each
// caller compares the signature before calling; a mismatch would be undefined behaviour.
bool signatureIs(const JavaBridge::Method& m, const char* expected) {
    if (m.signature == expected) {
        return true;
    }
    ENG_LOGE(kTag, "%s.%s: signature %s used as %s", m.classPath.c_str(), m.name.c_str(),
             m.signature.c_str(), expected);
    return false;
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    // Stored before the lookup, which gets its environment from g_vm.
    g_vm.store(vm);
    if (vm) {
        rememberJavaHelperClass();
    } else {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_helperClass = nullptr;  // the VM is gone, and its references with it
        g_helperPath.clear();
    }
}

void rememberJavaHelperClass() {
    JNIEnv* env = getJniEnv();
    if (!env)
        return;
    const std::string path = javaHelperClassPath();
    jclass found = nullptr;
    if (!path.empty()) {
        LocalRef<jclass> local(env, env->FindClass(path.c_str()));
        // The method name and signature stay empty because a "no class" report is keyed by class
        // path alone. It shares that key with Lookup::find, so a missing class is logged once
        // between them.
        if (!clearException(env, {path, "", ""}, "no class", true) && local)
            found = static_cast<jclass>(env->NewGlobalRef(local.get()));
    }
    // Locked only now, after clearException has released the mutex. The swap happens even when the
    // lookup failed or the path is empty: the old class is then dropped and find falls back to
    // FindClass.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_helperClass)
        env->DeleteGlobalRef(g_helperClass);
    g_helperClass = found;
    g_helperPath = found ? path : "";
}

JavaVM* getJavaVM() {
    return g_vm.load();
}

JNIEnv* getJniEnv() {
    return envOf(getJavaVM());
}

JniJavaBridge::JniJavaBridge(JavaVM* vm) : vm_(vm) {}

JNIEnv* JniJavaBridge::env() {
    return envOf(vm_);
}

bool JniJavaBridge::hasStaticMethod(const Method& method) {
    Lookup found(env(), method);
    return static_cast<bool>(found);
}

bool JniJavaBridge::callStaticVoid(const Method& method) {
    if (!signatureIs(method, kJavaVoidSignature)) {
        return false;
    }
    Lookup found(env(), method);
    if (!found) {
        return false;
    }
    found.env->CallStaticVoidMethod(found.cls.get(), found.method);
    // Clears what the method threw so that the next JNI call on this thread is allowed; the result
    // is ignored because the method did run.
    clearException(found.env, method, "exception from");
    return true;
}

bool JniJavaBridge::callStaticVoid(const Method& method, const std::string& argument) {
    if (!signatureIs(method, kJavaVoidStringSignature)) {
        return false;
    }
    Lookup found(env(), method);
    if (!found) {
        return false;
    }
    LocalRef<jstring> text(found.env, newJavaString(found.env, argument));
    // newJavaString has already cleared its exception, so only the log remains to be done. The
    // Java method is not called, hence false.
    if (!text) {
        ENG_LOGE(kTag, "cannot make the argument of %s.%s", method.classPath.c_str(),
                 method.name.c_str());
        return false;
    }
    found.env->CallStaticVoidMethod(found.cls.get(), found.method, text.get());
    clearException(found.env, method, "exception from");
    return true;
}

std::optional<std::string> JniJavaBridge::callStaticString(const Method& method) {
    if (!signatureIs(method, kJavaStringSignature)) {
        return std::nullopt;
    }
    Lookup found(env(), method);
    if (!found) {
        return std::nullopt;
    }
    // Held as jobject; the cast to jstring below is valid because signatureIs has established a
    // String return type.
    LocalRef<jobject> result(found.env,
                             found.env->CallStaticObjectMethod(found.cls.get(), found.method));
    // clearException comes first so that a throw is logged and cleared even though the result is
    // null as well.
    if (clearException(found.env, method, "exception from") || !result) {
        return std::nullopt;
    }
    // readJavaString keeps a failed read (nullopt) apart from a Java string that is really empty.
    std::optional<std::string> text = readJavaString(found.env, static_cast<jstring>(result.get()));
    if (!text) {
        ENG_LOGW(kTag, "cannot read the result of %s.%s", method.classPath.c_str(),
                 method.name.c_str());
    }
    return text;
}

}  // namespace eng
