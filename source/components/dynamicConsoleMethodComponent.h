// A component whose script methods also run on its components: it tells the
// interpreter whether a method is its own (-1) or only its components' (-2),
// and calls a method on every enabled component (depth first, later entries
// first) before itself.
//
// Contract: the list lock is held while components are asked or called;
// script run by those calls may take it again on the same thread.
#pragma once

#include "console/runtime/iCallMethod.h"
#include "sim/simComponent.h"

class DynamicConsoleMethodComponent : public SimComponent, public ICallMethod
{
public:
    static ConcreteClassRep<DynamicConsoleMethodComponent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimComponent::registerFields(); }

    /// Entry 0 of an argument list holds the name, entry 1 the object's place.
    static constexpr std::int32_t MaxArguments = 128;

    bool handlesScriptMethod(const char* methodName, std::int32_t* routing) override;
    virtual String dispatchMethod(std::int32_t argc, ScriptValueRef* argv, bool callThis);

    String callMethod(std::int32_t count, const char* methodName, ...) override;
    String callMethodArgv(std::int32_t argc, ScriptValueRef* argv, bool callThis) override
    {
        return dispatchMethod(argc, argv, callThis);
    }
};
