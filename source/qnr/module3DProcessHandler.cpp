// The "3D" module's per-iteration handler.
#include "qnr/module3DProcessHandler.h"

#include "core/process.h"
#include "materials/materialManager.h"
#include "qnr/sound/sfx3DWorld.h"

// Holds the process subscription for as long as the handler exists; every signal moves the
// material clock first and then the 3D sound world, skipping whichever does not exist.
Module3DProcessHandler::Module3DProcessHandler()
{
    Process::notifyProcess(
        Process::ProcessSignal::DelegateSig::fromMethod<&Module3DProcessHandler::process>(this), 0.75f);
}

Module3DProcessHandler::~Module3DProcessHandler()
{
    // Must name the same method and object as the constructor's delegate to match it.
    Process::processSignal().removeDelegate(
        Process::ProcessSignal::DelegateSig::fromMethod<&Module3DProcessHandler::process>(this));
}

void Module3DProcessHandler::process()
{
    if (MaterialManager* manager = MaterialManager::get())
        manager->updateTime();
    if (gSFX3DWorld)
        gSFX3DWorld->update();
}
