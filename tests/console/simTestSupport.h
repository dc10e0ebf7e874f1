// Helpers of the simulation tests: a running kernel for the length of one
// test, registered objects, and script calls with text arguments.
#pragma once

#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"

namespace test
{
class SimKernel
{
public:
    SimKernel() { Sim::init(); }
    ~SimKernel() { Sim::shutdown(); }
    SimKernel(const SimKernel&) = delete;
    SimKernel& operator=(const SimKernel&) = delete;
};

/// A registered plain object; the kernel's shutdown deletes it when it is in
/// a group, otherwise the test deletes it.
inline SimObject* newRegisteredObject(const char* name = nullptr)
{
    auto* object = new SimObject;
    if (name)
        object->assignName(name);
    const bool added = object->addToSim();
    return added ? object : nullptr;
}

/// The script engine for the length of one test: namespaces with every
/// native function and method, console types and class records, as the
/// console's start-up makes them.
class ScriptEngine
{
public:
    ScriptEngine() { Con::initScriptEngine(); }
    ~ScriptEngine() { Con::shutdownScriptEngine(); }
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;
};

inline std::string callWith(SimObject* object, std::vector<std::string> texts)
{
    std::vector<ScriptValue> cells(texts.size());
    std::vector<ScriptValueRef> refs;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        cells[i].setText(texts[i].c_str());
        refs.emplace_back(&cells[i]);
    }
    const auto count = static_cast<std::int32_t>(refs.size());
    ScriptValueRef result =
        object ? Con::execute(object, count, refs.data(), false) : Con::executeFunction(count, refs.data());
    return result.getText();
}

/// Calls a global function with text arguments and returns its result text.
inline std::string call(std::vector<std::string> texts)
{
    return callWith(nullptr, std::move(texts));
}

/// Calls a method of the object with text arguments (argument 1 is the object).
inline std::string callMethod(SimObject* object, std::vector<std::string> texts)
{
    texts.insert(texts.begin() + 1, object->getIdString());
    return callWith(object, std::move(texts));
}
/// The engine's initialised flag as a test needs it, and back to false
/// afterwards.
class EngineInitialized
{
public:
    explicit EngineInitialized(bool on) { EngineAPI::setEngineInitialized(on); }
    ~EngineInitialized() { EngineAPI::setEngineInitialized(false); }
    EngineInitialized(const EngineInitialized&) = delete;
    EngineInitialized& operator=(const EngineInitialized&) = delete;
};
} // namespace test
