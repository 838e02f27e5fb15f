/*
 * Builds Lua source text on one side and reads values back from a sandboxed Lua state on the
 * other. The writer appends to text_, and depth_, the number of open braces, decides how a
 * property ends. The reader needs a load first, which replaces state_ and runs the chunk. Getters
 * then look in the current object: the table whose registry reference is last in objects_, or the
 * globals when objects_ is empty. A successful GetObjectStart goes one table deeper and
 * GetObjectEnd comes back.
 */
#include "CommonClasses/CoreFerrox/LuaStateContext.h"

#include <lua.hpp>

#include "CommonClasses/CoreFerrox/LuaPlusHelper.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "eng/files.h"

namespace {

const char* const kIncludeScript = "lua/include.lua";

LuaValueType TypeOf(lua_State* state, int index) {
    switch (lua_type(state, index)) {
        case LUA_TNIL:
            return LuaValueType::Nil;
        case LUA_TBOOLEAN:
            return LuaValueType::Boolean;
        case LUA_TNUMBER:
            return LuaValueType::Number;
        case LUA_TSTRING:
            return LuaValueType::String;
        case LUA_TTABLE:
            return LuaValueType::Table;
        default:
            return LuaValueType::Other;
    }
}

}  // namespace

LuaStateContext::~LuaStateContext() {
    CloseState();
}

// --- Writer

void LuaStateContext::AppendEnd() {
    // At depth 0 a property is a statement of its own; inside braces it is a table entry and needs
    // the comma. Lua accepts a comma before the closing brace, so the last entry needs no special
    // case.
    text_ += depth_ < 1 ? "\n" : ", ";
}

void LuaStateContext::AddPropertyInt(const std::string& name, int value) {
    text_ += StringHelper::format("%s = %s", name.c_str(), std::to_string(value).c_str());
    AppendEnd();
}

void LuaStateContext::AddPropertyBool(const std::string& name, bool value) {
    // Written as 1 or 0 because GetPropertyBool reads through GetPropertyInt, which would log a
    // Lua boolean as a wrong type and give the default.
    AddPropertyInt(name, value ? 1 : 0);
}

void LuaStateContext::AddPropertyArrayInt(const std::string& name, const std::vector<int>& values) {
    text_ += StringHelper::format("%s = { ", name.c_str());
    // Values 1 and 2 give "{ 1, 2, }", and an empty vector gives "{ }"; both are valid Lua.
    for (int value : values) text_ += std::to_string(value) + ", ";
    text_ += "}";
    AppendEnd();
}

void LuaStateContext::AddPropertyIntWithIndex(const std::string& key, int value) {
    MY_ASSERT(depth_ >= 1, "AddPropertyIntWithIndex needs an open object: call StartObject first");
    // The key goes between the brackets as a Lua expression: "3" makes the integer key that
    // GetPropertyIntWithIndex(3) finds, while a bare word would be evaluated as a global variable.
    text_ += StringHelper::format("\n\t[%s] = %s, ", key.c_str(), std::to_string(value).c_str());
}

void LuaStateContext::StartObject(const std::string& name) {
    text_ += name + " = \n{ ";
    ++depth_;
}

void LuaStateContext::StartObjectInArray() {
    text_ += "\n{ ";
    ++depth_;
}

// Writes no comma after the brace, which suits a top-level assignment; EndObjectInArray writes the
// one that separates table entries.
void LuaStateContext::EndObject() {
    MY_ASSERT(depth_ >= 1, "EndObject without an open object");
    if (depth_ < 1) return;
    text_ += "\n}\n";
    --depth_;
}

void LuaStateContext::EndObjectInArray() {
    MY_ASSERT(depth_ >= 1, "EndObjectInArray without an open object");
    if (depth_ < 1) return;
    text_ += " },\n";
    --depth_;
}

// --- Reader

bool LuaStateContext::CreateState() {
    // A reload starts from empty globals, with no reference left from the previous state.
    CloseState();
    state_ = LuaPlusHelper::NewSandboxState();
    return state_ != nullptr;
}

void LuaStateContext::CloseState() {
    // GetObjectEnd pops nothing without a state, so the loop below would never finish; the list is
    // cleared directly instead.
    if (!state_) {
        objects_.clear();
        return;
    }
    while (!objects_.empty()) GetObjectEnd();
    LuaPlusHelper::CloseSandboxState(state_);
    state_ = nullptr;
}

bool LuaStateContext::RunInclude() {
    return LuaPlusHelper::ExecuteAsStringFromFile(state_, eng::Files::Inst().FullPath(kIncludeScript));
}

bool LuaStateContext::LoadLuaStateFromFile(const std::string& path, bool withInclude, std::string* error) {
    if (!CreateState()) {
        if (error) *error = "no Lua state";
        return false;
    }
    // Runs first in the same state, so the main chunk sees the globals it set. Its result is
    // dropped: a failed include is only logged, and `error` speaks of the main chunk alone.
    if (withInclude) RunInclude();
    return LuaPlusHelper::ExecuteAsStringFromFile(state_, path, error);
}

bool LuaStateContext::LoadLuaStateFromCode(const std::string& code, bool withInclude, std::string* error) {
    if (!CreateState()) {
        if (error) *error = "no Lua state";
        return false;
    }
    if (withInclude) RunInclude();
    return LuaPlusHelper::ExecuteAsString(state_, code, "(code)", error);
}

