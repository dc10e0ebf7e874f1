// The script functions that choose, list and reset the light managers.
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineFunctions.h"
#include "console/runtime/stringStack.h"
#include "core/util/str.h"
#include "gfx/gfxDevice.h"
#include "lighting/lightManager.h"
#include "scene/sceneManager.h"

namespace
{
// Each script function finds a manager by name or takes the active one, then leaves the work to
// LightManager or SceneManager; without a manager it answers false or an empty string, or does
// nothing. The export headers describe the signatures and go to the ConsoleFunction of the same
// name. The two callback slots at the end start out null, are filled through their setters, and
// are described to hosts by the engine function records that hold their addresses.
const ConsoleExportHeader<bool(const char*)> kSetLightManager{"bool", "( const char *name )", ""};
const ConsoleExportHeader<bool(const char*, const char*)> kLightScene{
    "bool", "( const char *completeCallbackFn, const char *mode )", "( NULL, NULL )"};
const ConsoleExportHeader<const char*()> kGetLightManagerNames{"String", "()", ""};
const ConsoleExportHeader<const char*()> kGetActiveLightManager{"const char*", "()", ""};
const ConsoleExportHeader<void()> kResetLightManager{"void", "()", ""};

// Copies the text into storage reserved from the console, so a script function can return text
// built in a local String that is destroyed when the function ends.
const char* returnText(const char* text)
{
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
    // The extra byte, here and in the copy, carries the terminator: "Basic Lighting" has 14
    // characters and takes 15 bytes.
    char* result = Con::reserveReturnText(length + 1);
    std::memcpy(result, text, length + 1);
    return result;
}
} // namespace

ConsoleFunction(setLightManager, bool, 2, 2,
                "Finds and activates the named light manager.\n"
                "@return Returns true if the light manager is found and activated.\n@ingroup Lighting\n",
                Exported, &kSetLightManager)
{
    // Every refusal says why: scripts often choose the lighting before the
    // canvas that makes the graphics device exists.
    const char* name = argv[1].getText();
    // The tests run in this order so that the warning names the first thing that is missing: the
    // manager, then the client scene. Both are settled before the switch is tried.
    if (!LightManager::findByName(name))
    {
        Con::warnLine("setLightManager - no light manager is named \"%s\"", name);
        return false;
    }
    if (!gClientSceneGraph)
    {
        Con::warnLine("setLightManager - there is no client scene to light with \"%s\"", name);
        return false;
    }
    if (SceneManager::setClientLightManagerByName(name))
        return true;
    // The switch answers with a bare bool, so the reason is worked out afterwards: with no device
    // the canvas has not been made yet, otherwise the device is taken to have refused the manager.
    if (!GFXDevice::get())
        Con::warnLine("setLightManager - \"%s\" needs a graphics device: create the canvas first", name);
    else
        Con::warnLine("setLightManager - the graphics device cannot run \"%s\"", name);
    return false;
}

ConsoleFunction(lightScene, bool, 1, 3,
                "Regenerates the light maps of the scene. With \"forceAlways\" they are regenerated whether "
                "or not the lighting cache files can be written, with \"forceWritable\" only when they can "
                "be written; \"loadOnly\" only loads them.\n"
                "@param completeCallbackFn The script function to run when lighting is complete.\n"
                "@param mode One of \"forceAlways\", \"forceWritable\" or \"loadOnly\".\n"
                "@return Returns true if the scene lighting process was started.\n@ingroup Lighting\n",
                Exported, &kLightScene)
{
    LightManager* manager = LightManager::findActive();
    if (!manager)
        return false;
    // argv[0] is the function's own name, so argc is one more than the number of arguments:
    // lightScene("done") has argc 2 and passes "done" with a null mode.
    const char* callback = argc > 1 ? argv[1].getText() : nullptr;
    const char* mode = argc > 2 ? argv[2].getText() : nullptr;
    return manager->lightScene(callback, mode);
}

ConsoleFunction(getLightManagerNames, const char*, 1, 1,
                "Returns a tab seperated list of light manager names.\n@ingroup Lighting\n", Exported,
                &kGetLightManagerNames)
{
    String names;
    LightManager::getManagerNames(names);
    return returnText(names.c_str());
}

ConsoleFunction(getActiveLightManager, const char*, 1, 1,
                "Returns the active light manager name.\n@ingroup Lighting\n", Exported,
                &kGetActiveLightManager)
{
    LightManager* manager = LightManager::findActive();
    // The pointer leads into the manager's own name, which lives as long as the manager, so no
    // copy is made as in getLightManagerNames.
    return manager ? manager->getName() : "";
}

ConsoleFunction(resetLightManager, void, 1, 1,
                "@brief Deactivates and then activates the currently active light manager.This causes most "
                "shaders to be regenerated and is often used when global rendering changes have occured.\n"
                "@ingroup Lighting\n",
                Exported, &kResetLightManager)
{
    LightManager* manager = LightManager::findActive();
    if (!manager)
        return;
    // The scene is read before deactivate runs, so activate gets the same scene whatever
    // deactivate does to the manager's state.
    SceneManager* scene = manager->getSceneManager();
    manager->deactivate();
    manager->activate(scene);
}

// ---- Host callback slots -------------------------------------------------------

extern "C"
{
    // Exported under its plain C name, so a host can find the variable itself as well as its
    // setter.
    __attribute__((visibility("default"))) LightManagerCallbackSlot cbonLightManagerActivate = nullptr;
    __attribute__((visibility("default"))) LightManagerCallbackSlot cbonLightManagerDeactivate = nullptr;
}

QUENOR_EXPORT void set_cbonLightManagerActivate(LightManagerCallbackSlot function)
{
    // The slot holds one function, so a second call replaces the first.
    cbonLightManagerActivate = function;
}

QUENOR_EXPORT void set_cbonLightManagerDeactivate(LightManagerCallbackSlot function)
{
    cbonLightManagerDeactivate = function;
}

namespace
{
// The record gets the address of the slot, not of a function: the slot is still null when this
// static object is built, and a function set later is reached through the same address.
EngineFunctionInfo gActivateCallbackRecord(
    "onLightManagerActivate", &EngineExportScope::root(),
    "A callback called by the engine when a light manager is activated.\n@param name The name of the light "
    "manager being activated.\n@ingroup Lighting\n",
    "void onLightManagerActivate( const char *name )", "cbonLightManagerActivate",
    EngineAPI::functionTypeOf<void, const char*>(), nullptr,
    reinterpret_cast<void*>(&cbonLightManagerActivate), EngineFunctionInfo::CallbackFlag);
EngineFunctionInfo gDeactivateCallbackRecord(
    "onLightManagerDeactivate", &EngineExportScope::root(),
    "A callback called by the engine when a light manager is deactivated.\n@param name The name of the "
    "light manager being deactivated.\n@ingroup Lighting\n",
    "void onLightManagerDeactivate( const char *name )", "cbonLightManagerDeactivate",
    EngineAPI::functionTypeOf<void, const char*>(), nullptr,
    reinterpret_cast<void*>(&cbonLightManagerDeactivate), EngineFunctionInfo::CallbackFlag);
} // namespace
