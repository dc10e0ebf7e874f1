// Traps and the player trigger on a local server with a client connected:
// finding a trap by Perception, setting it off by walking into it, cropping
// a path before it, the refused radius, the datablock stream and the ghost
// update; and which units the player trigger admits.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/abstractPolyList.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "krn_common/mapObjectGame.h"
#include "krn_common/trapObject.h"
#include "krn_common/triggerPC.h"
#include "krn_common/unitCmd.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace trap_test
{
/// A unit whose collision polygons are its box.
class TrapTileUnit : public RTSUnit
{
public:
    TrapTileUnit() { setObjBox(Box3F(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f)); }
    // The query's box and sphere are ignored, so the unit offers its box to every query and the
    // list decides what counts as inside. The transform has to be set first, because the box is
    // given in object space.
    bool addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&) override
    {
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        list->addBox(getObjBox());
        return true;
    }
};

/// A game object that is no unit but has polygons inside the volume.
class TrapBoxObject : public GameBase
{
public:
    // The box has the same size as the unit's, so in the player trigger test a refusal comes from
    // the object's kind and not from its shape or place.
    TrapBoxObject() { setObjBox(Box3F(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f)); }
    bool addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&) override
    {
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        list->addBox(getObjBox());
        return true;
    }
};

/// The text box's lines.
class RecordingWindows : public CWindowManager
{
public:
    void addTextboxMessage(const String& text) override { lines.emplace_back(text.c_str()); }
    std::vector<std::string> lines;
};

