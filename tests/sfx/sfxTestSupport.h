// Helpers of the sound tests: a running kernel with the script engine for
// the length of one test, and field access by script text.
#pragma once

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"

namespace test
{
class SFXScriptFixture
{
public:
    SFXScriptFixture()
    {
        Con::initScriptEngine();
        Sim::init();
    }
    ~SFXScriptFixture()
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    SFXScriptFixture(const SFXScriptFixture&) = delete;
    SFXScriptFixture& operator=(const SFXScriptFixture&) = delete;
};

/// The text of a field of the object, as script reads it.
inline std::string fieldText(SimObject* object, const char* field, const char* index = nullptr)
{
    const char* text = object->getDataField(StringTable::get().insert(field), index);
    return text ? text : "";
}

inline float fieldFloat(SimObject* object, const char* field, const char* index = nullptr)
{
    return std::strtof(fieldText(object, field, index).c_str(), nullptr);
}

/// Evaluates script and returns the object of that name (null when none).
template <class T>
T* scriptObject(const std::string& script, const char* name)
{
    Con::evaluateText(script.c_str());
    return dynamic_cast<T*>(Sim::lookupObject(name));
}
} // namespace test
