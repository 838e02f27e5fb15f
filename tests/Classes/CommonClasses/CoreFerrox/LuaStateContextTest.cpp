/*
 * Exercises LuaStateContext in two roles: a writer that builds Lua text from named values, arrays
 * and nested objects, and a reader that runs Lua text or a file and takes typed values out of its
 * globals. The writer tests compare exact text and also load written text back, so a change of
 * format has to suit both roles. A reader is loaded first and then read by name; a successful
 * GetObjectStart moves the reads into a table until its GetObjectEnd. The file tests share a
 * temporary directory that also holds the include script, and a LogCapture is opened ahead of the
 * calls whose log lines are checked.
 */
#include "CommonClasses/CoreFerrox/LuaStateContext.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <lua.hpp>

#include "../../../support/asset_root.h"
#include "../../../support/log_capture.h"
#include "../../../support/temp_dir.h"
#include "CommonClasses/CoreFerrox/LuaPlusHelper.h"

using testsupport::Level;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// --- Writer

TEST(LuaStateContextWriter, WritesTheDocumentedForms) {
    // The text is compared in full, so spaces, tabs and line breaks count. A change to the
    // writer's layout has to be made here too, even where the Lua meaning stays the same.
    struct Case {
        const char* what;
        std::function<void(LuaStateContext&)> write;
        std::string text;
    } cases[] = {
        {"nothing", [](LuaStateContext&) {}, ""},
        {"int", [](LuaStateContext& c) { c.AddPropertyInt("SideSize", 4); }, "SideSize = 4\n"},
        {"negative int", [](LuaStateContext& c) { c.AddPropertyInt("V", -12); }, "V = -12\n"},
        {"bools",
         [](LuaStateContext& c) {
             // Booleans are written as the numbers 1 and 0, not as Lua's true and false, because
             // GetPropertyBool treats a Lua boolean as a wrong type and would return the default.
             c.AddPropertyBool("On", true);
             c.AddPropertyBool("Off", false);
         },
         "On = 1\nOff = 0\n"},
        {"array",
         [](LuaStateContext& c) {
             // The comma after the last element stays in the text: Lua allows a trailing separator
             // in a table constructor, so the writer need not know which element is last.
             c.AddPropertyArrayInt("L0_0", {1, 0, 2});
         },
         "L0_0 = { 1, 0, 2, }\n"},
        {"empty array", [](LuaStateContext& c) { c.AddPropertyArrayInt("L0_0", {}); }, "L0_0 = { }\n"},
        {"object",
         [](LuaStateContext& c) {
             // Inside an open object a value ends in a comma and a space, while at top level it
             // ends in a line break. The same AddPropertyInt call therefore gives "x = 3, " here
             // and "n = 1\n" once the object is closed.
             c.StartObject("Pos");
             c.AddPropertyInt("x", 3);
             c.AddPropertyInt("y", 5);
             c.EndObject();
         },
         "Pos = \n{ x = 3, y = 5, \n}\n"},
        {"two objects, then top level again",
         [](LuaStateContext& c) {
             c.StartObject("A");
             c.EndObject();
             c.StartObject("B");
             c.AddPropertyArrayInt("r", {7});
             c.EndObject();
             c.AddPropertyInt("n", 1);
         },
         "A = \n{ \n}\nB = \n{ r = { 7, }, \n}\nn = 1\n"},
        {"objects in an array with indexed values",
         [](LuaStateContext& c) {
             // StartObjectInArray opens a brace without a name, so the element takes the next
             // array position. The index is passed as text and written in brackets: "1" and 10
             // become "[1] = 10, ".
             c.StartObject("List");
             c.StartObjectInArray();
             c.AddPropertyIntWithIndex("1", 10);
             c.EndObjectInArray();
             c.EndObject();
         },
         "List = \n{ \n{ \n\t[1] = 10,  },\n\n}\n"},
    };
    for (const auto& c : cases) {
        LuaStateContext writer;
        c.write(writer);
        EXPECT_EQ(writer.GetText(), c.text) << c.what;
        // A depth of 0 shows that each object the case opened was closed again; a leftover level
        // would make later values come out in the in-object form.
        EXPECT_EQ(writer.GetDepth(), 0) << c.what;
        // Every form the writer makes is valid Lua.
        LuaStateContext reader;
        if (!c.text.empty()) {
            EXPECT_TRUE(reader.LoadLuaStateFromCode(c.text, false)) << c.what;
        }
    }
}

