// The engine-initialised flag, the string result store, the script side of
// callbacks, and the exports of the reflection classes.
#include "console/engine/engineAPI.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"

namespace EngineAPI
{
namespace
{
std::atomic<bool> gEngineInitialized{false};

// Shared by every thread without a lock: a text result is valid only until
// the next one, whichever thread asks.
String& resultStore()
{
    static String sStore;
    return sStore;
}

String& scriptResultStore()
{
    static String sStore;
    return sStore;
}
} // namespace

bool isEngineInitialized()
{
    return gEngineInitialized.load(std::memory_order_acquire);
}

void setEngineInitialized(bool initialized)
{
    gEngineInitialized.store(initialized, std::memory_order_release);
}

bool checkInitialized(const char* calledName)
{
    if (isEngineInitialized())
        return true;
    Con::errorLine("EngineAPI: Engine not initialized when calling %s", calledName);
    return false;
}

const char16_t* storeStringResult(const String& text)
{
    String& store = resultStore();
    store = text;
    // String keeps its UTF-16 copy with the shared buffer, so the pointer
    // lives exactly as long as the stored content.
    return store.utf16();
}

namespace
{
// Well-formed UTF-16: every high surrogate followed by a low one, no low
// surrogate on its own.
bool isWellFormedUtf16(const char16_t* text)
{
    for (const char16_t* at = text; *at; ++at)
    {
        if (*at >= 0xD800 && *at <= 0xDBFF)
        {
            if (at[1] < 0xDC00 || at[1] > 0xDFFF)
                return false;
            ++at;
        }
        else if (*at >= 0xDC00 && *at <= 0xDFFF)
            return false;
    }
    return true;
}
} // namespace

String stringFromUtf16(const char16_t* text)
{
    if (!text || !*text)
        return String();
    // A broken text is refused rather than guessed at: the call sees the
    // empty text.
    if (!isWellFormedUtf16(text))
    {
        Con::errorLine("EngineAPI: refused a text argument that is not well-formed UTF-16");
        return String();
    }
    return String(text);
}

const char* storeScriptResult(const String& text)
{
    String& store = scriptResultStore();
    store = text;
    return store.c_str();
}

const char* objectIdText(const SimObject* object)
{
    return object ? object->getIdString() : "0";
}

SimObject* lookupScriptObject(const char* text)
{
    return text && *text ? Sim::lookupObject(text) : nullptr;
}

bool isObjectRegistered(const SimObject* object)
{
    return object && object->isProperlyAdded();
}

bool textToBool(const char* text)
{
    if (!text || !*text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    return std::strtod(text, nullptr) != 0.0;
}

String callbackArgText(bool value)
{
    return String(value ? "1" : "0");
}

String callbackArgText(std::int32_t value)
{
    return String::format("%d", value);
}

String callbackArgText(std::uint32_t value)
{
    return String::format("%u", value);
}

String callbackArgText(float value)
{
    return String::format("%g", static_cast<double>(value));
}

String callbackArgText(double value)
{
    return String::format("%g", value);
}

String callbackArgText(const char* value)
{
    return String(value ? value : "");
}

String callbackArgText(const String& value)
{
    return value;
}

String callbackArgText(const SimObject* value)
{
    return String(objectIdText(value));
}

// ---------------------------------------------------------------------------
// Exports of native script bodies

const char* ScriptBodyResult::asText() const
{
    return kind == Text ? text.c_str() : "";
}

std::int32_t ScriptBodyResult::asInt() const
{
    switch (kind)
    {
    case Text:
        return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
    case Int:
        return intValue;
    case Float:
        return static_cast<std::int32_t>(floatValue);
    case Bool:
        return boolValue ? 1 : 0;
    case None:
        break;
    }
    return 0;
}

float ScriptBodyResult::asFloat() const
{
    switch (kind)
    {
    case Text:
        return static_cast<float>(std::strtod(text.c_str(), nullptr));
    case Int:
        return static_cast<float>(intValue);
    case Float:
        return floatValue;
    case Bool:
        return boolValue ? 1.0f : 0.0f;
    case None:
        break;
    }
    return 0.0f;
}

bool ScriptBodyResult::asBool() const
{
    switch (kind)
    {
    case Text:
        return textToBool(text.c_str());
    case Int:
        return intValue != 0;
    case Float:
        return floatValue != 0.0f;
    case Bool:
        return boolValue;
    case None:
        break;
    }
    return false;
}

ScriptBodyResult runScriptBody(const ConsoleConstructor& record, SimObject* object, std::int32_t argc,
                               ScriptValueRef* argv)
{
    // The body may leave its text in the return buffer of the string stack;
    // the frame keeps a script that is running from losing its own texts, and
    // the text is copied out before the frame goes.
    ScriptStackFrameSaver frame;
    frame.save();
    ScriptBodyResult result;
    if (record.mStringCallback)
    {
        const char* text = record.mStringCallback(object, argc, argv);
        result.kind = ScriptBodyResult::Text;
        result.text = String(text ? text : "");
    }
    else if (record.mIntCallback)
    {
        result.kind = ScriptBodyResult::Int;
        result.intValue = record.mIntCallback(object, argc, argv);
    }
    else if (record.mFloatCallback)
    {
        result.kind = ScriptBodyResult::Float;
        result.floatValue = record.mFloatCallback(object, argc, argv);
    }
    else if (record.mBoolCallback)
    {
        result.kind = ScriptBodyResult::Bool;
        result.boolValue = record.mBoolCallback(object, argc, argv);
    }
    else if (record.mVoidCallback)
        record.mVoidCallback(object, argc, argv);
    return result;
}

void setScriptArgument(ScriptValue& cell, const char16_t* text)
{
    const String converted = stringFromUtf16(text);
    cell.setText(converted.c_str());
}

void setScriptArgument(ScriptValue& cell, bool value)
{
    cell.setText(value ? "1" : "0");
}

// Whole numbers travel as texts: a float cell would round values above 2^24.
void setScriptArgument(ScriptValue& cell, std::int32_t value)
{
    cell.setText(String::format("%d", value).c_str());
}

void setScriptArgument(ScriptValue& cell, std::uint32_t value)
{
    cell.setText(String::format("%u", value).c_str());
}

void setScriptArgument(ScriptValue& cell, float value)
{
    cell.setFloat(value);
}

void setScriptArgument(ScriptValue& cell, double value)
{
    cell.setFloat(static_cast<float>(value));
}

void setScriptArgument(ScriptValue& cell, const SimObject* value)
{
    // A null object is the empty text, which names no object.
    cell.setText(value ? value->getIdString() : "");
}

namespace
{
// "virtual " for a method, the return type, a blank, the name and the
// argument list. Every script body's record makes its prototype while the
// program starts: put together directly, not through a format.
String prototypeText(bool isMethod, const char* returnType, const char* name, const char* arguments)
{
    // Every exported script body's record puts its prototype together at
    // start-up: the usual short ones in place, without a heap text first.
    const char* const parts[] = {isMethod ? "virtual " : "", returnType, " ", name, arguments};
    std::size_t lengths[std::size(parts)];
    std::size_t total = 0;
    for (std::size_t i = 0; i < std::size(parts); ++i)
        total += lengths[i] = std::strlen(parts[i]);
    char shortText[512];
    std::string longText;
    char* out = shortText;
    if (total >= sizeof(shortText))
    {
        longText.resize(total);
        out = longText.data();
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(parts); ++i)
    {
        std::memcpy(out + at, parts[i], lengths[i]);
        at += lengths[i];
    }
    return String(out, static_cast<std::uint32_t>(total));
}
} // namespace

ScriptBodyExportRecord::ScriptBodyExportRecord(const char* name, EngineExportScope* scope,
                                               const char* docString, const ConsoleFunctionHeader* header,
                                               bool isMethod, const char* bindingName,
                                               const EngineTypeInfo* functionType,
                                               ScriptBodyDefaults defaults, void* address)
    : mPrototype(prototypeText(isMethod, header && header->mReturnType ? header->mReturnType : "void", name,
                               header && header->mArguments ? header->mArguments : "()")),
      mDefaults(std::move(defaults)), mInfo(name, scope, docString, mPrototype.c_str(), bindingName,
                                            functionType, mDefaults.block, address, 0)
{
}

std::vector<String> splitDefaultTexts(const char* text)
{
    std::vector<String> items;
    if (!text)
        return items;
    const char* at = text;
    while (*at == ' ' || *at == '(')
        ++at;
    while (*at && *at != ')')
    {
        std::string item;
        if (*at == '"')
        {
            for (++at; *at && *at != '"'; ++at)
            {
                if (*at == '\\' && at[1])
                    ++at;
                item += *at;
            }
            if (*at == '"')
                ++at;
        }
        else
            while (*at && *at != ',' && *at != ')' && *at != ' ')
                item += *at++;
        items.emplace_back(item.c_str());
        while (*at == ' ')
            ++at;
        if (*at == ',')
            ++at;
        while (*at == ' ')
            ++at;
    }
    return items;
}

const ConsoleConstructor* findScriptBody(const char* className, const char* name)
{
    for (const ConsoleConstructor* walk = ConsoleConstructor::getFirst(); walk; walk = walk->mNext)
    {
        const bool callable = walk->mStringCallback || walk->mIntCallback || walk->mFloatCallback ||
                              walk->mVoidCallback || walk->mBoolCallback;
        if (!callable || !walk->mFuncName || strcasecmp(walk->mFuncName, name) != 0)
            continue;
        if (!className ? !walk->mClassName : walk->mClassName && strcasecmp(walk->mClassName, className) == 0)
            return walk;
    }
    return nullptr;
}

String raiseScriptCallback(InternedString name, SimObject* object, std::int32_t argc, const String* args)
{
    // Callbacks carry few arguments; more than this is a definition error.
    constexpr std::int32_t MaxArgs = 20;
    if (argc < 0 || argc > MaxArgs)
        return String();
    if (object && !object->isProperlyAdded())
        return String();

    ScriptValue cells[MaxArgs + 2];
    ScriptValueRef argv[MaxArgs + 2];
    std::int32_t count = 0;
    cells[count].setText(name.c_str());
    argv[count] = &cells[count];
    ++count;
    if (object)
    {
        cells[count].setText(object->getIdString());
        argv[count] = &cells[count];
        ++count;
    }
    for (std::int32_t i = 0; i < argc; ++i, ++count)
    {
        cells[count].setText(args[i].c_str());
        argv[count] = &cells[count];
    }
    const ScriptValueRef result =
        object ? Con::execute(object, count, argv, false) : Con::executeFunction(count, argv);
    return String(result.getText());
}
} // namespace EngineAPI

// ---------------------------------------------------------------------------
// Exports of the reflection classes. None of them can be created.

namespace
{
const EngineTypeInfo* engineObjectGetType(EngineObject* object)
{
    return object ? object->getType() : nullptr;
}

void engineObjectAddRef(EngineObject* object)
{
    object->addRef();
}

void engineObjectRelease(EngineObject* object)
{
    object->release();
}

void* engineObjectGetUserData(EngineObject* object)
{
    return object->getUserData();
}

void engineObjectSetUserData(EngineObject* object, void* ptr)
{
    object->setUserData(ptr);
}

EngineTypeKind engineTypeInfoGetTypeKind(EngineTypeInfo* type)
{
    return type->getTypeKind();
}

const EngineTypeInfo* engineTypeInfoGetSuperType(EngineTypeInfo* type)
{
    return type->getSuperType();
}
} // namespace

ENGINE_EXPORT_STATIC_GET_TYPE(EngineObject);
ENGINE_EXPORT_STATIC_GET_TYPE(ConsoleObject);
ENGINE_EXPORT_STATIC_GET_TYPE(StaticEngineObject);
ENGINE_EXPORT_STATIC_GET_TYPE(EngineExport);
ENGINE_EXPORT_STATIC_GET_TYPE(EngineExportScope);
ENGINE_EXPORT_STATIC_GET_TYPE(EngineFunctionInfo);
ENGINE_EXPORT_STATIC_GET_TYPE(EngineTypeInfo);

ENGINE_EXPORT_METHOD0(
    EngineObject, getType, engineObjectGetType, "virtual const EngineTypeInfo* getType()",
    "Return the type descriptor for the type the object is an instance of.\n@return The type "
    "descriptor for the object's dynamic type.");
ENGINE_EXPORT_METHOD0(EngineObject, addRef, engineObjectAddRef, "virtual void addRef()",
                      "Increase the reference count of the given object.\n\n@param object An object.");
ENGINE_EXPORT_METHOD0(
    EngineObject, release, engineObjectRelease, "virtual void release()",
    "Decrease the reference count of the given object.  If the count drops to zero, the object "
    "will be deleted.\n\n@param object An object.");
ENGINE_EXPORT_METHOD0(
    EngineObject, getUserData, engineObjectGetUserData, "virtual void* getUserData()",
    "Get the opaque user data pointer installed on the object.\n@return The user data pointer "
    "previously installed on the object; NULL by default.");
ENGINE_EXPORT_METHOD(
    EngineObject, setUserData, engineObjectSetUserData, "virtual void setUserData( void* ptr )",
    "Install an opaque pointer on the object that the control layer can use to associate data "
    "with the object.\n@param ptr A pointer.\n");
ENGINE_EXPORT_METHOD0(EngineTypeInfo, getTypeKind, engineTypeInfoGetTypeKind,
                      "virtual EngineTypeKind getTypeKind()",
                      "Get the kind of the type.\n@return The type kind.");
ENGINE_EXPORT_METHOD0(
    EngineTypeInfo, getSuperType, engineTypeInfoGetSuperType, "virtual const EngineTypeInfo* getSuperType()",
    "Get the type that this type subtypes from.\n@return The supertype info instance or NULL.");

// ---- Headers made from prototypes ---------------------------------------------------------

EngineAPI::PrototypeHeader::PrototypeHeader(const char* prototype, const char* defaults)
{
    // Every exported method's header is read at start-up: the parts are
    // taken from the prototype where they stand, without copies of it.
    const char* text = prototype ? prototype : "";
    if (std::strncmp(text, "virtual ", 8) == 0)
        text += 8;
    const std::size_t size = std::strlen(text);
    const char* open = std::strchr(text, '(');
    std::size_t nameStart = open ? static_cast<std::size_t>(open - text) : size;
    while (nameStart > 0 && text[nameStart - 1] == ' ')
        --nameStart;
    while (nameStart > 0 &&
           (std::isalnum(static_cast<unsigned char>(text[nameStart - 1])) || text[nameStart - 1] == '_'))
        --nameStart;
    std::size_t returnEnd = nameStart;
    while (returnEnd > 0 && text[returnEnd - 1] == ' ')
        --returnEnd;
    mReturnType = String(text, static_cast<std::uint32_t>(returnEnd));
    mArguments = open ? String(open, static_cast<std::uint32_t>(size - (open - text))) : String("()");
    // A default text that brings its own parentheses is the record's as written.
    if (defaults && *defaults == '(')
        mDefaults = defaults;
    else
        mDefaults = defaults && *defaults ? (std::string("( ") + defaults + " )").c_str() : "";
    mHeader.mReturnType = mReturnType.c_str();
    mHeader.mArguments = mArguments.c_str();
    mHeader.mDefaultArgs = mDefaults.c_str();
}
