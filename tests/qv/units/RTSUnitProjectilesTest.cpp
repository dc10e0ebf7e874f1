// A unit's combat services: node offsets and striking points, projectiles
// launched through the script with their miss deviation, blood decals on
// a floor, the combat tile marker by marker mode, multi-strike attacks,
// the projectile and blood-pool commands, waypoints and the carried object.
#include "qv/units/rtsUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "krn_common/krnRegistry.h"
#include "krn_common/randomSystem.h"
#include "krn_common/unitCmd.h"
#include "qnr/decal/decalFixture.h"
#include "qnr/decal/decalManager.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/combat/combatMarker.h"
#include "qv/gameSystems.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/items/itemFixtures.h"
#include "qv/units/projectileData.h"
#include "qv/units/unitBodies.h"
#include "qv/units/unitGame.h"
#include "scene/sceneContainer.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "support/turnOrder.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace unit_projectiles_test
{
// Ids under which the fixture loads its two weapons; a CInvItem built from one of them refers to
// that loaded entry.
constexpr std::uint32_t kSword = 710;
constexpr std::uint32_t kBow = 711;

/// The sample shape with its fourth name (a mesh) renamed to "obj_" and the
/// attack sequences the tests play; "attack_twice" strikes twice (two
/// impact triggers), "attack_once" once.
std::string strikerShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[3] = "obj_";
    const auto addSequence = [&](const char* name, std::int32_t impacts)
    {
        // Starting from a copy of the sample's second sequence keeps its remaining settings valid;
        // the name, the looping and the triggers are what changes.
        TSShape::Sequence sequence = shape->sequences[1];
        sequence.nameIndex = std::int32_t(shape->names.size());
        sequence.flags &= ~TSShape::Cyclic;
        // Taken before the triggers are appended, so it is the index of the first one pushed
        // below. The count is the impacts plus the blow: "attack_twice" owns three triggers, the
        // blow at 0.1 and impacts at 0.3 and 0.6.
        sequence.firstTrigger = std::int32_t(shape->triggers.size());
        sequence.numTriggers = impacts + 1;
        shape->names.push_back(String(name));
        shape->sequences.push_back(sequence);
        shape->triggers.push_back({1u << 2, 0.1f}); // a blow (3)
        for (std::int32_t i = 0; i < impacts; ++i)
            shape->triggers.push_back({1u << 3, 0.3f + 0.3f * float(i)}); // an impact (4)
    };
    addSequence("attack2_shield", 1);
    addSequence("attack_twice", 2);
    addSequence("attack_once", 1);
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

/// The sample shape with a right hand and an eye (its first two nodes
/// renamed) whose rest places lie off the unit's axis.
std::string sightedShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // Name indices and node indices differ: names 1 and 10 belong to nodes 1 and 2, whose rest
    // translations are set below. The rest-pose test repeats these two points as literals, so
    // change them together.
    shape->names[1] = "los_rhandNode";
    shape->names[10] = "los_eyeNode";
    shape->defaultTranslations[1] = Point3F(0.25f, 0.1f, 1.1f);
    shape->defaultTranslations[2] = Point3F(0.0f, 0.1f, 1.8f);
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

/// A flat floor at z = -0.5 that ground casts hit.
class Floor : public SceneObject
{
public:
    Floor()
    {
        setTypeMask(StaticShapeObjectType);
        // The box spans z from -1 to 0 and so encloses the plane at -0.5 that intersectRay answers
        // for; a box that left the plane outside could keep casts from getting there.
        setObjBox(Box3F(Point3F(-100.0f, -100.0f, -1.0f), Point3F(100.0f, 100.0f, 0.0f)));
        updateWorldBox();
    }
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        // A hit needs a downward crossing: the start at or above the plane and the end strictly
        // below it. That also keeps the divisor below positive. A ray from z = 2 to z = -3 gives t
        // = 2.5 / 5 = 0.5, which is z = -0.5.
        if (!(start.z >= -0.5f && end.z < -0.5f))
            return false;
        info->t = (start.z + 0.5f) / (start.z - end.z);
        info->normal = Point3F(0.0f, 0.0f, 1.0f);
        info->object = this;
        return true;
    }
};

/// An attack whose roll the test sets.
class ScriptedAttack : public AttackObject
{
public:
    // Ignores the target and hands back the stored attempt, so a test decides result, roll and
    // chance in advance. Calls made as a preview are counted, which lets a test prove that firing
    // asks for the outcome exactly once.
    Attempt tryToHit(CCharacter*, bool preview) override
    {
        mPreviews += preview ? 1 : 0;
        return mAttempt;
    }
    Attempt mAttempt;
    std::int32_t mPreviews = 0;
};

/// A ghost whose marker the test hands it.
class MarkerBody : public test::BodyUnit
{
public:
    // Sets the inherited member directly, so a ghost can have a marker without a connection that
    // would deliver one.
    void useMarker(SceneObject* marker) { mCombatMarkerObject = marker; }
};

/// Notes what the HUD was asked to show.
class NotedWindows : public CWindowManager
{
public:
    void combatQueueUpdateMarker(std::int32_t characterId, bool shown) override
    {
        mCalls.push_back("marker " + std::to_string(characterId) + (shown ? " on" : " off"));
    }
    void updateInterface(bool, bool) override { mCalls.push_back("hud"); }
    std::vector<std::string> mCalls;
};

// The random system takes a plain function, which can carry no state of its own, so the value to
// draw lives in this global. Tests change it between calls; the fixture's destructor removes the
// function again.
std::int32_t gScriptedDraw = 1;
std::int32_t scriptedDraw()
{
    return gScriptedDraw;
}

