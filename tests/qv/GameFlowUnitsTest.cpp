// The character script functions that reach a character's client unit: its
// readiness, its rendering and its model after its items leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../qv/units/unitBodies.h"
#include "character/characterFixture.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gameWorld.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShapeInstance.h"

namespace
{
class GameFlowUnits : public test::CharacterGame
{
protected:
    GameFlowUnits()
    {
        // Writes the sample shape into the mounted folder as a real shape file, so the units load
        // it the way they load other shapes. Character 1 then starts with a client unit and no
        // server unit.
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
        mBodies.define(mFolder, "flow.dts", std::string(bytes.begin(), bytes.end()), "FlowBody");
        mCharacter = &add(1);
        mUnit = mBodies.make(1, true);
        mCharacter->setClientUnit(mUnit);
    }
    ~GameFlowUnits() override
    {
        // Runs before the members are destroyed, so the character lets go of its units while the
        // bodies still exist.
        mCharacter->clearUnits();
        Con::evaluateText("deleteVariables(\"$Server::MissionFile\");");
    }

    /// The character's server unit and client copy, each when asked.
    void unitsFor(CCharacter& character, bool server, bool client)
    {
        // Clearing first means that a side not asked for is truly absent and not left over from an
        // earlier row.
        character.clearUnits();
        if (server)
            character.setServerUnit(mBodies.make(character.getID(), false));
        if (client)
            character.setClientUnit(mBodies.make(character.getID(), true));
    }

public:
    // Declared before the bodies, so the folder is mounted first and removed last, and the shape
    // file is there for as long as the bodies are.
    test::MountedFolder mFolder{"gameflowunits"};
    test::UnitBodies mBodies;
    CCharacter* mCharacter = nullptr;
    test::BodyUnit* mUnit = nullptr;
};
} // namespace

TEST_F(GameFlowUnits, ACharacterIsReadyOnceBothItsUnitsAre)
{
    // The combat marker and its ghost, as the server unit spawns them.
    SceneObject marker;
    SceneObject markerGhost;
    marker.setClientObject(&markerGhost);
    // Has no client object, unlike the marker above. It stands for a marker whose ghost has not
    // arrived.
    SceneObject unghosted;
    // Puts the client unit into the state a row asks for: its marker, and a primary sequence of 0
    // when idle or -1 when none is set. Without a client unit the cast gives null and nothing is
    // done.
    const auto ready = [&](CCharacter& character, SceneObject* shownMarker, bool idle)
    {
        if (auto* twin = dynamic_cast<test::BodyUnit*>(character.getClientUnit(false)))
        {
            twin->useMarker(shownMarker);
            twin->mPrimarySequence = idle ? 0 : -1;
        }
    };
    // The first row meets every condition. Each later row breaks just one: no server unit, no
    // client unit, a server unit with character id -1, no marker, a marker without a ghost, and no
    // primary sequence. A new condition needs a row of its own in the same manner.
    const struct
    {
        bool server, client;
        std::int32_t unitCharId;
        SceneObject* marker;
        bool idle;
        const char* ready;
    } rows[] = {
        {true, true, 1, &marker, true, "1"},  {false, true, 1, &marker, true, "0"},
        {true, false, 1, &marker, true, "0"}, {true, true, -1, &marker, true, "0"},
        {true, true, 1, nullptr, true, "0"},  {true, true, 1, &unghosted, true, "0"},
        {true, true, 1, &marker, false, "0"},
    };
    // The second character stays ready through all the rows, so the answer depends on the first
    // one alone.
    CCharacter& second = add(2);
    unitsFor(second, true, true);
    ready(second, &marker, true);
    for (const auto& row : rows)
    {
        unitsFor(*mCharacter, row.server, row.client);
        if (RTSUnit* server = mCharacter->getServerUnit(false))
            server->mCharId = row.unitCharId;
        ready(*mCharacter, row.marker, row.idle);
        if (RTSUnit* twin = mCharacter->getClientUnit(false))
        {
            EXPECT_TRUE(twin->getShapeInstance()->ownMaterialList());
        }
        test::LogCapture log;
        EXPECT_EQ(test::callScriptFunction("checkCharactersReady", {}), row.ready)
            << row.server << row.client << row.unitCharId << (row.marker != nullptr) << row.idle;
        EXPECT_TRUE(log.contains("Test: CGC::checkCharactersReady"));
    }
    // Missing units made a living character unready in the rows above. With no hit points it is
    // left out, and the ready second character decides the answer.
    mCharacter->setHP(0);
    unitsFor(*mCharacter, false, false);
    EXPECT_EQ(test::callScriptFunction("checkCharactersReady", {}), "1")
        << "a removed character is not asked";
    second.clearUnits();
    for (CCharacter* character : {mCharacter, &second})
        if (SimObject* proxy = character->getScriptObject())
            proxy->deleteObject();
    // The rows replaced the fixture's own client unit. It is put back so that the character ends
    // as the fixture set it up.
    mCharacter->setClientUnit(mUnit);
}