TEST(LuaStateContextWriter, OperationsNeedingAnOpenObjectAssert) {
    // Misuse is reported as an Error log line and the call returns, so the test can go on and look
    // at what the writer holds afterwards.
    LogCapture log;
    LuaStateContext writer;
    writer.AddPropertyIntWithIndex("1", 2);
    EXPECT_EQ(writer.GetText(), "\n\t[1] = 2, ") << "appended all the same";
    EXPECT_TRUE(log.Has(Level::Error, "needs an open object")) << log.All();

    log.Clear();
    LuaStateContext closer;
    // Unlike the indexed value above, an unmatched close writes nothing, and the depth stays at 0
    // instead of dropping to -1.
    closer.EndObject();
    closer.EndObjectInArray();
    EXPECT_EQ(closer.GetText(), "");
    EXPECT_EQ(closer.GetDepth(), 0);
    EXPECT_EQ(log.Count(Level::Error, "without an open object"), 2) << log.All();
}

TEST(LuaStateContextWriter, WrittenValuesReadBack) {
    LuaStateContext writer;
    writer.AddPropertyInt("Negative", -7);
    writer.AddPropertyBool("Flag", true);
    writer.AddPropertyArrayInt("Row", {3, -1, 0});
    writer.StartObject("Pos");
    writer.AddPropertyInt("x", 3);
    writer.EndObject();

    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode(writer.GetText(), false));
    EXPECT_EQ(reader.GetPropertyInt("Negative", 0), -7);
    EXPECT_TRUE(reader.GetPropertyBool("Flag", false));
    std::vector<int> row;
    EXPECT_TRUE(reader.GetPropertyArrayInt("Row", row));
    EXPECT_EQ(row, (std::vector<int>{3, -1, 0}));
    // This has to be an ASSERT: if the object did not open, the read of x would go to the globals
    // and GetObjectEnd would have nothing to close.
    ASSERT_TRUE(reader.GetObjectStart("Pos"));
    EXPECT_EQ(reader.GetPropertyInt("x", 0), 3);
    reader.GetObjectEnd();
}

// --- Reader

TEST(LuaStateContextReader, IntsAndFloatsWithDefaultsAndWrongTypes) {
    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode(
        "Whole = 4\nFraction = 2.7\nMinus = -2.7\nHuge = 1e300\nTiny = -1e300\nNotANumber = 0/0\n"
        "Text = 'four'\nNumeric = '5'\nT = {}\nYes = true\n",
        false));
    // The default is 99, a value that no global holds, so a result of 99 means the default was
    // used. Fractions are cut toward zero (-2.7 gives -2, where rounding down would give -3), and
    // numbers outside the int range stop at its ends. NaN is a Lua number but has no int value, so
    // it counts as a wrong type, and the string '5' is not converted.
    struct Case {
        const char* name;
        int expected;
        bool wrongType;
    } cases[] = {
        {"Whole", 4, false},
        {"Fraction", 2, false},
        {"Minus", -2, false},
        {"Huge", 2147483647, false},
        {"Tiny", -2147483647 - 1, false},
        {"Missing", 99, false},
        {"NotANumber", 99, true},
        {"Text", 99, true},
        {"Numeric", 99, true},
        {"T", 99, true},
        {"Yes", 99, true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(reader.GetPropertyInt(c.name, 99), c.expected) << c.name;
        // Compared in both directions: a wrong type must be logged, and a missing name must give
        // the default without that message. The capture is new for each case, so an earlier line
        // cannot satisfy a later one.
        EXPECT_EQ(log.Has(Level::Info, std::string(c.name) + " has wrong type!"), c.wrongType) << c.name;
    }
    EXPECT_FLOAT_EQ(reader.GetPropertyFloat("Fraction", 0), 2.7f);
    EXPECT_FLOAT_EQ(reader.GetPropertyFloat("Missing", 1.5f), 1.5f);
    // GetPropertyString takes no default: on a wrong type it leaves the caller's string as it was,
    // which is why "four" survives the read of Whole.
    std::string text = "kept";
    reader.GetPropertyString("Text", text);
    EXPECT_EQ(text, "four");
    reader.GetPropertyString("Whole", text);  // a number is not a string
    EXPECT_EQ(text, "four");
}

