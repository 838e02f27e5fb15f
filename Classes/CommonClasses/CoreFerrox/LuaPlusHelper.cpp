#include "CommonClasses/CoreFerrox/LuaPlusHelper.h"

#include <sys/stat.h>
#include <lua.hpp>

#include <time.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "eng/files.h"

namespace {

// The processor time the calling thread has used. A run is bounded by the work it
// does, so time spent waiting for the processor on a busy machine does not count.
std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    // Counts for the calling thread only, so a deadline made from this clock means something only
    // on the thread that runs the chunk.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

enum class LimitHit { None, Memory, Allocation, Block, Instructions, Time };

// The books of one sandboxed state, reached from Lua through the allocator's
// user data (lua_getallocf), so the hook needs no global of its own.
struct SandboxBudget {
    SandboxLimits limits;
    size_t bytesInUse = 0;
    bool limitMemory = false;  // only while a chunk is parsed or runs
    // For the run in progress (or the last one).
    size_t bytesAllocated = 0;
    long instructionsRun = 0;
    std::chrono::nanoseconds deadline{};
    LimitHit hit = LimitHit::None;
    size_t refusedBlock = 0;  // the size of the block refused for being too large
};

// The cast holds only for states whose allocator is CountingAlloc; the state must not be null.
SandboxBudget* BudgetOf(lua_State* state) {
    void* budget = nullptr;
    lua_getallocf(state, &budget);
    return static_cast<SandboxBudget*>(budget);
}

// Lua's allocator contract: free when newSize is 0, else (re)allocate. Shrinking
// must never fail, so only growth is refused.
void* CountingAlloc(void* userData, void* block, size_t oldSize, size_t newSize) {
    auto* budget = static_cast<SandboxBudget*>(userData);
    if (newSize == 0) {
        std::free(block);
        budget->bytesInUse -= oldSize;
        return nullptr;
    }
    const size_t growth = newSize > oldSize ? newSize - oldSize : 0;
    if (growth > 0 && budget->limitMemory) {
        if (newSize > budget->limits.blockBytes) {
            budget->hit = LimitHit::Block;
            budget->refusedBlock = newSize;
            return nullptr;
        }
        if (budget->bytesInUse + growth > budget->limits.memoryBytes) {
            budget->hit = LimitHit::Memory;
            return nullptr;
        }
        if (budget->bytesAllocated + growth > budget->limits.allocatedBytes) {
            budget->hit = LimitHit::Allocation;
            return nullptr;
        }
    }
    void* moved = std::realloc(block, newSize);
    if (moved) {
        budget->bytesInUse = budget->bytesInUse - oldSize + newSize;
        budget->bytesAllocated += growth;
    }
    return moved;
}

// Called by Lua after every kHookStep instructions. With a limit of 1,000,000 and steps of 100,
// the 10,000th call reaches the limit exactly and passes; the next one, at 1,000,100, stops the
// run.
void CountHook(lua_State* state, lua_Debug*) {
    SandboxBudget* budget = BudgetOf(state);
    budget->instructionsRun += LuaPlusHelper::kHookStep;
    if (budget->instructionsRun > budget->limits.instructions) {
        // Must be set before luaL_error, which jumps straight out to the protected call and does
        // not return.
        budget->hit = LimitHit::Instructions;
        luaL_error(state, "instruction limit reached");
    }
    if (ThreadTime() >= budget->deadline) {
        budget->hit = LimitHit::Time;
        luaL_error(state, "time limit reached");
    }
}

// Reached only by an error raised outside a protected call. Lua 5.1 exits the process once this
// returns, so the log line is the last thing it leaves.
int OnPanic(lua_State* state) {
    const char* message = lua_tostring(state, -1);
    LuaPlusHelper::LuaLogError(message ? message : "Lua panic without a message");
    return 0;
}

// Lua's run-time messages are Lua strings; anything else has no text to show.
const char* ErrorText(lua_State* state) {
    // The text belongs to the value on the stack, so it must be used before that value is popped.
    const char* message = lua_tostring(state, -1);
    return message ? message : "(error without a message)";
}

bool WrongType(const char* name) {
    MY_LOG_INFO("%s has wrong type!", name);
    return false;
}

// Pushes table[name] (raw). `table` may be relative or a pseudo index.
void PushField(lua_State* state, int table, const char* name) {
    // Copying the table first settles a relative index: with `table` at -1, pushing the name first
    // would make -1 mean the name. Removing the copy at the end leaves just the value, which the
    // caller pops.
    lua_pushvalue(state, table);
    lua_pushstring(state, name);
    lua_rawget(state, -2);
    lua_remove(state, -2);
}

}  // namespace

