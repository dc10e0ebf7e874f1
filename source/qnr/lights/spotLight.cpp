// Spot lights: range and cone angles, scale, light info, editor cone and
// network part.
#include "qnr/lights/spotLight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "lighting/lightManager.h"

namespace
{
// Keeps a spot light's range and cone angles consistent with its scale, its LightInfo, its
// bounding box and its copies on clients. setScale turns a scale into range and outer angle, and
// updateLightInfo does the reverse to size the box. Values set through fields or the network do
// not pass through setScale, so updateLightInfo applies the limits again before the light gets
// them.
constexpr const char* kSpotLightDoc =
    "@brief Lighting object which emits conical light in a direction.\n\n@ingroup Lighting\n";
// Range is a divisor in setScale, so it must stay above zero.
constexpr float kMinSpotRange = 0.05f;
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;
} // namespace

std::int32_t TypeSpotLightRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SpotLight> gTypeSpotLightRef(&TypeSpotLightRef, "TypeSpotLightRef");
} // namespace

ConcreteClassRep<SpotLight> SpotLight::sClassRep("SpotLight", "TypeSpotLight", &LightBase::sClassRep, "",
                                                 kSpotLightDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* SpotLight::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SpotLight, _Private::_ConcreteClassBase<SpotLight>>> sType(
        "SpotLight", &EngineExportScope::root(), kSpotLightDoc, LightBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SpotLight::getType() const
{
    return staticGetType();
}

SpotLight::SpotLight()
{
    mLight->setType(LightInfo::Spot);
}

void SpotLight::initPersistFields()
{
    beginFieldGroup("Light");
    addTypedField("range", TypeF32, fieldOffset(&SpotLight::mRange), "");
    addTypedField("innerAngle", TypeF32, fieldOffset(&SpotLight::mInnerConeAngle), "");
    addTypedField("outerAngle", TypeF32, fieldOffset(&SpotLight::mOuterConeAngle), "");
    endFieldGroup("Light");
    Parent::initPersistFields();
    (void)removeField("scale");
}

void SpotLight::setScale(const Point3F& scale)
{
    mRange = std::max(scale.y, kMinSpotRange);
    // The radius at the cone's far end is the mean of x and z, held to at most the range so that
    // asin gets no more than 1.
    const float radius = std::max(std::min(mRange, (scale.z + scale.x) * 0.5f), kMinSpotRange);
    // A scale of (5, 10, 5) gives radius 5 and range 10; asin(0.5) is 30 degrees, doubled to a
    // full angle of 60. The outer angle therefore cannot exceed 180.
    mOuterConeAngle = 2.0f * std::asin(radius / mRange) / kDegreesToRadians;
    mInnerConeAngle = std::min(mOuterConeAngle, mInnerConeAngle);
    markDirtyBits(UpdateMask);
    Parent::setScale(Point3F(radius, mRange, radius));
}

void SpotLight::updateLightInfo()
{
    mLight->setTransform(getTransform());
    mRange = std::max(mRange, kMinSpotRange);
    mLight->setRange(mRange);
    copyCommonSettings();
    // The outer angle gets its floor first, because the inner one is then limited by the final
    // outer value.
    mOuterConeAngle = std::max(0.01f, mOuterConeAngle);
    mInnerConeAngle = std::min(mOuterConeAngle, mInnerConeAngle);
    mLight->setInnerConeAngle(mInnerConeAngle);
    mLight->setOuterConeAngle(mOuterConeAngle);
    // Undoes the formula in setScale: 60 degrees at range 10 gives radius 5 again.
    const float radius = std::sin(mOuterConeAngle * kDegreesToRadians * 0.5f) * mRange;
    // The box starts at y 0 because the cone opens from the light's position along its own y axis.
    // SceneObject's setScale is called directly, since the override above would derive the angles
    // anew and mark the light for sending.
    setObjBox(Box3F(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    SceneObject::setScale(Point3F(radius, mRange, radius));
    refreshWorldBox();
}

void SpotLight::renderVisualization(SceneRenderState*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    const Point3F tip = getPosition();
    // Column 1 is the light's y axis, the same direction the box extends in.
    const Point3F base = tip + getTransform().getColumn3F(1) * mRange;
    const float radius = std::sin(mOuterConeAngle * 0.5f * kDegreesToRadians) * mRange;
    device->getDrawHelper()->drawCone(lightVizStateBlock(), base, tip, radius, lightVizColor(mColor));
}

std::uint32_t SpotLight::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    if (stream->writeFlag((mask & UpdateMask) != 0))
    {
        // unpackUpdate reads range, inner and outer angle in exactly this order.
        stream->write(mRange);
        stream->write(mInnerConeAngle);
        stream->write(mOuterConeAngle);
    }
    return Parent::packUpdate(connection, mask, stream);
}

void SpotLight::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    if (stream->readFlag())
    {
        float range = 0.0f, inner = 0.0f, outer = 0.0f;
        // The values go into locals first, so a stream cut short changes none of the members.
        if (!stream->read(&range) || !stream->read(&inner) || !stream->read(&outer))
            return;
        // One value that is not finite rejects all three, so a range is not paired with angles
        // from another update; the parent's part is still read.
        if (std::isfinite(range) && std::isfinite(inner) && std::isfinite(outer))
        {
            mRange = range;
            mInnerConeAngle = inner;
            mOuterConeAngle = outer;
        }
    }
    Parent::unpackUpdate(connection, stream);
}

ENGINE_EXPORT_CREATE(SpotLight);
ENGINE_EXPORT_STATIC_GET_TYPE(SpotLight);