/// The three numbers of a "x y z" text.
Point3F pointOf(const std::string& text)
{
    // Zeros stay in place for numbers that can't be read. The check is not fatal, so the caller
    // goes on with a partly filled point and the offending text appears in the failure message.
    Point3F p(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(std::sscanf(text.c_str(), "%f %f %f", &p.x, &p.y, &p.z), 3) << text;
    return p;
}

// Splits without dropping empty fields: "a||b" gives three, and an empty text gives one empty
// field. Four script arguments therefore show as four fields even when one of them is blank.
std::vector<std::string> fieldsOf(const char* text, char separator)
{
    std::vector<std::string> fields(1);
    for (const char* c = text; *c; ++c)
        if (*c == separator)
            fields.emplace_back();
        else
            fields.back() += *c;
    return fields;
}

/// (x, y, z) turned about the vertical axis by degrees.
Point3F turned(const Point3F& v, float degrees)
{
    // A positive angle turns +y towards +x, clockwise seen from above: (0, 10, 0) by 90 degrees
    // becomes (10, 0, 0). The height is left alone.
    const float a = degrees * 3.14159265f / 180.0f;
    return Point3F(v.x * std::cos(a) + v.y * std::sin(a), -v.x * std::sin(a) + v.y * std::cos(a), v.z);
}

// Compares axis by axis within 0.001, wide enough for points that went through script text and
// back. The label is the only hint in the output to which of several calls failed.
void expectNear(const Point3F& actual, const Point3F& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// Builds a small world for each test: script engine, game systems, one body datablock, two
// projectile datablocks and two weapons. Tests add characters through character() and client units
// through ghostOf(), or spawn both twins over a GamePair. Much of the state is global, in CGC, the
// random system and the script variables, so the destructor undoes it.
class UnitProjectiles : public ::testing::Test
{
protected:
    UnitProjectiles()
    {
        Con::setVariable("$Client::MissionFile", "m.mis");
        // Both decal datablocks have to exist before the body is defined, because the body's
        // script text names them.
        test::registeredDecalData("ProjTestPool");
        test::registeredDecalData("ProjTestSplatter");
        mData = mBodies.define(mFolder, "striker.dts", strikerShapeBytes(), "ProjStrikerBody",
                               "boundingBox = \"0.5 0.5 0.5\"; bloodPoolsData[0] = ProjTestPool;"
                               "bloodSplattersData[0] = ProjTestSplatter;");
        // Ties creature type 0 to the body datablock. character() gives out that type, and the
        // name "Human" comes back as the scheme argument in the multi-strike test.
        CConverter::get()->addCreatureType(0, "Human", "ProjStrikerBody");
        gGameMap->setGridSize(10, 10, 1);
        // The two projectile datablocks differ in isBallistic, which selects between the two ways
        // a bad miss moves the target.
        Con::evaluateText("function AnimScheme_default(%s) { return \"\"; } loadAnimScheme(\"default\");"
                          "datablock ProjectileData(ProjTestArrow) {};"
                          "datablock ProjectileData(ProjTestStone) { isBallistic = true; };");

        InvItemInfo sword = test::makeItemInfo(kSword, ItemType::Weapon);
        // The weapon class decides which gate flags an attack must carry to strike more than once,
        // so the sword and the bow need different ones.
        sword.weaponClass = 1;
        InvItemInfo bow = test::makeItemInfo(kBow, ItemType::Weapon);
        bow.weaponClass = 5;
        const std::string bytes = test::itemsFile({sword, bow});
        // The stream is opened for reading and not for writing, so casting away const does not
        // lead to a change of the string. The string has to outlive the stream.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    }
    ~UnitProjectiles() override
    {
        // Both sources are global and would go on calling scriptedDraw in later tests.
        CRandomSystem::setSource(nullptr);
        CRandomSystem::setPresentationSource(nullptr);
        // These lists hold plain pointers to characters that mCharacters frees after this body has
        // run, so they are emptied first.
        CGC::get()->mCharacters.clear();
        CGC::get()->mAttacks.clear();
        CGC::get()->mCombatTurn.mInitiativeOrder.clear();
        // A character may have no script object, so each is checked. The proxies go while both the
        // characters and the script engine still exist.
        for (const auto& made : mCharacters)
            if (SimObject* proxy = made->getScriptObject())
                proxy->deleteObject();
        for (SceneObject* object : mScene)
        {
            // Taken out of its container before the delete, or the container would keep a dangling
            // pointer. An object whose adding failed has no container and is just deleted.
            if (object->getContainer())
                object->getContainer()->removeObject(object);
            delete object;
        }
        Con::setVariable("$Client::MissionFile", "");
    }

    // Makes a living character of creature type 0 but does not list it in CGC; ghostOf() does
    // that, or the test itself. Each one is held by its own pointer, so returned references stay
    // valid when the vector grows.
    CCharacter& character(std::int32_t id, const TilePos& tile)
    {
        mCharacters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *mCharacters.back();
        made.setID(id);
        made.setHP(10);
        made.setName("Striker");
        made.setCreatureType(0);
        made.setGridPosRaw(tile);
        return made;
    }

    /// A ghost of the datablock for the listed character, at position.
    template <class T = test::BodyUnit>
    T* ghostOf(CCharacter& owner, const Point3F& position)
    {
        // The owner is listed before its unit is made, so that a lookup by id can find it. Calling
        // this twice for one character would list it twice.
        CGC::get()->mCharacters.push_back(&owner);
        T* ghost = mBodies.make<T>(owner.getID(), true);
        owner.setClientUnit(ghost);
        ghost->setPosition(position, Point3F(0.0f, 0.0f, 0.0f));
        return ghost;
    }

    /// The marker datablock on a shape whose mesh is "obj_".
    void defineMarkerTile()
    {
        // Call this before making a server unit that should have a marker: the unit spawns its
        // marker while it is being created, from this datablock.
        mFolder.write("marker.dts", test::unitShapeBytes("obj_", {}));
        Con::evaluateFormatted("datablock StaticShapeData(MarkerTile) { shapeFile = \"%s\"; };",
                               mFolder.path("marker.dts").c_str());
    }

    void addFloor()
    {
        auto* floor = new Floor();
        // Handed to mScene before the assertion, so the destructor frees the floor even when the
        // container refuses it. It goes into the client container because blood is placed by
        // ghosts.
        mScene.push_back(floor);
        ASSERT_TRUE(gClientContainer.addObject(floor));
    }

    /// Every decal of the manager's file.
    std::vector<DecalInstance*> decals() const
    {
        // The result is empty while the manager has no data file, and vacant slots are skipped.
        // The order follows the file's spheres and not the time of placing, so callers can't
        // assume that the newest decal comes last.
        std::vector<DecalInstance*> found;
        if (const DecalDataFile* file = mDecals.getDataFile())
            for (const auto& sphere : file->getSpheres())
                for (DecalInstance* decal : sphere->items)
                    if (decal)
                        found.push_back(decal);
        return found;
    }

    // Members are destroyed in reverse order: the bodies go first, while decals, folder, game
    // systems, kernel and script engine are still there. Keep mBodies last and the engine first.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    test::MountedFolder mFolder{"unitprojectiles"};
    DecalManager mDecals;
    // Null when the body datablock could not be defined, which is why the tests that build on it
    // assert it before anything else.
    RTSUnitData* mData = nullptr;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    std::vector<SceneObject*> mScene;
    test::UnitBodies mBodies;
};

TEST_F(UnitProjectiles, NodeOffsetsFallBackToTheUnanimatedNodeWhenFarOff)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& owner = character(401, {1, 1, 0});
    test::BodyUnit* ghost = ghostOf(owner, Point3F(3.0f, 4.0f, 0.0f));
    TSShapeInstance* shape = ghost->getShapeInstance();
    ASSERT_NE(shape, nullptr);
    // The box's bounding radius is about 0.43: four of them reach 1.73.
    struct Case
    {
        const char* name;
        Point3F animated;
        float yaw;
        Point3F offset;
        bool warns;
    };
    // The first offset is about 1.04 long and stays under the limit of 1.73; 100 is far beyond it.
    // The fallback (0, 0, 2) would itself exceed the limit, so the unanimated offset is returned
    // without a second check. The quarter turn sends +x to -y.
    const Case cases[] = {
        {"near", {0.3f, 0.0f, 1.0f}, 0.0f, {0.3f, 0.0f, 1.0f}, false},
        {"turned a quarter", {0.3f, 0.0f, 1.0f}, 1.5707964f, {0.0f, -0.3f, 1.0f}, false},
        {"too far: the default (0 0 2)", {100.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 2.0f}, true},
    };
    for (const Case& c : cases)
    {
        // Written straight into the instance. No tick runs between here and the query, so no
        // animation overwrites it.
        shape->getNodeTransforms()[1].setPosition(c.animated);
        test::LogCapture log;
        expectNear(ghost->getNodeOffset(1, c.yaw), c.offset, c.name);
        EXPECT_EQ(log.contains("Warning: RTSUnit::getNodeOffset - node offset seems to be invalid, using "
                               "unanimated one."),
                  c.warns)
            << c.name;
    }
    test::LogCapture log;
    // An unknown name gives a warning and a zero offset, not a failure, so callers go on with the
    // unit's own position.
    expectNear(ghost->getNodeOffset("no_such_node", 0.0f), Point3F(0.0f, 0.0f, 0.0f), "unknown");
    EXPECT_TRUE(log.contains("Warning: RTSUnit::getNodeOffset - couldn't find node: no_such_node"));
    expectNear(ghost->getNodeOffset(-1, 0.0f), Point3F(0.0f, 0.0f, 0.0f), "index -1");
    // No sight nodes in this shape: the torso is the unit's position.
    expectNear(ghost->getLosNodePosition(RTSUnitData::TorsoNode), ghost->getPosition(), "torso");
}

TEST_F(UnitProjectiles, ThePenNodeDropsTheShieldSuffixAndNamesTheStrikingPoint)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& owner = character(402, {1, 1, 0});
    test::BodyUnit* ghost = ghostOf(owner, Point3F(1.5f, 1.5f, 0.0f));
    AttackObject attack;
    // Asked before an animation has been set, so there is no sequence to derive a name from.
    EXPECT_EQ(std::string(ghost->getPenNodeName(attack).c_str()), "UNKNOWN");
    // Zero is the success answer of setPrimaryAnimation.
    ASSERT_EQ(ghost->setPrimaryAnimation("attack2_shield", 0.0f, true, true, 0.0f, false, false), 0);
    struct Case
    {
        std::int32_t index;
        const char* node;
    };
    // The name is built from the playing sequence: "attack2_shield" loses "_shield" and gains
    // "pen_" in front. Index 0 adds nothing, while index 2 appends "_2n" to give "pen_attack2_2n".
    for (const Case& c : {Case{0, "pen_attack2"}, Case{2, "pen_attack2_2n"}})
    {
        attack.mMultiPenIndex = c.index;
        EXPECT_EQ(std::string(ghost->getPenNodeName(attack).c_str()), c.node);
    }
}

TEST_F(UnitProjectiles, ABadMissTurnsTheShotByItsRoll)
{
    ASSERT_NE(mData, nullptr);
    // A shot needs both the server unit and its ghost, so the archer is spawned over a connected
    // pair.
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& archer = character(403, {5, 5, 0});
    CCharacter& target = character(404, {5, 8, 0});
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    ASSERT_NO_FATAL_FAILURE(mBodies.spawnOverPair(pair, archer, server, ghost));
    archer.mTraceCmds = true;
    // Joins its four arguments with "|" so that one variable shows them all, and returns
    // $projReturn. With "0" there no projectile is found, which ends each case in the failure
    // warning, yet the aim and the angle have been worked out by then.
    Con::evaluateText(
        "function createProjectile(%from, %to, %unit, %data)"
        "{ $projArgs = %from @ \"|\" @ %to @ \"|\" @ %unit @ \"|\" @ %data; return $projReturn; }");
    auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject("ProjTestArrow"));
    ASSERT_NE(data, nullptr);
    CRandomSystem::setSource(&scriptedDraw);
    gScriptedDraw = 1; // odd: the deviation turns positive

    struct Case
    {
        std::int32_t result;
        std::int32_t chance;
        std::int32_t roll;
        float angle;
    };
    // The bad chance is the hit chance plus three quarters of what is missing to 100. Each point
    // of the roll above it turns the shot 1.5 degrees, with one point as the least: 95 over 90
    // gives 5 x 1.5 = 7.5, 99 gives 13.5 and 90 itself gives 1.5. At a chance of 95 the sum would
    // lie below the roll of 99, yet no turn follows. The two hit results don't turn the shot,
    // whatever the roll.
    const Case cases[] = {
        {AttackObject::Dodge, 60, 95, 7.5f}, // bad = 60 + 3 x 10 = 90
        {AttackObject::Dodge, 60, 89, 0.0f}, // below the bad chance
        {AttackObject::Dodge, 60, 90, 1.5f}, // at it: the least turn
        {AttackObject::Block, 60, 99, 13.5f},
        {AttackObject::Dodge, 95, 99, 0.0f}, // a sure shot never goes badly
        {AttackObject::Hit, 60, 95, 0.0f},
        {AttackObject::HitShield, 60, 95, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.result) + " " + std::to_string(c.chance) + " " +
                     std::to_string(c.roll));
        ScriptedAttack attack;
        attack.mPrimaryTarget = &target;
        // An attempt lists result, roll, chance, while the table above lists result, chance, roll.
        attack.mAttempt = {c.result, c.roll, c.chance};
        Con::setVariable("$projArgs", "");
        Con::setVariable("$projReturn", "0");
        // This shape has no hand node, so the hand's offset is zero and the shot starts at the
        // unit's position.
        const Point3F source = ghost->getPosition();
        Point3F aim = source + Point3F(0.0f, 10.0f, 0.0f);
        test::LogCapture log;
        // The aim point is changed in place: createProjectile turns it about the source and leaves
        // the caller with the point really shot at. At 7.5 degrees (0, 10, 0) becomes about
        // (1.305, 9.914, 0).
        ghost->createProjectile(aim, "ProjTestArrow", attack, 0.0f);
        EXPECT_FLOAT_EQ(attack.mDeviationAngle, c.angle);
        EXPECT_EQ(attack.mPreviews, 1);
        expectNear(aim, source + turned(Point3F(0.0f, 10.0f, 0.0f), c.angle), "target");
        if (c.roll == 95 && c.result == AttackObject::Dodge)
        {
            EXPECT_TRUE(log.contains("Test: Chance of a bad miss = 90, roll = 95"));
        }
        // The script hears the source, the target, the server unit and the datablock.
        const std::vector<std::string> args = fieldsOf(Con::getVariableText("$projArgs"), '|');
        // Fatal, because the lines below index all four fields.
        ASSERT_EQ(args.size(), 4u);
        expectNear(pointOf(args[0]), source, "source argument");
        expectNear(pointOf(args[1]), aim, "target argument");
        // The script gets the server unit's id although the ghost was asked to fire.
        EXPECT_EQ(args[2], std::to_string(server->getId()));
        EXPECT_EQ(args[3], std::to_string(data->getId()));
        EXPECT_TRUE(log.contains("Warning: RTSUnit::createProjectile - failed to create a projectile."));
    }

    // An even draw turns the other way; a ballistic shot only moves its
    // target by the turned displacement, itself turned a little.
    gScriptedDraw = 0;
    ScriptedAttack lob;
    lob.mPrimaryTarget = &target;
    // Roll 95 against a chance of 60, as in the first case above, so the angle has the same size
    // and just its sign changes.
    lob.mAttempt = {AttackObject::Dodge, 95, 60};
    const Point3F source = ghost->getPosition();
    const Point3F d(0.0f, 10.0f, 0.0f);
    Point3F aim = source + d;
    ghost->createProjectile(aim, "ProjTestStone", lob, 0.0f);
    EXPECT_FLOAT_EQ(lob.mDeviationAngle, -7.5f);
    // The turn by -7.5 degrees displaces the target by about (-1.305, -0.086). That displacement
    // is turned another 0.1 degrees before it is added, which changes y by 0.0023. This is more
    // than the tolerance of 0.001, so leaving out the small turn would fail here.
    expectNear(aim, source + d + turned(turned(d, -7.5f) - d, 0.1f), "ballistic target");
}

