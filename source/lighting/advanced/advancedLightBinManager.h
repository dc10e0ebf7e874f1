// The light bin of the advanced (deferred) lighting, registered as
// "AL_LightBinMgr" while that lighting is active. It takes no render
// instances: each frame the light manager hands it the frame's point and
// spot lights, and when the diffuse pass reaches it, it draws the sun as a
// quad at the far plane, every point light as a sphere and every spot light
// as a cone into its target, the light buffer published as "lightinfo".
// Each light is drawn with a light material of its (type, shadow, cookie)
// combination, compiled once and cached until a shadow setting changes.
//
// Contract: main thread only. A bin made from script has no light manager
// and draws nothing. Whether light maps go into the light buffer during the
// pre-pass is the bin's flag, which lit surfaces read.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "lighting/lightManager.h"
#include "math/mMatrix.h"
#include "math/mPoint4.h"
#include "renderInstance/renderTexTargetBinManager.h"

class AdvancedLightBufferConditioner;
class AdvancedLightManager;
class GFXVertexLayout;
class LightMatInstance;
class LightShadowMap;
class MaterialParameterHandle;
class SceneRenderState;
class ShadowMapManager;
struct MaterialSceneData;
struct ShaderMacro;

class AdvancedLightBinManager : public RenderTexTargetBinManager
{
    using Parent = RenderTexTargetBinManager;

public:
    static ConcreteClassRep<AdvancedLightBinManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// How the light shaders filter shadow maps.
    enum ShadowFilterMode : std::int32_t
    {
        ShadowFilterNone = 0,
        SoftShadow = 1,
        SoftShadowHighQuality = 2,
    };

    /// The compiled light material of one (light type, shadow type, cookie)
    /// combination and the handles of its constants. Without an instance
    /// (the material was not found) it counts as absent: nothing is set or
    /// drawn with it.
    struct LightMaterialInfo
    {
        /// Logs "MaterialManager: Unable to find material '%s'" when no
        /// Material of that name exists.
        LightMaterialInfo(const String& matName, const GFXVertexLayout* vertexLayout,
                          const Vector<ShaderMacro>& macros);
        ~LightMaterialInfo();
        LightMaterialInfo(const LightMaterialInfo&) = delete;
        LightMaterialInfo& operator=(const LightMaterialInfo&) = delete;

        /// The light's colour (alpha its luminance x alpha), brightness and,
        /// by type, direction, ambient, position, range, attenuation and
        /// cone in the view space worldToCamera gives.
        void applyLightConstants(const LightInfo* light, const SceneRenderState* state,
                                 const MatrixF& worldToCamera);
        /// Near and far distances and the far plane, world and view space
        /// planes as (normal, d).
        void applyViewConstants(float zNear, float zFar, const Point3F& eyePos, const Point4F& farPlane,
                                const Point4F& vsFarPlane);

        std::unique_ptr<LightMatInstance> matInstance;

        MaterialParameterHandle* zNearFarInvNearFar = nullptr;
        MaterialParameterHandle* farPlane = nullptr;
        MaterialParameterHandle* vsFarPlane = nullptr;
        MaterialParameterHandle* negFarPlaneDotEye = nullptr;
        MaterialParameterHandle* lightPosition = nullptr;
        MaterialParameterHandle* lightDirection = nullptr;
        MaterialParameterHandle* lightColor = nullptr;
        MaterialParameterHandle* lightBrightness = nullptr;
        MaterialParameterHandle* lightAttenuation = nullptr;
        MaterialParameterHandle* lightRange = nullptr;
        MaterialParameterHandle* lightAmbient = nullptr;
        MaterialParameterHandle* lightTrilight = nullptr;
        MaterialParameterHandle* lightSpotParams = nullptr;
    };

    /// One light of the frame and what it is drawn with.
    struct BinnedLight
    {
        LightInfo* light = nullptr;
        LightShadowMap* shadowMap = nullptr;
        LightShadowMap* dynamicShadowMap = nullptr;
        LightMaterialInfo* lightMaterial = nullptr;
        GFXPrimitiveBuffer* primBuffer = nullptr;
        GFXVertexBuffer* vertBuffer = nullptr;
        std::uint32_t numPrims = 0;
    };

    /// No shadow: the value only this bin uses beside the ShadowType ones.
    static constexpr std::int32_t NoShadow = -1;

