/*
 * Carries a bridge's call to a static host method, either into Java over JNI or into a table of
 * C++ functions. Both seams run ArgumentsFitSignature first, so the code after it can rely on a
 * signature ending in V or Z and on arguments of the right number and kinds. The JNI seam then
 * looks the method up, builds Java values and calls it; the native seam finds its function by
 * class path, name and signature. A refused call or a missing method gives back a default
 * HostCallResult. Host() decides which seam a bridge gets.
 */
#include "Bridges/HostSeam.h"

#include <utility>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/jni.h"
#include "eng/utf8.h"

namespace sk {
namespace {

// ParseSignature steps over these two texts by their literal lengths, 18 and 19, so the numbers
// there must change with them.
constexpr const char* kStringType = "Ljava/lang/String;";
constexpr const char* kStringArrayType = "[Ljava/lang/String;";

const char* KindName(HostArg::Kind kind) {
    switch (kind) {
        case HostArg::Kind::String:
            return "a string";
        case HostArg::Kind::StringArray:
            return "a string array";
        case HostArg::Kind::Int:
            return "an int";
    }
    return "?";
}

// The parameter kinds and the result letter of a signature; false when it holds a
// type the host methods never take.
bool ParseSignature(const std::string& signature, std::vector<HostArg::Kind>& params, char& result) {
    if (signature.empty() || signature[0] != '(') return false;
    std::size_t at = 1;
    while (at < signature.size() && signature[at] != ')') {
        // Near the end of the signature compare sees fewer than 18 characters and simply finds
        // them unequal; it cannot throw, because the loop keeps `at` inside the string.
        if (signature.compare(at, 18, kStringType) == 0) {
            params.push_back(HostArg::Kind::String);
            at += 18;
        } else if (signature.compare(at, 19, kStringArrayType) == 0) {
            params.push_back(HostArg::Kind::StringArray);
            at += 19;
        } else if (signature[at] == 'I') {
            params.push_back(HostArg::Kind::Int);
            at += 1;
        } else {
            return false;
        }
    }
    // In "(Ljava/lang/String;I)V" `at` goes from 1 to 19 to 20, and 20 + 2 is the size, 22. A
    // signature without ")" fails here too, since `at` then equals the size.
    if (at + 2 != signature.size()) return false;  // ")" and exactly one result letter
    result = signature[at + 1];
    return result == 'V' || result == 'Z';
}

// A character that UTF-8 and modified UTF-8 write alike, as itself: ASCII but NUL.
bool IsPlainAscii(unsigned char c) {
    return c >= 0x01 && c <= 0x7F;
}

// Splits a 16-bit unit into 4, 6 and 6 bits: 0xFFFD becomes EF BF BD. The unit must not exceed
// 0xFFFF, or the first byte overflows. Surrogate halves are accepted, which modified UTF-8 needs.
void AppendThreeBytes(std::string& out, uint32_t unit) {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
}

}  // namespace

// Like the two makers below, sets the kind and the one member that belongs to it; the others keep
// their defaults, so readers must look at the kind first.
HostArg HostArg::Text(std::string text) {
    HostArg arg;
    arg.kind = Kind::String;
    arg.text = std::move(text);
    return arg;
}

HostArg HostArg::TextList(std::vector<std::string> list) {
    HostArg arg;
    arg.kind = Kind::StringArray;
    arg.list = std::move(list);
    return arg;
}

HostArg HostArg::Number(int32_t number) {
    HostArg arg;
    arg.kind = Kind::Int;
    arg.number = number;
    return arg;
}

// Stops at the first mismatch, so `why` names one problem, such as "argument 1 of (I)V must be an
// int, not a string"; on success it is left untouched.
bool ArgumentsFitSignature(const std::string& signature, const std::vector<HostArg>& args, std::string& why) {
    std::vector<HostArg::Kind> params;
    char result = 0;
    if (!ParseSignature(signature, params, result)) {
        why = "the signature " + signature + " is not one a host method has";
        return false;
    }
    // Has to come before the loop, which uses positions in params to index args.
    if (params.size() != args.size()) {
        why = "the signature " + signature + " takes " + std::to_string(params.size()) + " arguments, " +
              std::to_string(args.size()) + " given";
        return false;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i] != args[i].kind) {
            why = "argument " + std::to_string(i + 1) + " of " + signature + " must be " +
                  KindName(params[i]) + ", not " + KindName(args[i].kind);
            return false;
        }
    }
    return true;
}