TEST_F(GameFlowUnits, RenderingFollowsTheScript)
{
    test::callScriptFunction("setCharacterRendered", {"1", "0"});
    EXPECT_FALSE(mUnit->isRenderEnabled());
    test::callScriptFunction("setCharacterRendered", {"1", "1"});
    EXPECT_TRUE(mUnit->isRenderEnabled());
    test::LogCapture log;
    test::callScriptFunction("updateCharModel", {"1"});
    // With a unit present the function must not report it missing. Only its own messages are ruled
    // out, so other lines in the log do not fail the test.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("cupdateCharModel"), std::string::npos) << line.text;
}

TEST_F(GameFlowUnits, AnEmptiedCharacterHasItsModelRebuilt)
{
    // The world needs a location that lists the target district; without one the call would stop
    // before it reached the model.
    auto* location = new Location;
    location->districts[0] = StringTable::get().insert("harbour.mis");
    ASSERT_TRUE(location->addToSim());
    auto* world = new GameWorld;
    ASSERT_TRUE(world->addToSim());
    world->addObject(location);
    Con::setVariableText("$Server::MissionFile", "levels/arena.mis");
    // Takes one hidden flag for each object of the shape, in index order, so two states of the
    // model can be compared as a whole.
    const auto meshStates = [this]
    {
        std::vector<bool> hidden;
        for (std::uint32_t i = 0; i < mUnit->getShapeInstance()->getShape()->objects.size(); ++i)
            hidden.push_back(mUnit->isMeshHidden(std::int32_t(i)));
        return hidden;
    };
    const auto showAll = [this]
    {
        for (std::uint32_t i = 0; i < mUnit->getShapeInstance()->getShape()->objects.size(); ++i)
            mUnit->setMeshHiddenByIndex(std::int32_t(i), false);
    };
    showAll();
    const std::vector<bool> allShown = meshStates();
    // Lets the unit build its model once, to learn which meshes it hides for a character wearing
    // nothing. That pattern is what the script call must produce later.
    mUnit->updateModel(false);
    const std::vector<bool> rebuilt = meshStates();
    // Guards the last comparison: if a rebuilt model looked the same as one with all meshes shown,
    // the test could not tell whether a rebuild took place.
    ASSERT_NE(rebuilt, allShown) << "the sample's model hides meshes of parts not worn";
    // Undoes the rebuild, so the hidden meshes found after the script call can only come from that
    // call.
    showAll();
    // Nothing carried: the model and the HUD are still refreshed.
    test::LogCapture log;
    test::callScriptFunction("moveItemsToContainer", {"harbour.mis", "Chest"});
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("cmoveItemsToContainer"), std::string::npos) << line.text;
    ASSERT_NE(CGC::get()->mWorldState.getDistrictState(String("harbour.mis")), nullptr);
    EXPECT_EQ(meshStates(), rebuilt);
    // The fixture keeps no pointer to this world, so the test has to delete it itself.
    world->deleteObject();
}
