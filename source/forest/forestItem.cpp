// Forest items and item types: the key counter, the item type's fields, its
// set, its lookup by name and its network form.
#include "forest/forestItem.h"

#include <cstring>
#include <limits>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "forest/forestDataFile.h"

namespace
{
// Passed to both the class rep and the engine type info below, so the two descriptions cannot
// drift apart.
constexpr const char* kForestItemDataDoc =
    "Base class for defining a type of ForestItem. It does not implement loading or rendering of the "
    "shapeFile.";

// Starts at 1 because ForestItem::isValid treats key 0 as the invalid item.
std::uint32_t gNextItemKey = 1;

// A function-local static is built on the first call, so the handle is ready even if another
// file's static initialiser asks for the set early.
SimObjectPtr<SimSet>& itemDataSetHandle()
{
    static SimObjectPtr<SimSet> sSet;
    return sSet;
}
} // namespace

// ---- Items ----------------------------------------------------------------------

const ForestItem ForestItem::Invalid{};

std::uint32_t ForestItem::takeNextKey()
{
    // The counter is unsigned, so it wraps without undefined behaviour: handing out 4294967295
    // leaves it at 0, and the check below moves it on to 1. The caller still gets 4294967295.
    const std::uint32_t key = gNextItemKey++;
    if (gNextItemKey == 0)
        gNextItemKey = 1;
    return key;
}

std::uint32_t ForestItem::peekNextKey()
{
    return gNextItemKey;
}

bool ForestItem::isImposterAt(const SceneRenderState* state, float distanceToCamera) const
{
    // The null test comes first because ForestItem::Invalid has no type to make the virtual call
    // on; the answer for it is false.
    return dataBlock && dataBlock->isImposterAt(state, *this, distanceToCamera);
}

// ---- Item types -------------------------------------------------------------------

std::int32_t TypeForestItemDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ForestItemData> gTypeForestItemDataRef(&TypeForestItemDataRef,
                                                                   "TypeForestItemDataRef");
} // namespace