lua_State* LuaPlusHelper::NewSandboxState(const SandboxLimits& limits) {
    // Belongs to the state from here on; lua_close alone would not free it. `limitMemory` is still
    // false, so creating the state is counted but not refused.
    auto* budget = new SandboxBudget();
    budget->limits = limits;
    lua_State* state = lua_newstate(CountingAlloc, budget);
    if (!state) {
        delete budget;
        MY_LOG_ERROR("Can't create a Lua state");
        return nullptr;
    }
    lua_atpanic(state, OnPanic);
    return state;
}

void LuaPlusHelper::CloseSandboxState(lua_State* state) {
    if (!state) return;
    // Fetched before lua_close, since the state can't be asked for it afterwards.
    SandboxBudget* budget = BudgetOf(state);
    lua_close(state);  // frees through the allocator, so the books go last
    delete budget;
}

size_t LuaPlusHelper::MemoryInUse(lua_State* state) {
    return state ? BudgetOf(state)->bytesInUse : 0;
}

// A chunk of 250 instructions reads as 200, one shorter than kHookStep as 0. Text refused before
// parsing leaves the figures of the run before it.
long LuaPlusHelper::InstructionsRun(lua_State* state) {
    return state ? BudgetOf(state)->instructionsRun : 0;
}

size_t LuaPlusHelper::BytesAllocated(lua_State* state) {
    return state ? BudgetOf(state)->bytesAllocated : 0;
}

namespace {

// Logs `line` (ERROR) and hands `reason` to the caller.
bool Refuse(const std::string& line, std::string* error, const std::string& reason) {
    MY_LOG_ERROR("%s", line.c_str());
    if (error) *error = reason;
    return false;
}

}  // namespace

bool LuaPlusHelper::ExecuteAsStringFromFile(lua_State* state, const std::string& path, std::string* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        Refuse("Can't find '" + path + "'", error, "no such file");
        MY_ASSERT(false, "Can't find '" + path + "'");
        return false;
    }
    // A FIFO or a device would block the read, or never end it.
    if (!S_ISREG(info.st_mode))
        return Refuse("Can't read '" + path + "': not a regular file", error, "not a regular file");
    // Too long a file is refused before it is read into memory.
    if (static_cast<unsigned long long>(info.st_size) > kMaxChunkBytes) {
        const std::string why = "longer than " + std::to_string(kMaxChunkBytes) + " bytes";
        return Refuse("Refused '" + path + "': " + why, error, why);
    }
    std::string text;
    if (!eng::Files::Inst().ReadAll(path, text))
        return Refuse("Can't read '" + path + "'", error, "cannot be read");
    if (text.empty()) {
        Refuse("'" + path + "' is empty", error, "the file is empty");
        MY_ASSERT(false, "'" + path + "' is empty");
        return false;
    }
    return ExecuteAsString(state, text, path, error);
}

