/*
 * Defines two script classes, places that list their districts and the world group that holds
 * them, and works out which place the running mission belongs to. The mission file's name is
 * reduced to a district name and matched against the places' district entries. The result stays in
 * currentLocation until updateCurrentLocation runs again. The world registers itself with the game
 * controller while it exists.
 */
#include "qv/gameWorld.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/util/path.h"
#include "krn_common/gameIO.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"

ConcreteClassRep<Location> Location::sClassRep("Location", "TypeLocation", &SimObject::sClassRep);
ConcreteClassRep<GameWorld> GameWorld::sClassRep("GameWorld", "TypeGameWorld", &SimGroup::sClassRep);

std::int32_t TypeLocationRef = -1;
std::int32_t TypeGameWorldRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Location> gTypeLocationRef(&TypeLocationRef, "TypeLocationRef");
SimObjectRefConsoleBaseType<GameWorld> gTypeGameWorldRef(&TypeGameWorldRef, "TypeGameWorldRef");
} // namespace

const EngineTypeInfo* Location::staticGetType()
{
    // Built on the first call, which asks for the parent's type on the way, so the order in which
    // source files are initialised doesn't matter.
    static EngineAPI::Lasting<EngineClassTypeInfo<Location, _Private::_ConcreteClassBase<Location>>> sType(
        "Location", &EngineExportScope::root(), "A named place of the world grouping up to ten districts.",
        SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Location::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* GameWorld::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GameWorld, _Private::_ConcreteClassBase<GameWorld>>> sType(
        "GameWorld", &EngineExportScope::root(), "The group of every Location of the game's world.",
        SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GameWorld::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GameWorld);
ENGINE_EXPORT_STATIC_GET_TYPE(GameWorld);
ENGINE_EXPORT_CREATE(Location);
ENGINE_EXPORT_STATIC_GET_TYPE(Location);

void Location::initPersistFields()
{
    addTypedField("map", TypeString, fieldOffset(&Location::map));
    addTypedField("districts", TypeString, fieldOffset(&Location::districts), DistrictCount);
    addTypedField("is_combat_location", TypeBool, fieldOffset(&Location::is_combat_location));
    addTypedField("preview_image", TypeString, fieldOffset(&Location::preview_image));
    SimObject::registerFields();
}

void GameWorld::initPersistFields()
{
    addTypedField("map", TypeString, fieldOffset(&GameWorld::map));
    SimObject::registerFields();
}

GameWorld::GameWorld()
{
    // Without a controller the world still exists as an object, but nothing registers it later
    // from here.
    CGC* controller = CGC::get();
    if (!controller)
        return;
    // The first world keeps its place; a second one is constructed all the same but stays
    // unregistered after the error.
    if (controller->mGameWorld)
        CIO::error("%s", "Error assigning GameWorld - there is already one!");
    else
        controller->mGameWorld = this;
}

GameWorld::~GameWorld()
{
    // The comparison stops an unregistered second world from clearing the first one's pointer when
    // it is deleted.
    if (CGC* controller = CGC::get(); controller && controller->mGameWorld == this)
        controller->mGameWorld = nullptr;
}

Location* GameWorld::findLocation(const char* districtName) const
{
    const String name(districtName ? districtName : "");
    // Locations are tried in group order and the first match wins, so the order counts when two
    // entries begin with the same name. Case is ignored: "harbour.mis" finds "Harbour.mis".
    for (SimObject* member : *this)
    {
        auto* location = dynamic_cast<Location*>(member);
        if (!location)
            continue;
        for (const InternedString entry : location->districts)
        {
            // An unset slot is skipped and doesn't end the search, so a location's districts may
            // have gaps.
            if (entry.isNull())
                continue;
            // The entry may run on past the name: "harbour.mis.old" holds "harbour.mis".
            if (entry.c_str() == districtName ||
                String(entry.c_str()).compare(name, name.length(), String::NoCase) == 0)
                return location;
        }
    }
    return nullptr;
}

Location* GameWorld::getLocation(const char* name)
{
    // Looks for the object's own name, not a district's. The cast gives null both when nothing is
    // found and when the child is not a Location.
    return dynamic_cast<Location*>(findChildByPath(name));
}

void GameWorld::updateCurrentLocation()
{
    // Becomes null when no location lists the district, so readers must check it.
    currentLocation = findLocation(getCurrentDistrictName().c_str());
}

String getCurrentDistrictName()
{
    // The folder never names the district, and a localised mission file
    // names the same district as the plain one.
    const Quenor::Path path(Con::getVariableText("$Server::MissionFile"));
    String name = path.getFileName();
    if (!path.getExtension().isEmpty())
    {
        // The file name comes without its extension, which is put back because the district
        // entries are compared with it: "levels/harbour.mis" gives "harbour", then "harbour.mis".
        name += ".";
        name += path.getExtension();
    }
    return GameLanguage::stripLanguageFromFileName(name, String());
}