ConcreteClassRep<ForestItemData> ForestItemData::sClassRep("ForestItemData", "TypeForestItemData",
                                                           &SimDataBlock::sClassRep, "", kForestItemDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ForestItemData::staticGetType()
{
    // Built on the first call, and the argument list calls the parent's staticGetType, so the
    // parent's type info exists before this one is constructed.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ForestItemData, _Private::_ConcreteClassBase<ForestItemData>>>
        sType("ForestItemData", &EngineExportScope::root(), kForestItemDataDoc,
              SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ForestItemData::getType() const
{
    return staticGetType();
}

ForestItemData::ForestItemData() = default;
ForestItemData::~ForestItemData()
{
    // A type that never joined the simulation has no onRemove to do this.
    (void)ForestData::removeItemsOfAll(this);
}

void ForestItemData::initPersistFields()
{
    using D = ForestItemData;
    // The simulation object's fields lead; this class's follow them in the inspector and in saved text.
    Parent::registerFields();
    // Every group is closed with the same name it was opened with; a field belongs to the group
    // whose begin and end calls surround it.
    beginFieldGroup("Media");
    addTypedField("shapeFile", TypeShapeFilename, fieldOffset(&D::shapeFile),
                  "Shape file for this item type");
    addTypedField("collidable", TypeBool, fieldOffset(&D::collidable),
                  "Can other objects or spacial queries hit items of this type.");
    // The 2D form of ForestData::getItems adds this to its search radius: a query of 3 around a
    // point finds items of a type with radius 1 that stand closer than 4.
    addTypedField("radius", TypeF32, fieldOffset(&D::radius),
                  "Radius used during placement to ensure items are not crowded.");
    endFieldGroup("Media");

    beginFieldGroup("Wind");
    addTypedField("mass", TypeF32, fieldOffset(&D::mass),
                  "Mass used in calculating spring forces on the trunk. Generally how springy a plant is.");
    addTypedField("rigidity", TypeF32, fieldOffset(&D::rigidity),
                  "Rigidity used in calculating spring forces on the trunk. How much the plant resists the "
                  "wind force");
    addTypedField("tightnessCoefficient", TypeF32, fieldOffset(&D::tightnessCoefficient),
                  "Coefficient used in calculating spring forces on the trunk. How much the plant resists "
                  "bending.");
    addTypedField("dampingCoefficient", TypeF32, fieldOffset(&D::dampingCoefficient),
                  "Coefficient used in calculating spring forces on the trunk. Causes oscillation and forces "
                  "to decay faster over time.");
    addTypedField("windScale", TypeF32, fieldOffset(&D::windScale), "Overall scale to the effect of wind.");
    addTypedField("trunkBendScale", TypeF32, fieldOffset(&D::trunkBendScale),
                  "Overall bend amount of the tree trunk by wind and impacts.");
    addTypedField("branchAmp", TypeF32, fieldOffset(&D::branchAmp),
                  "Amplitude of the effect on larger branches.");
    addTypedField("detailAmp", TypeF32, fieldOffset(&D::detailAmp),
                  "Amplitude of the winds effect on leafs/fronds.");
    addTypedField("detailFreq", TypeF32, fieldOffset(&D::detailFreq),
                  "Frequency (speed) of the effect on leafs/fronds.");
    endFieldGroup("Wind");
}

// Tries the remembered handle, then a lookup by name, then creation. The result can be null, so
// callers must test it.
SimSet* ForestItemData::getItemDataSet()
{
    // Held weakly: a script may delete the set, and the next call makes it anew.
    SimObjectPtr<SimSet>& handle = itemDataSetHandle();
    if (SimSet* set = handle.getPointer())
        return set;
    // The cast rejects an object that has this name but is not a SimSet; control then goes on to
    // creation.
    if (auto* found = dynamic_cast<SimSet*>(Sim::lookupObject("ForestItemDataSet")))
    {
        handle = found;
        return found;
    }
    // Without a running simulation there is nowhere to keep the set.
    if (!Sim::getRootGroup())
        return nullptr;
    auto* set = new SimSet;
    // A set that fails to register is owned by nobody else, so it is deleted here. The handle is
    // left alone, and the next call tries again.
    if (!set->addToSim("ForestItemDataSet"))
    {
        delete set;
        return nullptr;
    }
    Sim::getRootGroup()->addObject(set);
    handle = set;
    return set;
}

// Members of the set win over the general lookup. A set member with this internal name but another
// class fails the cast, and the search carries on with the general lookup.
ForestItemData* ForestItemData::findByName(const char* name)
{
    if (!name)
        return nullptr;
    if (SimSet* set = getItemDataSet())
        if (auto* data = dynamic_cast<ForestItemData*>(
                set->findObjectByInternalName(StringTable::get().insert(name), false)))
            return data;
    return dynamic_cast<ForestItemData*>(Sim::lookupObject(name));
}

// One signal serves all item types. It carries no argument, so a listener cannot tell which type
// changed and has to treat any of them as affected.
Signal<void()>& ForestItemData::changedSignal()
{
    static Signal<void()> sSignal;
    return sSignal;
}

bool ForestItemData::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Joining the set is what lets findByName match the internal name. A missing set does not fail
    // the add.
    if (SimSet* set = getItemDataSet())
        set->addObject(this);
    return true;
}

void ForestItemData::onRemove()
{
    // Runs before the parent's onRemove, so the items are gone while the type is still registered
    // and can still be named in the warning.
    const std::uint32_t removed = ForestData::removeItemsOfAll(this);
    if (removed)
        Con::warnLine("ForestItemData::onRemove - %u forest items of the removed type %s were deleted.",
                      removed, getInternalName().isNull() ? getIdString() : getInternalName().c_str());
    Parent::onRemove();
}

void ForestItemData::onNameChange(const char* newName)
{
    Parent::onNameChange(newName);
    // Keeps the set search of findByName in step with the object's name; an internal name set
    // separately is overwritten by the next rename.
    setInternalName(newName);
}

Box3F ForestItemData::getObjectBox() const
{
    // The box is inverted, minimum above maximum, so extending it by a first point at x = 5 gives
    // 5 for both ends. The lower value is -kMax because numeric_limits<float>::min() is the
    // smallest positive normal number.
    constexpr float kMax = std::numeric_limits<float>::max();
    return Box3F(kMax, kMax, kMax, -kMax, -kMax, -kMax);
}

bool ForestItemData::renderItem(ShapeRenderState&, const ForestItem&)
{
    return false;
}

bool ForestItemData::isImposterAt(const SceneRenderState*, const ForestItem&, float)
{
    return false;
}

ForestCellBatch* ForestItemData::createBatch()
{
    return nullptr;
}

// Order fixed by the network form: name, shape file, collidable, ten floats.
void ForestItemData::packData(BitStream* stream)
{
    // A null or empty internal name falls back to the object name, and if that is null too an
    // empty string is sent.
    const InternedString name =
        getInternalName().isNull() || !*getInternalName().c_str() ? getName() : getInternalName();
    (void)stream->writeString(String(name.isNull() ? "" : name.c_str()));
    (void)stream->writeString(shapeFile.isNull() ? "" : shapeFile.c_str(), 255);
    stream->writeFlag(collidable);
    // The values travel without tags, so this order must match the fields array in unpackData.
    // Swapping mass and rigidity on one side only would exchange them silently on the receiver.
    for (float value : {radius, mass, rigidity, tightnessCoefficient, dampingCoefficient, windScale,
                        trunkBendScale, branchAmp, detailAmp, detailFreq})
        stream->write(value);
}

void ForestItemData::unpackData(BitStream* stream)
{
    String name;
    // Holds the 255 characters packData allows plus the terminator.
    char shape[256];
    // Both strings are read before anything is assigned, so a failure here leaves the whole type
    // as it was.
    if (!stream->readString(name) || !stream->readString(shape))
        return;
    setInternalName(name.c_str());
    // An empty string becomes the null name, the reverse of packData, which sends a null shape
    // file as empty text.
    shapeFile = shape[0] ? StringTable::get().insert(shape) : InternedString();
    collidable = stream->readFlag();
    float* const fields[] = {&radius,
                             &mass,
                             &rigidity,
                             &tightnessCoefficient,
                             &dampingCoefficient,
                             &windScale,
                             &trunkBendScale,
                             &branchAmp,
                             &detailAmp,
                             &detailFreq};
    // A short or non-finite update keeps the rest as it was; the stream's
    // error flag makes the connection refuse the packet.
    for (float* field : fields)
    {
        // Read into a local so a failed read never touches the field. If the fourth read fails,
        // radius, mass and rigidity already hold new values while tightnessCoefficient and the
        // later ones keep their old ones.
        float value = 0.0f;
        if (!stream->read(&value))
            return;
        *field = value;
    }
}

ENGINE_EXPORT_CREATE(ForestItemData);
ENGINE_EXPORT_STATIC_GET_TYPE(ForestItemData);