bool LuaPlusHelper::ExecuteAsString(lua_State* state, const std::string& text, const std::string& name,
                                    std::string* error) {
    if (!state) return false;
    // Editors may begin a UTF-8 file with a byte-order mark; Lua would take it for code.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    const std::size_t start =
        text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
    const char* code = text.data() + start;
    const std::size_t size = text.size() - start;
    if (size > 0 && code[0] == LUA_SIGNATURE[0]) {
        const std::string why = "precompiled chunks are not accepted";
        return Refuse("Refused '" + name + "': " + why, error, why);
    }
    if (size > kMaxChunkBytes) {
        const std::string why = "longer than " + std::to_string(kMaxChunkBytes) + " bytes";
        return Refuse("Refused '" + name + "': " + why, error, why);
    }

    SandboxBudget* budget = BudgetOf(state);
    budget->instructionsRun = 0;
    budget->bytesAllocated = 0;
    budget->hit = LimitHit::None;
    budget->limitMemory = true;
    budget->deadline = ThreadTime() + budget->limits.time;
    lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookStep);

    std::string chunkName = "@" + name;  // Lua's messages then start with "name:line:"
    int status = luaL_loadbuffer(state, code, size, chunkName.c_str());
    if (status == 0) status = lua_pcall(state, 0, 0, 0);

    lua_sethook(state, nullptr, 0, 0);
    budget->limitMemory = false;  // reading values back must not fail half-way
    if (status == 0) return true;

    const SandboxLimits& limits = budget->limits;
    std::string why;
    switch (budget->hit) {
        case LimitHit::Memory:
            why = "memory limit of " + std::to_string(limits.memoryBytes) + " bytes reached";
            break;
        case LimitHit::Allocation:
            why = "allocation limit of " + std::to_string(limits.allocatedBytes) + " bytes in all reached";
            break;
        case LimitHit::Block:
            why = "a block of " + std::to_string(budget->refusedBlock) +
                  " bytes asked for, over the limit of " + std::to_string(limits.blockBytes) +
                  " bytes for one table or string";
            break;
        case LimitHit::Instructions:
            why = "instruction limit of " + std::to_string(limits.instructions) + " reached";
            break;
        case LimitHit::Time:
            why = "time limit of " + std::to_string(limits.time.count()) + " ms reached";
            break;
        case LimitHit::None:
            // Lua's own message, which names the file and the line.
            why = ErrorText(state);
            LuaLogError(why.c_str());
            break;
    }
    if (budget->hit != LimitHit::None) MY_LOG_ERROR("Refused '%s': %s", name.c_str(), why.c_str());
    if (error) *error = why;
    lua_pop(state, 1);
    return false;
}

void LuaPlusHelper::LuaLogError(const char* message) {
    MY_LOG_INFO("%s", message ? message : "");
}

int LuaPlusHelper::ToInt(lua_State* state, int index) {
    // lua_tonumber would also convert a string such as "12", so the type is tested first.
    if (lua_type(state, index) != LUA_TNUMBER) return 0;
    double number = lua_tonumber(state, index);
    if (std::isnan(number)) return 0;
    // The bounds come before the cast, because converting an out-of-range double to int is
    // undefined. 3.9 gives 3, -3.9 gives -3 and 1e10 gives INT_MAX.
    if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(number);  // drops the fraction
}

// The rule every typed getter shares: nil gives the default, a value of the expected
// type gives what `convert` makes of it, anything else (or a value `convert` turns
// down) logs "<name> has wrong type!" and gives the default.
template <class T, class Convert>
T ReadTypedField(lua_State* state, int table, const char* name, T defaultValue, int expectedType,
                 Convert convert) {
    PushField(state, table, name);
    T result = defaultValue;
    int type = lua_type(state, -1);
    if (type != LUA_TNIL) {
        // Keeps "turned down" apart from real values such as 0 or false. `convert` finds the value
        // at -1 and must leave the stack as it was.
        std::optional<T> value;
        if (type == expectedType) value = convert(state);
        if (value) {
            result = *value;
        } else {
            WrongType(name);
        }
    }
    lua_pop(state, 1);
    return result;
}

int LuaPlusHelper::GetLuaObjectInt(lua_State* state, int table, const char* name, int defaultValue) {
    return ReadTypedField(state, table, name, defaultValue, LUA_TNUMBER,
                          [](lua_State* s) -> std::optional<int> {
                              // ToInt would turn NaN into 0; turning it down here gives the
                              // caller's default instead.
                              if (std::isnan(lua_tonumber(s, -1))) return std::nullopt;
                              return ToInt(s, -1);
                          });
}

float LuaPlusHelper::GetLuaObjectFloat(lua_State* state, int table, const char* name, float defaultValue) {
    return ReadTypedField(
        state, table, name, defaultValue, LUA_TNUMBER,
        [](lua_State* s) -> std::optional<float> { return static_cast<float>(lua_tonumber(s, -1)); });
}

bool LuaPlusHelper::GetLuaObjectBool(lua_State* state, int table, const char* name, bool defaultValue) {
    return ReadTypedField(state, table, name, defaultValue, LUA_TBOOLEAN,
                          [](lua_State* s) -> std::optional<bool> { return lua_toboolean(s, -1) != 0; });
}

