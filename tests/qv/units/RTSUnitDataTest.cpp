// The unit datablock: counts probed from its shape, the decks it registers,
// the blood decal lists, emitter ids and its network form.
#include "qv/units/rtsUnitData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "krn_common/randomSystem.h"
#include "qnr/decal/decalData.h"
#include "qv/gameSystems.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
/// The sample shape with a torso node and one sequence per name.
std::string unitShapeBytes(const std::vector<std::string>& sequences)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // Renames an existing entry, so no node has to be added. The count test expects to find the
    // torso node at index 1.
    shape->names[1] = "los_torsoNode";
    // Copied out before the loop: pushing to the vector may move its storage, and a reference to
    // the first element would then dangle.
    const TSShape::Sequence model = shape->sequences[0];
    for (const std::string& name : sequences)
    {
        TSShape::Sequence sequence = model;
        // Taken before the push, so it equals the position the new name is about to get.
        sequence.nameIndex = static_cast<std::int32_t>(shape->names.size());
        shape->names.push_back(String(name.c_str()));
        shape->sequences.push_back(sequence);
    }
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

// Collects draws in a set, where repeats collapse. Drawing as many times as the deck has values
// and getting them all back shows that none came twice. This needs a deck nothing has been drawn
// from yet.
std::set<std::int32_t> dealAll(const char* deck, std::int32_t draws)
{
    std::set<std::int32_t> dealt;
    for (std::int32_t i = 0; i < draws; ++i)
        dealt.insert(CRandomSystem::get()->getInt(deck, false));
    return dealt;
}

class UnitDataTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the script engine and the
    // kernel outlive the systems and the folder that come after them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    test::MountedFolder mFolder{"unitdata"};

    /// A datablock made and preloaded by script.
    RTSUnitData* define(const char* name, const std::string& file, const std::string& fields = "")
    {
        // The extra fields are pasted into the block as script text, so callers write complete
        // assignments. The shape file must already be in the folder, because the preload below
        // reads it.
        Con::evaluateFormatted("datablock RTSUnitData(%s) { shapeFile = \"%s\"; %s };", name,
                               mFolder.path(file).c_str(), fields.c_str());
        // Null when the script made no such object or one of another class; callers assert on it.
        // A failed preload is reported with its error text, but the datablock is still returned.
        auto* data = dynamic_cast<RTSUnitData*>(Sim::lookupObject(name));
        if (data)
        {
            String error;
            EXPECT_TRUE(data->preload(true, error)) << error.c_str();
        }
        return data;
    }
};

