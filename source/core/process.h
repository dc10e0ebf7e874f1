// The process heartbeat: four signals the engine's services hook into
// (initialisation, command line, per-frame processing, shutdown), the request
// to end the main loop and the status the process returns. One instance,
// created on first use. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/tSignal.h"

class Process
{
public:
    using InitSignal = Signal<bool()>;
    using CommandLineSignal = Signal<void(std::int32_t argc, const char** argv)>;
    using ProcessSignal = Signal<void()>;
    using ShutdownSignal = Signal<bool()>;

    static Process& get();

    static void notifyInit(const InitSignal::DelegateSig& delegate, float order = 0.5f);
    static void notifyCommandLine(const CommandLineSignal::DelegateSig& delegate, float order = 0.5f);
    static void notifyProcess(const ProcessSignal::DelegateSig& delegate, float order = 0.5f);
    static void notifyShutdown(const ShutdownSignal::DelegateSig& delegate, float order = 0.5f);

    /// The signals themselves, for subscribers that leave again.
    static InitSignal& initSignal() { return get().mInitSignal; }
    static CommandLineSignal& commandLineSignal() { return get().mCommandLineSignal; }
    static ProcessSignal& processSignal() { return get().mProcessSignal; }
    static ShutdownSignal& shutdownSignal() { return get().mShutdownSignal; }

    /// Fires the init signal; false when a subscriber returned false (the
    /// later ones were not called).
    static bool init();
    static void handleCommandLine(std::int32_t argc, const char** argv);
    /// Runs one frame's processing, then plays the next event of a journal
    /// being played back. False when the main loop should end: a shutdown was
    /// requested (the request is consumed), or the journal's last event was
    /// played or its file could not be read.
    static bool processEvents();
    static void requestShutdown(std::int32_t status = 0);
    static std::int32_t getReturnStatus();
    /// Fires the shutdown signal; false when a subscriber returned false.
    static bool shutdown();

private:
    Process() = default;

    InitSignal mInitSignal;
    CommandLineSignal mCommandLineSignal;
    ProcessSignal mProcessSignal;
    ShutdownSignal mShutdownSignal;
    bool mShutdownRequested = false;
    std::int32_t mReturnStatus = 0;
};
