#include "lighting/advanced/advancedLightBinManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "console/console.h"
#include "console/sim/sim.h"
#include "gfx/gfxShader.h"
#include "lighting/advanced/lightMatInstance.h"
#include "lighting/lightManager.h"
#include "lighting/lightShadowMap.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "materials/materialParameters.h"
#include "scene/sceneRenderState.h"

AdvancedLightBinManager* AdvancedLightBinManager::find()
{
    return dynamic_cast<AdvancedLightBinManager*>(Sim::lookupObject("AL_LightBinMgr"));
}

// ---------------------------------------------------------------------------
// Light materials

namespace
{
float degreesToRadians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

void setIfValid(MaterialParameters* parameters, MaterialParameterHandle* handle, const auto& value)
{
    if (parameters && handle && handle->isValid())
        parameters->set(handle, value);
}
} // namespace

AdvancedLightBinManager::LightMaterialInfo::LightMaterialInfo(const String& matName,
                                                              const GFXVertexLayout* vertexLayout,
                                                              const Vector<ShaderMacro>& macros)
{
    auto* material = dynamic_cast<Material*>(Sim::lookupObject(matName.c_str()));
    if (!material)
    {
        Con::errorLine("MaterialManager: Unable to find material '%s'", matName.c_str());
        return;
    }
    matInstance = std::make_unique<LightMatInstance>(material);
    for (const ShaderMacro& macro : macros)
        matInstance->addShaderMacro(macro.name, macro.value);
    MaterialManager* manager = MaterialManager::get();
    (void)matInstance->init(manager ? manager->getDefaultFeatures() : MaterialFeatureSet(), vertexLayout);

    // Each handle and the constant it names.
    static constexpr std::pair<MaterialParameterHandle * LightMaterialInfo::*, const char*> kHandles[] = {
        {&LightMaterialInfo::zNearFarInvNearFar, "$zNearFarInvNearFar"},
        {&LightMaterialInfo::farPlane, "$farPlane"},
        {&LightMaterialInfo::vsFarPlane, "$vsFarPlane"},
        {&LightMaterialInfo::negFarPlaneDotEye, "$negFarPlaneDotEye"},
        {&LightMaterialInfo::lightPosition, "$lightPosition"},
        {&LightMaterialInfo::lightDirection, "$lightDirection"},
        {&LightMaterialInfo::lightColor, "$lightColor"},
        {&LightMaterialInfo::lightBrightness, "$lightBrightness"},
        {&LightMaterialInfo::lightAttenuation, "$lightAttenuation"},
        {&LightMaterialInfo::lightRange, "$lightRange"},
        {&LightMaterialInfo::lightAmbient, "$lightAmbient"},
        {&LightMaterialInfo::lightTrilight, "$lightTrilight"},
        {&LightMaterialInfo::lightSpotParams, "$lightSpotParams"},
    };
    for (const auto& [member, name] : kHandles)
        this->*member = matInstance->getMaterialParameterHandle(name);
}

AdvancedLightBinManager::LightMaterialInfo::~LightMaterialInfo() = default;

void AdvancedLightBinManager::LightMaterialInfo::applyLightConstants(const LightInfo* light,
                                                                     const SceneRenderState* state,
                                                                     const MatrixF& worldToCamera)
{
    if (!matInstance || !light)
        return;
    MaterialParameters* parameters = matInstance->getMaterialParameters();

    // The alpha carries the luminance the light buffer's unpacking weighs
    // the colour sum with.
    ColorF colour = light->getColor();
    colour.alpha *= 0.3576f * colour.red + 0.7152f * colour.green + 0.1192f * colour.blue;
    setIfValid(parameters, lightColor, colour);
    setIfValid(parameters, lightBrightness, light->getBrightness());

    const auto viewDirection = [&]
    {
        Point3F direction = light->getDirection();
        worldToCamera.mulV(direction);
        direction.normalizeSafe();
        return direction;
    };

    switch (light->getType())
    {
    case LightInfo::Vector:
    {
        setIfValid(parameters, lightDirection, viewDirection());
        ColorF ambient = state ? state->getAmbientLightColor() : ColorF(0.0f, 0.0f, 0.0f, 0.0f);
        ambient.alpha = 0.00001f;
        setIfValid(parameters, lightAmbient, ambient);
        const ColorF& c = light->getColor();
        setIfValid(parameters, lightTrilight,
                   ColorF((ambient.red + c.red) * 0.5f, (ambient.green + c.green) * 0.5f,
                          (ambient.blue + c.blue) * 0.5f, (ambient.alpha + c.alpha) * 0.5f));
        return;
    }
    case LightInfo::Spot:
    {
        const float outer = light->getOuterConeAngle();
        const float inner = std::min(light->getInnerConeAngle(), outer);
        const float cosOuterHalf = std::cos(degreesToRadians(outer) / 2.0f);
        setIfValid(parameters, lightSpotParams,
                   Point4F(cosOuterHalf, std::cos(degreesToRadians(inner) / 2.0f) - cosOuterHalf,
                           std::cos(degreesToRadians(outer)), 0.0f));
        setIfValid(parameters, lightDirection, viewDirection());
        [[fallthrough]];
    }
    case LightInfo::Point:
    {
        const float range = light->getRange().x;
        setIfValid(parameters, lightRange, range);
        Point3F position = light->getPosition();
        worldToCamera.mulP(position);
        setIfValid(parameters, lightPosition, position);

        // Only the linear and square parts; the constant part is not sent.
        Point3F ratio(0.0f, 1.0f, 1.0f);
        if (auto* shadow =
                static_cast<const ShadowMapParams*>(light->getExtension(ShadowMapParams::getKindStatic())))
            ratio = shadow->attenuationRatio;
        const float total = ratio.x + ratio.y + ratio.z;
        if (total > 0.0f)
        {
            ratio.y /= total;
            ratio.z /= total;
        }
        setIfValid(parameters, lightAttenuation, Point2F(ratio.y / range, ratio.z / (range * range)));
        return;
    }
    default:
        return;
    }
}

void AdvancedLightBinManager::LightMaterialInfo::applyViewConstants(float zNear, float zFar,
                                                                    const Point3F& eyePos,
                                                                    const Point4F& worldFarPlane,
                                                                    const Point4F& viewFarPlane)
{
    if (!matInstance)
        return;
    MaterialParameters* parameters = matInstance->getMaterialParameters();
    setIfValid(parameters, farPlane, worldFarPlane);
    setIfValid(parameters, vsFarPlane, viewFarPlane);
    setIfValid(parameters, negFarPlaneDotEye,
               -(worldFarPlane.x * eyePos.x + worldFarPlane.y * eyePos.y + worldFarPlane.z * eyePos.z +
                 worldFarPlane.w));
    setIfValid(parameters, zNearFarInvNearFar, Point4F(zNear, zFar, 1.0f / zNear, 1.0f / zFar));
}
