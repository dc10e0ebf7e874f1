// The script functions that drive the physics plug-in, its debug drawing and
// the physics variables.
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/stringStack.h"
#include "core/module.h"
#include "qnr/physics/physicsPlugin.h"
#include "qnr/physics/physicsWorld.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
/// Draws the server world, else the client world, in diffuse passes.
void drawPhysicsDebug(SceneManager*, const SceneRenderState* state)
{
    // The plug-in is looked up at each draw, so a subscription that outlives its plug-in draws
    // nothing instead of using a stale pointer.
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    if (!plugin || !state || !state->isDiffusePass())
        return;
    PhysicsWorld* world = plugin->getWorld("server");
    if (!world)
        world = plugin->getWorld("client");
    if (world)
        world->debugDraw(state);
}

// Builds an equal delegate on each call, which lets removeDelegate find the one subscribed by an
// earlier physicsDebugDraw.
SceneManager::RenderSignal::DelegateSig debugDrawDelegate()
{
    return SceneManager::RenderSignal::DelegateSig(&drawPhysicsDebug);
}

struct PhysicsVariablesModule final : Module
{
    // Makes the module initialise after the one named "Sim".
    Dependency mAfterSim{this, ModeInitialize, Dependency::DependencyAfter, "Sim"};
    const char* getName() const override { return "Physics"; }
    void initialize() override
    {
        // The variables are bound to the statics by address, so a script assignment changes the
        // plug-in's setting directly, with no callback to tell an active plug-in about it.
        Con::addVariable("$Physics::isSinglePlayer", TypeBool, &PhysicsPlugin::smSinglePlayer,
                         "@brief Informs the physics simulation if only a single player exists.\n\n"
                         "If true, optimizations will be implemented to better cater to a single player "
                         "environmnent.\n\n@ingroup Physics\n");
        Con::addVariable("$pref::Physics::threadCount", TypeS32, &PhysicsPlugin::smThreadCount,
                         "@brief Number of threads to use in a single pass of the physics engine.\n\n"
                         "Defaults to 2 if not set.\n\n@ingroup Physics\n");
    }
    void shutdown() override {}
} gPhysicsVariablesModule;
} // namespace

ConsoleFunction(physicsPluginPresent, bool, 1, 0,
                "@brief Returns true if a physics plugin exists and is initialized.\n\n@ingroup Physics")
{
    // Reports that a plug-in is active; it says nothing about whether a world has been created or
    // is simulating.
    return PhysicsPlugin::isPresent();
}

// The argument count includes the function's own name, so argc is 1 for a bare physicsInit() and
// the name "default" is used. If that name is not registered, activate falls back to another
// back-end, so true does not prove that the requested library was chosen.
ConsoleFunction(physicsInit, bool, 1, 2, "(library = \"default\")\n@ingroup Physics")
{
    return PhysicsPlugin::activate(argc > 1 ? String(argv[1].getText()) : String("default"));
}

// Does nothing without an active plug-in, so calling it twice in a row is harmless once the first
// call has cleared the pointer.
ConsoleFunction(physicsDestroy, void, 1, 0, "@ingroup Physics")
{
    if (PhysicsPlugin* plugin = PhysicsPlugin::getSingleton())
        plugin->destroy();
}

// Returns false both when no plug-in is active and when the plug-in could not create the world.
ConsoleFunction(physicsInitWorld, bool, 2, 2, "(worldName)\n@ingroup Physics")
{
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    return plugin && plugin->initWorld(argv[1].getText());
}

// The plug-in decides what ending a world involves; the base version just forgets its name.
ConsoleFunction(physicsDestroyWorld, void, 2, 2, "(worldName)\n@ingroup Physics")
{
    if (PhysicsPlugin* plugin = PhysicsPlugin::getSingleton())
        plugin->destroyWorld(argv[1].getText());
}

// Start and stop go through the same plug-in call with opposite flags and apply to the named
// world.
ConsoleFunction(physicsStartSimulation, void, 2, 2, "(worldName)\n@ingroup Physics")
{
    if (PhysicsPlugin* plugin = PhysicsPlugin::getSingleton())
        plugin->setSimulationEnabled(argv[1].getText(), true);
}

ConsoleFunction(physicsStopSimulation, void, 2, 2, "(worldName)\n@ingroup Physics")
{
    if (PhysicsPlugin* plugin = PhysicsPlugin::getSingleton())
        plugin->setSimulationEnabled(argv[1].getText(), false);
}

// Takes no world name: the answer is for the plug-in as a whole, and false when there is none.
ConsoleFunction(physicsSimulationEnabled, bool, 1, 0, "@ingroup Physics")
{
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    return plugin && plugin->isSimulationEnabled();
}

// Passes the number on unchecked, so the range a scale may have is up to the back-end.
ConsoleFunction(physicsSetTimeScale, void, 2, 2,
                "(scale)\n@brief Sets the time scale of the physics simulation.\n@ingroup Physics")
{
    if (PhysicsPlugin* plugin = PhysicsPlugin::getSingleton())
        plugin->setTimeScale(argv[1].getFloat());
}

// A result of 0 can mean that no plug-in is active, not just that time is scaled to 0.
ConsoleFunction(physicsGetTimeScale, float, 1, 0, "@ingroup Physics")
{
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    return plugin ? plugin->getTimeScale() : 0.0f;
}

ConsoleFunction(physicsStoreState, void, 1, 0,
                "@brief Used to send a signal to objects in the physics simulation that they should store "
                "their current state for later restoration, such as when the editor is closed.\n"
                "@ingroup Physics")
{
    // Raised straight on the shared signal, so subscribers are told to store even when no plug-in
    // is active.
    PhysicsPlugin::getPhysicsResetSignal().notify(PhysicsResetEvent_Store);
}

ConsoleFunction(physicsRestoreState, void, 1, 0,
                "@brief Used to send a signal to objects in the physics simulation that they should restore "
                "their saved state, such as when the editor is opened.\n@ingroup Physics")
{
    // Unlike storing, restoring goes through the plug-in, because a back-end can override
    // restoreState to put its worlds back before the objects are signalled. Without a plug-in no
    // restore signal is raised.
    if (PhysicsPlugin* plugin = PhysicsPlugin::getSingleton())
        plugin->restoreState();
}

ConsoleFunction(physicsDebugDraw, void, 2, 2, "(enable)\n@ingroup Physics")
{
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    if (!plugin)
        return;
    const bool enable = argv[1].getBool();
    // Removing first keeps at most one subscription: enabling twice would otherwise draw the world
    // twice in each pass. For a call that disables, this removal is all that is needed.
    SceneManager::getPostRenderSignal().removeDelegate(debugDrawDelegate());
    if (enable)
        SceneManager::getPostRenderSignal().subscribe(debugDrawDelegate(), 0.5f);
    // Told on each call, even if the setting has not changed, so an override has to cope with
    // repeated values.
    plugin->onDebugDrawEnabled(enable);
}