// Fixture with a server and client pair, a 10 by 10 map and two datablocks. A test places its
// traps and units, calls connect() if it needs ghosts, then hands units to potentialEnterObject
// itself. Scripts report through $trap::log and the text box through mWindows, so tests clear
// these between cases.
class TrapGame : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name goes into the datablock names, and through them into the script
        // callbacks, so that two tests do not define the same one.
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        // With this at 1 a trap's script runs at once; at 0 it is queued as a deferred command.
        Con::setVariableText("Qel::GameRunning", "1");
        Con::setVariableText("$trap::log", "");
        Con::setVariableText("$msg_trap_discovered_per", "You found a trap.");
        const std::vector<std::uint8_t> shape = test::writeShapeBytes(*test::makeSampleShape());
        ASSERT_NE(mBodies.define(mFolder, "unit.dts", std::string(shape.begin(), shape.end()),
                                 ("TrapUnit_" + test).c_str()),
                  nullptr);
        mTrapData = new TrapObjectData();
        mTrapData->assignName(("TrapData_" + test).c_str());
        ASSERT_TRUE(mTrapData->assignId() && mTrapData->addToSim());
        mTriggerData = new TriggerData();
        mTriggerData->assignName(("TriggerPCData_" + test).c_str());
        ASSERT_TRUE(mTriggerData->assignId() && mTriggerData->addToSim());
        // Defines the callback in the namespace of the trigger datablock's name. Each call appends
        // "enter", the object's id and a semicolon, so the log shows both the number and the order
        // of calls.
        Con::evaluateText((std::string("function ") + mTriggerData->getName().c_str() +
                           "::onEnterTrigger(%this, %trigger, %obj) { $trap::log = $trap::log @ \"enter \" @ %obj @ "
                           "\";\"; }")
                              .c_str());
        gGameMap->Create(10, 10, 1);
        gGameMap->fillPassable(0, true);
    }
    /// Ghosting starts with the objects made so far.
    void connect()
    {
        // Tests that look up ghosts create their objects first. The eight steps give the ghosts
        // time to reach the client.
        ASSERT_TRUE(mPair.connect());
        mPair.server->activateGhosting();
        mPair.step(8);
    }
    void TearDown() override
    {
        // Objects go in the reverse order of their making, so a later one that relies on an
        // earlier one is deleted first. A script may already have deleted an object; its pointer
        // is then null and is skipped.
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
        for (const auto& made : mCharacters)
        {
            made->clearUnits();
            if (SimObject* proxy = made->getScriptObject())
                proxy->deleteObject();
        }
        // This list holds plain pointers to characters owned by mCharacters, so it is emptied
        // before the fixture frees them.
        CGC::get()->mCharacters.clear();
        // The datablocks go last among the objects, after the traps and triggers that use them.
        mTriggerData->deleteObject();
        mTrapData->deleteObject();
        gGameMap->Destroy();
        Con::setVariableText("Qel::GameRunning", "");
        Con::setVariableText("$msg_trap_discovered_per", "");
    }

    // Makes a living character with 10 hit points and enters it in the global list. Each one has
    // its own allocation, so the returned reference stays valid while mCharacters grows.
    CCharacter& character(std::int32_t id, bool player, std::int32_t perception = 5)
    {
        mCharacters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *mCharacters.back();
        made.setID(id);
        made.setHP(10);
        made.setPC(player);
        made.getStatEntry(CCharacter::StatPer)->current = perception;
        CGC::get()->mCharacters.push_back(&made);
        return made;
    }

    // Registers the object, moves it to the given point and records it for TearDown. A datablock
    // has to be set by the caller beforehand, as unit() and trap() do.
    template <class T>
    T* place(T* object, const Point3F& at = Point3F(0, 0, 0))
    {
        EXPECT_TRUE(object->addToSim());
        // An object that did not join a container while being added is put into the server's here;
        // one that did is left where it is.
        if (!object->getContainer())
        {
            EXPECT_TRUE(gServerContainer.addObject(object));
        }
        MatrixF transform(true);
        transform.setPosition(at);
        object->setTransform(transform);
        mMade.emplace_back(object);
        return object;
    }

    /// A server unit of the character; its ghost comes with connect().
    TrapTileUnit* unit(CCharacter& owner, const Point3F& at)
    {
        auto* made = new TrapTileUnit();
        EXPECT_TRUE(made->setDataBlock(mBodies.data));
        // Unit and character are linked both ways: the unit carries the character's id, and the
        // character is given its server unit after the unit has been placed.
        made->mCharId = owner.getID();
        place(made, at);
        owner.setServerUnit(made);
        return made;
    }

    // Builds a trap at the origin. The fields are set by name and text, the way a script sets
    // them, and before the trap is registered. Tests that want it elsewhere move it afterwards.
    TrapObject* trap(const char* polyhedron, const std::vector<std::pair<const char*, const char*>>& fields)
    {
        auto* made = new TrapObject();
        EXPECT_TRUE(TriggerPolyhedron::parseText(polyhedron, made->mPolyhedron));
        for (const auto& [field, value] : fields)
            made->setDataField(StringTable::get().insert(field), nullptr, value);
        EXPECT_TRUE(made->setDataBlock(mTrapData));
        return place(made);
    }

    static std::string log() { return Con::getVariableText("$trap::log"); }

    // Members are destroyed in reverse order, so the object pointers and characters go first, then
    // the connection and game systems, and the script engine last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"trap_units"};
    test::UnitBodies mBodies;
    test::SceneManagers mScenes;
    CGameSystems mSystems;
    RecordingWindows mWindows;
    test::GamePair mPair;
    TrapObjectData* mTrapData = nullptr;
    TriggerData* mTriggerData = nullptr;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    std::vector<SimObjectPtr<SimObject>> mMade;
};

// The text is a corner followed by three edge vectors: from -0.1 with edges of 0.2, a cube
// reaching 0.1. It is much smaller than the default discovery cube, so a unit can be near enough
// to find the trap without standing in it.
constexpr const char* kSmallArea = "-0.1 -0.1 -0.1 0.2 0 0 0 0.2 0 0 0 0.2";
// From -1 with edges of 2, this cube reaches from -1 to 1 on each axis.
constexpr const char* kTileArea = "-1 -1 -1 2 0 0 0 2 0 0 0 2";

