// One step of simulated time per time event: real-time events, the server
// and client simulations with their packets, sound and the frame rate.
#include <algorithm>

#include "app/gamePhase.h"
#include "app/mainLoop.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "core/iTickable.h"
#include "core/processList.h"
#include "core/util/journal/journal.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/video/videoCapture.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "sfx/sfxSystem.h"
#include "sim/netInterface.h"
#include "util/fpsTracker.h"

namespace
{
constexpr std::uint32_t kLongestStepMs = 1024;
constexpr std::uint32_t kSkippedFrameMs = 32;
// The most simulated time one step may cover, whatever $timeScale or $timeAdvance ask.
constexpr std::uint32_t kLongestSimulatedStepMs = 60000;

struct TimeStepSettings
{
    float timeScale = 1.0f;
    std::int32_t timeAdvance = 0;
    std::int32_t frameSkip = 0;
};

TimeStepSettings& timeStepSettings()
{
    static TimeStepSettings settings;
    return settings;
}

std::uint32_t timeDeltaFor(std::uint32_t elapsedMs)
{
    TimeStepSettings& settings = timeStepSettings();
    // Time never runs backwards; a negative advance would wrap to weeks.
    if (settings.timeAdvance < 0)
    {
        Con::errorLine("$timeAdvance - %d is negative; time steps use $timeScale", settings.timeAdvance);
        settings.timeAdvance = 0;
    }
    if (settings.timeAdvance != 0)
        return std::min(static_cast<std::uint32_t>(settings.timeAdvance), kLongestSimulatedStepMs);
    // A negative or absurd scale must not walk the simulation through days in one step.
    const double scaled = static_cast<double>(elapsedMs) * static_cast<double>(settings.timeScale);
    return static_cast<std::uint32_t>(std::clamp(scaled, 0.0, double(kLongestSimulatedStepMs)));
}
} // namespace

void StandardMainLoop::onTimeStep(std::int32_t elapsedMs)
{
    // A video being recorded moves on by exactly one of its frames a step,
    // however long the step took, unless a journal replays the timing.
    if (VideoCapture* capture = VideoCapture::get();
        capture && capture->isRecording() && !Journal::IsPlaying())
        elapsedMs = static_cast<std::int32_t>(capture->msUntilNextFrame());
    const std::uint32_t elapsed =
        std::min(static_cast<std::uint32_t>(std::max(elapsedMs, 0)), kLongestStepMs);
    std::uint32_t timeDelta = timeDeltaFor(elapsed);
    Platform::advanceTime(elapsed);

    if (gamePhase().checkEvents)
        gamePhase().checkEvents();

    if (timeStepSettings().frameSkip != 0 && timeDelta > kSkippedFrameMs)
        timeDelta = kSkippedFrameMs;

    NetInterface* net = NetInterface::get();
    const bool serverTicked = serverProcess(timeDelta);
    if (serverTicked && net)
        net->sendServerPackets();
    Con::setVariableText("$pref::hasServerTicked", serverTicked ? "1" : "0");

    Sim::advanceTime(timeDelta);

    const bool clientTicked = clientProcess(timeDelta);
    Con::setVariableText("$pref::hasClientTicked", clientTicked ? "1" : "0");
    if (clientTicked && net)
        net->sendClientPackets();
    if (net)
        net->checkTimeouts();

    FPSTracker::get().update();
    // Released textures linger a few seconds so that a quick re-request
    // costs no loading; the step ends their wait.
    if (GFXDevice* device = GFXDevice::get(); device && device->getTextureManager())
        device->getTextureManager()->purgeReleasedTextures(5);
    Con::setVariableFloat("$Sim::Time", static_cast<float>(Platform::getVirtualMilliseconds()) / 1000.0f);
}

bool StandardMainLoop::serverProcess(std::uint32_t timeDelta)
{
    return gServerProcessList ? gServerProcessList->advanceTime(timeDelta) : false;
}

bool StandardMainLoop::clientProcess(std::uint32_t timeDelta)
{
    const bool ticked = gClientProcessList ? gClientProcessList->advanceTime(timeDelta) : false;
    ITickable::advanceAll(timeDelta);
    // The lag flag is judged before this step's packets go and come.
    if (GameConnection* connection = GameConnection::getConnectionToServer())
        connection->updateLagState();
    // Sound follows the client objects it places.
    if (SFXSystem* sound = SFXSystem::getSingleton())
        sound->update();
    return ticked;
}

namespace MainLoop
{
void bindTimeStepVariables()
{
    TimeStepSettings& settings = timeStepSettings();
    settings = TimeStepSettings{};
    Con::addVariable("$timeScale", TypeF32, &settings.timeScale, "Animation time scale.\n@ingroup platform");
    Con::addVariable(
        "$timeAdvance", TypeS32, &settings.timeAdvance,
        "When not 0, the fixed number of milliseconds each time step advances.\n@ingroup platform");
    Con::addVariable("$frameSkip", TypeS32, &settings.frameSkip,
                     "When not 0, a time step advances the simulation by at most 32 ms.\n@ingroup platform");
}

void unbindTimeStepVariables()
{
    Con::removeVariable("$frameSkip");
    Con::removeVariable("$timeAdvance");
    Con::removeVariable("$timeScale");
    timeStepSettings() = TimeStepSettings{};
}
} // namespace MainLoop