TEST_F(UnitProjectiles, AProjectileCarriesItsAttackAndSideOffsetsShiftBothEnds)
{
    ASSERT_NE(mData, nullptr);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& archer = character(405, {5, 5, 0});
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    ASSERT_NO_FATAL_FAILURE(mBodies.spawnOverPair(pair, archer, server, ghost));
    // The sword in hand wears one coating charge per shot; its edge is gone.
    CInvItem& held = archer.getEquipment()[std::size_t(archer.getActiveWeaponSlot())];
    held = CInvItem(kSword, 1);
    held.properties[CInvItem::PropCoatingCharges] = 2;
    held.properties[CInvItem::PropSharpened] = 0;

    // Made ahead of the shot because the script function below returns its id; the unit then finds
    // the projectile by that id and loads the attack into it.
    auto* projectile = new Projectile();
    ASSERT_TRUE(projectile->setDataBlock(dynamic_cast<ProjectileData*>(Sim::lookupObject("ProjTestArrow"))));
    ASSERT_TRUE(projectile->addToSim());
    mBodies.own(projectile);
    // The text passes through printf-style formatting first: doubled percent signs leave the
    // script's own variables, and %d becomes the projectile's id.
    Con::evaluateFormatted("function createProjectile(%%from, %%to, %%unit, %%data)"
                           "{ $projFrom = %%from; $projTo = %%to; return %d; }",
                           std::int32_t(projectile->getId()));
    AttackObject attack;
    const Point3F source = ghost->getPosition();
    Point3F aim = source + Point3F(0.0f, 10.0f, 0.0f);
    test::LogCapture log;
    NotedWindows windows;
    // The HUD refresh is expected for the controlled character, so the archer is that one for the
    // length of this single shot. The id is global and is put back right after it.
    CGC::get()->mControlledCharId = 405;
    server->createProjectile(aim, "ProjTestArrow", attack, 0.5f);
    CGC::get()->mControlledCharId = -1;
    EXPECT_EQ(windows.mCalls, (std::vector<std::string>{"hud"})) << "the controlled character's HUD";
    // The projectile keeps a copy: the attack may end while it flies.
    ASSERT_NE(projectile->getAttack(), nullptr);
    EXPECT_NE(projectile->getAttack(), &attack);
    EXPECT_FLOAT_EQ(projectile->getAttack()->mDeviationAngle, attack.mDeviationAngle);
    EXPECT_EQ(ghost->mProjectileIds, (std::vector<std::uint32_t>{projectile->getId()}))
        << "the ghost keeps the ids, whichever twin fired";
    // The side offset of 0.5 lies across the shot: it flies along +y, so source and aim both move
    // by +0.5 in x and the flight stays parallel.
    expectNear(pointOf(Con::getVariableText("$projFrom")), source + Point3F(0.5f, 0.0f, 0.0f), "source");
    expectNear(aim, source + Point3F(0.5f, 10.0f, 0.0f), "target");
    expectNear(pointOf(Con::getVariableText("$projTo")), aim, "target argument");
    // One shot takes one charge, 2 to 1. The sharpening was already at 0 and must stay there, not
    // go to -1.
    EXPECT_EQ(held.properties[CInvItem::PropCoatingCharges], 1);
    EXPECT_EQ(held.properties[CInvItem::PropSharpened], 0);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::getNodeOffset - couldn't find node: los_rhandNode"));

    // A bow shoots from its own node, named after its model.
    attack.mWeapon = CInvItem(kBow, 1);
    aim = source + Point3F(0.0f, 10.0f, 0.0f);
    server->createProjectile(aim, "ProjTestArrow", attack, 0.0f);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::getNodeOffset - couldn't find node: proj_" +
                             std::string(attack.mWeapon.getMeshName().c_str())));

    // Without the datablock nothing is fired.
    ghost->mProjectileIds.clear();
    server->createProjectile(aim, "NoSuchProjectileData", attack, 0.0f);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::createProjectile() - couldn't find projectile datablock."));
    EXPECT_TRUE(ghost->mProjectileIds.empty());
}