std::string ToModifiedUtf8(const std::string& utf8, bool* replaced) {
    std::string out;
    // Enough for ordinary text, but not a limit: a NUL grows from one byte to two, and a character
    // beyond U+FFFF from four to six.
    out.reserve(utf8.size());
    bool anyReplaced = false;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Runs of plain ASCII (no NUL) are the same in both forms: copied in one go.
        std::size_t run = i;
        while (run < utf8.size() && IsPlainAscii(static_cast<unsigned char>(utf8[run]))) ++run;
        if (run > i) {
            out.append(utf8, i, run - i);
            i = run;
            continue;
        }
        // Decode moves i past the character, so its first byte is remembered for the unchanged
        // copy below.
        const std::size_t start = i;
        uint32_t code = 0;
        if (eng::utf8::Decode(utf8, i, code) != eng::utf8::Fault::None) {
            // One replacement per bad byte; reading goes on at the next one.
            AppendThreeBytes(out, eng::utf8::kReplacement);
            anyReplaced = true;
            continue;
        }
        if (code == 0) {
            // NewStringUTF reads up to the first zero byte, so a NUL written as itself would cut
            // the text off there.
            out += static_cast<char>(0xC0);
            out += static_cast<char>(0x80);
        } else if (code >= 0x10000) {
            // U+1F600 gives v = 0xF600, so the halves are 0xD800 + 0x3D = 0xD83D and 0xDC00 +
            // 0x200 = 0xDE00, written as ED A0 BD ED B8 80.
            uint32_t v = code - 0x10000;
            AppendThreeBytes(out, 0xD800 + (v >> 10));
            AppendThreeBytes(out, 0xDC00 + (v & 0x3FF));
        } else {
            // Characters of two or three bytes are the same in both forms.
            out.append(utf8, start, i - start);
        }
    }
    if (replaced) *replaced = anyReplaced;
    return out;
}

// --- JNI ---

#if VARNOTH_HAVE_JNI

namespace {

// The local references one call makes; all are deleted when it ends, whatever path it
// takes, because a native thread never returns to Java to have them freed.
class LocalRefs {
public:
    explicit LocalRefs(JNIEnv* env) : env_(env) {}
    ~LocalRefs() {
        for (jobject ref : refs_) env_->DeleteLocalRef(ref);
    }
    // A copy would delete the same references a second time.
    LocalRefs(const LocalRefs&) = delete;
    LocalRefs& operator=(const LocalRefs&) = delete;
    template <class T>
    T Keep(T ref) {
        // Null is handed back but not recorded, so callers can wrap a JNI call in Keep and still
        // test its result.
        if (ref) refs_.push_back(ref);
        return ref;
    }

private:
    JNIEnv* env_;
    std::vector<jobject> refs_;
};

// A Java string, or null (the out-of-memory error cleared) when the VM has no room.
jstring NewJavaString(JNIEnv* env, const std::string& text, const std::string& what) {
    bool replaced = false;
    jstring s = env->NewStringUTF(ToModifiedUtf8(text, &replaced).c_str());
    if (replaced)
        MY_LOG_WARNING("Host call %s: text that is not UTF-8 was passed with replacement characters",
                       what.c_str());
    // A failed NewStringUTF leaves a Java exception pending, which would get in the way of later
    // JNI calls.
    if (!s) env->ExceptionClear();
    return s;
}

}  // namespace