TEST(LuaStateContextReader, BoolsAreOneAndZero) {
    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode("One = 1\nZero = 0\nTwo = 2\nLuaTrue = true\n", false));
    LogCapture log;
    EXPECT_TRUE(reader.GetPropertyBool("One", false));
    EXPECT_FALSE(reader.GetPropertyBool("Zero", true));
    // A number other than 1 reads as false and does not fall back to the default: Two gives false
    // although the default passed is true.
    EXPECT_FALSE(reader.GetPropertyBool("Two", true));
    EXPECT_TRUE(reader.GetPropertyBool("LuaTrue", true)) << "a Lua boolean is a wrong type: the default";
    EXPECT_FALSE(reader.GetPropertyBool("LuaTrue", false));
    EXPECT_TRUE(reader.GetPropertyBool("Missing", true));
    EXPECT_TRUE(log.Has(Level::Info, "LuaTrue has wrong type!"));
}

TEST(LuaStateContextReader, ArraysAppendSkipHolesAndRefuseWhatIsNotAnArray) {
    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode(
        "Holes = { 1, nil, 3 }\nEmpty = {}\nNumber = 5\nWord = 'abc'\nMixed = { 1, 'x', {}, 4 }\n"
        "Sparse = { [1] = 1, [2] = 2, [4] = 4, [8] = 8, [16] = 16, [32] = 32, [64] = 64, [128] = 128,"
        " [256] = 256, [512] = 512, [1024] = 1024, [2048] = 2048, [4096] = 4096, [8192] = 8192 }\n",
        false));
    // The vector starts with a 9 to show that the read appends and does not clear what the caller
    // already had.
    std::vector<int> values{9};
    EXPECT_TRUE(reader.GetPropertyArrayInt("Holes", values));
    EXPECT_EQ(values, (std::vector<int>{9, 1, 3})) << "appended, the hole skipped";

    // A missing array counts as an empty one and succeeds. In Mixed the two elements of a wrong
    // type are appended as 0, so the 4 keeps its fourth place, and the call returns false; a nil
    // hole, by contrast, takes no place in the result.
    struct Case {
        const char* name;
        bool ok;
        std::vector<int> appended;
        const char* log;
    } cases[] = {
        {"Empty", true, {}, nullptr},
        {"Missing", true, {}, nullptr},
        {"Number", false, {}, "Number has wrong type!"},
        {"Word", false, {}, "Word has wrong type!"},
        {"Mixed", false, {1, 0, 0, 4}, "Mixed[2] has wrong type!"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        std::vector<int> got;
        EXPECT_EQ(reader.GetPropertyArrayInt(c.name, got), c.ok) << c.name;
        EXPECT_EQ(got, c.appended) << c.name;
        if (c.log) {
            EXPECT_EQ(log.Count(Level::Info, c.log), 1) << c.name << "\n" << log.All();
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.name << "\n" << log.All();
        }
    }

    // Fourteen keys at powers of two give the table a length of 8192: without a bound,
    // keys up to 2^30 would make one read walk a billion slots.
    LogCapture log;
    std::vector<int> sparse;
    // The length is refused before anything is appended: the vector stays empty even though keys 1
    // and 2 hold plain ints.
    EXPECT_FALSE(reader.GetPropertyArrayInt("Sparse", sparse));
    EXPECT_TRUE(sparse.empty());
    EXPECT_TRUE(log.Has(Level::Info, "Sparse is too long!")) << log.All();
}