// Returns an absolute stack index, which stays valid while more values are pushed. The caller pops
// the table.
int LuaStateContext::PushCurrentObject() const {
    if (objects_.empty()) {
        lua_pushvalue(state_, LUA_GLOBALSINDEX);
    } else {
        lua_rawgeti(state_, LUA_REGISTRYINDEX, objects_.back());
    }
    return lua_gettop(state_);
}

// `read` must leave the stack as high as it found it, since the single pop afterwards has to
// remove the table.
template <class Read>
auto LuaStateContext::ReadInCurrentObject(Read read) const {
    int table = PushCurrentObject();
    auto result = read(table);
    lua_pop(state_, 1);
    return result;
}

int LuaStateContext::GetPropertyInt(const std::string& name, int defaultValue) const {
    if (!state_) return defaultValue;
    return ReadInCurrentObject(
        [&](int table) { return LuaPlusHelper::GetLuaObjectInt(state_, table, name.c_str(), defaultValue); });
}

bool LuaStateContext::GetPropertyBool(const std::string& name, bool defaultValue) const {
    // Only 1 counts as true: 2 gives false even when the default is true, and 1.9 is cut to 1 and
    // gives true.
    return GetPropertyInt(name, defaultValue ? 1 : 0) == 1;
}

float LuaStateContext::GetPropertyFloat(const std::string& name, float defaultValue) const {
    if (!state_) return defaultValue;
    return ReadInCurrentObject([&](int table) {
        return LuaPlusHelper::GetLuaObjectFloat(state_, table, name.c_str(), defaultValue);
    });
}

// `value` is also the default: it keeps its text when the field is nil or not a string.
void LuaStateContext::GetPropertyString(const std::string& name, std::string& value) const {
    if (!state_) return;
    int table = PushCurrentObject();
    LuaPlusHelper::GetLuaObjectString(state_, table, name.c_str(), value);
    lua_pop(state_, 1);
}

double LuaStateContext::GetPropertyNumber(const std::string& name, double defaultValue) const {
    if (!state_) return defaultValue;
    return ReadInCurrentObject([&](int table) {
        return LuaPlusHelper::GetLuaObjectNumber(state_, table, name.c_str(), defaultValue);
    });
}

bool LuaStateContext::GetPropertyArrayInt(const std::string& name, std::vector<int>& values,
                                          LuaPlusHelper::ArrayReport* report) const {
    // No state counts as a missing field: nothing is appended, and the report is reset so that no
    // earlier problem remains in it.
    if (!state_) {
        if (report) *report = {};
        return true;
    }
    return ReadInCurrentObject([&](int table) {
        return LuaPlusHelper::GetLuaObjectArrayInt(state_, table, name.c_str(), values, report);
    });
}

LuaValueType LuaStateContext::GetPropertyType(const std::string& name) const {
    if (!state_) return LuaValueType::Nil;
    return ReadInCurrentObject([&](int table) {
        lua_pushstring(state_, name.c_str());
        lua_rawget(state_, table);
        LuaValueType type = TypeOf(state_, -1);
        lua_pop(state_, 1);
        return type;
    });
}

int LuaStateContext::GetPropertyIntWithIndex(int index, int defaultValue) const {
    MY_ASSERT(!objects_.empty(), "GetPropertyIntWithIndex needs an open object: call GetObjectStart first");
    if (!state_ || objects_.empty()) return defaultValue;
    int table = PushCurrentObject();
    lua_rawgeti(state_, table, index);
    // Only nil gives the default; another value that is not a number gives 0, with no log line.
    int result = lua_isnil(state_, -1) ? defaultValue : LuaPlusHelper::ToInt(state_, -1);
    lua_pop(state_, 2);
    return result;
}

// With the current object and the child on the stack: keeps a table child as the new
// current object; anything else leaves the stack of objects as it was.
bool LuaStateContext::OpenChildOnStack(const std::string& what) const {
    int type = lua_type(state_, -1);
    if (type != LUA_TTABLE) {
        if (type != LUA_TNIL) MY_LOG_INFO("%s has wrong type!", what.c_str());
        lua_pop(state_, 2);
        return false;
    }
    // The registry reference keeps the table from being collected while it is open. The child is
    // on top, so it must be taken before the parent is popped.
    objects_.push_back(luaL_ref(state_, LUA_REGISTRYINDEX));  // pops the child
    lua_pop(state_, 1);
    return true;
}

// After false nothing was opened, so a matching GetObjectEnd would close the enclosing object
// instead.
bool LuaStateContext::GetObjectStart(const std::string& name) const {
    if (!state_) return false;
    int table = PushCurrentObject();
    lua_pushstring(state_, name.c_str());
    lua_rawget(state_, table);
    return OpenChildOnStack(name);
}

bool LuaStateContext::GetObjectStart(int index) const {
    if (!state_) return false;
    int table = PushCurrentObject();
    lua_rawgeti(state_, table, index);
    return OpenChildOnStack(StringHelper::format("field number %d", index));
}

void LuaStateContext::GetObjectEnd() const {
    MY_ASSERT(!objects_.empty(), "GetObjectEnd without an open object");
    if (!state_ || objects_.empty()) return;
    luaL_unref(state_, LUA_REGISTRYINDEX, objects_.back());
    objects_.pop_back();
}

// Gives a registry reference, not a stack index. It holds until the matching GetObjectEnd, after
// which Lua may reuse the number for another value.
int LuaStateContext::GetCurrentObject() const {
    MY_ASSERT(!objects_.empty(), "GetCurrentObject needs an open object: call GetObjectStart first");
    return objects_.empty() ? -1 : objects_.back();
}
