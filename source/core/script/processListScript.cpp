// The process lists' side that knows their script objects: the hold of an
// object's owner for one engine call, and the dump with its script function.
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/sim/simObject.h"
#include "core/processList.h"

namespace
{
// Installed while the library loads, before any list runs: holding an owner
// is the object model's business, which the core does not include.
void holdProcessOwner(SimObject* owner)
{
    owner->holdForCall();
}

void releaseProcessOwner(SimObject* owner)
{
    owner->releaseFromCall();
}

const bool gProcessOwnerCallsInstalled =
    (ProcessObjectHold::setOwnerCalls(holdProcessOwner, releaseProcessOwner), true);

void dumpList(ProcessList* list)
{
    if (!list)
        return;
    for (ProcessObject* object = list->first(); object != list->end(); object = object->getProcessNext())
    {
        if (auto* simObject = dynamic_cast<SimObject*>(object))
            Con::printLine("id %i, order guid %i, type %s", static_cast<std::int32_t>(simObject->getId()),
                           static_cast<std::int32_t>(object->mOrderGuid), simObject->getClassName());
        else
            Con::printLine("---unknown object type, order guid %i",
                           static_cast<std::int32_t>(object->mOrderGuid));
    }
}
} // namespace

void ProcessLists::dump()
{
    Con::printLine("client process list:");
    dumpList(gClientProcessList);
    Con::printLine("server process list:");
    dumpList(gServerProcessList);
}

ConsoleFunction(dumpProcessList, void, 1, 1,
                "( )\nDumps all ProcessObjects in ServerProcessList and ClientProcessList to the console.")
{
    (void)argc;
    (void)argv;
    ProcessLists::dump();
}
