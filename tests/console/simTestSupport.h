// A running Sim kernel for the length of one test.
#pragma once

#include "console/sim.h"
#include "console/simObject.h"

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
    object->addToSim();
    return object;
}
} // namespace test

#include <string>
#include <vector>

#include "console/consoleCalls.h"
#include "console/consoleConstructor.h"
#include "console/consoleNamespace.h"

namespace test
{
/// Enters every registered native function and method into its namespace,
/// as the console's start-up does.
inline void registerScriptFunctions()
{
    StringTable& names = StringTable::get();
    for (ConsoleConstructor* record = ConsoleConstructor::getFirst(); record; record = record->mNext)
    {
        if (record->mGroup || record->mNamespaceUsage || record->mScriptCallback)
            continue;
        Namespace* ns =
            record->mClassName ? Namespace::find(names.insert(record->mClassName)) : Namespace::global();
        const InternedString name = names.insert(record->mFuncName);
        if (record->mStringCallback)
            ns->addCommand(name, record->mStringCallback, record->mUsage, record->mMinArgs, record->mMaxArgs);
        else if (record->mIntCallback)
            ns->addCommand(name, record->mIntCallback, record->mUsage, record->mMinArgs, record->mMaxArgs);
        else if (record->mFloatCallback)
            ns->addCommand(name, record->mFloatCallback, record->mUsage, record->mMinArgs, record->mMaxArgs);
        else if (record->mVoidCallback)
            ns->addCommand(name, record->mVoidCallback, record->mUsage, record->mMinArgs, record->mMaxArgs);
        else if (record->mBoolCallback)
            ns->addCommand(name, record->mBoolCallback, record->mUsage, record->mMinArgs, record->mMaxArgs);
    }
}

/// Calls a global function with text arguments and returns its result text.
inline std::string call(std::vector<std::string> texts)
{
    std::vector<ScriptValue> cells(texts.size());
    std::vector<ScriptValueRef> refs;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        cells[i].setText(texts[i].c_str());
        refs.emplace_back(&cells[i]);
    }
    return Con::executeFunction(static_cast<std::int32_t>(refs.size()), refs.data()).getText();
}

/// Calls a method of the object with text arguments (argument 1 is the object).
inline std::string callMethod(SimObject* object, std::vector<std::string> texts)
{
    texts.insert(texts.begin() + 1, object->getIdString());
    std::vector<ScriptValue> cells(texts.size());
    std::vector<ScriptValueRef> refs;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        cells[i].setText(texts[i].c_str());
        refs.emplace_back(&cells[i]);
    }
    return Con::execute(object, static_cast<std::int32_t>(refs.size()), refs.data(), false).getText();
}
} // namespace test

#include "console/consoleObject.h"
#include "console/dynamicTypes.h"

namespace test
{
/// Console types, namespaces and class records, once per process.
inline void initRegistry()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ConsoleBaseType::initialize();
    Namespace::init();
    AbstractClassRep::initializeAll();
}
} // namespace test