TEST_F(TrapGame, NewTrapDefaults)
{
    TrapObject* made = trap(kSmallArea, {});
    EXPECT_TRUE(made->isArmed());
    EXPECT_FALSE(made->mTrap.isTrapDiscovered);
    EXPECT_FLOAT_EQ(made->mDiscoverRadius, 1.0f);
    EXPECT_EQ(made->mTrap.findPerception, -1);
    EXPECT_EQ(made->getTypeMask(), TrapObject::TrapTypeMask);
    // The box follows the discovery radius of 1, not the polyhedron, which reaches only 0.1 from
    // the centre.
    EXPECT_EQ(made->getObjBox(), Box3F(-1, -1, -1, 1, 1, 1)) << "the discovery cube";
    for (const char* gone : {"script", "active", "mountPID"})
        EXPECT_EQ(made->getClassRep()->lookupField(StringTable::get().insert(gone)), nullptr) << gone;
}

TEST_F(TrapGame, PartyMembersFindItByPerceptionWithinTheRadius)
{
    struct Case
    {
        std::int32_t perception;
        bool player;
        float x;
        bool found;
    };
    // The trap asks for Perception 5. A party member with exactly 5 finds it, one with 4 does not,
    // and a character outside the party does not even with 5. In the last case 9 is plenty, but
    // the unit stands at 1.2, beyond the radius of 1, although its box reaches in to 0.95.
    const Case cases[] = {
        {5, true, 0.9f, true},
        {4, true, 0.9f, false},
        {5, false, 0.9f, false},
        {9, true, 1.2f, false},
    };
    std::int32_t id = 10;
    std::vector<std::pair<TrapObject*, TrapTileUnit*>> made;
    for (const Case& c : cases)
    {
        // Each case far from the others.
        const float y = 20.0f * float(id - 10);
        // At x 0.9 the unit's box starts at 0.65, clear of the trap area that ends at 0.1. The
        // script would write "boom", so an empty log later shows that finding the trap did not set
        // it off.
        TrapObject* t = trap(kSmallArea, {{"FindPerception", "5"}, {"FindTraps", "99"}, {"trapScript", "$trap::log = \"boom\";"}});
        t->setPosition(Point3F(0.0f, y, 0.0f));
        CCharacter& walker = character(id++, c.player, c.perception);
        made.emplace_back(t, unit(walker, Point3F(c.x, y, 0.0f)));
    }
    connect();
    // The profiles are made and recorded before the view, so the reverse order in TearDown deletes
    // the view first.
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    for (const char* profile : {"GuiDefaultProfile", "GuiTooltipProfile"})
        mMade.emplace_back(Sim::lookupObject(profile));
    auto* view = new GuiRTSTSCtrl();
    ASSERT_TRUE(view->addToSim("PlayGui"));
    mMade.emplace_back(view);
    for (std::size_t i = 0; i < made.size(); ++i)
    {
        const Case& c = cases[i];
        TrapObject* trap = made[i].first;
        mWindows.lines.clear();
        // The overhead text is filed under the client copy's id, so the ghost is needed to
        // recognise it.
        RTSUnit* ghost = made[i].second->getClientMe(false);
        ASSERT_NE(ghost, nullptr);
        trap->potentialEnterObject(made[i].second);
        EXPECT_EQ(trap->mTrap.isTrapDiscovered, c.found) << c.perception << " " << c.x;
        EXPECT_TRUE(trap->isArmed()) << "outside the trap area";
        EXPECT_EQ(mWindows.lines, c.found ? std::vector<std::string>{"You found a trap."} : std::vector<std::string>{});
        EXPECT_EQ(log(), "");
        // The finder says so over its head.
        bool spoken = false;
        // Lines from earlier cases may still be in the view, so a match needs both this ghost's id
        // and the exact text.
        for (const OverheadInfo& info : view->getOverheadInfos())
            spoken = spoken || (info.unitId == ghost->getId() &&
                                info.textLines == std::vector<String>{"You found a trap."});
        EXPECT_EQ(spoken, c.found) << c.perception << " " << c.x;
    }
}

