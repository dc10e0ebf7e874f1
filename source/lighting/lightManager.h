// LightInfo, LightInfoEx and LightManager: one light as light objects fill it
// in and renderers read it, the extension records a lighting system hangs on
// a light, and the lighting systems ("Advanced Lighting" / "ADVLM", "Basic
// Lighting" / "BLM") with the registry that knows them by name and keeps at
// most one of them active. Each frame the scene asks the active manager to
// collect the lights of the visible objects, renders, then clears them.
//
// Contract: main thread only. Manager names ignore case; a second manager of
// a taken name is not registered. Lookups of unknown names answer null.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "gfx/gfxDevice.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

class BitStream;
class GFXShaderConstBuffer;
class GFXShaderConstHandle;
class Material;
class RenderBinManager;
class ProcessedMaterial;
class SceneLightingInterfaceSet;
class SceneManager;
class SceneObject;
class SceneRenderState;
class ViewFrustum;
struct MaterialSceneData;
struct PassConstHandles;

/// A host's function for the global light-manager callbacks (manager name).
using LightManagerCallbackSlot = void (*)(const char* name);
extern "C"
{
    /// Set by a host through set_cbonLightManagerActivate / ...Deactivate;
    /// the engine then calls them instead of the script functions.
    extern LightManagerCallbackSlot cbonLightManagerActivate;
    extern LightManagerCallbackSlot cbonLightManagerDeactivate;
    void set_cbonLightManagerActivate(LightManagerCallbackSlot function);
    void set_cbonLightManagerDeactivate(LightManagerCallbackSlot function);
}

/// The slot of a kind of light extension record in a light's list.
using LightInfoExKind = std::uint32_t;

/// A record a lighting system keeps on every light.
class LightInfoEx
{
public:
    virtual ~LightInfoEx() = default;
    virtual LightInfoExKind getKind() const = 0;
    virtual void copyFrom(const LightInfoEx* other) {}
    virtual void packUpdate(BitStream* stream) const {}
    virtual void unpackUpdate(BitStream* stream) {}

    /// The kind of that name: kinds are numbered 0, 1, 2 ... in the order
    /// they are first asked for; the same name always gives the same kind.
    static LightInfoExKind kindOf(const char* name);
};

/// One light. Owned by whoever made it; owns its extension records.
struct LightInfo
{
    enum Type : std::int32_t
    {
        Point = 0,
        Spot = 1,
        Vector = 2,
        Ambient = 3,
    };

    LightInfo() = default;
    ~LightInfo() { deleteAllExtensions(); }
    LightInfo(const LightInfo&) = delete;
    LightInfo& operator=(const LightInfo&) = delete;

    Type getType() const { return mType; }
    void setType(Type type) { mType = type; }
    const ColorF& getColor() const { return mColor; }
    void setColor(const ColorF& color) { mColor = color; }
    float getBrightness() const { return mBrightness; }
    void setBrightness(float brightness) { mBrightness = brightness; }
    const ColorF& getAmbient() const { return mAmbient; }
    void setAmbient(const ColorF& ambient) { mAmbient = ambient; }
    const MatrixF& getTransform() const { return mTransform; }
    void setTransform(const MatrixF& transform) { mTransform = transform; }
    /// The translation column of the transform.
    Point3F getPosition() const { return mTransform.getPosition(); }
    void setPosition(const Point3F& position) { mTransform.setPosition(position); }
    /// The second (forward) column of the transform.
    Point3F getDirection() const;
    /// Turns the transform so that its forward column is the normalised
    /// direction; the position stays.
    void setDirection(const Point3F& direction);
    const Point3F& getRange() const { return mRange; }
    void setRange(const Point3F& range) { mRange = range; }
    void setRange(float range) { mRange.set(range, range, range); }
    float getInnerConeAngle() const { return mInnerConeAngle; }
    void setInnerConeAngle(float degrees) { mInnerConeAngle = degrees; }
    float getOuterConeAngle() const { return mOuterConeAngle; }
    void setOuterConeAngle(float degrees) { mOuterConeAngle = degrees; }
    bool getCastShadows() const { return mCastShadows; }
    void setCastShadows(bool cast) { mCastShadows = cast; }
    std::uint32_t getShadowFreeTypes() const { return mShadowFreeTypes; }
    void setShadowFreeTypes(std::uint32_t mask) { mShadowFreeTypes = mask; }
    std::int32_t getStaticRefreshInterval() const { return mStaticRefreshInterval; }
    void setStaticRefreshInterval(std::int32_t ms) { mStaticRefreshInterval = ms; }
    std::int32_t getDynamicRefreshInterval() const { return mDynamicRefreshInterval; }
    void setDynamicRefreshInterval(std::int32_t ms) { mDynamicRefreshInterval = ms; }
    float getPriority() const { return mPriority; }
    void setPriority(float priority) { mPriority = priority; }
    float getScore() const { return mScore; }
    void setScore(float score) { mScore = score; }