TEST_F(UnitProjectiles, AStandingBodysShotAndEyeComeFromTheRestPoseWhateverTheAnimationShows)
{
    // The pose of the moment depends on the frame length and on how long a
    // stance has looped: the rules' points must not follow it, or a longer
    // wait sends the same shot into a bystander.
    test::UnitBodies sighted;
    ASSERT_NE(sighted.define(mFolder, "sighted.dts", sightedShapeBytes(), "ProjSightedBody",
                             "boundingBox = \"0.5 0.5 0.5\";"),
              nullptr);
    ASSERT_GE(sighted.data->losNodeIndex[RTSUnitData::EyeNode], 0);
    // A creature of its own: the table keeps the first body named for a type.
    CConverter::get()->addCreatureType(2, "Sighted", "ProjSightedBody");
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& archer = character(406, {5, 5, 0});
    // The type has to change before the spawn, because it selects the body datablock the units are
    // made from.
    archer.setCreatureType(2);
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    ASSERT_NO_FATAL_FAILURE(sighted.spawnOverPair(pair, archer, server, ghost));
    TSShapeInstance* shape = ghost->getShapeInstance();
    ASSERT_NE(shape, nullptr);
    // Records where the shot starts and reports no projectile. The start is all this test needs,
    // and no object has to be cleaned up.
    Con::evaluateText("function createProjectile(%from, %to, %unit, %data) { $projFrom = %from; return 0; }");
    const std::int32_t hand = ghost->findNode("los_rhandNode");
    const std::int32_t eye = sighted.data->losNodeIndex[RTSUnitData::EyeNode];
    ASSERT_GE(hand, 0);

    struct Case
    {
        const char* name;
        Point3F handShown;
        Point3F eyeShown;
        float facing;
    };
    // Only the first row shows the rest pose. The other two put hand and eye elsewhere, while the
    // expected eye and shot points are still built from (0, 0.1, 1.8) and (0.25, 0.1, 1.1), turned
    // by the facing.
    const Case cases[] = {
        {"at rest", {0.25f, 0.1f, 1.1f}, {0.0f, 0.1f, 1.8f}, 0.0f},
        {"drawing the bow", {0.3f, -0.2f, 1.3f}, {0.05f, 0.0f, 1.7f}, 0.0f},
        {"turned a quarter, mid-stance", {0.1f, 0.35f, 0.9f}, {-0.1f, 0.2f, 1.75f}, 1.5707964f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        shape->getNodeTransforms()[std::size_t(hand)].setPosition(c.handShown);
        shape->getNodeTransforms()[std::size_t(eye)].setPosition(c.eyeShown);
        ghost->mFacing = c.facing;
        // What the animation shows moves the unit's own offsets, not the rules'.
        expectNear(ghost->getNodeOffset(hand, 0.0f), c.handShown, "shown");
        const Point3F source = ghost->getPosition();
        expectNear(ghost->getLosNodePosition(RTSUnitData::EyeNode),
                   source + RTSUnit::turnedAboutVertical(Point3F(0.0f, 0.1f, 1.8f), c.facing), "eye");
        AttackObject attack;
        Point3F aim = source + Point3F(0.0f, 10.0f, 0.0f);
        // Cleared for each case, so a call that doesn't reach the script can't pass on the
        // previous start point.
        Con::setVariable("$projFrom", "");
        ghost->createProjectile(aim, "ProjTestArrow", attack, 0.0f);
        expectNear(pointOf(Con::getVariableText("$projFrom")),
                   source + RTSUnit::turnedAboutVertical(Point3F(0.25f, 0.1f, 1.1f), c.facing), "shot");
    }

    // Knocked down, the body lies as its bounds do: the eye is looked for
    // where it is shown, low on the ground.
    archer.getCombatState().knockdownTurns = 2;
    shape->getNodeTransforms()[std::size_t(eye)].setPosition(Point3F(0.0f, 1.2f, 0.3f));
    ghost->mFacing = 0.0f;
    expectNear(ghost->getLosNodePosition(RTSUnitData::EyeNode),
               ghost->getPosition() + Point3F(0.0f, 1.2f, 0.3f), "lying eye");
    archer.getCombatState().knockdownTurns = 0;
}

TEST_F(UnitProjectiles, AUnitWithoutATwinFiresNothing)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& archer = character(406, {2, 2, 0});
    test::BodyUnit* ghost = ghostOf(archer, Point3F(2.5f, 2.5f, 0.0f));
    // The flag would become 1 on any call. It staying "0" shows that the missing twin is noticed
    // before the script is asked, not after.
    Con::evaluateText("$projCalled = 0; function createProjectile(%a, %b, %c, %d) { $projCalled = 1; }");
    AttackObject attack;
    Point3F aim(2.5f, 9.5f, 0.0f);
    test::LogCapture log;
    ghost->createProjectile(aim, "ProjTestArrow", attack, 0.0f);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::createProjectile - failed to create projectile, need both "
                             "units for character 406"));
    EXPECT_STREQ(Con::getVariableText("$projCalled"), "0");
    // With the list empty the unit can't find its character by id, which is an earlier way out
    // with a warning of its own.
    CGC::get()->mCharacters.clear();
    ghost->createProjectile(aim, "ProjTestArrow", attack, 0.0f);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::createProjectile - can't get a character."));
}