TEST_F(TrapGame, WalkingInSetsItOffWithTheObjectOrQueuesThePlainScript)
{
    TrapObject* traps[2];
    TrapTileUnit* units[2];
    for (std::int32_t i = 0; i < 2; ++i)
    {
        // The walker's Perception of 1 is far below the 9 asked for, so the trap becomes
        // discovered by going off and not by being noticed. Two traps are needed because each goes
        // off once, and the loop below tries two game states.
        traps[i] = trap(kTileArea, {{"FindPerception", "9"}, {"trapScript", "$trap::log = %obj @ \"!\";"}});
        traps[i]->setPosition(Point3F(0.0f, 20.0f * float(i), 0.0f));
        units[i] = unit(character(20 + i, true, 1), Point3F(0.0f, 20.0f * float(i), 0.0f));
    }
    connect();
    for (const bool running : {true, false})
    {
        Con::setVariableText("Qel::GameRunning", running ? "1" : "0");
        Con::setVariableText("$trap::log", "");
        TrapObject* made = traps[running ? 0 : 1];
        TrapTileUnit* inside = units[running ? 0 : 1];
        // The size is taken just before entry, so the check counts only what this trap adds.
        const std::size_t queued = CGC::get()->getDeferredCommands().size();
        made->potentialEnterObject(inside);
        EXPECT_FALSE(made->isArmed());
        EXPECT_TRUE(made->mTrap.isTrapDiscovered);
        if (running)
            EXPECT_EQ(log(), std::string(inside->getIdString()) + "!");
        else
        {
            EXPECT_EQ(log(), "");
            ASSERT_EQ(CGC::get()->getDeferredCommands().size(), queued + 1);
            // The queued text still holds %obj unreplaced, whereas the script that ran at once had
            // the unit's id put in its place.
            EXPECT_STREQ(CGC::get()->getDeferredCommands().back().c_str(), "$trap::log = %obj @ \"!\";");
        }
        Con::setVariableText("$trap::log", "");
        made->potentialEnterObject(inside);
        EXPECT_EQ(log(), "") << "a trap goes off once";
    }
}

TEST_F(TrapGame, TrapScriptMayDeleteTheTrap)
{
    TrapObject* made = trap(kTileArea, {});
    // The script names the trap by its id, which exists only once the trap has been made, so it is
    // set afterwards instead of through the field list.
    made->mTrap.trapScript = String((std::string(made->getIdString()) + ".delete();").c_str());
    TrapTileUnit* walker = unit(character(30, true), Point3F(0, 0, 0));
    // The trap may vanish during connect(), which would leave the plain pointer dangling. From
    // here on it is reached only through this pointer, which turns null on deletion.
    // potentialEnterObject must also survive its own object being deleted by the script it runs.
    SimObjectPtr<TrapObject> watch(made);
    connect();
    // The unit's own trigger query may have set it off already.
    if (watch)
        watch->potentialEnterObject(walker);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(TrapGame, CropPathStopsBeforeTheTrapBox)
{
    // The trap box covers tiles 5..6 in x (world -0.5 .. 1.5) on row 5.
    TrapObject* made = trap("-0.4 -0.4 -0.4 1.8 0 0 0 0.8 0 0 0 0.8", {});
    // The path is cut in place from the first tile that touches the box. Tiles 4, 5 and 6 go, and
    // the walk now ends on tile 3.
    std::vector<TilePoint> path = {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}};
    made->cropPathAtTrap(path, 0);
    EXPECT_EQ(path, (std::vector<TilePoint>{{1, 5}, {2, 5}, {3, 5}})) << "tile 4 touches the box too";
    // Row 1 is well away from the trap on row 5, so both points stay.
    std::vector<TilePoint> away = {{1, 1}, {2, 1}};
    made->cropPathAtTrap(away, 0);
    EXPECT_EQ(away.size(), 2u);
}