    /// Stores the record in its kind's slot, deleting a record already
    /// there; the light owns it.
    void addExtension(LightInfoEx* extension);
    /// The record of that kind, or null.
    LightInfoEx* getExtension(LightInfoExKind kind) const;
    void deleteAllExtensions();
    std::uint32_t getExtensionSlotCount() const { return static_cast<std::uint32_t>(mExtensions.size()); }
    /// Every record in kind order writes (reads) itself.
    void packExtensions(BitStream* stream) const;
    void unpackExtensions(BitStream* stream);

    /// The light as the device's fixed-function light, kind for kind, with
    /// the colour times the brightness.
    DeviceLight toDeviceLight() const;
    /// A spot light's perspective projection times the inverse transform;
    /// the inverse transform for every other kind.
    MatrixF worldToLightProjection() const;

private:
    Type mType = Vector;
    ColorF mColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mBrightness = 1.0f;
    ColorF mAmbient{0.0f, 0.0f, 0.0f, 1.0f};
    MatrixF mTransform{true};
    Point3F mRange{1.0f, 1.0f, 1.0f};
    float mInnerConeAngle = 90.0f;
    float mOuterConeAngle = 90.0f;
    bool mCastShadows = false;
    std::uint32_t mShadowFreeTypes = 0;
    std::int32_t mStaticRefreshInterval = 250;
    std::int32_t mDynamicRefreshInterval = 8;
    std::vector<LightInfoEx*> mExtensions;
    float mPriority = 1.0f;
    float mScore = 0.0f;
};

class LightManager
{
public:
    enum SpecialLightType
    {
        slSunLightType = 0,
        slSpecialLightTypesCount = 1,
    };

    /// Registers the manager under its name unless the name is taken.
    LightManager(const char* name, const char* id);
    virtual ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    /// The registered manager of that name (case ignored), or null.
    static LightManager* findByName(const char* name);
    /// The active manager, or null.
    static LightManager* findActive();
    /// Appends every registered manager's name followed by a tab.
    static void getManagerNames(String& out);
    /// A light with the defaults and the records of every registered
    /// manager. The caller owns it.
    static LightInfo* newLightInfo();
    /// Adds the light fields of every lighting system to the class that is
    /// registering its fields (the light object classes call it).
    static void addAllLightFields();

    /// A lighting system's light fields, added to the class that is
    /// registering its fields. Classes register their fields when the
    /// console starts, before any manager is made, so the hook is a plain
    /// function of the manager's class and needs no manager.
    using LightFieldsHook = void (*)();
    /// A static object beside a manager class that has light fields; the
    /// hooks run in the order they were registered.
    struct LightFieldsRegistration
    {
        explicit LightFieldsRegistration(LightFieldsHook hook);
    };

    const char* getName() const { return mName.c_str(); }
    const char* getId() const { return mId.c_str(); }
    SceneManager* getSceneManager() const { return mSceneManager; }

