// Lua-table data files: a text writer that builds assignments such as
// "SideSize = 4" and "L0_0 = { 1, 0, 2, }", and a reader that runs a file in a
// sandboxed Lua state (see LuaPlusHelper.h) and reads values back by name.
//
// A context is either a writer (its text goes to FileHelper::SaveContentToFile) or a
// reader; it lives on the stack of the operation that needs it. Names and keys are
// written verbatim: they must already be valid Lua names or key expressions.
// Depends on Lua 5.1 through LuaPlusHelper, eng::Files and the game's log.
#pragma once

#include <string>
#include <vector>

#include "CommonClasses/CoreFerrox/LuaPlusHelper.h"

struct lua_State;

// The kind of a value read from a data file.
enum class LuaValueType { Nil, Boolean, Number, String, Table, Other };

class LuaStateContext {
public:
    LuaStateContext() = default;
    ~LuaStateContext();
    LuaStateContext(const LuaStateContext&) = delete;
    LuaStateContext& operator=(const LuaStateContext&) = delete;

    // --- Writer. "End" appends "\n" at top level, ", " inside an open object.
    void AddPropertyInt(const std::string& name, int value);    // "name = value" End
    void AddPropertyBool(const std::string& name, bool value);  // 1 or 0
    void AddPropertyArrayInt(const std::string& name,
                             const std::vector<int>& values);  // "name = { 1, 2, }" End
    // "\n\t[key] = value, ". Needs an open object, else fires the assertion (and
    // appends all the same).
    void AddPropertyIntWithIndex(const std::string& key, int value);
    void StartObject(const std::string& name);  // "name = \n{ ", depth + 1
    void StartObjectInArray();                  // "\n{ ", depth + 1
    // "\n}\n" and " },\n", depth - 1. Without an open object they fire the assertion
    // and append nothing, so depth never goes below 0.
    void EndObject();
    void EndObjectInArray();

    const std::string& GetText() const { return text_; }
    int GetDepth() const { return depth_; }

    // --- Reader. Each load replaces the state of an earlier load.
    // With `withInclude` the script "lua/include.lua" (through the engine's file
    // lookup) runs first in the same sandbox, its result ignored; then the file at
    // `path` runs, and its result is the result. `error`, when given, receives the
    // reason of a false result (see LuaPlusHelper::ExecuteAsStringFromFile).
    bool LoadLuaStateFromFile(const std::string& path, bool withInclude, std::string* error = nullptr);
    bool LoadLuaStateFromCode(const std::string& code, bool withInclude, std::string* error = nullptr);

    // Lookups in the current object (the globals when no object is open), raw reads.
    int GetPropertyInt(const std::string& name, int defaultValue) const;
    bool GetPropertyBool(const std::string& name,
                         bool defaultValue) const;  // 1 is true; a Lua boolean is a wrong type
    float GetPropertyFloat(const std::string& name, float defaultValue) const;
    double GetPropertyNumber(const std::string& name, double defaultValue) const;  // as Lua holds it
    void GetPropertyString(const std::string& name, std::string& value) const;
    // Appends elements 1 to n of the table `name` without clearing `values`; see
    // LuaPlusHelper::GetLuaObjectArrayInt for nil holes, what gives false and `report`.
    bool GetPropertyArrayInt(const std::string& name, std::vector<int>& values,
                             LuaPlusHelper::ArrayReport* report = nullptr) const;
    LuaValueType GetPropertyType(const std::string& name) const;

    // Element `index` of the current object as an integer, the default when nil. Needs
    // an open object, else fires the assertion and gives the default.
    int GetPropertyIntWithIndex(int index, int defaultValue) const;

    // Opens the table child `name` (or element `index`) of the current object as the
    // new current object. False, with the stack unchanged, when it is nil or not a table.
    bool GetObjectStart(const std::string& name) const;
    bool GetObjectStart(int index) const;
    void GetObjectEnd() const;  // closes the current object; fires the assertion when none is open
    // Registry reference of the current object; the assertion fires and -1 comes back
    // when none is open.
    int GetCurrentObject() const;

    lua_State* GetState() const { return state_; }

private:
    bool CreateState();
    void CloseState();
    void AppendEnd();
    bool RunInclude();
    // Pushes the current object (the globals when none is open) and returns its
    // absolute stack index; the caller pops it.
    int PushCurrentObject() const;
    // Runs read(tableIndex) with the current object pushed, pops it, returns the result.
    template <class Read>
    auto ReadInCurrentObject(Read read) const;
    bool OpenChildOnStack(const std::string& what) const;

    std::string text_;
    int depth_ = 0;
    lua_State* state_ = nullptr;
    mutable std::vector<int> objects_;  // registry references; the last is current
};
