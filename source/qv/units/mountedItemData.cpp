// The mounted-item datablock's class record and its light-type enumeration.
#include "qv/units/mountedItemData.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/stream/bitStream.h"
#include "math/mathTypes.h"
#include "qv/datablockShape.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Describes the mounted-item datablock to the console, carries it from server to client and loads
// and checks its model. packData and unpackData are a mirrored pair: they handle the same values
// in the same order, and the flags and the light type decide which optional parts are in the
// stream. With computeCRC set, the server's preload stores the model's checksum, packData sends
// it, and a client's preload compares it with its own model file. So preload has to come before
// packing on the server and after unpacking on a client.
constexpr EnumTable::Value kMountedLightTypeValues[] = {
    {MountedItemData::NoLight, "NoLight", "No light is attached.\n"},
    {MountedItemData::ConstantLight, "ConstantLight", "A constant emitting light is attached.\n"},
    {MountedItemData::SpotLight, "SpotLight", "A spotlight is attached.\n"},
    {MountedItemData::PulsingLight, "PulsingLight", "A pusling light is attached.\n"},
    {MountedItemData::WeaponFireLight, "WeaponFireLight",
     "Light emits when the weapon is fired, then dissipates.\n"},
};
// The count has to equal the number of rows above. A new light type needs its enum value ahead of
// NumLightTypes, a row here and a larger count, and it must still fit the three bits used by
// packData.
constexpr EnumTable kMountedLightTypeTable{5, kMountedLightTypeValues};
} // namespace

const EngineTypeInfo& engineEnumType(MountedItemData::LightType)
{
    // Built on the first call. The console type object further down calls this function from its
    // own static constructor, so it finds the record ready. The table passed here is constexpr and
    // needs no start-up code.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<MountedItemData::LightType>> sType(
        "MountedItemLightType", &EngineExportScope::root(),
        "@brief The type of light to attach to this MountedItem.\n\n@ingroup gameObjects\n\n",
        EngineTypeKindEnum, &kMountedLightTypeTable);
    return *sType;
}

std::int32_t TypeMountedItemDataRef = -1;
std::int32_t TypeMountedItemLightType = -1;

namespace
{
EnumConsoleBaseType gTypeMountedItemLightType(&TypeMountedItemLightType, "TypeMountedItemLightType",
                                              "MountedItemLightType",
                                              &engineEnumType(MountedItemData::LightType{}));
SimObjectRefConsoleBaseType<MountedItemData> gTypeMountedItemDataRef(&TypeMountedItemDataRef,
                                                                     "TypeMountedItemDataRef");
} // namespace

ConcreteClassRep<MountedItemData> MountedItemData::sClassRep("MountedItemData", "TypeMountedItemData",
                                                             &GameBaseData::sClassRep, "", "",
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::DataBlockKind);