TEST_F(UnitProjectiles, APoolLandsUnderADeadUnitOnTheFloor)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& victim = character(407, {3, 3, 0});
    victim.setHP(0);
    test::BodyUnit* ghost = ghostOf(victim, Point3F(3.5f, 3.5f, 0.0f));
    ghost->mFacing = 1.25f;
    {
        test::LogCapture log;
        // Without ground under the unit the pool is dropped silently: no decal and no log line
        // either.
        ghost->createBloodPool();
        EXPECT_TRUE(decals().empty()) << "no floor, no pool";
        EXPECT_EQ(log.lines().size(), 0u);
    }
    addFloor();
    // The same pool, now asked for through the command queue. handleMiscCmds places it and removes
    // the command within one call.
    unitCmd pool(8, unitCmd::CategoryOther);
    victim.addCmd(pool);
    ghost->handleMiscCmds(victim);
    EXPECT_EQ(victim.getCmdCount(), 0u);
    const std::vector<DecalInstance*> placed = decals();
    ASSERT_EQ(placed.size(), 1u);
    // The height comes from the ground cast, -0.5, and not from the unit, which stands at z = 0.
    expectNear(placed[0]->position, Point3F(3.5f, 3.5f, -0.5f), "pool");
    expectNear(placed[0]->normal, Point3F(0.0f, 0.0f, 1.0f), "pool normal");
    // The clip flag is masked out, so this compares just the flags that make the pool last and
    // grow: 16 + 1 = 17.
    EXPECT_EQ(placed[0]->flags & ~ClipDecal, PermanentDecal | GrowingDecal) << "flags 17, and to be clipped";
    EXPECT_EQ(placed[0]->dataBlock, Sim::lookupObject("ProjTestPool"));

    // The server object leaves blood to its ghost.
    RTSUnit* server = mBodies.make(407, false);
    test::LogCapture log;
    server->createBloodPool();
    server->createBloodSplatter();
    EXPECT_TRUE(
        log.contains("Warning: RTSUnit::createBloodPool() - server object trying to create blood pool."));
    EXPECT_TRUE(log.contains(
        "Warning: RTSUnit::createBloodSplatter() - server object trying to create blood splatter."));
    EXPECT_EQ(decals().size(), 1u);
}