// Every early return leaves found false, meaning that the method was not called, and refs frees
// what had been made by then.
HostCallResult JniHostSeam::CallStatic(const std::string& classPath, const std::string& method,
                                       const std::string& signature, const std::vector<HostArg>& args) {
    HostCallResult result;
    const std::string what = classPath + "." + method;
    std::string why;
    if (!ArgumentsFitSignature(signature, args, why)) {
        MY_LOG_ERROR("Host call %s refused: %s", what.c_str(), why.c_str());
        return result;
    }
    auto found = eng::Jni::LookupStatic(classPath, method, signature);
    if (!found) return result;  // the host does not have it: nothing to do

    JNIEnv* env = found->env;
    LocalRefs refs(env);
    refs.Keep(found->cls);

    // A jvalue is a union, and Java reads the member the signature names. The kind check above is
    // what makes filling it by arg.kind correct.
    std::vector<jvalue> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const HostArg& arg = args[i];
        switch (arg.kind) {
            case HostArg::Kind::Int:
                values[i].i = arg.number;
                break;
            case HostArg::Kind::String: {
                values[i].l = refs.Keep(NewJavaString(env, arg.text, what));
                if (!values[i].l) {
                    MY_LOG_ERROR("Host call %s dropped: the Java VM has no room for its strings",
                                 what.c_str());
                    return result;
                }
                break;
            }
            case HostArg::Kind::StringArray: {
                jclass stringClass = refs.Keep(env->FindClass("java/lang/String"));
                jobjectArray array = stringClass
                                         ? refs.Keep(env->NewObjectArray(static_cast<jsize>(arg.list.size()),
                                                                         stringClass, nullptr))
                                         : nullptr;
                // Reached with a null array both when the class was not found and when the array
                // could not be made.
                if (!array) {
                    env->ExceptionClear();
                    MY_LOG_ERROR("Host call %s dropped: the Java VM has no room for its string array",
                                 what.c_str());
                    return result;
                }
                for (std::size_t k = 0; k < arg.list.size(); ++k) {
                    // Each element goes as soon as the array holds it, so a long list
                    // never fills the local reference table.
                    jstring element = NewJavaString(env, arg.list[k], what);
                    if (!element) {
                        MY_LOG_ERROR("Host call %s dropped: the Java VM has no room for its strings",
                                     what.c_str());
                        return result;
                    }
                    env->SetObjectArrayElement(array, static_cast<jsize>(k), element);
                    env->DeleteLocalRef(element);
                }
                values[i].l = array;
                break;
            }
        }
    }

    const jvalue* argv = values.empty() ? nullptr : values.data();
    // The signature check has made sure that the last letter is Z or V, so the else branch means
    // V.
    if (signature.back() == 'Z') {
        result.boolean = env->CallStaticBooleanMethodA(found->cls, found->method, argv) == JNI_TRUE;
    } else {
        env->CallStaticVoidMethodA(found->cls, found->method, argv);
    }
    // Set before the exception check, because a method that threw was still called: found stays
    // true while the boolean becomes false.
    result.found = true;
    if (env->ExceptionCheck()) {
        // The host's failure stays the host's: the game goes on as if it had said no.
        env->ExceptionClear();
        result.boolean = false;
        MY_LOG_ERROR("Host call %s threw a Java exception; its answer counts as false", what.c_str());
    }
    return result;
}

#else  // built without the JDK headers: there is no Java host to reach

HostCallResult JniHostSeam::CallStatic(const std::string& classPath, const std::string& method,
                                       const std::string& signature, const std::vector<HostArg>& args) {
    // Checked here as well, so a caller's mistake shows up in a build without Java too.
    std::string why;
    if (!ArgumentsFitSignature(signature, args, why)) {
        MY_LOG_ERROR("Host call %s.%s refused: %s", classPath.c_str(), method.c_str(), why.c_str());
        return {};
    }
    eng::Jni::LookupStatic(classPath, method, signature);  // fails, with its log line
    return {};
}

#endif

// --- native ---

void NativeHostSeam::Register(const std::string& classPath, const std::string& method,
                              const std::string& signature, Method function) {
    // Registering under the same three names again replaces the earlier function.
    methods_[{classPath, method, signature}] = std::move(function);
}

void NativeHostSeam::Unregister(const std::string& classPath, const std::string& method,
                                const std::string& signature) {
    methods_.erase({classPath, method, signature});
}

HostCallResult NativeHostSeam::CallStatic(const std::string& classPath, const std::string& method,
                                          const std::string& signature, const std::vector<HostArg>& args) {
    HostCallResult result;
    std::string why;
    if (!ArgumentsFitSignature(signature, args, why)) {
        MY_LOG_ERROR("Host call %s.%s refused: %s", classPath.c_str(), method.c_str(), why.c_str());
        return result;
    }
    auto found = methods_.find({classPath, method, signature});
    // An empty function counts as a method the host does not have.
    if (found == methods_.end() || !found->second) return result;
    // A copy: the method may register or unregister methods while it runs.
    Method function = found->second;
    result.found = true;
    // The function has to stand on the left: with the operands swapped, && would skip the call for
    // every "V" method. As it is, the function runs and only its answer is dropped.
    result.boolean = function(args) && signature.back() == 'Z';
    return result;
}

// --- the installed host ---

namespace {
// The installed host must outlive its use here; its owner calls SetHost with null before
// destroying it.
HostSeam* g_installed = nullptr;
}

HostSeam& Host() {
    static JniHostSeam jni;
    // Chosen anew on each call, so SetHost takes effect from the next Host() on; a reference kept
    // from before still names the old host.
    return g_installed ? *g_installed : jni;
}

void SetHost(HostSeam* host) {
    g_installed = host;
}

}  // namespace sk
