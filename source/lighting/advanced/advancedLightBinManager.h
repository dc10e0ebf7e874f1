// The light bin of the advanced (deferred) lighting, registered as
// "AL_LightBinMgr" while that lighting is active. So far: whether light
// maps go into the light buffer during the pre-pass, in which case lit
// surfaces take the light colour alone, and the light materials that draw
// the lights into the light buffer.
//
// Contract: main thread only.
#pragma once

#include <memory>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "math/mMatrix.h"
#include "math/mPoint4.h"

class GFXVertexLayout;
class LightInfo;
class LightMatInstance;
class MaterialParameterHandle;
class SceneRenderState;
struct ShaderMacro;

class AdvancedLightBinManager : public SimObject
{
public:
    /// The registered light bin, or null while the advanced lighting is off.
    static AdvancedLightBinManager* find();

    bool lightmapsInLightBuffer = false;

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
};
