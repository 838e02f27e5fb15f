// The host seam without a JVM: which argument lists fit which signatures, the UTF-8 to
// modified UTF-8 conversion the JNI side relies on, the native host's table, and which
// host the bridges reach.
#include "Bridges/HostSeam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/log_capture.h"

namespace {

using sk::HostArg;

// Rows run from lists that fit, through a wrong count and a wrong kind, to signatures refused
// whatever the arguments. "(J)V" and "(I)I" are well-formed JNI, yet both are refused: a long
// parameter and an int result lie outside what a host method may have here.
TEST(HostSeamSignatureTest, ArgumentsMustMatchTheParameterListKindByKind) {
    // The JNI spelling of one string parameter, semicolon included. Pasting it builds longer
    // lists: "(" + s + s + ")V" takes two strings, and "[" in front of it makes a string array.
    const std::string s = "Ljava/lang/String;";
    struct Case {
        std::string signature;
        std::vector<HostArg> args;
        bool fits;
        const char* why;  // part of the reason when it does not fit
    } cases[] = {
        {"()Z", {}, true, ""},
        {"(I)V", {HostArg::Number(3)}, true, ""},
        {"(" + s + s + ")V", {HostArg::Text("a"), HostArg::Text("b")}, true, ""},
        {"(" + s + "[" + s + s + s + ")V",
         {HostArg::Text(""), HostArg::TextList({}), HostArg::Text("s"), HostArg::Text("b")},
         true,
         ""},
        {"(" + s + ")V", {}, false, "takes 1 arguments, 0 given"},
        {"(I)V", {HostArg::Number(1), HostArg::Number(2)}, false, "takes 1 arguments, 2 given"},
        {"(I)V", {HostArg::Text("3")}, false, "argument 1 of (I)V must be an int, not a string"},
        {"(" + s + "[" + s + ")V",
         {HostArg::Text("a"), HostArg::Text("b")},
         false,
         "argument 2 of (Ljava/lang/String;[Ljava/lang/String;)V must be a string array, not a string"},
        {"(J)V", {HostArg::Number(1)}, false, "not one a host method has"},
        {"(I)I", {HostArg::Number(1)}, false, "not one a host method has"},
        {"(I)", {HostArg::Number(1)}, false, "not one a host method has"},
        {"I)V", {HostArg::Number(1)}, false, "not one a host method has"},
        {"(Ljava/lang/String)V", {HostArg::Text("a")}, false, "not one a host method has"},
        {"", {}, false, "not one a host method has"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        std::string why;
        EXPECT_EQ(sk::ArgumentsFitSignature(c.signature, c.args, why), c.fits);
        // The reason is compared only for a refusal, as the rows that fit leave it empty. A part
        // is enough: one missing string has to mention "takes 1 arguments, 0 given".
        if (!c.fits) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

// Beyond U+FFFF a character becomes two surrogates of three bytes each. U+1F600 less 0x10000 is
// 0xF600; its upper ten bits, 0x3D, give D83D (ED A0 BD) and its lower ten, 0x200, give DE00 (ED
// B8 80). Malformed input is replaced byte by byte, not sequence by sequence: E0 80 AF yields
// three U+FFFD, while in E2 28 A1 the valid "(" survives between two of them.
TEST(HostSeamTextTest, Utf8BecomesModifiedUtf8) {
    struct Case {
        std::string in;
        std::string out;
        bool replaced;
    } cases[] = {
        {"plain ascii", "plain ascii", false},
        {"", "", false},
        {"\xc3\xa9\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac", false},  // two- and three-byte forms pass
        {"\xf0\x9f\x98\x80", "\xed\xa0\xbd\xed\xb8\x80", false},  // U+1F600 as two surrogates
        {"\xf4\x8f\xbf\xbf", "\xed\xaf\xbf\xed\xbf\xbf", false},  // U+10FFFF, the last one
        {std::string("a\0b", 3),
         std::string("a\xc0\x80"
                     "b"),
         false},                                                         // NUL as C0 80
        {"\xff", "\xef\xbf\xbd", true},                                  // not a lead byte
        {"\x80z", "\xef\xbf\xbdz", true},                                // a lone continuation
        {"\xc3", "\xef\xbf\xbd", true},                                  // cut short at the end
        {"\xe2\x28\xa1", "\xef\xbf\xbd(\xef\xbf\xbd", true},             // a bad second byte
        {"\xc1\xbf", "\xef\xbf\xbd\xef\xbf\xbd", true},                  // overlong two bytes
        {"\xe0\x80\xaf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", true},  // overlong three bytes
        {"\xf0\x8f\xbf\xbf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", true},  // overlong four
        {"\xed\xb0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", true},  // a surrogate written as a character
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", true},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so the check below passes only if the
        // function writes it both ways, to true for bad input and to false for good.
        bool replaced = !c.replaced;
        EXPECT_EQ(sk::ToModifiedUtf8(c.in, &replaced), c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(replaced, c.replaced) << testing::PrintToString(c.in);
    }
}

// Most tests call the seam directly; the one about the installed host goes through sk::Host(). The
// log capture is a member, so each test counts only the lines written during its own run.
class NativeHostSeamTest : public ::testing::Test {
protected:
    // SetHost takes a pointer to a seam that dies with the fixture. Putting the JNI host back here
    // keeps later tests from calling through a dangling pointer, even when a test stops early.
    void TearDown() override { sk::SetHost(nullptr); }
    sk::NativeHostSeam seam;
    testsupport::LogCapture log;
};

TEST_F(NativeHostSeamTest, ARegisteredMethodGetsTheArgumentsAndAnswers) {
    std::vector<HostArg> got;
    seam.Register("a/B", "ask", "(Ljava/lang/String;I)Z", [&](const std::vector<HostArg>& args) {
        // Copied because the arguments come by reference and are looked at only after the call has
        // returned.
        got = args;
        return true;
    });
    sk::HostCallResult result =
        seam.CallStatic("a/B", "ask", "(Ljava/lang/String;I)Z", {HostArg::Text("x"), HostArg::Number(7)});
    EXPECT_TRUE(result.found);
    EXPECT_TRUE(result.boolean);
    // Fatal on purpose: the lines below index both elements.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "x");
    EXPECT_EQ(got[1].number, 7);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(NativeHostSeamTest, ACallIsOnlyFoundUnderItsClassNameAndSignature) {
    int calls = 0;
    seam.Register("a/B", "run", "(I)V", [&](const std::vector<HostArg>&) {
        ++calls;
        return true;  // a void method has no answer, whatever its function returns
    });
    // After the first row, each row changes just one part of the registered triple: the class, the
    // name or the signature.
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
        bool found;
    } cases[] = {
        {"a/B", "run", "(I)V", true},
        {"a/C", "run", "(I)V", false},
        {"a/B", "walk", "(I)V", false},
        {"a/B", "run", "(I)Z", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.signature);
        // One int fits both signatures in the table, so a row that is not found has failed the
        // lookup and not the argument check.
        sk::HostCallResult result = seam.CallStatic(c.cls, c.method, c.signature, {HostArg::Number(1)});
        EXPECT_EQ(result.found, c.found);
        // Holds for the found row too: its function returns true, but a V signature leaves the
        // answer false.
        EXPECT_FALSE(result.boolean);
    }
    // Four rows, one call: no near miss has run the function.
    EXPECT_EQ(calls, 1);
    seam.Unregister("a/B", "run", "(I)V");
    EXPECT_FALSE(seam.CallStatic("a/B", "run", "(I)V", {HostArg::Number(1)}).found);
    EXPECT_TRUE(log.Lines().empty()) << "a missing method is no error: " << log.All();
}

TEST_F(NativeHostSeamTest, ArgumentsThatDoNotFitAreRefusedWithOneLineAndNoCall) {
    int calls = 0;
    seam.Register("a/B", "run", "(I)V", [&](const std::vector<HostArg>&) { return ++calls > 0; });
    // The triple is registered, so only the argument check can make this call come back as not
    // found.
    EXPECT_FALSE(seam.CallStatic("a/B", "run", "(I)V", {HostArg::Text("1")}).found);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.Count(testsupport::Level::Error, "a/B.run refused: argument 1 of (I)V must be an int"), 1)
        << log.All();
}

// The seam has to cope with its table changing in the middle of a call. The running function
// removes its own entry and then still uses what it captured, so it must stay alive until it
// returns, although the table no longer holds it.
TEST_F(NativeHostSeamTest, AMethodMayChangeTheTableWhileItRuns) {
    seam.Register("a/B", "once", "()V", [&](const std::vector<HostArg>&) {
        seam.Unregister("a/B", "once", "()V");
        seam.Register("a/B", "next", "()V", [](const std::vector<HostArg>&) { return false; });
        return false;
    });
    // Found, although the entry was gone by the time the call returned. The next two lines show
    // that both changes took effect: "once" is missing and "next" is there.
    EXPECT_TRUE(seam.CallStatic("a/B", "once", "()V", {}).found);
    EXPECT_FALSE(seam.CallStatic("a/B", "once", "()V", {}).found);
    EXPECT_TRUE(seam.CallStatic("a/B", "next", "()V", {}).found);
}

TEST_F(NativeHostSeamTest, TheBridgesReachTheInstalledHostElseJni) {
    int calls = 0;
    seam.Register("a/B", "run", "()V", [&](const std::vector<HostArg>&) { return ++calls > 0; });
    sk::SetHost(&seam);
    EXPECT_TRUE(sk::Host().CallStatic("a/B", "run", "()V", {}).found);
    EXPECT_EQ(calls, 1);
    sk::SetHost(nullptr);
    // Without a VM the JNI host finds nothing, and says so once.
    EXPECT_FALSE(sk::Host().CallStatic("a/B", "run", "()V", {}).found);
    // Still 1: after the reset the same triple no longer reaches the seam, although it is
    // registered there.
    EXPECT_EQ(calls, 1);
    // Counts the whole test, so the call through the installed host must have logged nothing.
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
}

}  // namespace
