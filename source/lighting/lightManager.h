// LightManager: the lighting system a scene renders with ("ADVLM" advanced,
// "BLM" basic). The scene asks it to register the lights of a frustum before
// a render and release them afterwards, and takes the sun's ambient colour
// as its ambient target outside zones that have their own.
//
// Contract: main thread only. Managers register themselves by name for the
// life of the object; lookups of unknown names answer null.
#pragma once

#include <string>

#include "core/util/tSignal.h"
#include "gfx/gfxDevice.h"
#include "math/mColor.h"
#include "math/mPoint3.h"

class GFXShaderConstBuffer;
class Material;
class ProcessedMaterial;
class SceneManager;
class SceneRenderState;
class ViewFrustum;
struct MaterialSceneData;
struct PassConstHandles;

/// The part of a light the scene and the materials read.
struct LightInfo
{
    enum Type : std::int32_t
    {
        Point = 0,
        Spot = 1,
        Vector = 2,
        Ambient = 3,
    };

    Type type = Vector;
    ColorF color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorF ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F direction{0.0f, 0.0f, -1.0f};

    /// The light as the device's fixed-function light, kind for kind.
    DeviceLight toDeviceLight() const;
};

class LightManager
{
public:
    enum SpecialLightType
    {
        slSunLightType = 0,
    };

    /// Registers the manager under its name (and id text).
    LightManager(const char* name, const char* id);
    virtual ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    /// The registered manager of that name, or null.
    static LightManager* findByName(const char* name);
    /// The first registered manager lighting a scene, or null.
    static LightManager* findActive();

    const char* getName() const { return mName.c_str(); }
    const char* getId() const { return mId.c_str(); }
    bool isActive() const { return mSceneManager != nullptr; }
    SceneManager* getSceneManager() const { return mSceneManager; }

    /// Whether the manager can light that scene; the default accepts any.
    virtual bool isCompatible(SceneManager*) const { return true; }
    /// Raises the activation signal with the name and true.
    virtual void activate(SceneManager* sceneManager);
    /// Raises the activation signal with the name and false.
    virtual void deactivate();

    /// (manager name, activating): raised when a manager is activated or
    /// deactivated; materials and shader data rebuild on it.
    using ActivationSignal = Signal<void(const char* name, bool activate)>;
    static ActivationSignal& activationSignal();

    virtual void registerGlobalLights(const ViewFrustum* frustum, bool staticLighting) {}
    virtual void unregisterAllLights() {}

    /// Offered every texture unit of a pass before the material binds it
    /// (kind is the unit's StageTexKind); true when the manager bound the
    /// unit itself. The default binds nothing.
    virtual bool bindLightTexture(const MaterialSceneData& sceneData, std::int32_t kind, std::uint32_t unit,
                                  GFXShaderConstBuffer* buffer, PassConstHandles* handles)
    {
        return false;
    }
    /// Sets the lighting constants of one pass of a processed material
    /// (definition may be null); the default sets nothing.
    virtual void applyPassLightConstants(ProcessedMaterial* material, const Material* definition,
                                         const MaterialSceneData& sceneData, SceneRenderState* state,
                                         std::uint32_t pass, GFXShaderConstBuffer* buffer)
    {
    }

    /// The special light, made on the first request when create is set;
    /// null otherwise.
    virtual LightInfo* getSpecialLight(SpecialLightType type, bool create = true);

private:
    std::string mName;
    std::string mId;
    SceneManager* mSceneManager = nullptr;
    LightInfo mSun;
    bool mHasSun = false;
};