TEST_F(UnitProjectiles, ASplatterKeepsClearOfTheBloodAlreadyThere)
{
    ASSERT_NE(mData, nullptr);
    addFloor();
    CCharacter& victim = character(408, {4, 4, 0});
    test::BodyUnit* ghost = ghostOf(victim, Point3F(4.5f, 4.5f, 0.0f));
    // A big decal right under the torso.
    auto* old =
        mDecals.addDecal(Point3F(4.5f, 4.5f, -0.5f), Point3F(0.0f, 0.0f, 1.0f), Point3F(1.0f, 0.0f, 0.0f),
                         dynamic_cast<DecalData*>(Sim::lookupObject("ProjTestPool")), 3.0f);
    ASSERT_NE(old, nullptr);
    // The scatter is the blood's own draw, apart from the dice.
    CRandomSystem::setPresentationSource(&scriptedDraw);

    // Draws at the middle scatter nothing: every try lands on the old decal.
    gScriptedDraw = CRandomSystem::SourceMax / 2;
    ghost->createBloodSplatter();
    EXPECT_EQ(decals().size(), 1u) << "five tries, all too close";

    // Draws at the top scatter by half a unit in x and y.
    gScriptedDraw = CRandomSystem::SourceMax;
    ghost->createBloodSplatter();
    const std::vector<DecalInstance*> placed = decals();
    ASSERT_EQ(placed.size(), 2u);
    // The list isn't in order of placing, so the new decal is found by ruling out the old one.
    const DecalInstance* fresh = placed[0] == old ? placed[1] : placed[0];
    expectNear(fresh->position, Point3F(5.0f, 5.0f, -0.5f), "splatter");
    EXPECT_EQ(fresh->flags & ~ClipDecal, 0u);
    EXPECT_EQ(fresh->dataBlock, Sim::lookupObject("ProjTestSplatter"));
}

TEST_F(UnitProjectiles, MarkerModesHideWhatTheyDoNotShow)
{
    ASSERT_NE(mData, nullptr);
    defineMarkerTile();
    CCharacter& owner = character(409, {6, 6, 0});
    // The marker tile is already defined at this point, so creating this server unit also spawns
    // the marker.
    RTSUnit* server = mBodies.make(409, false);
    auto* marker = dynamic_cast<CombatMarker*>(server->getCombatMarkerObject());
    ASSERT_NE(marker, nullptr) << "the server unit spawned its marker";
    EXPECT_EQ(marker->getUnit(), server);
    EXPECT_EQ(marker->getObjBox().minExtents, Point3F(-0.5f, -0.5f, -0.1f));
    EXPECT_EQ(marker->getObjBox().maxExtents, Point3F(0.5f, 0.5f, 0.1f));
    // The marker exists on the server, but no ghost of it does, and that is what this answer
    // depends on.
    EXPECT_FALSE(server->hasCombatMarkerShape()) << "no ghost of the marker yet";
    auto* ghost = ghostOf<MarkerBody>(owner, Point3F(6.5f, 6.5f, 0.0f));
    ghost->useMarker(marker);

    // GUI controls need these two profiles to exist before one is registered.
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    auto* view = new GuiRTSTSCtrl();
    view->assignName("PlayGui");
    ASSERT_TRUE(view->addToSim());
    mBodies.own(view);

    struct Case
    {
        std::int32_t mode;
        std::int32_t kind;
        bool hovered;
        std::int32_t shown;
    };
    // Kinds are those of getCombatMarkerType: 1 for the unit whose turn it is, 2 for the party, 3
    // for others, 4 for the never hostile. Mode 0 hides even a hovered unit's marker. Mode 1 shows
    // kind 1, hides kind 3 and shows kind 4 just under the cursor. Mode 2 shows the kinds tried
    // here without hovering.
    const Case cases[] = {
        {1, 4, false, 0}, {1, 4, true, 4},  {1, 1, false, 1}, {1, 3, false, 0},
        {0, 1, true, 0},  {2, 3, false, 3}, {2, 2, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.kind) + (c.hovered ? " hovered" : ""));
        // Shown, then hidden: the marker starts from nothing shown.
        CGC::get()->mCharacterMarkersMode = 2;
        ghost->setCombatMarker(1);
        ghost->setCombatMarker(0);
        CGC::get()->mCharacterMarkersMode = c.mode;
        view->hoveredUnitId = c.hovered ? ghost->getId() : 0;
        ghost->setCombatMarker(c.kind);
        EXPECT_EQ(ghost->mCombatMarker, c.shown);
        EXPECT_EQ(marker->isRenderEnabled(), c.shown != 0);
    }
    test::LogCapture log;
    // A kind outside the known ones is refused with a warning, and the 2 left by the last case
    // stays in force.
    ghost->setCombatMarker(7);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::setCombatMarker - unknown combat marker type."));
    EXPECT_EQ(ghost->mCombatMarker, 2);
    CGC::get()->mCharacterMarkersMode = 2;
}

TEST_F(UnitProjectiles, AMarkerOutlivingItsUnitNoLongerNamesIt)
{
    ASSERT_NE(mData, nullptr);
    defineMarkerTile();
    character(417, {6, 6, 0});
    RTSUnit* server = mBodies.make(417, false);
    auto* marker = dynamic_cast<CombatMarker*>(server->getCombatMarkerObject());
    ASSERT_NE(marker, nullptr);
    // This pointer becomes null when the object is truly gone, which the last check relies on.
    SimObjectPtr<SimObject> kept(marker);
    {
        // A call still running on the marker keeps it past its deletion.
        const SimObjectCallHold hold(marker);
        server->deleteObject();
        EXPECT_EQ(marker->getUnit(), nullptr);
    }
    EXPECT_TRUE(kept.isNull());
}

