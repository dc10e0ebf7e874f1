// Character markers: class records, fields, the ghost update and spawning
// the marker's character.
#include "krn_common/charMarker.h"

#include <cmath>
#include <typeinfo>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "math/mathTypes.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/partySystem.h"
#include "qv/units/rtsUnit.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kCharMarkerDataDoc = "@brief The datablock of a CharMarker.\n\n@see CharMarker\n";
constexpr const char* kCharMarkerDoc =
    "@brief An invisible marker where a character of the game is spawned, with the settings it takes.\n\n"
    "@see CharMarkerData\n";
constexpr const char* kConstruct = "CharMarker::construct";
} // namespace

// The -1 is a constant initialiser, so it is in place before the constructors of the type objects
// below run, which take the addresses of these two ids.
std::int32_t TypeCharMarkerRef = -1;
std::int32_t TypeCharMarkerDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<CharMarker> gTypeCharMarkerRef(&TypeCharMarkerRef, "TypeCharMarkerRef");
SimObjectRefConsoleBaseType<CharMarkerData> gTypeCharMarkerDataRef(&TypeCharMarkerDataRef,
                                                                   "TypeCharMarkerDataRef");
} // namespace

ConcreteClassRep<CharMarkerData> CharMarkerData::sClassRep("CharMarkerData", "TypeCharMarkerData",
                                                           &StaticShapeData::sClassRep, "",
                                                           kCharMarkerDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

// The type info is built on the first call, not at program start. Its constructor argument calls
// the parent's staticGetType, so the chain is built parent first whichever class is asked for
// first.
const EngineTypeInfo* CharMarkerData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<CharMarkerData, _Private::_ConcreteClassBase<CharMarkerData>>>
        sType("CharMarkerData", &EngineExportScope::root(), kCharMarkerDataDoc,
              StaticShapeData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CharMarkerData::getType() const
{
    return staticGetType();
}

// NetObjectKind, where the datablock's record above has DataBlockKind: the marker itself is
// ghosted through packUpdate and unpackUpdate.
ConcreteClassRep<CharMarker> CharMarker::sClassRep("CharMarker", "TypeCharMarker", &StaticShape::sClassRep,
                                                   "", kCharMarkerDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* CharMarker::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<CharMarker, _Private::_ConcreteClassBase<CharMarker>>>
        sType("CharMarker", &EngineExportScope::root(), kCharMarkerDoc, StaticShape::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CharMarker::getType() const
{
    return staticGetType();
}

// Binds the level file's field names to the members. Two fields go through a setter:
// dlgStartScript, because a change has to reach the other copy, and creatureScale, because its
// text has to be checked.
void CharMarker::initPersistFields()
{
    using M = CharMarker;
    beginFieldGroup("CharMarker");
    addTypedField("dbID", TypeS32, fieldOffset(&M::mDbId));
    addTypedField("gameID", TypeS32, fieldOffset(&M::mGameId));
    addTypedField("constructOnLevelStart", TypeBool, fieldOffset(&M::mConstructOnLevelStart));
    addTypedField("isPC", TypeBool, fieldOffset(&M::mIsPC));
    addTypedField("charName", TypeRealString, fieldOffset(&M::mCharName));
    addTypedField("dialogueName", TypeRealString, fieldOffset(&M::mDialogueName));
    addTypedField("barkName", TypeRealString, fieldOffset(&M::mBarkName));
    addTypedField("tags", TypeRealString, fieldOffset(&M::mTags));
    addTypedField("civilAI", TypeRealString, fieldOffset(&M::mCivilAI));
    addTypedField("combatAI", TypeRealString, fieldOffset(&M::mCombatAI));
    addTypedField("path", TypeRealString, fieldOffset(&M::mPath));
    addTypedField("itemList", TypeRealString, fieldOffset(&M::mItemList));
    addTypedField("itemListFinite", TypeBool, fieldOffset(&M::mItemListFinite));
    addTypedField("partyName", TypeRealString, fieldOffset(&M::mPartyName));
    addGuardedField("dlgStartScript", TypeCommand, fieldOffset(&M::mDlgStartScript), &setDlgStartScriptField,
                    nullptr, "");
    endFieldGroup("CharMarker");
    beginFieldGroup("CharMarker_QV");
    addGuardedField("creatureScale", TypePoint3F, fieldOffset(&M::mCreatureScale), &setCreatureScaleField,
                    nullptr, "Spawned object's world scale.");
    addTypedField("skinNumber", TypeS32, fieldOffset(&M::mSkinNumber));
    addTypedField("isNeverHostile", TypeBool, fieldOffset(&M::mIsNeverHostile));
    endFieldGroup("CharMarker_QV");
    // The parent's fields come after the marker's own groups, and the removals below must follow
    // this call, since the fields they take out are registered here.
    Parent::registerFields();
    // The marker has no skin and no AI control of its own.
    (void)removeField("skin");
    (void)removeField("isAIControlled");
}

// Runs before the new text is stored. On a server copy it marks the script dirty, so that
// packUpdate sends it; on a client copy it repeats the assignment on the server copy, which then
// marks itself dirty through this same setter.
bool CharMarker::setDlgStartScriptField(void* object, const char* index, const char* data)
{
    auto* marker = static_cast<CharMarker*>(object);
    if (marker->isServerObject())
        marker->markDirtyBits(DlgStartScriptMask);
    // The server copy takes the text too, or its next update would bring
    // the old one back to the client copy.
    else if (auto* server = dynamic_cast<CharMarker*>(marker->getServerObject()))
        server->setDataField(StringTable::get().insert("dlgStartScript"), index, data);
    // True lets the console go on and store the text in the field; nothing above has written it to
    // this copy.
    return true;
}

// Parses into a local and takes the result over only when all three numbers are finite, so one bad
// component rejects the whole value. For "1 nan 2" the old scale stays and the warning prints it.
bool CharMarker::setCreatureScaleField(void* object, const char*, const char* data)
{
    auto* marker = static_cast<CharMarker*>(object);
    const char* argv[] = {data ? data : ""};
    // Starting from the current scale means that an unregistered Point3F type changes nothing: the
    // old value passes the test below and is written back.
    Point3F scale = marker->mCreatureScale;
    if (ConsoleBaseType* type = ConsoleBaseType::getType(TypePoint3F))
        type->setData(&scale, 1, argv, nullptr, 0);
    // A level file's text reaches the spawned unit's transform.
    if (std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z))
        marker->mCreatureScale = scale;
    else
        CIO::warning("%s - creatureScale \"%s\" is not three finite numbers; kept %g %g %g.",
                     "CharMarker::setCreatureScale", argv[0], double(marker->mCreatureScale.x),
                     double(marker->mCreatureScale.y), double(marker->mCreatureScale.z));
    // False keeps the console from storing the text itself, which would overwrite the scale kept
    // after a rejection.
    return false;
}

// KrnRegistryObject is a virtual base, so the most derived class constructs it: a class derived
// from CharMarker must pass its own arguments, and these are then ignored. It is also built before
// StaticShape, when this object is not yet usable as a marker.
CharMarker::CharMarker() : KrnRegistryObject(typeid(CharMarker), this) {}

CharMarker::~CharMarker() = default;

bool CharMarker::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The cast gives null when there is no server copy in this process. The ids then keep their
    // default of -1, and construct on such a copy stops at its first test.
    if (const auto* server = isClientObject() ? dynamic_cast<const CharMarker*>(getServerObject()) : nullptr)
    {
        mGameId = server->mGameId;
        mDbId = server->mDbId;
        mConstructOnLevelStart = server->mConstructOnLevelStart;
    }
    return true;
}

// The cast comes first, so the parent does not see a datablock of another class. A null datablock
// fails it too.
bool CharMarker::onNewDataBlock(GameBaseData* data, bool reload)
{
    return dynamic_cast<CharMarkerData*>(data) && Parent::onNewDataBlock(data, reload);
}

// Writes the parent's part, one flag bit and, when the bit is set, the script. unpackUpdate must
// read in exactly this order, or everything behind it in the stream is misread.
std::uint32_t CharMarker::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & DlgStartScriptMask) != 0))
        (void)stream->writeString(mDlgStartScript);
    // The script goes out whole in this update, so the mask still to be sent is just the parent's.
    return left;
}