    /// Whether the device can run this lighting system.
    virtual bool checkDeviceSupport() = 0;
    /// Becomes the active manager of that scene and raises the script
    /// callback "onLightManagerActivate". Concrete managers run this first
    /// and end by raising the activation signal with their id and true.
    virtual void activate(SceneManager* sceneManager);
    /// Raises "onLightManagerDeactivate" (unless the engine is shutting
    /// down), stops being active and clears the frame lights.
    virtual void deactivate();
    /// The sun when one is set, else a default light made on first use.
    virtual LightInfo* getDefaultLight();
    /// The special light; without one the default light when useDefault is
    /// set, else null.
    virtual LightInfo* getSpecialLight(SpecialLightType type, bool useDefault = false);
    /// Stores the special light; a sun is first placed 10000 units against
    /// its direction from the cull position with a range of 2000000, and is
    /// added to the frame lights.
    virtual void setSpecialLight(SpecialLightType type, LightInfo* light);
    virtual void addFrameLight(LightInfo* light, SceneObject* owner = nullptr);
    /// Removes every occurrence; removing the sun clears its slot.
    virtual void removeFrameLight(LightInfo* light);
    virtual void registerShadowLight(LightInfo*) {}
    virtual void unregisterShadowLight(LightInfo*) {}
    /// Asks the light objects of the scene (those in the frustum and the
    /// control object, or all of them for static lighting or without a
    /// frustum) to add their lights.
    virtual void collectSceneLights(const ViewFrustum* frustum, bool staticLighting);
    /// Clears the sun slot and the frame lights.
    virtual void clearFrameLights();
    /// Sets the lighting constants of one pass of a processed material
    /// (definition may be null).
    virtual void applyPassLightConstants(ProcessedMaterial* material, const Material* definition,
                                         const MaterialSceneData& sceneData, SceneRenderState* state,
                                         std::uint32_t pass, GFXShaderConstBuffer* buffer) = 0;
    /// Offered every texture unit of a pass before the material binds it
    /// (kind is the unit's StageTexKind); true when the manager bound it.
    virtual bool bindLightTexture(const MaterialSceneData& sceneData, std::int32_t kind, std::uint32_t unit,
                                  GFXShaderConstBuffer* buffer, PassConstHandles* handles) = 0;
    /// The lighting systems of static scene lighting, made on first request.
    SceneLightingInterfaceSet* getLightingInterfaces();
    /// Starts static scene lighting with the mode's flags ("forceAlways",
    /// "forceWritable", "loadOnly", case ignored); false when it could not
    /// start.
    virtual bool lightScene(const char* completeCallback, const char* mode);
    virtual bool isActive() const { return mActive; }
    /// Hangs this system's records on a new light.
    virtual void attachLightExtensions(LightInfo* light) = 0;

    /// The first bin of the scene's diffuse pass that takes "PrePass"
    /// instances, or null.
    RenderBinManager* findPrePassBin();

    const std::vector<LightInfo*>& getFrameLights() const { return mFrameLights; }
    const Point3F& getCullPosition() const { return mCullPosition; }

    /// Fills the forward-lighting constants of a pass from the first four
    /// lights of the scene data and sets the ambient colour.
    static void setFourLightConstants(const MaterialSceneData& sceneData, GFXShaderConstHandle* positions,
                                      GFXShaderConstHandle* diffuse, GFXShaderConstHandle* ambient,
                                      GFXShaderConstHandle* invRangeSq, GFXShaderConstHandle* spotDirections,
                                      GFXShaderConstHandle* spotAngles, GFXShaderConstHandle* spotFalloffs,
                                      GFXShaderConstBuffer* buffer);

    /// (manager id, activating): raised by concrete managers at the end of
    /// their activation and deactivation; materials and shader data rebuild
    /// on it.
    using ActivationSignal = Signal<void(const char* id, bool activate)>;
    static ActivationSignal& activationSignal();

private:
    LightInfo* mDefaultLight = nullptr;
    SceneLightingInterfaceSet* mLightingInterfaces = nullptr;
    std::vector<LightInfo*> mFrameLights;
    LightInfo* mSpecialLights[slSpecialLightTypesCount] = {};
    Point3F mCullPosition{0.0f, 0.0f, 0.0f};
    String mName;
    String mId;
    bool mActive = false;
    SceneManager* mSceneManager = nullptr;
};