TEST_F(UnitDataTest, DeathSequencesAreCountedUntilTheFirstGapAndTheFirstShapeFixesTheDeck)
{
    // Loaded before any datablock, since the death sequence names are built from the scheme's
    // answer for "Death".
    Con::evaluateText(
        "function AnimScheme_default(%s) { if (%s $= \"Death\") return \"death\"; return \"x\"; }"
        "loadAnimScheme(\"default\");");
    // Forward 00 to 03 are present and 04 is missing, so counting stops at 4 and never gets to 05.
    // That sequence still exists in the shape, which hasSequence confirms.
    mFolder.write("a.dts",
                  unitShapeBytes({"anim_death_forward00", "anim_death_forward01", "anim_death_forward02",
                                  "anim_death_forward03", "anim_death_forward05", "anim_death_back00"}));
    mFolder.write("b.dts", unitShapeBytes({"anim_death_forward00", "anim_death_forward01"}));
    RTSUnitData* first = define("UnitDeathA", "a.dts");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->deathForwardAnimCount, 4);
    EXPECT_EQ(first->deathBackAnimCount, 1);
    // Neither shape has ambient or combat variants, yet these counts are 7 and 4: they do not come
    // from probing the sequences.
    EXPECT_EQ(first->ambientAnimCount, 7);
    EXPECT_EQ(first->combatAnimCount, 4);
    EXPECT_EQ(first->losNodeIndex[RTSUnitData::TorsoNode], 1);
    EXPECT_EQ(first->losNodeIndex[RTSUnitData::EyeNode], -1);
    EXPECT_TRUE(first->hasSequence("anim_death_forward05"));
    EXPECT_FALSE(first->hasSequence("anim_death_forward04"));

    RTSUnitData* second = define("UnitDeathB", "b.dts");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->deathForwardAnimCount, 2);
    // The second shape counts 2 forward deaths, but the deck still deals 0 to 3 as the first one
    // registered it. The two decks below deal from 1 upwards, where the death deck starts at 0.
    EXPECT_EQ(dealAll("deathAnimForward", 4), (std::set<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(dealAll("additionalAmbientAnims", 7), (std::set<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(dealAll("additionalCombatAnims", 4), (std::set<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(UnitDataTest, IdleVariantsAreProbedFromOne)
{
    // Type 00 exists, so there is one idle type. Variants are tried from 01, so the "_00" ending
    // does not count and the variant count stays 0.
    mFolder.write("idle.dts", unitShapeBytes({"anim_idle00_ambient_00", "anim_combat_throw_balls_00"}));
    test::LogCapture log;
    RTSUnitData* data = define("UnitIdleOnly", "idle.dts");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->idleAnimTypeCount, 1);
    EXPECT_EQ(data->idleAnimVariantCount, 0);
    EXPECT_EQ(data->throwBallsAnimCount, 1);
    EXPECT_EQ(data->deathForwardAnimCount, 0);
    // A deck is registered for the one idle type, while a count of zero leaves its deck out
    // altogether. Code that draws must therefore check that the deck exists.
    EXPECT_TRUE(CRandomSystem::get()->hasRNG("additionalIdleAnimTypes"));
    EXPECT_FALSE(CRandomSystem::get()->hasRNG("additionalIdleAnimVars"));
    EXPECT_FALSE(CRandomSystem::get()->hasRNG("deathAnimForward"));
    // Without a "default" scheme the death name has no variable.
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Warning: CAnimationSystem::getAnimVar - failed to find animation scheme default."));
}

TEST_F(UnitDataTest, SplattersMoveToTheFrontAndPoolsStayWhereTheyAre)
{
    mFolder.write("blood.dts", unitShapeBytes({}));
    // The decals have to exist before the unit datablock names them in its fields.
    Con::evaluateText("datablock DecalData(UnitSplatA) {}; datablock DecalData(UnitSplatB) {};");
    RTSUnitData* data = define("UnitBlood", "blood.dts",
                               "bloodSplattersData[2] = UnitSplatA; bloodSplattersData[5] = UnitSplatB;"
                               "bloodPoolsData[2] = UnitSplatA; bloodPoolsData[5] = UnitSplatB;");
    ASSERT_NE(data, nullptr);
    SimObject* a = Sim::lookupObject("UnitSplatA");
    SimObject* b = Sim::lookupObject("UnitSplatB");
    // Without this, two failed lookups would compare equal to empty slots and the pool checks
    // could pass for nothing.
    ASSERT_TRUE(a && b);
    // Slots 2 and 5 close up to 0 and 1 in their old order, the rest become null and the count is
    // 2. The pools keep slots 2 and 5, with a count of 0.
    EXPECT_EQ(static_cast<SimObject*>(data->bloodSplattersData[0]), a);
    EXPECT_EQ(static_cast<SimObject*>(data->bloodSplattersData[1]), b);
    for (std::int32_t i = 2; i < RTSUnitData::BloodDecalCount; ++i)
        EXPECT_EQ(data->bloodSplattersData[i], nullptr) << i;
    EXPECT_EQ(data->bloodSplatterCount, 2);
    EXPECT_EQ(static_cast<SimObject*>(data->bloodPoolsData[2]), a);
    EXPECT_EQ(static_cast<SimObject*>(data->bloodPoolsData[5]), b);
    EXPECT_EQ(data->bloodPoolCount, 0);
    // The deck names begin with the shape's path, so units with different shapes draw from
    // different decks. The pool deck is registered even though its count is 0.
    const std::string shapeFile = mFolder.path("blood.dts");
    EXPECT_EQ(dealAll((shapeFile + "_BloodSplatters").c_str(), 2), (std::set<std::int32_t>{0, 1}));
    EXPECT_TRUE(CRandomSystem::get()->hasRNG((shapeFile + "_BloodPools").c_str()));
}

TEST_F(UnitDataTest, TheNetworkFormCarriesSpeedsBitExactAndEmitterIds)
{
    RTSUnitData sent;
    // Values that a rounded or packed form would spoil: a fraction with no exact binary form, a
    // neighbour of 3.5 one step away, a very small and a large number, and negative zero.
    sent.walkSpeed = 0.1f;
    sent.runSpeed = std::nextafter(3.5f, 4.0f);
    sent.sneakSpeed = 1e-30f;
    sent.flySpeed = 123456.789f;
    sent.pushedSpeed = -0.0f;
    sent.rotSpeed = 0.3f;
    std::vector<std::uint8_t> buffer(2000);
    {
        BitStream out(buffer.data(), 2000);
        sent.packData(&out);
    }
    RTSUnitData received;
    BitStream in(buffer.data(), 2000);
    received.unpackData(&in);
    // Compared as bytes because negative zero equals zero under ==, which would hide a lost sign.
    for (const auto field : {&RTSUnitData::walkSpeed, &RTSUnitData::runSpeed, &RTSUnitData::sneakSpeed,
                             &RTSUnitData::flySpeed, &RTSUnitData::pushedSpeed, &RTSUnitData::rotSpeed})
        EXPECT_EQ(std::memcmp(&(sent.*field), &(received.*field), sizeof(float)), 0);
    for (std::int32_t id : received.emitterIds)
        EXPECT_EQ(id, 0);

    // A sender naming emitter 9999, which does not exist here.
    std::vector<std::uint8_t> bytes(2000);
    {
        BitStream out(bytes.data(), 2000);
        // Writes the packet by hand in the order unpackData reads it: the base class's part, six
        // speeds, then one flag per emitter. A set flag is followed by the id as a 14-bit offset
        // from the first datablock id, which the reader adds back to get 9999.
        PlayerData movement;
        movement.packData(&out);
        for (std::int32_t i = 0; i < 6; ++i)
            out.write(1.0f);
        out.writeFlag(true);
        out.writeInt(9999 - static_cast<std::int32_t>(Sim::DataBlockObjectIdFirst), 14);
        for (std::int32_t i = 1; i < RTSUnitData::EmitterCount; ++i)
            out.writeFlag(false);
    }
    // Allocated with new because deleteObject frees it at the end.
    auto* ghost = new RTSUnitData();
    BitStream ghostIn(bytes.data(), 2000);
    ghost->unpackData(&ghostIn);
    EXPECT_EQ(ghost->emitterIds[RTSUnitData::BloodEmitter], 9999);
    test::LogCapture log;
    // An unknown emitter id does not stop the datablock from being added: it logs the error and
    // leaves the emitter pointer null.
    ASSERT_TRUE(ghost->addToSim());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "RTSUnitData::onAdd: Invalid packet, bad datablockId(particleEmitter): 9999"));
    EXPECT_EQ(ghost->emitters[RTSUnitData::BloodEmitter], nullptr);
    ghost->deleteObject();
}

TEST_F(UnitDataTest, TheClassIsADatablockWithItsExportsAndDefaults)
{
    const auto create = test::exportedFunction<RTSUnitData* (*)()>("fnRTSUnitData_create");
    const auto staticGetType =
        test::exportedFunction<const EngineTypeInfo* (*)()>("fnRTSUnitData_staticGetType");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(staticGetType, nullptr);
    EXPECT_EQ(staticGetType(), RTSUnitData::staticGetType());
    RTSUnitData* data = create();
    ASSERT_NE(data, nullptr);
    // The exported create function returns an object that is already registered, so it has to be
    // removed with deleteObject.
    EXPECT_TRUE(data->isProperlyAdded());
    EXPECT_STREQ(data->getClassName(), "RTSUnitData");
    EXPECT_FLOAT_EQ(data->walkSpeed, 2.0f);
    EXPECT_FLOAT_EQ(data->rotSpeed, 0.2617994f);
    EXPECT_EQ(data->losNodeIndex[RTSUnitData::GroinNode], -1);
    data->deleteObject();
    Con::evaluateText(
        "datablock RTSUnitData(UnitFields) { sneakSpeed = 0.75; soundPainKeyword = \"ouch\"; };");
    auto* scripted = dynamic_cast<RTSUnitData*>(Sim::lookupObject("UnitFields"));
    ASSERT_NE(scripted, nullptr);
    EXPECT_FLOAT_EQ(scripted->sneakSpeed, 0.75f);
    EXPECT_STREQ(scripted->soundPainKeyword.c_str(), "ouch");
    // The script asks about the base class by name and gets its answer as text, so true reads "1".
    EXPECT_STREQ(Con::evaluateText("return UnitFields.isMemberOfClass(\"PlayerData\");").getText(), "1");
}

TEST(UnitDataNames, LosNodeNamesByKind)
{
    test::ScriptEngine engine;
    // Kinds run from 0 to 5. The values just outside, 6 and -1, return null with a warning, so
    // callers must check before using the name.
    EXPECT_STREQ(RTSUnitData::getLosNodeName(0), "los_eyeNode");
    EXPECT_STREQ(RTSUnitData::getLosNodeName(4), "los_torsoNode");
    EXPECT_STREQ(RTSUnitData::getLosNodeName(5), "los_groinNode");
    test::LogCapture log;
    EXPECT_EQ(RTSUnitData::getLosNodeName(6), nullptr);
    EXPECT_EQ(RTSUnitData::getLosNodeName(-1), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: RTSUnitData::getLosNodeName - undefined LOS node."));
}
} // namespace
