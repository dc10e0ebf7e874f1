// Start-up, the frame loop and shutdown. The loop runs until a quit request;
// a run without windows that has nothing left to wait for ends by itself.
#include "app/mainLoop.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/buildVersion.h"
#include "app/commandLine.h"
#include "app/engineObjects.h"
#include "app/gamePhase.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/remote/telnetConsole.h"
#include "console/remote/telnetDebugger.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/fileSystemFunctions.h"
#include "core/module.h"
#include "core/mountSystem.h"
#include "core/process.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/util/journal/journal.h"
#include "core/util/path.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/input/inputEventManager.h"
#include "platform/platformAssert.h"
#include "platform/platformCPU.h"
#include "platform/platformCrashReport.h"
#include "platform/platformFile.h"
#include "platform/platformFpu.h"
#include "platform/platformGameArchive.h"
#include "platform/platformLibrary.h"
#include "platform/platformMath.h"
#include "platform/platformNet.h"
#include "platform/platformPaths.h"
#include "platform/platformProcess.h"
#include "platform/posixVolume.h"
#include "platform/redbook.h"
#include "platform/script/platformInit.h"
#include "platform/script/platformStdout.h"
#include "platform/threads/thread.h"
#include "platform/threads/threadPool.h"
#include "platform/timeManager.h"
#include "sim/netInterface.h"
#include "sim/netStringTable.h"
#include "util/sampler.h"
#include "windowmanager/platformWindowManager.h"

GamePhase& gamePhase()
{
    static GamePhase phase;
    return phase;
}

namespace
{
// The command line as script variables: "$Game::argc" and "$Game::argv0"...
void publishCommandLine(std::int32_t argc, const char** argv)
{
    Con::setVariableText("$Game::argc", std::to_string(argc).c_str());
    for (std::int32_t i = 0; i < argc; ++i)
        Con::setVariableText(("$Game::argv" + std::to_string(i)).c_str(), argv[i]);
}

/// "game" over folder alone (and its archives), made the current folder.
bool mountGame(const String& folder)
{
    while (!Quenor::FS::unmount(String("game")).isNull())
    {
    }
    // A damaged archive is reported and left out; the folder itself still serves.
    Platform::mountGameFolder(folder);
    return Quenor::FS::setCwd(Quenor::Path("game:/"));
}

/// "game" over the project folder alone: a project brings no archives.
bool mountProject(const String& folder)
{
    while (!Quenor::FS::unmount(String("game")).isNull())
    {
    }
    Quenor::FS::FileSystemRef volume = Platform::createNativeFS(folder);
    if (volume.isNull() || !Quenor::FS::mount(String("game"), volume))
        return false;
    return Quenor::FS::setCwd(Quenor::Path("game:/"));
}

/// The name the file layer opens for a script named on the command line: a
/// relative name lies under "game:/", a native absolute one on its drive.
String scriptFileName(const char* name)
{
    char named[CommandLine::MaxPathBytes];
    if (std::strlen(name) + 2 >= sizeof(named))
        return String(name);
    std::strcpy(named, name);
    Platform::backslashToSlash(named);
    Platform::addDefaultDrive(named, sizeof(named));
    return String(named);
}

bool scriptExists(const char* name)
{
    return Quenor::FS::getMountSystem().isFile(Quenor::Path(scriptFileName(name)));
}

/// Whether the program runs in a game's folder: one that holds the game's
/// main script or the folder of its data files.
bool runsInAGameFolder()
{
    return scriptExists("main.cs") ||
           Quenor::FS::getMountSystem().isDirectory(Quenor::Path(scriptFileName("scripts/data/core")));
}

/// The current directory becomes the script's folder; the script then runs
/// under its name as given, so "./" in it names files beside it.
bool runScript(const char* scriptArgument)
{
    char fullPath[CommandLine::MaxPathBytes];
    if (!Platform::makeFullPath(scriptArgument, fullPath, sizeof(fullPath)))
    {
        Con::errorLine("vorlith - the script path is too long: %s", scriptArgument);
        return false;
    }
    if (char* slash = std::strrchr(fullPath, '/'))
        *slash = '\0';
    if (!Platform::setCurrentDirectory(fullPath))
    {
        Con::errorLine("vorlith - cannot enter the folder %s", fullPath);
        return false;
    }
    Con::setMainScriptFolder(fullPath);

    // The script runs through exec, as any script would, so it gets its
    // compiled ".dso" and its error reports. Its result is not passed over:
    // a script that does not compile or load ends the start-up, and the
    // program with exit status 1, since it would otherwise go on as if the
    // game had started, with nothing of it there, and end as a success.
    const String name = scriptFileName(scriptArgument);
    ScriptValue cells[2];
    cells[0].setText("exec");
    cells[1].setText(name.c_str());
    ScriptValueRef args[2] = {ScriptValueRef(&cells[0]), ScriptValueRef(&cells[1])};
    return Con::executeFunction(2, args).getBool();
}

/// The registry of running threads, which finds a thread object by its id.
std::unique_ptr<ThreadRegistry>& threadRegistryHolder()
{
    static std::unique_ptr<ThreadRegistry> holder;
    return holder;
}

std::unique_ptr<DemoNetInterface>& networkInterfaceHolder()
{
    static std::unique_ptr<DemoNetInterface> holder;
    return holder;
}

/// "-project <folder>": the folder becomes the current directory and the
/// game folder, and the arguments after it are read as if it were not there.
bool applyProjectOption(std::int32_t& argc, const char**& argv)
{
    if (!CommandLine::hasProjectOption(argc, argv))
        return true;
    char folder[CommandLine::MaxPathBytes];
    if (!Platform::makeFullPath(argv[2], folder, sizeof(folder)))
    {
        Con::errorLine("vorlith - the project folder path is too long: %.64s...", argv[2]);
        return false;
    }
    if (!Platform::setCurrentDirectory(folder))
    {
        Con::errorLine("vorlith - cannot enter the project folder %s", folder);
        return false;
    }
    mountProject(String(folder));
    argc -= 2;
    argv += 2;
    return true;
}
} // namespace