const EngineTypeInfo* MountedItemData::staticGetType()
{
    // The argument calls the base class's staticGetType, so the parent record exists before this
    // one is built, whichever class is asked for first.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<MountedItemData, _Private::_ConcreteClassBase<MountedItemData>>>
        sType("MountedItemData", &EngineExportScope::root(), "", GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MountedItemData::getType() const
{
    return staticGetType();
}

void MountedItemData::initPersistFields()
{
    using D = MountedItemData;
    addTypedField("shapeFile", TypeFilename, fieldOffset(&D::shapeFile),
                  "@brief The DTS or DAE model to use for this Image.\n\n");
    addTypedField("mountKeyword", TypeRealString, fieldOffset(&D::mountKeyword));
    // This field and "rotation" below are two views of the one matrix mountOffset, which is why
    // packData sends a single transform for both.
    addTypedField(
        "offset", TypeMatrixPosition, fieldOffset(&D::mountOffset),
        "@brief \"X Y Z\" translation offset from this Image's <i>mountPoint</i> node to attach to.\n\n"
        "Defaults to \"0 0 0\". ie. attach this Image's <i>mountPoint</i> node to the ShapeBase "
        "model's mount# node without any offset.\n@see rotation");
    addTypedField("rotation", TypeMatrixRotation, fieldOffset(&D::mountOffset),
                  "@brief \"X Y Z ANGLE\" rotation offset from this Image's <i>mountPoint</i> node to attach "
                  "to.\n\nDefaults to \"0 0 0\". ie. attach this Image's <i>mountPoint</i> node to the "
                  "ShapeBase model's mount# node without any additional rotation.\n@see offset");
    addTypedField("lightType", TypeMountedItemLightType, fieldOffset(&D::lightType),
                  "@brief The type of light this Image emits.\n\n@see ShapeBaseImageLightType");
    addTypedField("lightColor", TypeColorF, fieldOffset(&D::lightColor),
                  "@brief The color of light this Image emits.\n\n@see lightType");
    addTypedField("lightDuration", TypeS32, fieldOffset(&D::lightDuration),
                  "@brief Duration in SimTime of Pulsing and WeaponFire type lights.\n\n@see lightType");
    addTypedField("lightRadius", TypeF32, fieldOffset(&D::lightRadius),
                  "@brief Radius of the light this Image emits.\n\n@see lightType");
    // packData sends the brightness with each light type except NoLight, not just with
    // WeaponFireLight.
    addTypedField("lightBrightness", TypeF32, fieldOffset(&D::lightBrightness),
                  "@brief Brightness of the light this Image emits.\n\nOnly valid for WeaponFireLight.@see "
                  "lightType");
    addTypedField("computeCRC", TypeBool, fieldOffset(&D::computeCRC),
                  "If true, verify that the CRC of the client's Image matches the server's CRC for the Image "
                  "when loaded by the client.");
    // The Parent:: prefix matters. This class's own registerFields calls initPersistFields, so an
    // unqualified call would recurse without end.
    Parent::registerFields();
}

namespace
{
constexpr std::uint32_t kLightTypeBits = 3;
constexpr std::uint32_t kColorBits = 7;

/// A channel in 7 bits; out-of-range values are clamped first, so that 2.0
/// arrives as full intensity, not wrapped.
std::int32_t colorChannelBits(float channel)
{
    const float clamped = std::clamp(channel, 0.0f, 1.0f);
    // The fraction is cut off, not rounded: 0.5 gives 63.5, is sent as 63 and arrives as 63/127,
    // about 0.496. The end values 0.0 and 1.0 survive exactly, as 0 and 127.
    return static_cast<std::int32_t>(clamped * 127.0f) & 0x7f;
}
} // namespace

void MountedItemData::packData(BitStream* stream)
{
    Parent::packData(stream);
    // writeFlag hands back the flag it wrote, so one expression both sends the bit and decides
    // whether the checksum follows. unpackData takes the same decision from the received bit.
    if (stream->writeFlag(computeCRC))
        stream->write(shapeChecksum);
    stream->writeString(shapeFile.isNull() ? "" : shapeFile.c_str());
    stream->writeString(mountKeyword);
    // The flag is true for an identity matrix, so the transform follows only when the bit is
    // false. An item without offset or rotation costs one bit here.
    if (!stream->writeFlag(mountOffset.isIdentity()))
        stream->writeTransform(mountOffset);
    stream->writeInt(static_cast<std::int32_t>(lightType) & 0x7, kLightTypeBits);
    if (lightType != NoLight)
    {
        stream->write(lightRadius);
        stream->write(static_cast<std::uint32_t>(lightDuration));
        for (float channel : {lightColor.red, lightColor.green, lightColor.blue, lightColor.alpha})
            stream->writeInt(colorChannelBits(channel), kColorBits);
        stream->write(lightBrightness);
    }
}

void MountedItemData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    computeCRC = stream->readFlag();
    if (computeCRC)
        (void)stream->read(&shapeChecksum);
    shapeFile = readDatablockText(stream);
    (void)stream->readString(mountKeyword);
    // Reset first, because a set flag means that no matrix follows. Without this, a datablock
    // unpacked a second time would keep its earlier offset.
    mountOffset.identity();
    if (!stream->readFlag())
        stream->readTransform(&mountOffset);
    const std::int32_t light = stream->readInt(kLightTypeBits);
    // Three bits can carry 0 to 7, but the enum ends at 4. The values 5, 6 and 7 are reported and
    // become NoLight, so that no undefined enum value is stored.
    if (light >= NumLightTypes)
    {
        Con::errorLine("MountedItemData::unpackData: Invalid packet, bad lightType: %d", light);
        lightType = NoLight;
    }
    else
        lightType = static_cast<LightType>(light);
    if (lightType != NoLight)
    {
        (void)stream->read(&lightRadius);
        // The duration is read into a local and stored only after a successful read; otherwise the
        // earlier value stays, which is 1000 in a new datablock.
        std::uint32_t duration = 0;
        if (stream->read(&duration))
            lightDuration = static_cast<std::int32_t>(duration);
        for (float* channel : {&lightColor.red, &lightColor.green, &lightColor.blue, &lightColor.alpha})
            *channel = static_cast<float>(stream->readInt(kColorBits) & 0x7f) / 127.0f;
        (void)stream->read(&lightBrightness);
    }
}

bool MountedItemData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    if (datablockTextEmpty(shapeFile))
    {
        errorText = "Bad Datablock from server";
        return false;
    }
    shape = loadDatablockShape(shapeFile, server);
    if (shape.isNull())
    {
        errorText = String::format("Unable to load shape: %s", shapeFile.c_str());
        return false;
    }
    // Both sides take the checksum of the file behind the loaded shape, so the shape has to be
    // loaded by now. The server records its value, while a client treats the received one as the
    // reference and fails the preload when they differ.
    if (computeCRC)
    {
        Quenor::FS::FileNodeRef node = Quenor::FS::getMountSystem().getFileNode(shape.getPath());
        if (node.isNull())
            return false;
        const std::uint32_t crc = node->getChecksum();
        if (server)
            shapeChecksum = crc;
        else if (crc != shapeChecksum)
        {
            errorText = String::format("Shape \"%s\" does not match version on server.", shapeFile.c_str());
            return false;
        }
    }
    // findNode gives -1 for a name the model does not have, and a model without this node fails
    // the preload.
    if (shape->findNode(String("mountPoint")) == -1)
        return false;
    // Makes the model's materials (on a client) before the first draw.
    TSShapeInstance warmUp(shape, !server);
    return true;
}

ENGINE_EXPORT_CREATE(MountedItemData);
ENGINE_EXPORT_STATIC_GET_TYPE(MountedItemData);
