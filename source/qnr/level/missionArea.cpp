// The mission area: its single server instance, its rectangle shared with
// the editor, its script interface and its ghost update.
#include "qnr/level/missionArea.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringFunctions.h"
#include "math/mathTypes.h"

namespace
{
// Holds a level's boundary rectangle and two ceiling values, admits one registered server copy at
// a time and sends the values to the ghosts. setArea is where the rectangle also reaches
// sharedArea; onAdd calls it so that the shared copy matches a newly added object. unpackUpdate
// writes the members only, and setArea marks nothing for sending. A script that wants clients to
// see a new rectangle therefore calls setArea and then postApply.
constexpr const char* kMissionAreaDoc =
    "@brief Level object which defines the boundaries of the level.\n\n"
    "This is a simple box with starting points, width, depth, and height. It does not have any default "
    "functionality. Instead, when objects hit the boundaries certain script callbacks will be made "
    "allowing you to control the reaction.\n\n"
    "@tsexample\n"
    "new MissionArea(GlobalMissionArea)\n"
    "{\n"
    "   Area = \"-152 -352 1008 864\";\n"
    "   flightCeiling = \"300\";\n"
    "   flightCeilingRange = \"20\";\n"
    "   canSaveDynamicFields = \"1\";\n"
    "   enabled = \"1\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup enviroMisc\n";
} // namespace

// Not owned. It is set in onAdd and cleared in onRemove, or at once if registration fails.
MissionArea* MissionArea::smServerInstance = nullptr;
// The same start value as mArea: a corner at 768, 768 and a size of 512 by 512, so it spans 768 to
// 1280 on both axes.
RectI MissionArea::sharedArea{768, 768, 512, 512};

std::int32_t TypeMissionAreaRef = -1;

namespace
{
SimObjectRefConsoleBaseType<MissionArea> gTypeMissionAreaRef(&TypeMissionAreaRef, "TypeMissionAreaRef");
} // namespace

