// Programs started for scripts: shellExecute reports each program's end to
// the script function onExecuteDone on the main thread.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "core/strings/stringTable.h"
#include "platform/platformCommandLine.h"
#include "platform/platformFile.h"
#include "platform/platformLibrary.h"
#include "platform/platformPaths.h"
#include "platform/platformSpawn.h"
#include "platform/threads/thread.h"

namespace
{
// Waits for a launched program off the main thread.
// Programs started and not yet reported back through their cleanup event.
std::atomic<std::int32_t> gPendingExecutes{0};

class ExecuteThread : public Thread
{
public:
    explicit ExecuteThread(pid_t child) : mChild(child) {}
    void run(void*) override;

private:
    pid_t mChild;
};

class ExecuteCleanupEvent : public SimEvent
{
public:
    ExecuteCleanupEvent(ExecuteThread* thread, bool ended) : mThread(thread), mEnded(ended) {}
    ~ExecuteCleanupEvent() override
    {
        delete mThread;
        --gPendingExecutes;
    }
    void process(SimObject*) override
    {
        const InternedString name = StringTable::get().lookup("onExecuteDone");
        if (!name.isNull() && Namespace::global()->findEntry(name))
        {
            ScriptValue cells[2];
            cells[0].setText("onExecuteDone");
            cells[1].setText(mEnded ? "1" : "0");
            ScriptValueRef args[2] = {ScriptValueRef(&cells[0]), ScriptValueRef(&cells[1])};
            Con::executeFunction(2, args);
        }
    }

private:
    ExecuteThread* mThread;
    bool mEnded;
};

void ExecuteThread::run(void*)
{
    bool ended = false;
    while (!ended && !stopRequested.load())
    {
        const pid_t result = waitpid(mChild, nullptr, WNOHANG);
        ended = result == mChild || result < 0;
        if (!ended)
            usleep(200 * 1000);
    }
    Sim::queueEvent(Sim::getRootGroup(), new ExecuteCleanupEvent(this, ended), Sim::CurrentTime);
}
} // namespace

namespace Platform
{
bool shellExecute(const char* executable, const char* args, const char* directory)
{
    if (!executable || !*executable)
        return false;
    // The name is completed as every engine path is: against the current
    // folder, with ".", ".." and "~" resolved.
    char completed[1024];
    if (!makeFullPath(executable, completed, sizeof(completed)))
        return false;
    const std::string fullPath = toSystemPath(completed);
    // The arguments are words, never shell text: "; rm -rf x" is three words.
    SpawnRequest request;
    request.argv = splitCommandLine(fullPath.c_str(), args ? args : "");
    // The first word is cut for the child's eyes; the program itself starts from its whole path.
    request.argv[0] = fullPath;
    request.directory = directory;
    pid_t child = 0;
    const int result = spawnProcess(request, &child);
    if (result != 0)
        return false;
    ++gPendingExecutes;
    ExecuteThread* thread = new ExecuteThread(child);
    thread->start();
    return true;
}

bool hasPendingExecutes()
{
    return gPendingExecutes.load() > 0;
}
} // namespace Platform