// A trap found across the walk that carries an order (to a door, a chest)
// ends the walk where the walker stands, the order with it: the text box
// says to give it again. A walk that does not cross it, or carries no
// order, hears only of the trap.
TEST_F(TrapGame, AWalkStoppedAtAFoundTrapAsksForItsOrderAgain)
{
    // TearDown does not reset this message, so the test clears it itself at the end.
    Con::setVariableText("$msg_order_stopped_by_trap", "Order again.");
    // Each trap covers the tiles two wide about its place (tile = world +
    // 5); each walk runs along one row of the map.
    struct Case
    {
        const char* name;
        float trapY;
        std::int32_t row;
        bool ordered;
        std::vector<std::string> told;
    };
    // A trap at y -3 is centred on row 2, so the first walk crosses it; y 0 gives row 5 for the
    // second. The third trap is centred on row 8 and reaches down to row 7, so a walk along row 4
    // misses it. All three walkers find their trap, and only the first both crosses it and carries
    // an order.
    const Case cases[] = {
        {"a door's order across the trap", -3.0f, 2, true, {"You found a trap.", "Order again."}},
        {"a plain walk across the trap", 0.0f, 5, false, {"You found a trap."}},
        {"a door's order past it", 3.0f, 4, true, {"You found a trap."}},
    };
    std::int32_t id = 10;
    std::vector<std::pair<TrapObject*, TrapTileUnit*>> made;
    for (const Case& c : cases)
    {
        TrapObject* t = trap(kTileArea, {{"FindPerception", "5"}, {"FindTraps", "99"}});
        t->setPosition(Point3F(0.0f, c.trapY, 0.0f));
        CCharacter& walker = character(id++, true, 9);
        made.emplace_back(t, unit(walker, Point3F(0.9f, c.trapY, 0.0f)));
        // The path is written straight into the character. Columns 4 to 6 straddle column 5, where
        // each trap's centre lies at x 0.
        walker.getMovePath() = {{4, c.row}, {5, c.row}, {6, c.row}};
    }
    connect();
    // The orders are queued once the units run: their ticks would carry
    // them out.
    for (std::size_t i = 0; i < made.size(); ++i)
        if (cases[i].ordered)
            mCharacters[i]->addCmd(unitCmd(unitCmd::CodeInteract, unitCmd::CategoryOther));
    for (std::size_t i = 0; i < made.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        mWindows.lines.clear();
        made[i].first->potentialEnterObject(made[i].second);
        EXPECT_EQ(mWindows.lines, cases[i].told);
    }
    // Orders that are still queued are dropped before TearDown takes the units away.
    for (const auto& character : mCharacters)
        character->clearCmds();
    Con::setVariableText("$msg_order_stopped_by_trap", "");
}

TEST_F(TrapGame, RadiusOfZeroOrLessIsRefused)
{
    // The refusal is reported through this script function, so defining it here captures the text
    // in the log.
    Con::evaluateText("function MessageBoxOK(%text) { $trap::log = %text; }");
    TrapObject* made = trap(kSmallArea, {});
    made->assignName("RadiusTrap");
    // NaN is listed because every ordered comparison with it is false: a check written as "radius
    // <= 0" would let it through.
    for (const char* bad : {"-1", "0", "nan"})
    {
        Con::setVariableText("$trap::log", "");
        // The value is assigned by script so that the field's check runs; writing mDiscoverRadius
        // directly would bypass it.
        Con::evaluateText((std::string("RadiusTrap.discoverRadius = \"") + bad + "\";").c_str());
        EXPECT_EQ(log(), "Can't be zero or less.") << bad;
        EXPECT_FLOAT_EQ(made->mDiscoverRadius, 1.0f) << bad;
    }
    // A good value is still taken after the refusals.
    Con::evaluateText("RadiusTrap.discoverRadius = 2.5;");
    EXPECT_FLOAT_EQ(made->mDiscoverRadius, 2.5f);
}

