// Handing a method call to an object that routes calls.
#include "console/runtime/iCallMethod.h"

#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/simObject.h"

namespace Con
{
String routeMethodCall(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    auto* router = dynamic_cast<ICallMethod*>(object);
    if (!router || argc < 1 || !argv)
        return String();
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