void StandardMainLoop::init()
{
    // Simulation results must not depend on what a library or driver left
    // in the floating-point unit.
    Platform::setKnownFpuState();
    PlatformAssert::create();
    if (!ThreadRegistry::get())
        threadRegistryHolder() = std::make_unique<ThreadRegistry>();
    FrameScratchBuffer::init();
    Net::init();
    Con::initConsole();
    // What goes wrong before standard output shows the console (a damaged
    // archive refused as the game folder mounts) is said after the banner.
    Platform::keepStartupWarnings();
    NetStringTable::create();
    // The drives first ("c:" is the native root), so that completed native
    // paths open. On Linux the executable does not live in the game folder:
    // the folder the program starts in is the game folder.
    Platform::mountDrives();
    mountGame(String(Platform::getCurrentDirectory().c_str()));
    // The math routines and the bitmap code's halving pick their versions
    // for the processor found here; server queries report its speed.
    Processor::init();
    installMathFunctions(0);
    Platform::init();
    MainLoop::init();
    EngineModuleManager::initializeSystem();
    Sampler::init();
    Con::setVariableText("$defaultGame", "scripts");
    EngineObjects::registerDatabases();
    if (!EngineObjects::createGlobalActionMap())
    {
        Platform::showInfoBox("Quenor Memory Error", "Out of memory. Shutting down.\n");
        Platform::exitProcess(-1);
    }
    if (gInputEventManager)
        gInputEventManager->startPolling();
    // The one network interface: from now on datagrams of the game port are
    // handled (connections, the handshake, server queries).
    networkInterfaceHolder().reset(new DemoNetInterface);
    // Standard output starts with the banner: tools that run a script and
    // read what it prints skip exactly that one line. The platform's normal
    // start-up lines still reach only the console's other consumers and its
    // log buffer; its warnings and errors follow the banner.
    Platform::echoConsoleToStandardOutput();
    Con::printLine("Quenor 3D %s", QUENOR_BUILD_VERSION);
    Platform::writeKeptStartupWarnings();
    EngineAPI::setEngineInitialized(true);
}

