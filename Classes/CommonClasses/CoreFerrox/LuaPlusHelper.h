// Running data files safely, and typed reads of one field of a Lua table.
//
// Level and state files are data, so they run in a sandbox that lets them do nothing
// but compute values and set globals:
//   - no Lua library is opened (not even `string`, whose metatable would give every
//     string `rep`), so the global table the chunk sees starts empty;
//   - a precompiled chunk (text starting with byte 27) is refused;
//   - text longer than kMaxChunkBytes is refused before it is read or parsed;
//   - the work of one run is bounded, not only its instructions: one concatenation can
//     copy megabytes and one comparison can scan them, so a run is also stopped when
//     it has allocated more than a total of bytes (however much it freed again) and
//     when it has used more than a span of the thread's processor time;
//   - a counting allocator refuses to grow the state past a number of live bytes, and
//     refuses any single block larger than kBlockLimitBytes;
//   - everything runs under a protected call, and values are read back with raw
//     gets only, so no metamethod ever runs on read.
//
// What one instruction can cost. The count hook checks the instruction budget and the
// clock every kHookStep instructions, and cannot see inside one: the work of a single
// instruction is bounded by the size of what it works on, and that is bounded by the
// largest block. The costliest instructions are a table insert that rehashes a table
// whose keys all share one slot (each key's re-insertion walks the others: quadratic
// in the table's size) and a comparison of two strings of NUL bytes (the C library
// compares them one NUL-separated piece at a time). Without the block bound a table of
// 65,537 colliding keys took one instruction 1.5 s; with it a table holds at most
// 1,024 hash slots (40 bytes each) or 4,096 array elements, and a string 64 KiB, and
// one instruction of either kind costs well under a millisecond (lua_sandbox_bench
// measures both), so that kHookStep of them stay within a small part of the time bound
// and no chunk runs much past it. The largest legal level (10 layers, side 10, both
// grids: about 12 KB of text) needs no block over 16 KiB, parses and runs in about
// 3,000 instructions, allocates well under 1 MB in all and takes well under a
// millisecond, far inside the limits. Each refusal is a failed run with one log line
// that names the limit.
//
// Depends on Lua 5.1, eng::Files and the game's log (DebugLog.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct lua_State;

// The bounds of one run of a chunk in a sandboxed state.
struct SandboxLimits {
    std::size_t memoryBytes;         // live bytes of the state while the chunk runs
    std::size_t allocatedBytes;      // bytes allocated in total during one run
    long instructions;               // virtual-machine instructions of one run
    std::chrono::milliseconds time;  // processor time of the running thread, one run
    std::size_t blockBytes;          // the largest single block the state may take
};

class LuaPlusHelper {
public:
    static constexpr std::size_t kMemoryLimitBytes = 8u << 20;       // 8 MiB live per state
    static constexpr std::size_t kAllocationLimitBytes = 32u << 20;  // 32 MiB allocated per run
    static constexpr long kInstructionLimit = 1'000'000;             // per chunk run
    static constexpr std::chrono::milliseconds kTimeLimit{250};      // per chunk run
    static constexpr std::size_t kBlockLimitBytes = 64u << 10;       // 64 KiB in one block
    static constexpr std::size_t kMaxChunkBytes = 256u << 10;        // 256 KiB of text
    static constexpr int kMaxArrayLength = 4096;                     // elements read per array
    static constexpr int kHookStep = 100;                            // instructions between checks

    static constexpr SandboxLimits kDefaultLimits{kMemoryLimitBytes, kAllocationLimitBytes, kInstructionLimit,
                                                  kTimeLimit, kBlockLimitBytes};

    // A fresh sandboxed state (see above) with the given bounds; null, with a log line,
    // when even that fails.
    static lua_State* NewSandboxState(const SandboxLimits& limits = kDefaultLimits);
    // Closes a state made by NewSandboxState and frees its allocator's books.
    static void CloseSandboxState(lua_State* state);
    // Bytes the state holds now (its allocator's count).
    static std::size_t MemoryInUse(lua_State* state);
    // What the last chunk run took: instructions (counted in steps of kHookStep) and
    // bytes allocated in all, freed or not.
    static long InstructionsRun(lua_State* state);
    static std::size_t BytesAllocated(lua_State* state);