TEST_F(TrapGame, GhostTakesTheTrapValuesAndCube)
{
    TrapObject* made = trap(kSmallArea, {{"FindPerception", "7"}, {"DisarmTraps", "3"}, {"trapScript", "$x = 1;"}});
    connect();
    TrapObject* ghost = mPair.ghostOf<TrapObject>(made);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->mTrap.findPerception, 7);
    EXPECT_STREQ(ghost->mTrap.trapScript.c_str(), "$x = 1;");
    // A direct write to the member tells nobody, so the radius is marked dirty by hand. The trap's
    // own values travel by syncTraps() instead, called after the change.
    made->mDiscoverRadius = 2.0f;
    made->markDirtyBits(TrapObject::RadiusMask);
    made->mTrap.isTrapped = false;
    made->syncTraps();
    mPair.step(8);
    EXPECT_FALSE(ghost->isArmed());
    // The ghost rebuilds its discovery cube from the radius it received: 2 gives -2 to 2 on each
    // axis.
    EXPECT_EQ(ghost->getObjBox(), Box3F(-2, -2, -2, 2, 2, 2));
    // The client copy hands its changes to the server object.
    ghost->mTrap.isTrapDiscovered = true;
    // No step follows, so the server object must have the value as soon as this call returns.
    ghost->syncTraps();
    EXPECT_TRUE(made->mTrap.isTrapDiscovered);
}

TEST_F(TrapGame, DatablockStreamCarriesTheShapeName)
{
    mTrapData->shapeFile = StringTable::get().insert("trap/model.dts");
    mTrapData->tickPeriodMS = 250;
    std::vector<std::uint8_t> buffer(512);
    BitStream out(buffer.data(), std::int32_t(buffer.size()));
    mTrapData->packData(&out);
    TrapObjectData read;
    // The written bits are rounded up to whole bytes, so 9 bits would give 2 bytes. The reader
    // thus sees only what was packed and not the rest of the buffer.
    BitStream in(buffer.data(), (out.getBitPosition() + 7) / 8);
    read.unpackData(&in);
    EXPECT_STREQ(read.shapeFile.c_str(), "trap/model.dts");
    EXPECT_EQ(read.tickPeriodMS, 250);
    String error;
    // No such model exists, so preload fails and names the file. The name in the error also shows
    // that it came through the stream intact.
    EXPECT_FALSE(read.preload(true, error));
    EXPECT_STREQ(error.c_str(), "TrapObjectData: Couldn't load shape \"trap/model.dts\"");
    // A datablock without a shape name has nothing to load, and preload succeeds.
    TrapObjectData none;
    EXPECT_TRUE(none.preload(true, error));
}

TEST_F(TrapGame, NewDatablockGivesTheModelAndIsAnnouncedTwice)
{
    // Points at the model SetUp wrote into the mounted folder. It is loaded before the trap is
    // made, so the trap can build its shape instance from it.
    mTrapData->shapeFile = StringTable::get().insert(mFolder.path("unit.dts").c_str());
    String error;
    ASSERT_TRUE(mTrapData->preload(true, error)) << error.c_str();
    Con::evaluateText((std::string("function ") + mTrapData->getName().c_str() +
                       "::onNewDataBlock(%this, %obj) { $trap::log = $trap::log @ \"n\"; }")
                          .c_str());
    TrapObject* made = trap(kSmallArea, {});
    // Each call of the callback adds one "n", so both announcements have happened by the time
    // trap() returns. The same log is compared again after connecting, where a third letter would
    // mean that the ghost had called the script.
    EXPECT_EQ(log(), "nn");
    EXPECT_NE(made->getShapeInstance(), nullptr);
    connect();
    TrapObject* ghost = mPair.ghostOf<TrapObject>(made);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->getShapeInstance(), nullptr);
    EXPECT_TRUE(ghost->getShapeInstance()->ownMaterialList());
    EXPECT_EQ(log(), "nn") << "the client copy calls no script";
    // A found, armed trap draws its model; the frame goes through whole.
    ghost->mTrap.isTrapDiscovered = true;
    EXPECT_TRUE(test::editorDrawing(*ghost, false).empty());
}

