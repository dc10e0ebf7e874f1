// Point lights: radius, scale, light info, editor sphere and network part.
#include "qnr/lights/pointLight.h"

#include <algorithm>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "lighting/lightManager.h"

namespace
{
// Keeps a point light's radius in step with its scale, its LightInfo, its bounding box and its
// copies on clients. A radius may come from a field, from setScale or from the network;
// updateLightInfo then pushes it into the light and the box. packUpdate and unpackUpdate must
// handle the same values in the same order.
constexpr const char* kPointLightDoc =
    "@brief Lighting object that radiates light in all directions.\n\n@ingroup Lighting\n";
} // namespace

std::int32_t TypePointLightRef = -1;

namespace
{
SimObjectRefConsoleBaseType<PointLight> gTypePointLightRef(&TypePointLightRef, "TypePointLightRef");
} // namespace

ConcreteClassRep<PointLight> PointLight::sClassRep("PointLight", "TypePointLight", &LightBase::sClassRep, "",
                                                   kPointLightDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* PointLight::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<PointLight, _Private::_ConcreteClassBase<PointLight>>>
        sType("PointLight", &EngineExportScope::root(), kPointLightDoc, LightBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PointLight::getType() const
{
    return staticGetType();
}

PointLight::PointLight()
{
    mLight->setType(LightInfo::Point);
}

void PointLight::initPersistFields()
{
    beginFieldGroup("Light");
    addTypedField("radius", TypeF32, fieldOffset(&PointLight::mRadius),
                  "Controls the falloff of the light emission");
    endFieldGroup("Light");
    // The parent's fields are registered first, so that removing "scale" afterwards can take
    // effect; the radius is edited in its place.
    Parent::initPersistFields();
    (void)removeField("scale");
}

void PointLight::setScale(const Point3F& scale)
{
    // A scale of (2, 4, 6) gives radius 4 and is passed on as (4, 4, 4).
    mRadius = (scale.y + scale.x + scale.z) / 3.0f;
    markDirtyBits(UpdateMask);
    Parent::setScale(Point3F(mRadius, mRadius, mRadius));
}

void PointLight::updateLightInfo()
{
    mLight->setTransform(getRenderTransform());
    mLight->setRange(mRadius);
    copyCommonSettings();
    // The box is one unit to each side and the scale stretches it, so radius 5 spans 10 units.
    // Calling SceneObject's setScale directly bypasses the override above, which would mark the
    // light for another network update. The world box is refreshed last because it depends on
    // both.
    setObjBox(Box3F(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    SceneObject::setScale(Point3F(mRadius, mRadius, mRadius));
    refreshWorldBox();
}

void PointLight::renderVisualization(SceneRenderState*)
{
    if (GFXDevice* device = GFXDevice::get())
        device->getDrawHelper()->drawSphere(lightVizStateBlock(), mRadius, getPosition(),
                                            lightVizColor(mColor));
}

std::uint32_t PointLight::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    if (stream->writeFlag((mask & UpdateMask) != 0))
        stream->write(mRadius);
    return Parent::packUpdate(connection, mask, stream);
}

void PointLight::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    if (stream->readFlag())
    {
        float radius = 0.0f;
        // A stream that ends early leaves the radius as it was and skips the parent's part.
        if (!stream->read(&radius))
            return;
        // An infinite or NaN radius is ignored, but its bits have been consumed, so the parent
        // still reads from the right place.
        if (std::isfinite(radius))
            mRadius = radius;
    }
    Parent::unpackUpdate(connection, stream);
}

ENGINE_EXPORT_CREATE(PointLight);
ENGINE_EXPORT_STATIC_GET_TYPE(PointLight);
