// The "3D" module and its per-iteration handler.
#include "qnr/module3DProcessHandler.h"

#include <memory>

#include "core/module.h"
#include "core/process.h"
#include "materials/materialManager.h"
#include "qnr/sfx3DWorld.h"

Module3DProcessHandler::Module3DProcessHandler()
{
    Process::notifyProcess(
        Process::ProcessSignal::DelegateSig::fromMethod<&Module3DProcessHandler::process>(this), 0.75f);
}

Module3DProcessHandler::~Module3DProcessHandler()
{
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

namespace _3D
{
struct _ModuleInst final : Module
{
    Dependency mAfterMaterials{this, ModeInitialize, Dependency::DependencyAfter, "MaterialManager"};
    const char* getName() const override { return "3D"; }
    void initialize() override { mHandler = std::make_unique<Module3DProcessHandler>(); }
    void shutdown() override { mHandler.reset(); }
    std::unique_ptr<Module3DProcessHandler> mHandler;
} gModuleInst;
} // namespace _3D
