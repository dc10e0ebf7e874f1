// Zones: registration, the ambience field and the script methods.
#include "qnr/level/zone.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// This text goes to the engine type info only; the class rep below carries its own shorter
// description.
constexpr const char* kZoneDoc =
    "@brief An object that represents an interior space.\n\n"
    "All objects whose world boxes overlap the zone are assigned to it; the "
    "zone is rendered only when the camera can see into it.\n\n@ingroup enviroMisc";
} // namespace

// The parent named here is SceneObject, although the C++ base is SceneAmbientSoundZone;
// staticGetType names the same parent, so both descriptions show the same ancestry.
ConcreteClassRep<Zone> Zone::sClassRep("Zone", "TypeZone", &SceneObject::sClassRep, "3D",
                                       "A volume that encloses objects for visibility culling.",
                                       AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Zone::staticGetType()
{
    // Built on the first call and shared by later ones, so SceneObject's type info exists before
    // it is passed in as the parent, whatever the order in which static objects are initialised.
    static EngineAPI::Lasting<EngineClassTypeInfo<Zone, _Private::_ConcreteClassBase<Zone>>> sType(
        "Zone", &EngineExportScope::root(), kZoneDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Zone::getType() const
{
    return staticGetType();
}

void Zone::registerFields()
{
    registerAmbienceField();
    Parent::registerPolyhedronFields();
}

std::int32_t TypeZoneRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Zone> gTypeZoneRef(&TypeZoneRef, "TypeZoneRef");

// The script macros below take a plain function whose first parameter is the object, hence this
// wrapper and the next.
std::int32_t zoneGetZoneId(Zone* zone)
{
    return zone->getZoneId();
}

void zoneDumpZoneState(Zone* zone, bool updateFirst)
{
    zone->dumpZoneState(updateFirst);
}
} // namespace

ENGINE_SCRIPT_METHOD0(Zone, getZoneId, zoneGetZoneId, "virtual S32 getZoneId()",
                      "Get the unique numeric ID of the zone in its scene.\n\n@return The ID of the zone.");
// The trailing true is the default of updateFirst, so a script call without an argument refreshes
// the zone's contents before dumping them.
ENGINE_SCRIPT_METHOD(
    Zone, dumpZoneState, zoneDumpZoneState, "virtual void dumpZoneState( bool updateFirst )",
    "Dump a list of all objects assigned to the zone to the console as well as a list of all "
    "connected zone spaces.\n\n@param updateFirst Whether to update the contents of the zone "
    "before dumping.  Since zoning states of objects are updated on demand, the zone contents "
    "can be outdated.",
    true);

ENGINE_EXPORT_CREATE(Zone);
ENGINE_EXPORT_STATIC_GET_TYPE(Zone);
