// The reflector description datablock: fields, network form and exports.
#include "scene/reflectorDesc.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"

namespace
{
// Shared by the class record and the type record, which may be made first.
constexpr const char* kReflectorDescDoc =
    "@brief A datablock which defines performance and quality properties for dynamic reflections.\n\n"
    "ReflectorDesc is not itself a reflection and does not render reflections. It is a dummy class for "
    "holding and exposing to the user a variety of reflection control properties / tweakables.\n\n"
    "@tsexample\n"
    "datablock ReflectorDesc( ExampleReflectorDesc )\n"
    "{\n"
    "   texSize = 256;\n"
    "   nearDist = 0.1;\n"
    "   farDist = 500;\n"
    "   objectTypeMask = 0xFFFFFFFF;\n"
    "   detailAdjust = 1.0;\n"
    "   priority = 1.0;\n"
    "   maxRateMs = 0;\n"
    "   useOcclusionQuery = true;\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup enviroMisc\n";

} // namespace

// A constant initial value, so it is in place before gTypeReflectorDescRef, which takes its
// address, is constructed.
std::int32_t TypeReflectorDescRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ReflectorDesc> gTypeReflectorDescRef(&TypeReflectorDescRef,
                                                                 "TypeReflectorDescRef");
} // namespace

ConcreteClassRep<ReflectorDesc> ReflectorDesc::sClassRep("ReflectorDesc", "TypeReflectorDesc",
                                                         &SimDataBlock::sClassRep, "", kReflectorDescDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

// The type record is built on the first call and then kept. Building it asks the parent for its
// record, so the parent's exists first, whichever class is queried first.
const EngineTypeInfo* ReflectorDesc::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ReflectorDesc, _Private::_ConcreteClassBase<ReflectorDesc>>>
        sType("ReflectorDesc", &EngineExportScope::root(), kReflectorDescDoc, SimDataBlock::staticGetType());
    return &*sType;
}

// The virtual form lets code holding a base pointer reach the record of the object's real class.
const EngineTypeInfo* ReflectorDesc::getType() const
{
    return staticGetType();
}

// Each field is bound to a member by its byte offset, so the console type named beside it has to
// match the member's size and layout. A member changed here usually needs the same change in
// packData and unpackData.
void ReflectorDesc::initPersistFields()
{
    beginFieldGroup("ReflectorDesc");
    addTypedField(
        "texSize", TypeS32, fieldOffset(&ReflectorDesc::mTexSize),
        "Size in pixels of the (square) reflection texture. For a cubemap this value is interpreted "
        "as size of each face.");
    addTypedField("nearDist", TypeF32, fieldOffset(&ReflectorDesc::mNearDist),
                  "Near plane distance to use when rendering this reflection. Adjust this to limit "
                  "self-occlusion artifacts.");
    addTypedField("farDist", TypeF32, fieldOffset(&ReflectorDesc::mFarDist),
                  "Far plane distance to use when rendering reflections.");
    // The mask is unsigned but is exposed through a signed type of the same width: the default
    // 0xFFFFFFFF has the bit pattern of -1.
    addTypedField("objectTypeMask", TypeS32, fieldOffset(&ReflectorDesc::mObjectTypeMask),
                  "Object types which render into this reflection.");
    addTypedField("detailAdjust", TypeF32, fieldOffset(&ReflectorDesc::mDetailAdjust),
                  "Scale applied to lod calculation of objects rendering into this reflection ( modulates "
                  "$pref::TS::detailAdjust ).");
    // ReflectorBase::calcScore multiplies by this value, so 0 gives score 0. Exactly -1 is special
    // and yields kAlwaysScore instead.
    addTypedField("priority", TypeF32, fieldOffset(&ReflectorDesc::mPriority),
                  "Priority for updating this reflection, relative to others.");
    // The scoring treats this as the unit of lateness: with 100, a reflector updated 250 ms ago is
    // 1.5 units overdue. Up to one full unit the score is 0.
    addTypedField("maxRateMs", TypeS32, fieldOffset(&ReflectorDesc::mMaxRateMs),
                  "If less than maxRateMs has elapsed since this relfection was last updated, then do not "
                  "update it again. This 'skip' can be disabled by setting maxRateMs to zero.");
    addTypedField("useOcclusionQuery", TypeBool, fieldOffset(&ReflectorDesc::mUseOcclusionQuery),
                  "If available on the device use HOQs to determine if the reflective object is visible "
                  "before updating its reflection.");
    endFieldGroup("ReflectorDesc");
    Parent::registerFields();
}

// The stream carries no field names, so order and types are the whole format. unpackData has to
// read the same sequence, parent data first.
void ReflectorDesc::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->write(mTexSize);
    stream->write(mNearDist);
    stream->write(mFarDist);
    stream->write(mObjectTypeMask);
    stream->write(mDetailAdjust);
    stream->write(mPriority);
    stream->write(mMaxRateMs);
    stream->writeFlag(mUseOcclusionQuery);
}

// Values go into locals first and reach the members together, so a read that fails halfway cannot
// mix new values with old ones. The parent's part has already been applied by then.
void ReflectorDesc::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    std::int32_t texSize = 0;
    float nearDist = 0.0f;
    float farDist = 0.0f;
    std::uint32_t typeMask = 0;
    float detailAdjust = 0.0f;
    float priority = 0.0f;
    std::int32_t maxRateMs = 0;
    // Same order as packData. The chain stops at the first failed read, leaving the later locals
    // at zero; they are then discarded.
    const bool complete = stream->read(&texSize) && stream->read(&nearDist) && stream->read(&farDist) &&
                          stream->read(&typeMask) && stream->read(&detailAdjust) && stream->read(&priority) &&
                          stream->read(&maxRateMs);
    if (!complete)
        return;
    mTexSize = texSize;
    mNearDist = nearDist;
    mFarDist = farDist;
    mObjectTypeMask = typeMask;
    mDetailAdjust = detailAdjust;
    mPriority = priority;
    mMaxRateMs = maxRateMs;
    mUseOcclusionQuery = stream->readFlag();
}

// Adds no checks of its own: the parent's answer and error text pass through unchanged.
bool ReflectorDesc::preload(bool server, String& errorText)
{
    return Parent::preload(server, errorText);
}

ENGINE_EXPORT_CREATE(ReflectorDesc);
ENGINE_EXPORT_STATIC_GET_TYPE(ReflectorDesc);
