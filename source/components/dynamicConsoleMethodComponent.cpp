// Script method routing through components.
#include "components/dynamicConsoleMethodComponent.h"

#include <cstdarg>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Fans a script method call out to a component's own components and then, on request, to the
// object itself. The variadic and the array entry points both end in dispatchMethod, which walks
// the component list under its lock and runs the named method through Con::execute.
// handlesScriptMethod makes no call; it only reports where a method would be found.
constexpr const char* kDynamicConsoleMethodComponentDoc =
    "@brief Console object used for calling methods defined in script, from within other classes.\n\n";

std::int32_t gTypeDynamicConsoleMethodComponentRefId = -1;
SimObjectRefConsoleBaseType<DynamicConsoleMethodComponent>
    gTypeDynamicConsoleMethodComponentRef(&gTypeDynamicConsoleMethodComponentRefId,
                                          "TypeDynamicConsoleMethodComponentRef");
} // namespace

ConcreteClassRep<DynamicConsoleMethodComponent> DynamicConsoleMethodComponent::sClassRep(
    "DynamicConsoleMethodComponent", "TypeDynamicConsoleMethodComponent", &SimComponent::sClassRep, "",
    kDynamicConsoleMethodComponentDoc, AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

// The type record is built on the first call and shared afterwards. Building it calls
// SimComponent::staticGetType, so the parent's record exists first whatever order the source files
// are initialized in.
const EngineTypeInfo* DynamicConsoleMethodComponent::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<
        DynamicConsoleMethodComponent, _Private::_ConcreteClassBase<DynamicConsoleMethodComponent>>>
        sType("DynamicConsoleMethodComponent", &EngineExportScope::root(), kDynamicConsoleMethodComponentDoc,
              SimComponent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* DynamicConsoleMethodComponent::getType() const
{
    return staticGetType();
}

// The object's own method wins over its components', so -2 means that only a component has it.
// When the result is false, routing is left unwritten.
bool DynamicConsoleMethodComponent::handlesScriptMethod(const char* methodName, std::int32_t* routing)
{
    if (isMethod(methodName))
    {
        *routing = -1;
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(getListLock());
    for (std::uint32_t i = 0; i < getComponentCount(); ++i)
    {
        SimComponent* component = getComponent(i);
        if (component && component->isMethod(methodName))
        {
            *routing = -2;
            return true;
        }
    }
    return false;
}

// Needs the method name in argv[0] and overwrites that slot. Results of component calls are
// dropped; the returned text comes from this object's own call, and is empty when callThis is
// false or there are no arguments.
String DynamicConsoleMethodComponent::dispatchMethod(std::int32_t argc, ScriptValueRef* argv, bool callThis)
{
    if (argc < 1 || !argv)
        return String();
    ScriptValue name;
    // The name is kept in a local cell because argv[0] is pointed back at it before each call,
    // whatever the previous call left in the slot.
    name.setInternedText(StringTable::get().insert(argv[0].getText()).c_str());
    if (getComponentCount() > 0)
    {
        std::lock_guard<std::recursive_mutex> lock(getListLock());
        // The index is signed so that the countdown can end below 0. With three components the
        // order is 2, 1, 0; if the call on 2 leaves only one, index 1 is skipped and 0 still runs.
        for (std::int32_t i = static_cast<std::int32_t>(getComponentCount()) - 1; i >= 0; --i)
        {
            // A call may have shortened the list.
            if (static_cast<std::uint32_t>(i) >= getComponentCount())
                continue;
            // The cast yields null for an empty entry as well as for a component of another class,
            // so both are passed over.
            auto* component = dynamic_cast<DynamicConsoleMethodComponent*>(getComponent(std::uint32_t(i)));
            if (!component)
                continue;
            argv[0] = ScriptValueRef(&name);
            ScriptStackFrameSaver frame;
            frame.save();
            if (component->isEnabled())
                (void)Con::execute(component, argc, argv, false);
        }
    }
    if (!callThis)
        return String();
    argv[0] = ScriptValueRef(&name);
    ScriptStackFrameSaver frame;
    frame.save();
    return String(Con::execute(this, argc, argv, true).getText());
}

String DynamicConsoleMethodComponent::callMethod(std::int32_t count, const char* methodName, ...)
{
    // A count of 126 is the largest accepted: it makes 127 entries, which stays under
    // MaxArguments.
    if (count < 0 || count > MaxArguments - 2 || !methodName)
    {
        Con::errorLine(
            "DynamicConsoleMethodComponent::callMethod - %d arguments are more than a call can take", count);
        return String();
    }
    const char* interned = StringTable::get().insert(methodName).c_str();
    std::vector<const char*> texts(static_cast<std::size_t>(count) + 1, "");
    std::va_list args;
    va_start(args, methodName);
    for (std::int32_t i = 0; i <= count; ++i)
        texts[std::size_t(i)] = va_arg(args, const char*);
    va_end(args);

    // Sized once and never grown, because refs holds pointers to the individual cells. Both
    // vectors must outlive the call at the end.
    std::vector<ScriptValue> cells(static_cast<std::size_t>(count) + 1);
    std::vector<ScriptValueRef> refs;
    for (std::int32_t k = 0; k <= count; ++k)
    {
        if (k < 3)
            cells[std::size_t(k)].setInternedText(interned);
        else
            cells[std::size_t(k)].setText(texts[std::size_t(k - 2)] ? texts[std::size_t(k - 2)] : "");
        refs.emplace_back(&cells[std::size_t(k)]);
    }
    return callMethodArgv(count + 1, refs.data(), true);
}

ENGINE_EXPORT_CREATE(DynamicConsoleMethodComponent);
ENGINE_EXPORT_STATIC_GET_TYPE(DynamicConsoleMethodComponent);

// Skipping two entries drops this call's own name and object, so the first script argument becomes
// the name to dispatch. The minimum of 3 ensures that it is there.
ConsoleMethod(DynamicConsoleMethodComponent, callMethod, void, 3, 64, "")
{
    (void)static_cast<DynamicConsoleMethodComponent*>(object)->dispatchMethod(argc - 2, argv + 2, true);
}