    /// Type "LightInfo", orders 1 and 1, 256 x 256 following the window,
    /// one entry; publishes "lightinfo" with a light buffer conditioner for
    /// the format.
    AdvancedLightBinManager(AdvancedLightManager* lightManager = nullptr,
                            ShadowMapManager* shadowManager = nullptr,
                            GFXFormat lightBufferFormat = GFXFormatR8G8B8A8);
    ~AdvancedLightBinManager() override;

    /// The registered light bin, or null while the advanced lighting is off.
    static AdvancedLightBinManager* find();
    /// Binds the three shadow settings as script variables.
    static void consoleInit();

    // ---- Bin operations --------------------------------------------------
    void sort() override {}
    /// Clears the light buffer (unless light maps are in it) and draws the
    /// sun and the frame's lights into it.
    void render(SceneRenderState* state) override;
    /// The frame's lights are emptied by the light manager instead.
    void clear() override {}
    /// The base's, then the viewport follows the device's.
    bool setTargetSize(const Point2I& size) override;

    // ---- Lights ------------------------------------------------------------
    /// Point lights go to the front of the frame list, the others to its
    /// back.
    void addLight(LightInfo* light);
    const std::vector<BinnedLight>& getLights() const { return mLightBin; }
    std::uint32_t getNumLights() const { return static_cast<std::uint32_t>(mLightBin.size()); }
    std::uint32_t getCulledCount() const { return mNumLightsCulled; }
    /// Empties the frame list and the culled count.
    void clearAllLights();

    /// The cached material of the combination, made on first request; null
    /// for a type without a material name.
    LightMaterialInfo* findLightMaterial(LightInfo::Type type, std::int32_t shadowType, bool useCookie);
    /// Deletes every cached light material.
    void dropLightMaterials();
    std::uint32_t getLightMaterialCount() const { return static_cast<std::uint32_t>(mLightMaterials.size()); }

    /// Forced off below two render targets. A change re-initialises the
    /// materials while this bin's manager is active and rebuilds the
    /// targets of "AL_PrePassBin".
    void setLightmapsInPrePass(bool enable);

    AdvancedLightBufferConditioner* getConditioner() const { return mConditioner.get(); }
    AdvancedLightManager* getLightManager() const { return mLightManager; }
    const MatrixF& getLightVolumeTransform() const { return mLightMat; }

    /// Whether light maps go into the light buffer during the pre-pass; set
    /// through setLightmapsInPrePass.
    bool lightmapsInLightBuffer = false;

    static const RenderInstType RIT_LightInfo;
    // Script globals.
    static ShadowFilterMode smShadowFilterMode;
    static bool smPSSMDebugRender;
    static bool smUseSSAOMask;

private:
    struct MaterialKey
    {
        std::int32_t lightType;
        std::int32_t shadowType;
        bool useCookie;
        bool operator==(const MaterialKey&) const = default;
    };
    struct MaterialKeyHash
    {
        std::size_t operator()(const MaterialKey& key) const
        {
            return static_cast<std::size_t>(key.lightType + key.shadowType + (key.useCookie ? 1 : 0));
        }
    };

    void prepareFrameConstants(SceneRenderState* state);
    void prepareLightSceneData(MaterialSceneData& sceneData, SceneRenderState* state, LightInfo* light);
    void renderSun(SceneRenderState* state, LightInfo* sun, LightMaterialInfo* material,
                   MaterialSceneData& sceneData, const MatrixF& worldToCamera);
    void renderLight(SceneRenderState* state, BinnedLight& entry, MaterialSceneData& sceneData,
                     const MatrixF& worldToCamera);
    void onShadowSettingChanged() { dropLightMaterials(); }

    AdvancedLightManager* mLightManager;
    ShadowMapManager* mShadowManager;
    std::unique_ptr<AdvancedLightBufferConditioner> mConditioner;
    std::vector<BinnedLight> mLightBin;
    std::uint32_t mNumLightsCulled = 0;
    MatrixF mLightMat{true};
    std::unordered_map<MaterialKey, std::unique_ptr<LightMaterialInfo>, MaterialKeyHash> mLightMaterials;
    GFXVertexBufferRef mFarFrustumQuadVerts;
};

const EngineTypeInfo& engineEnumType(AdvancedLightBinManager::ShadowFilterMode);