ConcreteClassRep<MissionArea> MissionArea::sClassRep("MissionArea", "TypeMissionArea", &NetObject::sClassRep,
                                                     "", kMissionAreaDoc, AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* MissionArea::staticGetType()
{
    // Created on first use, with the base type requested first, so the order of static
    // initialisation does not matter.
    static EngineAPI::Lasting<EngineClassTypeInfo<MissionArea, _Private::_ConcreteClassBase<MissionArea>>>
        sType("MissionArea", &EngineExportScope::root(), kMissionAreaDoc, NetObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MissionArea::getType() const
{
    return staticGetType();
}

MissionArea::MissionArea()
{
    mNetFlags |= ScopeAlways | Ghostable;
}

void MissionArea::initPersistFields()
{
    beginFieldGroup("Dimensions");
    // Bound straight to mArea, a start point and an extent rather than two corners. A write
    // through the field bypasses setArea, so sharedArea keeps its old value until setArea next
    // runs.
    addTypedField("area", TypeRectI, fieldOffset(&MissionArea::mArea),
                  "Four corners (X1, X2, Y1, Y2) that makes up the level's boundaries");
    addTypedField("flightCeiling", TypeF32, fieldOffset(&MissionArea::mFlightCeiling),
                  "Represents the top of the mission area, used by FlyingVehicle. ");
    addTypedField("flightCeilingRange", TypeF32, fieldOffset(&MissionArea::mFlightCeilingRange),
                  "Distance from ceiling before FlyingVehicle thrust is cut off. ");
    endFieldGroup("Dimensions");
    Parent::registerFields();
}

bool MissionArea::onAdd()
{
    // Client copies skip the single-instance rule, so a ghost can live in the same process as the
    // server object.
    if (isServerObject())
    {
        if (smServerInstance)
        {
            Con::errorLine("MissionArea::onAdd - MissionArea already instantiated!");
            // Returns before the base has registered anything, and the first instance keeps its
            // place.
            return false;
        }
        // Claimed ahead of the base call, so getServerObject already answers while registration
        // runs. The failure path below has to give it back.
        smServerInstance = this;
    }
    if (!Parent::onAdd())
    {
        // The comparison matters: a client copy that fails to register must not clear the server's
        // instance.
        if (smServerInstance == this)
            smServerInstance = nullptr;
        return false;
    }
    // Assigning mArea to itself changes nothing; the call is made for its other effect, the copy
    // into sharedArea. Client copies do this too, so the last one added decides the shared value.
    setArea(mArea);
    return true;
}

void MissionArea::onRemove()
{
    // Ghosts are removed through here as well, and only the registered server object may clear the
    // pointer.
    if (smServerInstance == this)
        smServerInstance = nullptr;
    Parent::onRemove();
}

// The argument may refer to mArea or to sharedArea itself; both assignments still give the right
// result in this order.
void MissionArea::setArea(const RectI& area)
{
    sharedArea = area;
    mArea = area;
}

void MissionArea::inspectPostApply()
{
    markDirtyBits(UpdateMask);
}

std::uint32_t MissionArea::packUpdate(NetConnection*, std::uint32_t mask, BitStream* stream)
{
    // One bit guards all six values. When it is clear, that single bit is the whole update.
    if (stream->writeFlag((mask & UpdateMask) != 0))
    {
        stream->write(mArea.point.x);
        stream->write(mArea.point.y);
        stream->write(mArea.extent.x);
        stream->write(mArea.extent.y);
        stream->write(mFlightCeiling);
        stream->write(mFlightCeilingRange);
    }
    return 0;
}

void MissionArea::unpackUpdate(NetConnection*, BitStream* stream)
{
    if (!stream->readFlag())
        return;
    // Values are read into locals, so a failure partway cannot leave a new corner paired with an
    // old size.
    RectI area;
    float ceiling = 0.0f, range = 0.0f;
    // A short update changes nothing.
    if (!stream->read(&area.point.x) || !stream->read(&area.point.y) || !stream->read(&area.extent.x) ||
        !stream->read(&area.extent.y) || !stream->read(&ceiling) || !stream->read(&range) ||
        stream->hasError())
        return;
    // Reached only after all six reads succeed. sharedArea is left alone, so a ghost's update does
    // not overwrite the rectangle the editor works on.
    mArea = area;
    mFlightCeiling = ceiling;
    mFlightCeilingRange = range;
}

// ---- Script interface ----------------------------------------------------------------

namespace
{
MissionArea* missionAreaServerObject()
{
    return MissionArea::getServerObject();
}

const char* missionAreaGetArea(MissionArea* area)
{
    // Room for the longest case: four numbers of up to 11 characters, such as -2147483648, make
    // 44, and three spaces and the terminator bring it to 48.
    constexpr std::uint32_t kSize = 48;
    // The text must outlive this function, so it is built in storage the console reserves for
    // return values and not in a local array.
    char* buffer = Con::reserveReturnText(kSize);
    const RectI& rect = area->getArea();
    (void)formatToBuffer(buffer, kSize, "%d %d %d %d", rect.point.x, rect.point.y, rect.extent.x,
                         rect.extent.y);
    return buffer;
}

void missionAreaSetArea(MissionArea* area, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height)
{
    // A ghost's rectangle comes from the server, and a local change would be lost with the next
    // update that carries the area.
    if (area->isClientObject())
    {
        Con::errorLine("MissionArea::cSetArea - cannot alter client object!");
        return;
    }
    // Changes the server's values only. After setArea(0, 0, 256, 256) clients keep the old
    // rectangle until postApply marks the object for sending.
    area->setArea(RectI(x, y, width, height));
}

void missionAreaPostApply(MissionArea* area)
{
    area->inspectPostApply();
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(getMissionAreaServerObject, missionAreaServerObject,
                        "MissionArea* getMissionAreaServerObject()",
                        "Get the MissionArea object, if any.\n\n@ingroup enviroMisc\n\n");
ENGINE_SCRIPT_METHOD0(MissionArea, getArea, missionAreaGetArea, "virtual const char * getArea()",
                      "Returns 4 fields: starting x, starting y, extents x, extents y.\n");
ENGINE_SCRIPT_METHOD(
    MissionArea, setArea, missionAreaSetArea, "virtual void setArea(S32 x, S32 y, S32 width, S32 height)",
    "@brief - Defines the size of the MissionArea\n\nparam x Starting X coordinate position for "
    "MissionArea\nparam y Starting Y coordinate position for MissionArea\nparam width New width "
    "of the MissionArea\nparam height New height of the MissionArea\n@note Only the server "
    "object may be set.\n");
ENGINE_SCRIPT_METHOD0(
    MissionArea, postApply, missionAreaPostApply, "virtual void postApply()",
    "Intended as a helper to developers and editor scripts.\nForce trigger an "
    "inspectPostApply. This will transmit material and other fields ( not including nodes ) "
    "to client objects.");

ENGINE_EXPORT_CREATE(MissionArea);
ENGINE_EXPORT_STATIC_GET_TYPE(MissionArea);