TEST_F(UnitProjectiles, TheGhostTakesTheServerMarkerWhichFollowsItsMoves)
{
    ASSERT_NE(mData, nullptr);
    defineMarkerTile();
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& owner = character(416, {5, 5, 0});
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    // The tile datablock has to be there before the spawn: the server unit makes its marker then,
    // and the ghost learns of it in its first update.
    ASSERT_NO_FATAL_FAILURE(mBodies.spawnOverPair(pair, owner, server, ghost));
    auto* marker = dynamic_cast<CombatMarker*>(server->getCombatMarkerObject());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getUnit(), server);
    // The ghost's marker object is the server's marker itself; the client-side copy is reached
    // through getClientObject below.
    EXPECT_EQ(ghost->getCombatMarkerObject(), marker) << "named in the first update";
    EXPECT_TRUE(ghost->hasCombatMarkerShape());
    auto* markerGhost = dynamic_cast<CombatMarker*>(marker->getClientObject());
    ASSERT_NE(markerGhost, nullptr);
    EXPECT_EQ(markerGhost->getUnit(), nullptr) << "only the server object knows its unit";
    const std::vector<CombatMarker*> listed = KrnRegistry::getTypedVec<CombatMarker>();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), marker), 1) << "markers are listed while they live";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), markerGhost), 1);

    // A turned, moved marker reaches its ghost whole.
    MatrixF transform(Point3F(0.0f, 0.0f, 2.5f));
    transform.setPosition(Point3F(7.5f, 2.5f, 0.25f));
    marker->setTransform(transform);
    // Moves the position alone and marks it for sending. The rotation set just before has to
    // survive this call and arrive in the same transfer.
    marker->setPositionAndMark(Point3F(8.5f, 3.5f, 0.25f));
    pair.step(2);
    expectNear(markerGhost->getPosition(), Point3F(8.5f, 3.5f, 0.25f), "ghost position");
    const MatrixF& copied = markerGhost->getTransform();
    // Steps of five visit the matrix diagonal. After a turn of 2.5 radians the first two entries
    // are about -0.80 instead of 1, so a lost rotation would show.
    for (std::int32_t i = 0; i < 16; i += 5)
        EXPECT_NEAR(copied.m[i], marker->getTransform().m[i], 1e-4f) << i;

    // A shown marker follows its unit between ticks, the ghost at once.
    ghost->mCombatMarker = 1;
    ghost->setPosition(Point3F(3.5f, 4.5f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    Con::setVariable("$Qel::GameRunning", "1");
    // The game counts as running just for this one call. No step of the pair follows, so the
    // marker's ghost can't have been moved by the network.
    ghost->interpolateTick(0.5f);
    Con::setVariable("$Qel::GameRunning", "0");
    expectNear(marker->getPosition(), Point3F(3.5f, 4.5f, 0.0f), "marker");
    expectNear(markerGhost->getPosition(), Point3F(3.5f, 4.5f, 0.0f), "ghost before any packet");
    // The move is also still marked for sending, so the direct update of the ghost does not
    // replace the regular one.
    EXPECT_NE(marker->getDirtyMask() & CombatMarker::MoveMask, 0u);
    ghost->mCombatMarker = 0;
}

TEST_F(UnitProjectiles, TheMarkerKindFollowsTurnPartyAndNeutrality)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& hero = character(410, {1, 1, 0});
    hero.setPC(true);
    CCharacter& other = character(411, {2, 2, 0});
    test::BodyUnit* heroUnit = ghostOf(hero, Point3F(1.5f, 1.5f, 0.0f));
    test::BodyUnit* otherUnit = ghostOf(other, Point3F(2.5f, 2.5f, 0.0f));
    EXPECT_EQ(otherUnit->getCombatMarkerType(), 0) << "not in combat";
    hero.setInCombat(true);
    other.setInCombat(true);
    // Both fighters are in the initiative order, and mActiveIndex picks whose turn it is: 0 is the
    // hero, 1 the other.
    test::setInitiativeIds(CGC::get()->mCombatTurn, {410, 411});
    CGC::get()->mCombatTurn.mActiveIndex = 0;
    EXPECT_EQ(heroUnit->getCombatMarkerType(), 1);
    EXPECT_EQ(otherUnit->getCombatMarkerType(), 3);
    other.setNeverHostile(true);
    EXPECT_EQ(otherUnit->getCombatMarkerType(), 4);
    hero.setPartyID(3);
    other.setPartyID(3);
    // The never-hostile flag is still set here, so sharing a party outranks it: 2 and not 4.
    EXPECT_EQ(otherUnit->getCombatMarkerType(), 2);
    CGC::get()->mCombatTurn.mActiveIndex = 1;
    EXPECT_EQ(heroUnit->getCombatMarkerType(), 2) << "the player character itself";
    NotedWindows windows;
    otherUnit->setCombatQueueMarker(true);
    EXPECT_TRUE(otherUnit->mCombatQueueMarker);
    otherUnit->setCombatQueueMarker(false);
    EXPECT_EQ(windows.mCalls, (std::vector<std::string>{"marker 411 on", "marker 411 off"}));
    // The other unit now has the turn, and that outranks both its party and its never-hostile
    // flag.
    EXPECT_EQ(otherUnit->getCombatMarkerType(), 1);
    other.setHP(0);
    // Death comes before all of these: the unit is still in combat and still has the turn, yet
    // gets no marker.
    EXPECT_EQ(otherUnit->getCombatMarkerType(), 0);
}

