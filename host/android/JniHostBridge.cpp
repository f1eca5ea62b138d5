// The phone's host services: every HostBridge operation as a static method of the Java host class.
#include "JniHostBridge.h"

#include <initializer_list>
#include <vector>

#include "JniText.h"
#include "base/Log.h"

// Forwards each host operation to a static Java method through a short-lived Call object. Call
// finds the current thread's JNIEnv with envFor, opens a local reference frame and asks method for
// the cached method ID; the operation then converts its arguments and invokes it. When a step
// before the invocation fails, the call is skipped and the caller gets false or an empty string.
// The calls share the global class reference and the ID cache held by the bridge.
const char* const JniHostBridge::kHostClass = "jp/quorbelstane/app/pindol/pindol";

namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;

// Detaches, when its thread ends, a thread that the bridge attached to the VM.
struct ThreadAttachment {
    // Stays null on threads that were already attached, such as Java's own, so their exit detaches
    // nothing here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// The descriptors of the host methods, by operation.
const char* const kVoid = "()V";
const char* const kBool = "()Z";
const char* const kString = "()Ljava/lang/String;";
// The return type is part of the lookup: this and kAskString take the same argument, yet one finds
// only a void method and the other only a boolean one.
const char* const kTakeString = "(Ljava/lang/String;)V";
const char* const kAskString = "(Ljava/lang/String;)Z";
const char* const kStringInt = "(Ljava/lang/String;I)V";

} // namespace