TEST_F(TrapGame, EditorShowsTheTilesUnderTheTrapBox)
{
    // The box spans world x -0.4 .. 1.4 and y -0.4 .. 0.4: tiles 4..6 by 4..5.
    TrapObject* made = trap("-0.4 -0.4 -0.4 1.8 0 0 0 0.8 0 0 0 0.8", {});
    // With the editor off the trap draws nothing, since it has not been found.
    EXPECT_TRUE(test::editorDrawing(*made, false).empty());
    const auto drawn = test::editorDrawing(*made, true);
    // The volume's polyhedron comes first, then the trap's own display.
    ASSERT_EQ(drawn.size(), 2u);
    std::size_t squares = 0;
    for (const test::GFXRecordingDevice::Draw& draw : drawn[1])
    {
        const std::vector<test::DrawnVertex> vertices = test::drawnVertices(draw);
        // The tile squares are told from the rest of the display by the alpha of 69 on their first
        // vertex. Three columns by two rows give the six expected below.
        if (!vertices.empty() && vertices[0].color[3] == 69)
            ++squares;
    }
    EXPECT_EQ(squares, 6u);
}

// ---- Player trigger ---------------------------------------------------------------------

TEST_F(TrapGame, PlayerTriggerAdmitsOnlyPlayerCharactersOnTheServer)
{
    auto* trigger = new TriggerPC();
    ASSERT_TRUE(trigger->setDataBlock(mTriggerData));
    ASSERT_TRUE(TriggerPolyhedron::parseText(kTileArea, trigger->mPolyhedron));
    // The trigger's own command writes "cmd" and the datablock's callback writes "enter", so the
    // log shows which of the two comes first.
    trigger->mEnterCommand = "$trap::log = $trap::log @ \"cmd \" @ %obj @ \";\";";
    place(trigger);
    EXPECT_GE(TypeTriggerPCRef, 0);
    EXPECT_EQ(Con::evaluateText((std::string("return ") + trigger->getIdString() + ".isMemberOfClass(\"Trigger\");").c_str()).getText(), std::string("1"));

    CCharacter& stranger = character(40, false);
    TrapTileUnit* strangerUnit = unit(stranger, Point3F(0, 0, 0));
    CCharacter& player = character(41, true);
    TrapTileUnit* playerUnit = unit(player, Point3F(0, 0, 0));
    CCharacter& gone = character(42, true);
    TrapTileUnit* goneUnit = unit(gone, Point3F(0, 0, 0));
    connect();
    trigger->potentialEnterObject(strangerUnit);
    // This object overlaps the volume just as the units do, but it belongs to no character and is
    // refused.
    trigger->potentialEnterObject(place(new TrapBoxObject()));
    EXPECT_EQ(log(), "");
    EXPECT_EQ(trigger->getNumObjects(), 0);

    // The client copy admits nothing, even a player character.
    TriggerPC* ghost = mPair.ghostOf<TriggerPC>(trigger);
    ASSERT_NE(ghost, nullptr);
    // The unit is the one the server trigger admits further down, so the refusal here comes from
    // this trigger being the client copy.
    ghost->potentialEnterObject(playerUnit);
    EXPECT_EQ(ghost->getNumObjects(), 0);

    // Dead, but still on the map with its unit: admitted.
    player.setHP(0);
    trigger->potentialEnterObject(playerUnit);
    const std::string id = playerUnit->getIdString();
    // The command runs before the datablock's callback, and each runs once with the unit's id.
    EXPECT_EQ(log(), "cmd " + id + ";enter " + id + ";");

    // Removed from the map: never.
    gone.setHP(0);
    gone.clearUnits();
    trigger->potentialEnterObject(goneUnit);
    // The one object counted is the dead player's unit, admitted above.
    EXPECT_EQ(trigger->getNumObjects(), 1);
}
} // namespace trap_test