void LuaPlusHelper::GetLuaObjectString(lua_State* state, int table, const char* name, std::string& value) {
    // The old content of `value` is the default, so a missing or mistyped field leaves it
    // unchanged. Passing the length keeps embedded zero bytes.
    value = ReadTypedField(state, table, name, value, LUA_TSTRING,
                           [](lua_State* s) -> std::optional<std::string> {
                               size_t length = 0;
                               const char* text = lua_tolstring(s, -1, &length);
                               return std::string(text, length);
                           });
}

double LuaPlusHelper::GetLuaObjectNumber(lua_State* state, int table, const char* name, double defaultValue) {
    return ReadTypedField(state, table, name, defaultValue, LUA_TNUMBER,
                          [](lua_State* s) -> std::optional<double> { return lua_tonumber(s, -1); });
}

bool LuaPlusHelper::GetLuaObjectArrayInt(lua_State* state, int table, const char* name,
                                         std::vector<int>& values, ArrayReport* report) {
    // Filled locally and copied out once at the end, so `report` may be null. For { 1, 2.5, "x", 4
    // } the values gain 1, 2, 0, 4, `notWhole` is 1 and the result is false.
    ArrayReport found;
    PushField(state, table, name);
    int type = lua_type(state, -1);
    if (type == LUA_TTABLE) {
        // The raw length: a table of a few sparse keys can claim a huge length, so
        // the loop is bounded before it starts.
        size_t length = lua_objlen(state, -1);
        // 4096 elements are read, 4097 are not. Setting the length to 0 skips the loop but still
        // reaches the shared pop.
        if (length > static_cast<size_t>(kMaxArrayLength)) {
            MY_LOG_INFO("%s is too long!", name);
            found.problem = ArrayReport::Problem::TooLong;
            length = 0;
        }
        for (size_t i = 1; i <= length; ++i) {
            lua_rawgeti(state, -1, static_cast<int>(i));
            int elementType = lua_type(state, -1);
            if (elementType == LUA_TNUMBER) {
                double number = lua_tonumber(state, -1);
                if (!(number == std::trunc(number))) ++found.notWhole;  // NaN is not whole either
                values.push_back(ToInt(state, -1));
            } else if (elementType != LUA_TNIL) {
                if (found.problem == ArrayReport::Problem::None)
                    MY_LOG_INFO("%s[%zu] has wrong type!", name, i);
                found.problem = ArrayReport::Problem::WrongElement;
                // The 0 holds the place of the bad element, so later ones keep their positions; a
                // skipped nil moves them up by one.
                values.push_back(0);
            }
            lua_pop(state, 1);
        }
    } else if (type != LUA_TNIL) {
        WrongType(name);
        found.problem = ArrayReport::Problem::NotATable;
    }
    lua_pop(state, 1);
    if (report) *report = found;
    return found.problem == ArrayReport::Problem::None;
}

void LuaPlusHelper::CheckFieldPresent(lua_State* state, int table, const char* name) {
    PushField(state, table, name);
    bool missing = lua_isnil(state, -1);
    lua_pop(state, 1);
    // Raised after the pop, because luaL_error does not return.
    if (missing) luaL_error(state, "No input parameter '%s'!", name);
}

void LuaPlusHelper::CheckFieldType(lua_State* state, int table, const char* name, int luaType) {
    PushField(state, table, name);
    int type = lua_type(state, -1);
    lua_pop(state, 1);
    if (type != LUA_TNIL && type != luaType) luaL_error(state, "'%s' has wrong value!", name);
}

void LuaPlusHelper::CheckIndexedFieldType(lua_State* state, int table, int index, int luaType) {
    lua_rawgeti(state, table, index);
    int type = lua_type(state, -1);
    lua_pop(state, 1);
    if (type != LUA_TNIL && type != luaType) luaL_error(state, "field number '%d' has wrong value!", index);
}

// Passes nil and other non-numbers, so presence and type need their own checks. The test uses the
// unrounded number: 0.5 passes, while -0.5 fails and is shown as 0.
void LuaPlusHelper::CheckFieldPositive(lua_State* state, int table, const char* name) {
    PushField(state, table, name);
    bool isNumber = lua_type(state, -1) == LUA_TNUMBER;
    int value = ToInt(state, -1);
    bool notPositive = isNumber && lua_tonumber(state, -1) <= 0;
    lua_pop(state, 1);
    if (notPositive) luaL_error(state, "'%s' has zero or negative value = %d!", name, value);
}
