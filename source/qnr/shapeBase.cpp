// The shadow settings of shape datablocks.
#include "qnr/shapeBase.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "core/stream/bitStream.h"

namespace
{
// Registers the shape datablock with the console and the engine's type system and moves its three
// shadow settings through the datablock stream. The fields are exposed by initPersistFields, while
// packData and unpackData handle the same members in binary form, each after the parent's part. A
// new setting has to be added to all three, at the same place in the two stream methods.
constexpr const char* kShapeBaseDataDoc = "@brief The datablock of objects drawn with a shape.\n\n"
                                          "@ingroup gameObjects\n";
} // namespace

ConcreteClassRep<ShapeBaseData> ShapeBaseData::sClassRep("ShapeBaseData", "TypeShapeBaseData",
                                                         &GameBaseData::sClassRep, "", kShapeBaseDataDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ShapeBaseData::staticGetType()
{
    // Built on the first call, which also asks for the parent's type first, so the parent's
    // description exists before this one refers to it.
    static EngineClassTypeInfo<ShapeBaseData, _Private::_ConcreteClassBase<ShapeBaseData>> sType(
        "ShapeBaseData", &EngineExportScope::root(), kShapeBaseDataDoc, GameBaseData::staticGetType());
    return &sType;
}

const EngineTypeInfo* ShapeBaseData::getType() const
{
    return staticGetType();
}

void ShapeBaseData::initPersistFields()
{
    beginFieldGroup("Shadows");
    addTypedField("shadowSize", TypeS32, fieldOffset(&ShapeBaseData::shadowSize),
                  "Size of the projected shadow texture (must be power of 2).");
    addTypedField("shadowProjectionDistance", TypeF32, fieldOffset(&ShapeBaseData::shadowProjectionDistance),
                  "Maximum distance to project the shadow.");
    addTypedField("shadowSphereAdjust", TypeF32, fieldOffset(&ShapeBaseData::shadowSphereAdjust),
                  "Scalar applied to the radius of spot shadows (initial radius is based on the shape's "
                  "bounds but can be adjusted with this field).");
    endFieldGroup("Shadows");
    // The parent's fields are registered after this class's own group is closed, so they do not
    // fall into "Shadows".
    Parent::registerFields();
}

void ShapeBaseData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->write(shadowSize);
    stream->write(shadowProjectionDistance);
    stream->write(shadowSphereAdjust);
}

void ShapeBaseData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // A stream cut short keeps the defaults.
    std::int32_t size = shadowSize;
    float distance = shadowProjectionDistance;
    float adjust = shadowSphereAdjust;
    // The three values are taken over together or not at all: if the size arrives but the distance
    // does not, the size that was read is dropped too.
    if (stream->read(&size) && stream->read(&distance) && stream->read(&adjust))
    {
        shadowSize = size;
        shadowProjectionDistance = distance;
        shadowSphereAdjust = adjust;
    }
}
