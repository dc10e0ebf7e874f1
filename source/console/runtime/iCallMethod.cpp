// Handing a method call to an object that routes calls.
#include "console/runtime/iCallMethod.h"

#include <typeinfo>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/simObject.h"

namespace Con
{
bool routesMethodCalls(SimObject* object)
{
    if (!object)
        return false;
    // A cast across the hierarchy walks all of it, on every method call and
    // callback; objects of one dynamic type give one answer, and a call
    // mostly finds the type of the call before.
    struct Known
    {
        const std::type_info* type = nullptr;
        bool routes = false;
    };
    static Known known[4];
    static std::uint32_t next = 0;
    const std::type_info* type = &typeid(*object);
    for (const Known& k : known)
        if (k.type == type)
            return k.routes;
    const bool routes = dynamic_cast<ICallMethod*>(object) != nullptr;
    known[next] = {type, routes};
    next = (next + 1) % 4;
    return routes;
}

String routeMethodCall(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (argc < 1 || !argv || !routesMethodCalls(object))
        return String();
    auto* router = dynamic_cast<ICallMethod*>(object);
    // The caller's cells may live on stacks that the routed calls grow.
    std::vector<String> texts;
    texts.reserve(static_cast<std::size_t>(argc));
    for (std::int32_t i = 0; i < argc; ++i)
        texts.emplace_back(argv[i].getText());
    std::vector<ScriptValue> cells(static_cast<std::size_t>(argc));
    std::vector<ScriptValueRef> refs;
    refs.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        cells[i].setText(texts[i].c_str());
        refs.emplace_back(&cells[i]);
    }
    ScriptStackFrameSaver frame;
    frame.save();
    return router->callMethodArgv(argc, refs.data(), false);
}
} // namespace Con
