// The one door from the bridges to the device host: a static method of a host class,
// named by class path, method name and JNI type signature, called with a few plain
// arguments. A host that has no such method makes the call do nothing.
//
// Two hosts stand behind the door. JniHostSeam calls the Java class through the
// engine's JNI facility (Android, and tests that start a JVM); NativeHostSeam is a
// table of C++ functions under the same names, filled by the desktop host. The
// bridges call through Host(), which is the JNI one until another is installed.
// Depends on eng/jni.h, eng/utf8.h and the game's log (DebugLog). Main thread only, like the
// bridges.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "CommonClasses/Ferrox/QFunction.h"

namespace sk {

// One argument of a host call. The kinds are the ones the host methods take:
// java.lang.String ("Ljava/lang/String;"), String[] ("[Ljava/lang/String;") and int ("I").
struct HostArg {
    enum class Kind { String, StringArray, Int };

    static HostArg Text(std::string text);
    static HostArg TextList(std::vector<std::string> list);
    static HostArg Number(int32_t number);

    Kind kind = Kind::String;
    std::string text;
    std::vector<std::string> list;
    int32_t number = 0;
};

// What a host method gives back: nothing ("V") or a boolean ("Z").
struct HostCallResult {
    bool found = false;    // the host has the method and it was called
    bool boolean = false;  // a "Z" method's answer; false for "V" and when not found
};

class HostSeam {
public:
    virtual ~HostSeam() = default;
    // Calls the static method. The arguments must agree with the signature; when they
    // do not, the call is refused with one log line (a mistake in the caller).
    virtual HostCallResult CallStatic(const std::string& classPath, const std::string& method,
                                      const std::string& signature, const std::vector<HostArg>& args) = 0;
};

// Whether `args` fit the parameter list of `signature` and its result is V or Z.
// On a mismatch, `why` says what is wrong.
bool ArgumentsFitSignature(const std::string& signature, const std::vector<HostArg>& args, std::string& why);

// Through eng::Jni: look up, turn the strings into Java strings (modified UTF-8),
// call, then delete every local reference made for the call, the class included.
class JniHostSeam : public HostSeam {
public:
    HostCallResult CallStatic(const std::string& classPath, const std::string& method,
                              const std::string& signature, const std::vector<HostArg>& args) override;
};

// Host methods as C++ functions, registered under the same class path, name and
// signature as the Java ones. A "V" method's function returns false by convention.
class NativeHostSeam : public HostSeam {
public:
    using Method = QFunction<bool(const std::vector<HostArg>& args)>;

    void Register(const std::string& classPath, const std::string& method, const std::string& signature,
                  Method function);
    void Unregister(const std::string& classPath, const std::string& method, const std::string& signature);
    void Clear() { methods_.clear(); }

    HostCallResult CallStatic(const std::string& classPath, const std::string& method,
                              const std::string& signature, const std::vector<HostArg>& args) override;

private:
    std::map<std::tuple<std::string, std::string, std::string>, Method> methods_;
};

// The host the bridges call: the one installed with SetHost, else the JNI one.
HostSeam& Host();
// Not owned; null puts the JNI host back.
void SetHost(HostSeam* host);

// Standard UTF-8 as the JNI's modified UTF-8: characters beyond U+FFFF become two
// three-byte surrogates, U+0000 becomes C0 80, and bytes that are not UTF-8 become
// U+FFFD. Sets `replaced` when bytes had to be replaced.
std::string ToModifiedUtf8(const std::string& utf8, bool* replaced = nullptr);

}  // namespace sk