bool StandardMainLoop::handleCommandLine(std::int32_t argc, const char** argv)
{
    // The window manager exists before any listener reads the command line,
    // so its own options ("-window", "-offscreen") are seen first.
    PlatformWindowManager* windows = PlatformWindowManager::get();
    if (argc > 0)
        windows->handleCommandLine(argc, argv);
    Process::handleCommandLine(argc, argv);
    publishCommandLine(argc, argv);
    for (std::int32_t i = 0; i < argc; ++i)
    {
        const String folder = CommandLine::userPathFrom(argv[i]);
        if (!folder.isEmpty())
            Con::setUserDataPathOverride(folder);
    }
    installCrashReporter();
    // The game's start-up lines wait for the main script to choose whether a
    // quiet run shows them; they are shown at the latest once it has run.
    Platform::holdStandardOutput();
    struct ReleaseHeldOutput
    {
        ~ReleaseHeldOutput() { Platform::releaseStandardOutput(); }
    } releaseHeldOutput;
    if (!applyProjectOption(argc, argv))
        return false;

    // A named script that cannot be read falls back to the game's own
    // main.cs without a word.
    const bool named = argc > 1 && argv[1] && argv[1][0] != '\0';
    const char* scriptName = "main.cs";
    if (named && scriptExists(argv[1]))
        scriptName = argv[1];
    else if (!scriptExists(scriptName))
    {
        const String text = String::format("Failed to open \"%s\".", "main.cs");
        (void)Platform::messageBox("Error", text.c_str(), MBOk, MIInformation);
        return false;
    }
    // A run in a game's folder has the game's managers, and the game's files
    // read, before its script runs, from the folder "-project" named; a plain
    // script elsewhere gets them only when it first needs them.
    const GamePhase& game = gamePhase();
    if (game.start && !game.start(runsInAGameFolder()))
    {
        (void)Platform::messageBox("Error", "Failed to initialize game systems, shutting down.", MBOk,
                                   MIInformation);
        return false;
    }
    return runScript(scriptName);
}

bool StandardMainLoop::runFrame()
{
    if (TimeManager* timeManager = MainLoop::getTimeManager())
        MainLoop::applyTimeSettings(*timeManager, MainLoop::isInBackground());
    Sampler::beginFrame();
    bool keepRunning = Process::processEvents();
    processMainThreadWorkItems();
    Sampler::endFrame();
    // Without a window, a scheduled event, a socket or a journal nothing can
    // ever ask the program to quit: idling on would only hang the run.
    if (keepRunning && !MainLoop::hasPendingWork())
        keepRunning = false;
    return keepRunning;
}

void StandardMainLoop::installCrashReporter()
{
    Con::initUserDataPath();
    // Start-up goes on without crash reports; the person is told once.
    if (!Platform::installCrashReporter(Con::getUserDataPath().c_str()))
        (void)Platform::messageBox("Crash Reporting System Error",
                                   "Crash reports are off: the user folder path is too long.", MBOk, -1);
}

void StandardMainLoop::callOnExit()
{
    if (!Con::functionExists("onExit"))
        return;
    const char* call[] = {"onExit"};
    Con::executeFunctionTexts(1, call);
}

void StandardMainLoop::shutdown()
{
    if (gInputEventManager)
        gInputEventManager->stopPolling();
    MainLoop::destroyTimeManager();
    // The script says goodbye while the game and the engine are still whole.
    callOnExit();
    // No script runs any more: a call from another thread must not wait for
    // a main loop that has ended.
    Con::refuseCallsFromOtherThreads(true);
    if (gamePhase().stop)
        gamePhase().stop();
    networkInterfaceHolder().reset();
    EngineAPI::setEngineInitialized(false);
    EngineObjects::unregisterDatabases();
    EngineModuleManager::shutdownSystem();
    MainLoop::shutdown();
    RedBook::destroy();
    Platform::shutdown();
    // The modules shut the simulation down; a copy started without them
    // (tests) still has its own.
    Sim::shutdown();
    NetStringTable::destroy();
    Con::shutdownScriptEngine();
    Con::shutdown();
    FrameScratchBuffer::shutdown();
    Net::shutdown();
    // The sampler's back end only closes its file: it goes once the network is down.
    Sampler::destroy();
    threadRegistryHolder().reset();
    Platform::uninstallCrashReporter();
    Platform::stopEchoingConsole();
    Con::refuseCallsFromOtherThreads(false);
    PlatformAssert::destroy();
}