TEST(LuaStateContextReader, ObjectsByNameAndIndex) {
    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode(
        "Pos = { x = 3, list = { 10, nil, 30 }, inner = { { depth = 2 } } }\nScalar = 1\n", false));
    ASSERT_TRUE(reader.GetObjectStart("Pos"));
    EXPECT_EQ(reader.GetPropertyInt("x", 0), 3);
    EXPECT_GE(reader.GetCurrentObject(), 0);
    ASSERT_TRUE(reader.GetObjectStart("list"));
    EXPECT_EQ(reader.GetPropertyIntWithIndex(1, -1), 10);
    EXPECT_EQ(reader.GetPropertyIntWithIndex(2, -1), -1);
    EXPECT_EQ(reader.GetPropertyIntWithIndex(3, -1), 30);
    reader.GetObjectEnd();
    ASSERT_TRUE(reader.GetObjectStart("inner"));
    ASSERT_TRUE(reader.GetObjectStart(1));
    EXPECT_EQ(reader.GetPropertyInt("depth", 0), 2);
    // A failed GetObjectStart opens nothing and must not be paired with a GetObjectEnd. The two
    // calls below close element 1 and then "inner", which leaves Pos open for the next check.
    EXPECT_FALSE(reader.GetObjectStart(2)) << "nil";
    reader.GetObjectEnd();
    reader.GetObjectEnd();
    EXPECT_FALSE(reader.GetObjectStart("x")) << "a number is not an object";
    reader.GetObjectEnd();
    // Back at the globals.
    EXPECT_EQ(reader.GetPropertyInt("Scalar", 0), 1);
    EXPECT_FALSE(reader.GetObjectStart("Scalar"));
    EXPECT_FALSE(reader.GetObjectStart("Missing"));
    EXPECT_EQ(lua_gettop(reader.GetState()), 0) << "reads leave the Lua stack as they found it";

    LogCapture log;
    // With no object open, these three calls give -1, the default and no effect, and together they
    // log three errors. The capture starts here so that the reads above are not counted.
    EXPECT_EQ(reader.GetCurrentObject(), -1);
    EXPECT_EQ(reader.GetPropertyIntWithIndex(1, 5), 5);
    reader.GetObjectEnd();
    EXPECT_EQ(log.Count(Level::Error), 3) << log.All();
}

TEST(LuaStateContextReader, ReadsBeforeAnyLoadGiveDefaults) {
    LuaStateContext reader;
    std::vector<int> values;
    EXPECT_EQ(reader.GetPropertyInt("A", 3), 3);
    EXPECT_TRUE(reader.GetPropertyArrayInt("A", values));
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(reader.GetObjectStart("A"));
    EXPECT_EQ(reader.GetPropertyType("A"), LuaValueType::Nil);
}

class LuaStateContextFiles : public ::testing::Test {
protected:
    TempDir dir;
    testsupport::ScopedAssetRoot assets{dir.path(), {"assets"}};
};