TEST_F(UnitProjectiles, AnAttackStrikesMoreThanOnceByItsImpactsItsKindOrTheScript)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& fighter = character(412, {1, 1, 0});
    test::BodyUnit* ghost = ghostOf(fighter, Point3F(1.5f, 1.5f, 0.0f));
    AttackObject attack;
    // This index leads into mAttacks, which gets exactly one entry below; the cases then rewrite
    // that entry.
    attack.mAttackIndex = 0;
    attack.mWeapon = CInvItem(kSword, 1);
    fighter.setCurrentAttack(&attack);
    CGC::get()->mAttacks.assign(1, AttackData());
    Con::evaluateText("function isMultiPenAttack(%seq, %scheme) { $mpArgs = %seq @ \"|\" @ %scheme;"
                      "  return $mpAnswer; }");

    struct Case
    {
        const char* name;
        const char* sequence;
        std::int32_t attackType;
        std::uint64_t tags;
        const char* answer;
        bool multi;
    };
    // A script answer of -1 leaves the choice to the rules: two impacts or attack type 2 mean
    // several strikes. 1 and 0 overrule them either way. The tag 0x100 on a sword attack stands
    // above everything: two impacts, type 2 and a script yes still give false.
    const Case cases[] = {
        {"two impacts", "attack_twice", 0, 0, "-1", true},
        {"one impact", "attack_once", 0, 0, "-1", false},
        {"an area attack", "attack_once", 2, 0, "-1", true},
        {"the script says so", "attack_once", 0, 0, "1", true},
        {"the script says no", "attack_twice", 0, 0, "0", false},
        {"a melee gate flag", "attack_twice", 2, 0x100, "1", false},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(ghost->setPrimaryAnimation(c.sequence, 0.0f, true, true, 0.0f, false, false), 0) << c.name;
        CGC::get()->mAttacks[0].attackType = c.attackType;
        CGC::get()->mAttacks[0].tags = c.tags;
        Con::setVariable("$mpAnswer", c.answer);
        EXPECT_EQ(ghost->isCurrentAttackAnimationMultiPen(fighter), c.multi) << c.name;
    }
    // The names reach the script as text, whatever they hold.
    CGC::get()->mAttacks[0] = AttackData();
    Con::setVariable("$mpAnswer", "-1");
    ASSERT_EQ(ghost->setPrimaryAnimation("attack_twice", 0.0f, true, true, 0.0f, false, false), 0);
    EXPECT_TRUE(ghost->isCurrentAttackAnimationMultiPen(fighter));
    EXPECT_STREQ(Con::getVariableText("$mpArgs"), "attack_twice|Human");

    test::LogCapture log;
    Con::setVariable("$mpAnswer", "5");
    // An answer outside -1, 0 and 1 counts as no after the warning. It doesn't fall back to the
    // rules, since "attack_twice" would pass by its two impacts.
    EXPECT_FALSE(ghost->isCurrentAttackAnimationMultiPen(fighter));
    EXPECT_TRUE(log.contains(
        "Warning: RTSUnit::isCurrentAttackAnimationMultiPen - unknown AnimForcedMultiPen setting."));
    // A bow passes only with its own gate flags.
    attack.mWeapon = CInvItem(kBow, 1);
    Con::setVariable("$mpAnswer", "1");
    // The script says yes and the sequence has two impacts, but the entry was reset above and
    // carries no tags. For the bow that already means no; 0x400 opens the gate.
    EXPECT_FALSE(ghost->isCurrentAttackAnimationMultiPen(fighter));
    CGC::get()->mAttacks[0].tags = 0x400;
    EXPECT_TRUE(ghost->isCurrentAttackAnimationMultiPen(fighter));
    attack.mWeapon = CInvItem();
    EXPECT_FALSE(ghost->isCurrentAttackAnimationMultiPen(fighter)) << "no weapon";
    // The attack is a local that ends before the fighter does, so the fighter must not keep
    // pointing at it.
    fighter.setCurrentAttack(nullptr);
}

TEST_F(UnitProjectiles, WaitingForProjectilesEndsWhenTheLastHasFinished)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& archer = character(413, {1, 1, 0});
    test::BodyUnit* ghost = ghostOf(archer, Point3F(1.5f, 1.5f, 0.0f));
    CCharacter& mark = character(415, {3, 3, 0});
    // The target needs no unit here, but it has to be listed: getCombatTarget finds it by its id.
    CGC::get()->mCharacters.push_back(&mark);
    CGC::get()->mControlledCharId = 413;
    archer.setCombatTarget(415);
    ASSERT_EQ(archer.getCombatTarget(), &mark);
    auto* flying = new Projectile();
    ASSERT_TRUE(flying->setDataBlock(dynamic_cast<ProjectileData*>(Sim::lookupObject("ProjTestArrow"))));
    ASSERT_TRUE(flying->addToSim());
    mBodies.own(flying);
    // One id of a live projectile and one that belongs to no object. The second must not keep the
    // archer waiting.
    ghost->mProjectileIds = {flying->getId(), 999999u};
    archer.addCmd(unitCmd(9, unitCmd::CategoryOther));
    ghost->handleMiscCmds(archer);
    // The command stays queued while a projectile is in the air and is tried again on the next
    // call.
    EXPECT_EQ(archer.getCmdCount(), 1u);
    EXPECT_EQ(ghost->mProjectileIds, (std::vector<std::uint32_t>{flying->getId()}))
        << "the lost id is dropped";
    // The projectile still exists and is merely flagged as finished, which is enough to end the
    // wait. The archer's combat target is dropped in the same step.
    flying->setFinished(true);
    ghost->handleMiscCmds(archer);
    EXPECT_EQ(archer.getCmdCount(), 0u);
    EXPECT_TRUE(ghost->mProjectileIds.empty());
    EXPECT_EQ(archer.getCombatTarget(), nullptr);
    CGC::get()->mControlledCharId = -1;
}

TEST_F(UnitProjectiles, WaypointsAndTheCarriedObjectBelongToTheGhost)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(414, {1, 1, 0});
    test::BodyUnit* ghost = ghostOf(walker, Point3F(1.5f, 1.5f, 0.0f));
    test::LogCapture log;
    // With no waypoints the answer is the origin plus a warning, so a caller can't tell it from a
    // real waypoint there except by asking for the count. Deleting from an empty list just warns.
    expectNear(ghost->getWaypoint(), Point3F(0.0f, 0.0f, 0.0f), "empty");
    EXPECT_TRUE(log.contains("Warning: RTSUnit::getWaypoint - wrong waypoint index."));
    ghost->delWaypoint();
    EXPECT_TRUE(log.contains("Warning: RTSUnit::delWaypoint - wrong waypoint index."));
    ghost->mWaypoints = {Point3F(1.0f, 2.0f, 0.0f), Point3F(3.0f, 4.0f, 0.0f)};
    expectNear(ghost->getWaypoint(), Point3F(1.0f, 2.0f, 0.0f), "first");
    // Removes the front entry: the list is walked in order, and the second point becomes the
    // current one.
    ghost->delWaypoint();
    expectNear(ghost->getWaypoint(), Point3F(3.0f, 4.0f, 0.0f), "second");
    ghost->clearWaypoints();
    EXPECT_EQ(ghost->getWaypointCount(), 0);

    ghost->setCarriedObject(String("torch"));
    EXPECT_EQ(std::string(ghost->getCarriedObject().c_str()), "torch");
    ghost->setCarriedObject(String(""));
    EXPECT_EQ(std::string(ghost->getCarriedObject().c_str()), "");

    RTSUnit* server = mBodies.make(414, false);
    // On the server the setter does nothing but warn, and the getter warns and answers with no
    // name. clearWaypoints differs: it logs an error and empties the list all the same.
    server->setCarriedObject(String("torch"));
    EXPECT_EQ(std::string(server->getCarriedObject().c_str()), "");
    EXPECT_TRUE(log.contains("Warning: RTSUnit::setCarriedObject - should not be used on server!"));
    EXPECT_TRUE(log.contains("Warning: RTSUnit::getCarriedObject - should not be used on server!"));
    server->mWaypoints = {Point3F(1.0f, 1.0f, 0.0f)};
    server->clearWaypoints();
    EXPECT_TRUE(log.contains("Error: RTSUnit::clearWaypoints - should not be used on server!"));
    EXPECT_EQ(server->getWaypointCount(), 0) << "and still acts";
}
} // namespace unit_projectiles_test
