// Reading and writing script variables by name from engine code: globals
// ("$name"), the running function's locals ("%name") and fields of named
// objects ("object.field"), typed native values, name completion for the
// console input line and the $instantGroup stack.
//
// Contract: names without their '$' or '%' get it added; names compare
// without case. Absent variables read as the empty text or the caller's
// default, silently. Constants refuse assignment with an error line. Texts
// returned live until the next call that converts a value. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/runtime/variableTable.h"
#include "core/util/str.h"

struct EnumTable;
class SimObject;

namespace Con
{
// ---- Globals and object fields -------------------------------------------

void setVariableText(const char* name, const char* value);
/// The same as setVariableText, under the name the object model uses.
inline void setVariable(const char* name, const char* value)
{
    setVariableText(name, value);
}
void setVariableBool(const char* name, bool value);
void setVariableInt(const char* name, std::int32_t value);
void setVariableFloat(const char* name, float value);
/// Sets the global of an interned name, '$' included, exactly as stored:
/// for callers that publish the same names on every call and should not
/// intern them each time. A null name does nothing.
void setVariableInt(InternedString name, std::int32_t value);

/// The text of a global's name, usable as a template argument.
template <std::size_t Length>
struct GlobalNameText
{
    char text[Length];
    constexpr GlobalNameText(const char (&name)[Length])
    {
        for (std::size_t i = 0; i < Length; ++i)
            text[i] = name[i];
    }
};

/// The interned name of a global written in the code ("$ns::name", '$'
/// included), interned on first use only. Interned names live as long as
/// the process.
template <GlobalNameText Name>
InternedString internedGlobal()
{
    static_assert(Name.text[0] == '$', "a global's name starts with '$'");
    static const InternedString interned = StringTable::get().insert(Name.text);
    return interned;
}

const char* getVariableText(const char* name);
bool getVariableBool(const char* name, bool defaultValue = false);
std::int32_t getVariableInt(const char* name, std::int32_t defaultValue = 0);
float getVariableFloat(const char* name, float defaultValue = 0.0f);

VariableEntry* findGlobalVariable(const char* name);
/// The global of an interned name, '$' included, exactly as stored; null
/// when there is none (or the name is null).
VariableEntry* findGlobalVariable(InternedString name);
VariableEntry* findOrAddGlobalVariable(const char* name);

/// The object and interned field name of "object.field"; false when the name
/// starts with '$', has no '.', names no object or has no field part.
[[nodiscard]] bool resolveObjectFieldPath(const char* name, SimObject*& object, InternedString& fieldName);
/// Null when the name is no object field path; the empty text when a step fails.
const char* getObjectFieldPathText(const char* name);

/// Binds a global to native storage of a console type.
VariableEntry* addVariable(const char* name, std::int32_t type, void* storage, const char* usage = nullptr);
/// Binds a global to a native int and makes it constant.
VariableEntry* addConstant(const char* name, const std::int32_t* storage, const char* usage = nullptr);
/// False when the name was never used (it is not interned then) or no such global exists.
bool removeVariable(const char* name);
/// name exactly as stored, '$' included; nothing when no such global exists.
void addVariableNotify(const char* name, const VariableNotify& callback);
void removeVariableNotify(const char* name, const VariableNotify& callback);

// ---- Locals of the running script function --------------------------------

void setLocalVariable(const char* name, const char* value);
const char* getLocalVariable(const char* name);

// ---- Typed native values --------------------------------------------------

void setTypedValue(std::int32_t type, void* storage, std::uint32_t index, std::int32_t argc,
                   const char** argv, const EnumTable* table = nullptr, std::uint32_t flags = 0);
const char* getTypedValueText(std::int32_t type, const void* storage, std::uint32_t index,
                              const EnumTable* table = nullptr, std::uint32_t flags = 0);
/// The text as the type prints it after parsing it (or a variable's value).
const char* getFormattedTypedText(std::int32_t type, const char* data, const EnumTable* table = nullptr,
                                  std::uint32_t flags = 0);
/// The same as getFormattedTypedText, under the name the object model uses.
inline const char* getFormattedData(std::int32_t type, const char* data, const EnumTable* table = nullptr,
                                    std::uint32_t flags = 0)
{
    return getFormattedTypedText(type, data, table, flags);
}

// ---- Other services -------------------------------------------------------

/// The name with '$' (or '%') in front, in a shared scratch buffer; the name
/// itself when it already starts with it.
const char* prependDollar(const char* name);
const char* prependPercent(const char* name);
/// Completes the word before the cursor (a function, method or global); the
/// line is changed in place. Returns the new cursor position.
std::uint32_t tabComplete(char* inputBuffer, std::uint32_t cursorPos, std::uint32_t maxResultLength,
                          bool forwardTab);
/// Removes the colour codes 1-7, 11, 12 and 14-17 in place.
void stripColorChars(char* line);
void pushInstantGroup(const String& name = String());
void popInstantGroup();
/// Binds $instantGroup; once, at console start-up.
void initInstantGroup();
/// $instantGroup's text, "" when there is none. While the variable is the
/// one bound at start-up (a script's store converts into it) the bound text
/// is read without a lookup: every top-level declaration asks.
const char* getInstantGroupText();
} // namespace Con