// ---- Platform services of the loop
namespace
{
struct MainLoopState
{
    std::unique_ptr<ThreadPool> globalPool;
    std::unique_ptr<TimeManager> timeManager;
    std::int32_t backgroundSleepTime = 25;
    std::int32_t processInterval = 1;
};

MainLoopState& state()
{
    static MainLoopState instance;
    return instance;
}

std::uint32_t limited(std::int32_t ms)
{
    return static_cast<std::uint32_t>(std::clamp(ms, 1, 200));
}
} // namespace

namespace MainLoop
{
void init()
{
    MainLoopState& loop = state();
    Con::addVariable(
        "$_forceAllMainThread", TypeBool, &ThreadPool::sForceAllMainThread,
        "Force all work items to execute on main thread. turns this into a single-threaded system. "
        "Primarily useful to find whether malfunctions are caused by parallel execution or not.\n"
        "@ingroup Platform");
    Con::addVariable(
        "$platform::backgroundSleepTime", TypeS32, &loop.backgroundSleepTime,
        "Controls processor time usage when the game window is out of focus.\n@ingroup Platform\n");
    Con::addVariable("$platform::timeManagerProcessInterval", TypeS32, &loop.processInterval,
                     "Controls processor time usage when the game window is in focus.\n@ingroup Platform\n");

    loop.globalPool = std::make_unique<ThreadPool>("GLOBAL", 0);
    ThreadPool::setGlobal(loop.globalPool.get());
    loop.timeManager = std::make_unique<TimeManager>();
    loop.timeManager->timeEvent.subscribe(TimeManagerEvent::DelegateSig(&StandardMainLoop::onTimeStep), 0.5f);
    bindTimeStepVariables();
}

void destroyTimeManager()
{
    state().timeManager.reset();
}

bool hasPendingWork()
{
    if (PlatformWindowManager* windows = PlatformWindowManager::find(); windows && windows->getFirstWindow())
        return true;
    // A launched program reports its end through onExecuteDone.
    if (Sim::hasQueuedEvents() || Net::hasOpenSockets() || Journal::IsPlaying() ||
        Platform::hasPendingExecutes())
        return true;
    if (gamePhase().hasPendingEvents && gamePhase().hasPendingEvents())
        return true;
    if (const TelnetConsole* console = TelnetConsole::get(); console && console->isListening())
        return true;
    const TelnetDebugger* debugger = TelnetDebugger::get();
    return debugger && (debugger->isListening() || debugger->isConnected());
}

void shutdown()
{
    MainLoopState& loop = state();
    unbindTimeStepVariables();
    destroyTimeManager();
    ThreadPool::setGlobal(nullptr);
    if (loop.globalPool)
        loop.globalPool->shutdown();
    loop.globalPool.reset();
    Con::removeVariable("$platform::timeManagerProcessInterval");
    Con::removeVariable("$platform::backgroundSleepTime");
    Con::removeVariable("$_forceAllMainThread");
    ThreadPool::sForceAllMainThread = false;
}

bool isInBackground()
{
    // Without windows there is nothing to be behind, so the loop keeps the
    // foreground pace.
    PlatformWindowManager* windows = PlatformWindowManager::find();
    if (!windows || !windows->getFirstWindow())
        return false;
    return windows->getFocusedWindow() == nullptr;
}

TimeManager* getTimeManager()
{
    return state().timeManager.get();
}

void applyTimeSettings(TimeManager& timeManager, bool isBackground)
{
    const MainLoopState& loop = state();
    timeManager.setBackgroundSleep(limited(loop.backgroundSleepTime));
    timeManager.setProcessInterval(limited(loop.processInterval));
    timeManager.setBackground(isBackground);
}
} // namespace MainLoop
