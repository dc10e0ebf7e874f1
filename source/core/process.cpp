// The process singleton and the "Process" engine module that fires its
// initialisation and shutdown signals.
#include "core/process.h"

#include "core/module.h"
#include "core/util/journal/journal.h"

Process& Process::get()
{
    // Built by the first call, so a global constructor in another file can already subscribe.
    static Process instance;
    return instance;
}

void Process::notifyInit(const InitSignal::DelegateSig& delegate, float order)
{
    get().mInitSignal.subscribe(delegate, order);
}

void Process::notifyCommandLine(const CommandLineSignal::DelegateSig& delegate, float order)
{
    get().mCommandLineSignal.subscribe(delegate, order);
}

void Process::notifyProcess(const ProcessSignal::DelegateSig& delegate, float order)
{
    get().mProcessSignal.subscribe(delegate, order);
}

void Process::notifyShutdown(const ShutdownSignal::DelegateSig& delegate, float order)
{
    get().mShutdownSignal.subscribe(delegate, order);
}

bool Process::init()
{
    return get().mInitSignal.notify();
}

void Process::handleCommandLine(std::int32_t argc, const char** argv)
{
    get().mCommandLineSignal.notify(argc, argv);
}

bool Process::processEvents()
{
    Process& process = get();
    // The signal comes before the test, so a shutdown requested by a subscriber ends the loop in
    // this same frame, and no journal event is played then.
    process.mProcessSignal.notify();
    if (process.mShutdownRequested)
    {
        // Cleared so that a loop started later is not ended by the old request; mReturnStatus
        // stays for getReturnStatus.
        process.mShutdownRequested = false;
        return false;
    }
    // A journal being played supplies one event per frame; its last one ends the loop.
    if (Journal::IsPlaying())
        return Journal::playNext();
    return true;
}

// Only records the request; processEvents acts on it. With several requests before that, the last
// status wins.
void Process::requestShutdown(std::int32_t status)
{
    Process& process = get();
    process.mShutdownRequested = true;
    process.mReturnStatus = status;
}

std::int32_t Process::getReturnStatus()
{
    return get().mReturnStatus;
}

bool Process::shutdown()
{
    return get().mShutdownSignal.notify();
}

namespace _Process
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "Process"; }
    void initialize() override { Process::init(); }
    // The qualifier is needed: plain shutdown() would call this method again without end.
    void shutdown() override { Process::shutdown(); }
} gModuleInst;
} // namespace _Process