    // Reads the whole file at `path` and runs its text as ExecuteAsString does, named
    // after the path in Lua's messages. A file that does not exist logs "Can't find
    // '<path>'" (ERROR) and fires the assertion; one that is empty logs "'<path>' is
    // empty" and fires it too; one that is not a regular file (a FIFO would block the
    // read) or cannot be read logs "Can't read '<path>'"; one longer than
    // kMaxChunkBytes is refused before it is read. Each gives false.
    // `error`, when given, receives the reason of a false result in one line (without
    // the path, except in Lua's own messages, which start with it and the line).
    static bool ExecuteAsStringFromFile(lua_State* state, const std::string& path,
                                        std::string* error = nullptr);

    // Parses and runs `code` in the sandbox, with no arguments and all results dropped;
    // a UTF-8 byte-order mark at its start is skipped, as editors write one.
    // A Lua syntax or run-time error goes to LuaLogError; a refusal by the sandbox
    // (precompiled, too long, memory, allocation, block, instructions, time) logs
    // "Refused '<name>': <why>" (ERROR). Either way the result is false, and `error`
    // (when given) receives Lua's message or the why.
    static bool ExecuteAsString(lua_State* state, const std::string& code, const std::string& name,
                                std::string* error = nullptr);

    // Logs a Lua message at INFO level. Also what the state reports when Lua panics.
    static void LuaLogError(const char* message);

    // Typed reads of the field `name` of the table at stack index `table` (a pseudo
    // index such as LUA_GLOBALSINDEX works too). Nil gives the default; a value of
    // the expected type gives that value; any other value logs "<name> has wrong type!"
    // (INFO) and gives the default. Raw reads: no metamethod runs.
    // A number becomes an integer by dropping its fraction; numbers outside the int
    // range give the nearest int; NaN counts as a wrong type.
    static int GetLuaObjectInt(lua_State* state, int table, const char* name, int defaultValue);
    static float GetLuaObjectFloat(lua_State* state, int table, const char* name, float defaultValue);
    static bool GetLuaObjectBool(lua_State* state, int table, const char* name, bool defaultValue);
    static void GetLuaObjectString(lua_State* state, int table, const char* name, std::string& value);

    static double GetLuaObjectNumber(lua_State* state, int table, const char* name, double defaultValue);

    // What GetLuaObjectArrayInt found wrong with an array, for a caller that must say why.
    struct ArrayReport {
        enum class Problem { None, NotATable, TooLong, WrongElement };
        Problem problem = Problem::None;
        int notWhole = 0;  // numbers with a fraction or NaN, taken as integers by the rule above
    };

    // Appends elements 1 to n of the table field `name` (n its length); nil elements
    // are skipped, numbers are taken as integers as above. Missing field: nothing, true.
    // Returns false, with one log line, when the field is not a table ("<name> has
    // wrong type!"), is longer than kMaxArrayLength ("<name> is too long!", nothing
    // appended) or holds an element that is neither nil nor a number ("<name>[i] has
    // wrong type!"; the element is appended as 0 and reading goes on). `report`, when
    // given, says which of these it was and how many numbers were not whole.
    static bool GetLuaObjectArrayInt(lua_State* state, int table, const char* name, std::vector<int>& values,
                                     ArrayReport* report = nullptr);

    // Checks for values that a script hands to a native function. Each raises a Lua
    // error (the script's call fails), so call them only from inside a lua_CFunction.
    // A nil field passes the type checks.
    static void CheckFieldPresent(lua_State* state, int table,
                                  const char* name);  // "No input parameter '%s'!"
    static void CheckFieldType(lua_State* state, int table, const char* name,
                               int luaType);  // "'%s' has wrong value!"
    static void CheckIndexedFieldType(lua_State* state, int table, int index,
                                      int luaType);  // "field number '%d' has wrong value!"
    static void CheckFieldPositive(lua_State* state, int table,
                                   const char* name);  // "'%s' has zero or negative value = %d!"

    // Integer value of the number at stack index `index` by the rule above; 0 for
    // anything that is not a number.
    static int ToInt(lua_State* state, int index);
};
