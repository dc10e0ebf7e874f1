// Registration of scene objects and the "Scene" module.
#include "scene/sceneManager.h"

#include "core/module.h"
#include "scene/sceneObject.h"

SceneManager* gClientSceneGraph = nullptr;
SceneManager* gServerSceneGraph = nullptr;

SceneManager::SceneManager(bool isClient) : mIsClient(isClient) {}

bool SceneManager::registerSceneObject(SceneObject* object)
{
    if (!object)
        return false;
    object->setSceneManager(this);
    getContainer()->addObject(object);
    return object->onAddedToScene();
}

void SceneManager::unregisterSceneObject(SceneObject* object)
{
    if (!object)
        return;
    object->onRemovedFromScene();
    if (SceneContainer* container = object->getContainer())
        container->removeObject(object);
    object->setSceneManager(nullptr);
}

void SceneManager::notifyObjectChanged(SceneObject* object)
{
    if (SceneContainer* container = object ? object->getContainer() : nullptr)
        container->checkBins(object);
}

namespace _Scene
{
struct _ModuleInst final : Module
{
    Dependency mAfterSim{this, ModeInitialize, Dependency::DependencyAfter, "Sim"};
    Dependency mBeforeSim{this, ModeShutdown, Dependency::DependencyBefore, "Sim"};
    const char* getName() const override { return "Scene"; }
    void initialize() override
    {
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
    }
    void shutdown() override
    {
        delete gClientSceneGraph;
        gClientSceneGraph = nullptr;
        delete gServerSceneGraph;
        gServerSceneGraph = nullptr;
    }
} gModuleInst;
} // namespace _Scene