void CharMarker::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // A clear flag means the script has not changed, and the copy keeps the one it has.
    if (stream->hasError() || !stream->readFlag())
        return;
    // Read into a local first, so that a broken packet leaves the old script in place.
    String script;
    if (!stream->readString(script) || stream->hasError())
    {
        NetConnection::setLastErrorText("Invalid packet (marker script).");
        return;
    }
    mDlgStartScript = script;
}

// ---- Spawning ------------------------------------------------------------------------

CCharacter* CharMarker::construct()
{
    // Both ids default to -1, so a marker that was never given them ends here before it touches
    // the map.
    if (mDbId < 0 || mGameId < 0)
    {
        CIO::warning("%s - dbID is %d, gameID is %d. At least one of them is < 0, canceling char creation.",
                     kConstruct, mDbId, mGameId);
        return nullptr;
    }
    const Point3F position = getPosition();
    const TilePoint tile = gGameMap ? gGameMap->worldToTile(position) : TilePoint{-1, -1};
    if (!gGameMap || !gGameMap->isTileInside(tile))
    {
        CIO::warning("%s - dbID is %d, gameID is %d. CharMarker is not on the grid, canceling char creation.",
                     kConstruct, mDbId, mGameId);
        return nullptr;
    }
    // Finds the highest floor whose height at this tile is not above the marker. With floor 1 at 3
    // and floor 2 at 6, a marker at z 4 passes floor 1, stops at floor 2 and gets floor 1; at
    // exactly 6 it gets floor 2. Below floor 1 it stays 0. The early break relies on heights
    // rising with the floor number.
    std::int32_t floor = 0;
    for (std::int32_t i = 1; i < gGameMap->getFloorCount(); ++i)
    {
        if (gGameMap->getFloorHeightAt(tile, i) > position.z)
            break;
        floor = i;
    }
    CGC* controller = CGC::get();
    // An empty name is none: the character keeps its database name.
    const char* name = mCharName.isEmpty() ? nullptr : mCharName.c_str();
    CCharacter* character =
        controller ? controller->createCharacter(name, mDbId, mGameId, tile.x, tile.y, floor) : nullptr;
    // Covers a missing controller as well as a refused creation; neither gets a warning here.
    if (!character)
        return nullptr;
    // Asked without a report, because the warning below already names both ids.
    RTSUnit* unit = character->getServerUnit(false);
    if (!unit)
    {
        // Undoes the creation: the tile the character occupies is freed and its id becomes -1, so
        // no character without a unit stays on the map.
        character->removeFromMap(true);
        CIO::warning("%s - dbID is %d, gameID is %d. Failed to spawn RTSUnit, canceling char creation.",
                     kConstruct, mDbId, mGameId);
        return nullptr;
    }
    unit->setScale(mCreatureScale);
    // rotateTo takes a point to look at, not a direction, so the target lies one forward vector
    // away from the unit. A unit at (10, 5) with forward (0, 1) turns to (10, 6). The unit's
    // position is used, as it may differ from the marker's.
    const Point3F forward = getForwardVector();
    const Point3F at = unit->getPosition();
    character->rotateTo(at.x + forward.x, at.y + forward.y);
    if (mIsPC)
        controller->setPC(mGameId);
    applySettings(*character);
    return character;
}

