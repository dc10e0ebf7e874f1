// The light-manager registry and the sun.
#include "lighting/lightManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
std::vector<LightManager*>& registry()
{
    static std::vector<LightManager*> sManagers;
    return sManagers;
}
} // namespace

LightManager::LightManager(const char* name, const char* id) : mName(name ? name : ""), mId(id ? id : "")
{
    registry().push_back(this);
}

LightManager::~LightManager()
{
    auto& managers = registry();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void LightManager::activate(SceneManager* sceneManager)
{
    mSceneManager = sceneManager;
    activationSignal().notify(getName(), true);
}

void LightManager::deactivate()
{
    mSceneManager = nullptr;
    activationSignal().notify(getName(), false);
}

LightManager::ActivationSignal& LightManager::activationSignal()
{
    static ActivationSignal sSignal;
    return sSignal;
}

LightManager* LightManager::findByName(const char* name)
{
    if (!name)
        return nullptr;
    for (LightManager* manager : registry())
        if (std::strcmp(manager->getName(), name) == 0)
            return manager;
    return nullptr;
}

LightManager* LightManager::findActive()
{
    for (LightManager* manager : registry())
        if (manager->isActive())
            return manager;
    return nullptr;
}

LightInfo* LightManager::getSpecialLight(SpecialLightType type, bool create)
{
    if (type != slSunLightType)
        return nullptr;
    if (!mHasSun && create)
        mHasSun = true;
    return mHasSun ? &mSun : nullptr;
}

DeviceLight LightInfo::toDeviceLight() const
{
    DeviceLight light;
    light.kind = static_cast<DeviceLight::Kind>(type);
    light.position = position;
    light.direction = direction;
    light.color = color;
    light.ambient = ambient;
    return light;
}