// Each says what is wrong with the file, in the log and to the caller: an empty file
// exists, and a FIFO is refused without waiting for a writer that never comes.
TEST_F(LuaStateContextFiles, MissingEmptyOrSpecialFilesFailSayingWhy) {
    const std::string fifo = dir / "fifo.lua";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The log line names the path, while the reason given to the caller is the bare text and is
    // compared exactly.
    struct Case {
        std::string path;
        std::string logged;
        const char* reason;
    } cases[] = {
        {dir / "missing.lua", "Can't find '" + (dir / "missing.lua") + "'", "no such file"},
        {dir.Write("empty.lua", ""), "'" + (dir / "empty.lua") + "' is empty", "the file is empty"},
        {dir.path(), "Can't read '" + dir.path() + "': not a regular file", "not a regular file"},
        {fifo, "Can't read '" + fifo + "': not a regular file", "not a regular file"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        LuaStateContext reader;
        std::string error;
        EXPECT_FALSE(reader.LoadLuaStateFromFile(c.path, false, &error)) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
        EXPECT_TRUE(log.Has(Level::Error, c.logged)) << log.All();
    }
}

// Editors may write a UTF-8 byte-order mark at the start of a file: it is skipped, in a
// file or in text, and a precompiled chunk behind one is still refused.
TEST_F(LuaStateContextFiles, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    std::string path = dir.Write("marked.lua", mark + "SideSize = 6\n");
    LuaStateContext file;
    std::string error;
    ASSERT_TRUE(file.LoadLuaStateFromFile(path, false, &error)) << error;
    EXPECT_EQ(file.GetPropertyInt("SideSize", 0), 6);
    LuaStateContext text;
    ASSERT_TRUE(text.LoadLuaStateFromCode(mark + "A = 1", false));
    EXPECT_EQ(text.GetPropertyInt("A", 0), 1);
    LogCapture log;
    LuaStateContext compiled;
    // "\x1bLua" is the signature that opens precompiled Lua. The mark has to be taken off before
    // that check, or the signature would no longer stand at the start and would go unnoticed.
    EXPECT_FALSE(compiled.LoadLuaStateFromCode(mark + "\x1bLua", false, &error));
    EXPECT_EQ(error, "precompiled chunks are not accepted");
    LuaStateContext twice;
    EXPECT_FALSE(twice.LoadLuaStateFromCode(mark + mark + "A = 1", false)) << "only one mark is an editor's";
}

TEST_F(LuaStateContextFiles, SyntaxAndRunTimeErrorsGiveLuasMessage) {
    // The first and third texts fail while parsing, the second only when it runs; both kinds reach
    // the log and the caller in the same way.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"A = = 1", "unexpected symbol near '='"},
        {"A = nil + 1", "attempt to perform arithmetic"},
        {"A = { 1, 2", "'}' expected"},
    };
    for (const auto& c : cases) {
        std::string path = dir.Write("bad.lua", c.text);
        LogCapture log;
        LuaStateContext reader;
        std::string error;
        EXPECT_FALSE(reader.LoadLuaStateFromFile(path, false, &error)) << c.text;
        EXPECT_TRUE(log.Has(Level::Info, path + ":1:")) << "Lua's message names file and line\n" << log.All();
        EXPECT_TRUE(log.Has(Level::Info, c.message)) << log.All();
        EXPECT_EQ(error.rfind(path + ":1:", 0), 0u) << "the caller gets Lua's message: " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(LuaStateContextFiles, IncludeScriptRunsFirstInTheSameSandbox) {
    dir.Write("assets/lua/include.lua", "Base = 40\n");
    std::string state = dir.Write("state.lua", "Answer = Base + 2\n");
    LuaStateContext reader;
    // The second argument asks for the include script, whose global Base is visible to the file:
    // 40 + 2 gives 42.
    ASSERT_TRUE(reader.LoadLuaStateFromFile(state, true));
    EXPECT_EQ(reader.GetPropertyInt("Answer", 0), 42);

    LuaStateContext without;
    LogCapture log;
    EXPECT_FALSE(without.LoadLuaStateFromFile(state, false)) << "Base is nil without the include";
    EXPECT_TRUE(log.Has(Level::Info, "attempt to perform arithmetic on global 'Base'")) << log.All();
}

TEST_F(LuaStateContextFiles, MissingOrBrokenIncludeIsLoggedAndTheFileStillRuns) {
    std::string state = dir.Write("state.lua", "A = 1\n");
    {
        // This half relies on no include script having been written yet, so it has to come before
        // the dir.Write below. The block also ends this capture before the next one starts.
        LogCapture log;
        LuaStateContext reader;
        EXPECT_TRUE(reader.LoadLuaStateFromFile(state, true));
        EXPECT_EQ(reader.GetPropertyInt("A", 0), 1);
        EXPECT_TRUE(log.Has(Level::Error, "Can't find 'lua/include.lua'")) << log.All();
    }
    dir.Write("assets/lua/include.lua", "while true do end");
    LogCapture log;
    LuaStateContext reader;
    EXPECT_TRUE(reader.LoadLuaStateFromFile(state, true));
    EXPECT_TRUE(log.Has(Level::Error, "instruction limit")) << log.All();
    EXPECT_EQ(reader.GetPropertyInt("A", 0), 1) << "the file has its own instruction budget";
}

TEST_F(LuaStateContextFiles, ALaterLoadReplacesTheEarlierState) {
    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode("A = 1\nT = { x = 1 }", false));
    ASSERT_TRUE(reader.GetObjectStart("T"));
    // Loading while T is still open must also drop that open object, or the reads below would look
    // for B inside a table of the old state.
    ASSERT_TRUE(reader.LoadLuaStateFromCode("B = 2", false));
    EXPECT_EQ(reader.GetPropertyInt("A", 0), 0);
    EXPECT_EQ(reader.GetPropertyInt("B", 0), 2) << "read from the new globals, not the old object";
}

}  // namespace