// Empty text does not mean the same for every setting: tags, civil AI, path and party are left as
// the character has them, the combat profile becomes "default", and the dialogue name, bark name
// and start script are set even when empty.
void CharMarker::applySettings(CCharacter& character) const
{
    if (!mTags.isEmpty())
    {
        // Blank parts are dropped and the rest trimmed: "guard, ,elite" gives "guard" and "elite".
        // Text of commas alone still sets an empty list.
        std::vector<String> tags;
        for (const String& part : CIO::splitString(mTags.c_str(), ","))
            if (String trimmed = part.trim(); !trimmed.isEmpty())
                tags.push_back(trimmed);
        character.setCharTags(tags);
    }
    if (!mCivilAI.isEmpty())
        character.setCivilAiScheme(mCivilAI.c_str());
    character.setCombatProfile(mCombatAI.isEmpty() ? "default" : mCombatAI.c_str());
    if (!mPath.isEmpty())
        character.setScriptPath(mPath.c_str());
    character.setDialogueName(mDialogueName);
    character.setBarkName(mBarkName);
    character.setItemListFinite(mItemListFinite);
    if (!mPartyName.isEmpty())
        if (CPartySystem* parties = CPartySystem::get())
        {
            // Markers that share a party name share the party: the first one spawned gets -1 here
            // and adds it, and the later ones find it by name.
            std::int32_t party = parties->getPartyIDByName(mPartyName.c_str());
            if (party == -1)
                party = parties->addParty(mPartyName.c_str(), 0);
            parties->addMemberToParty(character.getID(), party, 0);
        }
    character.setDlgStartScript(mDlgStartScript);
    character.setSkinNumber(mSkinNumber);
    character.setNeverHostile(mIsNeverHostile);
}

ENGINE_EXPORT_CREATE(CharMarkerData);
ENGINE_EXPORT_STATIC_GET_TYPE(CharMarkerData);
ENGINE_EXPORT_CREATE(CharMarker);
ENGINE_EXPORT_STATIC_GET_TYPE(CharMarker);