JNIEnv* JniHostBridge::envFor(JavaVM* vm) {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (got == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; other errors, such as an unsupported JNI
    // version, end here.
    if (got != JNI_EDETACHED) return nullptr;
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**, hence the
    // two forms.
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    // Set only after a successful attach, so the thread's exit undoes exactly what was done here.
    t_attachment.vm = vm;
    return env;
}

JniHostBridge::JniHostBridge(JavaVM* vm, JNIEnv* env, jclass hostClass) : vm_(vm) {
    // A local reference would be valid only on this thread and until the native call returns;
    // later operations need the class beyond both. NewGlobalRef can also return null, which leaves
    // the bridge as inert as a null class does.
    if (env && hostClass) class_ = static_cast<jclass>(env->NewGlobalRef(hostClass));
    if (!class_) eng::logError(std::string("host: no class ") + kHostClass + "; the host services do nothing");
}

JniHostBridge::~JniHostBridge() {
    if (!class_) return;
    if (JNIEnv* env = envFor(vm_)) env->DeleteGlobalRef(class_);
}

// The cache key is the name alone, so a name must be used with one descriptor; a second one would
// get the first one's ID.
jmethodID JniHostBridge::method(JNIEnv* env, const char* name, const char* signature) {
    auto known = methods_.find(name);
    if (known != methods_.end()) return known->second;
    jmethodID id = env->GetStaticMethodID(class_, name, signature);
    if (!id) {
        // NoSuchMethodError (or a failed class initialisation) is pending; the game goes on.
        env->ExceptionClear();
        eng::logWarn(std::string("host: ") + kHostClass + " has no static " + name + signature +
                     "; that service does nothing");
    }
    // A null ID is stored too: a missing method is looked up and warned about once, and later
    // calls find the null and do nothing.
    methods_[name] = id;
    return id;
}

// One call to the host: the calling thread's env, a local frame released at the end, the
// method, its arguments. Any failure on the way makes the call do nothing.
class JniHostBridge::Call {
public:
    Call(JniHostBridge& bridge, const char* name, const char* signature) : name_(name) {
        if (!bridge.class_) return;
        env_ = envFor(bridge.vm_);
        if (!env_) return;
        // Room for at least 8 local references, more than the two strings the largest call here
        // makes.
        if (env_->PushLocalFrame(8) != 0) {
            env_->ExceptionClear();
            // No frame was pushed, so the destructor must not pop one; a null env_ also makes
            // ready() false.
            env_ = nullptr;
            return;
        }
        class_ = bridge.class_;
        method_ = bridge.method(env_, name, signature);
    }
    ~Call() {
        if (env_) env_->PopLocalFrame(nullptr);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // The string belongs to the frame and dies with this Call. On failure ok_ turns false, and
    // since arguments are evaluated before callVoid or callBool runs, the host method is never
    // invoked with the null.
    jvalue str(const std::string& text) {
        jvalue v;
        v.l = nullptr;
        if (!ready()) return v;
        v.l = toJava(env_, text);
        if (!v.l) failed("could not make a string for");
        return v;
    }
    static jvalue num(int n) {
        jvalue v;
        v.i = n;
        return v;
    }
    static jvalue flag(bool b) {
        jvalue v;
        v.z = b ? JNI_TRUE : JNI_FALSE;
        return v;
    }

    void callVoid(std::initializer_list<jvalue> args = {}) {
        if (!ready()) return;
        const std::vector<jvalue> a(args);
        env_->CallStaticVoidMethodA(class_, method_, a.data());
        checkThrown();
    }
    bool callBool(std::initializer_list<jvalue> args = {}) {
        if (!ready()) return false;
        const std::vector<jvalue> a(args);
        const jboolean r = env_->CallStaticBooleanMethodA(class_, method_, a.data());
        // The exception check comes first because the returned value means nothing after a throw.
        return checkThrown() && r == JNI_TRUE;
    }
    std::string callString() {
        if (!ready()) return {};
        jobject r = env_->CallStaticObjectMethodA(class_, method_, nullptr);
        if (!checkThrown() || !r) return {};
        // The text is copied into a std::string while the frame still keeps the Java string alive.
        std::string text = toUtf8(env_, static_cast<jstring>(r));
        if (env_->ExceptionCheck()) {
            failed("could not read the string from");
            return {};
        }
        return text;
    }

private:
    bool ready() const { return env_ && method_ && ok_; }
    void failed(const char* what) {
        // Most JNI functions must not be called with an exception pending, so it is cleared before
        // anything else.
        env_->ExceptionClear();
        eng::logError(std::string("host: ") + what + " " + name_);
        ok_ = false;
    }
    // False (the exception printed and cleared) when the host method threw.
    bool checkThrown() {
        if (!env_->ExceptionCheck()) return true;
        eng::logError(std::string("host: ") + name_ + " threw; going on without it");
        // ExceptionDescribe needs the exception still pending, so it precedes the clear.
        env_->ExceptionDescribe();
        env_->ExceptionClear();
        return false;
    }

    // Not copied: the pointer must outlive the Call, which the string literals passed here do.
    const char* name_;
    JNIEnv* env_ = nullptr;
    jclass class_ = nullptr;
    jmethodID method_ = nullptr;
    bool ok_ = true;
};

void JniHostBridge::SetDisplay(int width, int height, int mode, bool fitShortSide) {
    Call c(*this, "SetDisplay", "(IIIZ)V");
    // A jvalue carries no type, so order and kind must follow the descriptor: III takes the three
    // num values, Z the flag.
    c.callVoid({Call::num(width), Call::num(height), Call::num(mode), Call::flag(fitShortSide)});
}

// The temporary Call lives until the end of the full expression, so its frame is popped after the
// text has been copied out.
std::string JniHostBridge::GetLanguage() { return Call(*this, "GetLanguage", kString).callString(); }
std::string JniHostBridge::GetModelName() { return Call(*this, "GetModelName", kString).callString(); }
std::string JniHostBridge::GetOSVersion() { return Call(*this, "GetOSVersion", kString).callString(); }
// False means either that the host said no or that the call failed; the caller cannot tell them
// apart.
bool JniHostBridge::IsNetworked() { return Call(*this, "IsNetworked", kBool).callBool(); }

void JniHostBridge::OpenURL(const std::string& url) {
    Call c(*this, "OpenURL", kTakeString);
    c.callVoid({c.str(url)});
}

void JniHostBridge::ShareWithText(const std::string& text) {
    Call c(*this, "ShareWithText", kTakeString);
    c.callVoid({c.str(text)});
}

void JniHostBridge::ShareWithImage(const std::string& text, const std::string& imagePath) {
    Call c(*this, "ShareWithImage", "(Ljava/lang/String;Ljava/lang/String;)V");
    const jvalue t = c.str(text);
    // If the first string failed, str returns null here without touching JNI, and the call is
    // skipped.
    c.callVoid({t, c.str(imagePath)});
}

bool JniHostBridge::IsInstalled(const std::string& package) {
    Call c(*this, "IsInstalled", kAskString);
    return c.callBool({c.str(package)});
}

void JniHostBridge::ExecApp(const std::string& package) {
    Call c(*this, "ExecApp", kTakeString);
    c.callVoid({c.str(package)});
}

bool JniHostBridge::IsLoginedLeaderBoard() { return Call(*this, "IsLoginedLeaderBoard", kBool).callBool(); }
bool JniHostBridge::IsLoginedAchievement() { return Call(*this, "IsLoginedAchievement", kBool).callBool(); }
void JniHostBridge::LoginLeaderBoard() { Call(*this, "LoginLeaderBoard", kVoid).callVoid(); }
void JniHostBridge::LoginAchievement() { Call(*this, "LoginAchievement", kVoid).callVoid(); }
void JniHostBridge::ShowAchievement() { Call(*this, "ShowAchievement", kVoid).callVoid(); }

void JniHostBridge::SendScore(const std::string& leaderboardId, int score) {
    Call c(*this, "SendScore", kStringInt);
    // kStringInt is a String followed by an int, matching this order.
    c.callVoid({c.str(leaderboardId), Call::num(score)});
}

void JniHostBridge::ShowLeaderBoard(const std::string& leaderboardId) {
    Call c(*this, "ShowLeaderBoard", kTakeString);
    c.callVoid({c.str(leaderboardId)});
}

void JniHostBridge::ResetAchievements() { Call(*this, "ResetAchievements", kVoid).callVoid(); }

void JniHostBridge::AddAchievements(const std::string& achievementId, int percent) {
    Call c(*this, "AddAchievements", kStringInt);
    c.callVoid({c.str(achievementId), Call::num(percent)});
}

void JniHostBridge::SendAchievements() { Call(*this, "SendAchievements", kVoid).callVoid(); }

void JniHostBridge::RegistLocalPush(const std::string& text, int seconds, int id) {
    Call c(*this, "RegistLocalPush", "(Ljava/lang/String;II)V");
    // The descriptor's II stands for seconds, then id; swapping them would still run, with the
    // values exchanged.
    c.callVoid({c.str(text), Call::num(seconds), Call::num(id)});
}

void JniHostBridge::RemoveLocalPush(int firstId, int lastId) {
    Call c(*this, "RemoveLocalPush", "(II)V");
    c.callVoid({Call::num(firstId), Call::num(lastId)});
}

void JniHostBridge::ShowReviewAlert() { Call(*this, "ShowReviewAlert", kVoid).callVoid(); }
void JniHostBridge::CheckUMP() { Call(*this, "CheckUMP", kVoid).callVoid(); }

void JniHostBridge::ShowKeyboard(bool shown) { Call(*this, "ShowKeyboard", "(Z)V").callVoid({Call::flag(shown)}); }
