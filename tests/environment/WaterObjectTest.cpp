// The water base: its protected fields, the abstract-class refusal, the
// ghost update and what it keeps, the ambience that does not resolve, the
// reflector rule and what an editor change sends.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "WaterTestSupport.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "persistence/vrix/vrix.h"
#include "sfx/sfxAmbience.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/programRun.h"

namespace
{
class WaterObjectTest : public testing::Test
{
protected:
    // The flag is static and outlives the fixture. A test that stopped with it set would keep
    // reflectors from registering in the tests after it.
    void TearDown() override { WaterObject::smDisableTrueReflections = false; }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

} // namespace

TEST_F(WaterObjectTest, DensityIsClampedAndTextReadsZero)
{
    // The range is 0 to 1000 and infinities clamp to its ends. Text that is no number, and nan,
    // store 0 and do not leave the old value: a new body has density 1, so an ignored write would
    // show as 1.
    const std::pair<const char*, float> cases[] = {{"2000", 1000.0f}, {"-3", 0.0f},     {"abc", 0.0f},
                                                   {"12.5", 12.5f},   {"inf", 1000.0f}, {"-inf", 0.0f},
                                                   {"nan", 0.0f}};
    for (const auto& [text, expected] : cases)
    {
        WaterBlock water;
        test::setWaterField(water, "density", text);
        EXPECT_EQ(water.getDensity(), expected) << text;
    }
}

TEST_F(WaterObjectTest, FullReflectIsTrueForTrueInAnyCaseAndForNonZeroNumbers)
{
    // "0.5" has to be read as a fraction; cut to an integer it would be 0 and count as false.
    // Empty text is false as well.
    const std::pair<const char*, bool> cases[] = {{"TRUE", true},   {"1", true},  {"0.5", true},
                                                  {"false", false}, {"0", false}, {"", false}};
    for (const auto& [text, expected] : cases)
    {
        WaterBlock water;
        // The flag is off in a new body, so it is switched on first. Otherwise a false result
        // could not tell a write that cleared it from one that did nothing.
        test::setWaterField(water, "fullReflect", "1");
        test::setWaterField(water, "fullReflect", text);
        EXPECT_EQ(water.getFullReflect(), expected) << '"' << text << '"';
    }
    EXPECT_FALSE(WaterBlock().getFullReflect()) << "a new body starts on the cubemap";
}

TEST_F(WaterObjectTest, DefaultsAndTheFieldsThatWriteIntoTheDescriptionAndFog)
{
    WaterBlock water;
    // The mask is compared with the whole type value, so the check stays right even if other type
    // bits are set beside it.
    EXPECT_EQ(water.getTypeMask() & WaterObjectType, WaterObjectType);
    EXPECT_EQ(water.getLiquidType(), String("Water"));
    EXPECT_EQ(water.getMaterialName(0), String("WaterMat"));
    EXPECT_EQ(water.getMaterialName(3), String("UnderWaterBasicMat"));
    test::setWaterField(water, "reflectTexSize", "512");
    test::setWaterField(water, "reflectPriority", "3");
    test::setWaterField(water, "baseColor", "10 20 30 40");
    test::setWaterField(water, "waterFogDensity", "0.7");
    // These fields have no store of their own in the body: they land in the reflector description
    // and the fog data, which the checks read directly. The far distance was not written and shows
    // the description's own starting value.
    EXPECT_EQ(water.getReflectorDesc().mTexSize, 512);
    EXPECT_EQ(water.getReflectorDesc().mPriority, 3.0f);
    EXPECT_EQ(water.getReflectorDesc().mFarDist, 1000.0f);
    EXPECT_EQ(water.getWaterFogData().color, ColorI(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(water.getWaterFogData().density, 0.7f);
}

TEST_F(WaterObjectTest, EveryFieldStartsAtItsDocumentedDefault)
{
    struct Row
    {
        const char* field;
        const char* index;
        const char* value;
    };
    // A null index reads a plain field, while a digit picks one element of an array field.
    // Elements are listed one by one where their defaults differ, as with the third ripple
    // magnitude, 0.3 against 1 for the first two.
    const Row rows[] = {
        {"density", nullptr, "1"},
        {"viscosity", nullptr, "1"},
        {"liquidType", nullptr, "Water"},
        {"fresnelBias", nullptr, "0.3"},
        {"fresnelPower", nullptr, "6"},
        {"specularPower", nullptr, "48"},
        {"emissive", nullptr, "0"},
        {"waveDir", "2", "0 0"},
        {"waveSpeed", "1", "0"},
        {"waveMagnitude", "0", "0"},
        {"overallWaveMagnitude", nullptr, "1"},
        {"rippleTex", nullptr, ""},
        {"rippleDir", "1", "0 0"},
        {"rippleSpeed", "2", "0"},
        {"rippleTexScale", "0", "0 0"},
        {"rippleMagnitude", "0", "1"},
        {"rippleMagnitude", "1", "1"},
        {"rippleMagnitude", "2", "0.3"},
        {"overallRippleMagnitude", nullptr, "0.1"},
        {"foamTex", nullptr, ""},
        {"foamDir", "0", "1 0"},
        {"foamDir", "1", "0 1"},
        {"foamSpeed", "1", "0"},
        {"foamTexScale", "0", "1 1"},
        {"foamTexScale", "1", "3 3"},
        {"foamOpacity", "0", "0"},
        {"overallFoamOpacity", nullptr, "1"},
        {"foamMaxDepth", nullptr, "2"},
        {"foamAmbientLerp", nullptr, "0.5"},
        {"foamRippleInfluence", nullptr, "0.05"},
        {"cubemap", nullptr, ""},
        {"reflectivity", nullptr, "0.5"},
        {"reflectPriority", nullptr, "1"},
        {"reflectMaxRateMs", nullptr, "15"},
        {"reflectDetailAdjust", nullptr, "1"},
        {"reflectNormalUp", nullptr, "1"},
        {"useOcclusionQuery", nullptr, "1"},
        {"reflectTexSize", nullptr, "256"},
        {"waterFogDensity", nullptr, "0.1"},
        {"waterFogDensityOffset", nullptr, "1"},
        {"wetDepth", nullptr, "1.5"},
        {"wetDarkening", nullptr, "0.2"},
        {"depthGradientTex", nullptr, ""},
        {"depthGradientMax", nullptr, "50"},
        {"distortStartDist", nullptr, "0.1"},
        {"distortEndDist", nullptr, "20"},
        {"distortFullDepth", nullptr, "3.5"},
        {"clarity", nullptr, "0.5"},
        {"soundAmbience", nullptr, ""},
    };
    WaterBlock water;
    for (const Row& row : rows)
    {
        // The name goes through the string table first, since fields are looked up by interned
        // entry and not by raw text.
        const char* text = water.getDataField(StringTable::get().insert(row.field), row.index);
        // A null answer turns into "(none)", which no row expects, so a field that cannot be read
        // never passes for one that is empty.
        EXPECT_STREQ(text ? text : "(none)", row.value) << row.field << (row.index ? row.index : "");
    }
    // Colours compare by value: their text may be a stock colour's name.
    const auto asColor = [](std::int32_t type, const char* text)
    {
        // Text is parsed into a native value and printed back, so a colour name and its numbers
        // end up as the same string. The print is copied into a std::string before the value is
        // freed, which also keeps two results apart when both are made in one comparison.
        ConsoleBaseType* colorType = ConsoleBaseType::getType(type);
        void* value = colorType->newNativeValue();
        colorType->setData(value, 1, &text, nullptr, 0);
        std::string printed = colorType->getData(value, nullptr, 0);
        colorType->deleteNativeValue(value);
        return printed;
    };
    // The type has to match the field: the specular colour uses float channels where 1 is full,
    // the other two use integers up to 255.
    const std::tuple<const char*, std::int32_t, const char*> colors[] = {
        {"baseColor", TypeColorI, "0 0 255 255"},
        {"specularColor", TypeColorF, "1 1 1 1"},
        {"underwaterColor", TypeColorI, "9 6 5 240"},
    };
    for (const auto& [field, type, value] : colors)
    {
        const char* text = water.getDataField(StringTable::get().insert(field), nullptr);
        EXPECT_EQ(asColor(type, text ? text : ""), asColor(type, value)) << field;
    }
}

TEST_F(WaterObjectTest, AnUpdateWithoutFullReflectKeepsTheGhostsReflectionSettings)
{
    WaterBlock server;
    // The first update has the flag on and sends values that differ from the defaults of 1, 256
    // and true, so their arrival on the ghost proves they were sent.
    test::setWaterField(server, "fullReflect", "1");
    test::setWaterField(server, "reflectPriority", "4");
    test::setWaterField(server, "reflectTexSize", "128");
    test::setWaterField(server, "reflectNormalUp", "0");
    test::GhostOf<WaterBlock> ghost;
    test::sendWaterUpdate(server, ghost, WaterObject::WaterSettingsMask);
    EXPECT_TRUE(ghost.getFullReflect());
    EXPECT_EQ(ghost.getReflectorDesc().mPriority, 4.0f);
    EXPECT_EQ(ghost.getReflectorDesc().mTexSize, 128);
    EXPECT_FALSE(ghost.mReflectNormalUp);

    // With the flag off, the new priority and texture size stay behind on the server. The ghost
    // keeps 4 and 128 and does not fall back to defaults. Code that reads a ghost's reflection
    // settings must expect them to be old while the flag is off.
    test::setWaterField(server, "fullReflect", "0");
    test::setWaterField(server, "reflectPriority", "9");
    test::setWaterField(server, "reflectTexSize", "1024");
    test::setWaterField(server, "viscosity", "3");
    test::sendWaterUpdate(server, ghost, WaterObject::WaterSettingsMask);
    EXPECT_FALSE(ghost.getFullReflect());
    EXPECT_EQ(ghost.getReflectorDesc().mPriority, 4.0f);
    EXPECT_EQ(ghost.getReflectorDesc().mTexSize, 128);
    // Viscosity changed in the same update and has to arrive, which shows that the update was
    // applied and only the reflection settings were left out.
    EXPECT_EQ(ghost.getViscosity(), 3.0f);
}

TEST_F(WaterObjectTest, TheSpecularAlphaArrivesAsOneAndEveryArrayTravels)
{
    WaterBlock server;
    // The alpha of 0.5 is lost on the way and reads 1 on the ghost, while the underwater colour
    // below keeps its alpha of 4.
    test::setWaterField(server, "specularColor", "0.2 0.3 0.4 0.5");
    test::setWaterField(server, "specularPower", "12");
    test::setWaterField(server, "underwaterColor", "1 2 3 4");
    // The elements picked are not the first of their arrays, so a loop that sent only element 0
    // would be caught. They are set on the members directly, with values unlike the defaults.
    server.mRippleDir[2] = Point2F(0.5f, -0.5f);
    server.mFoamTexScale[1] = Point2F(7.0f, 8.0f);
    server.mWaveMagnitude[1] = 2.5f;
    test::GhostOf<WaterBlock> ghost;
    test::sendWaterUpdate(server, ghost, WaterObject::WaterSettingsMask | WaterObject::WaterAnimMask);
    EXPECT_EQ(ghost.mSpecularColor, ColorF(0.2f, 0.3f, 0.4f, 1.0f));
    EXPECT_EQ(ghost.mSpecularPower, 12.0f);
    EXPECT_EQ(ghost.mUnderwaterColor, ColorI(1, 2, 3, 4));
    EXPECT_EQ(ghost.mRippleDir[2], Point2F(0.5f, -0.5f));
    EXPECT_EQ(ghost.mFoamTexScale[1], Point2F(7.0f, 8.0f));
    EXPECT_EQ(ghost.mWaveMagnitude[1], 2.5f);
}

TEST_F(WaterObjectTest, AnAmbienceTheClientLacksIsLoggedAndTheRestApplies)
{
    auto* ambience = new SFXAmbience();
    ASSERT_TRUE(ambience->addToSim("WaterObjectTestAmbience"));
    WaterBlock server;
    test::setWaterField(server, "soundAmbience", "WaterObjectTestAmbience");
    ASSERT_EQ(server.getAmbience(), ambience);
    // 0.9 differs from the default of 0.5, so finding it on the ghost proves that the settings
    // were still read although the ambience failed.
    test::setWaterField(server, "clarity", "0.9");
    std::vector<std::uint8_t> bytes(4096);
    // The update is packed while the ambience still exists, so the stream names a real object.
    // Deleting it before the ghost unpacks makes the lookup fail on the receiving side alone.
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)server.packUpdate(nullptr, WaterObject::WaterSettingsMask | WaterObject::WaterSoundMask, &out);
    // The client never had it.
    ambience->deleteObject();

    test::GhostOf<WaterBlock> ghost;
    test::LogCapture log;
    // The reader is given only the bytes that were written, not the whole 4096-byte buffer, so
    // reading too far would run into the stream's end and not into zeros.
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    ghost.unpackUpdate(nullptr, &in);
    // The failed lookup is reported, but it leaves a null ambience and does not stop the
    // unpacking.
    EXPECT_TRUE(test::loggedStarting(log, "WaterObject::unpackUpdate - pad packet: sfxResolve - "));
    EXPECT_EQ(ghost.getAmbience(), nullptr);
    EXPECT_FLOAT_EQ(ghost.mClarity, 0.9f);
}

TEST_F(WaterObjectTest, ThePreferenceUnregistersAndRegistersTheReflector)
{
    auto* ghost = new test::GhostOf<WaterBlock>();
    // The flag is set before the object joins the sim, so registration happens as part of joining.
    test::setWaterField(*ghost, "fullReflect", "1");
    ASSERT_TRUE(ghost->addToSim());
    EXPECT_TRUE(ghost->isReflectorRegistered());
    // Changing the preference acts at once on a ghost already in the sim, in both directions,
    // without adding it again. Clearing the object's own flag has the same effect, so the
    // reflector is registered only while both allow it.
    Con::setVariable("$pref::Water::disableTrueReflections", "1");
    EXPECT_FALSE(ghost->isReflectorRegistered());
    Con::setVariable("$pref::Water::disableTrueReflections", "0");
    EXPECT_TRUE(ghost->isReflectorRegistered());
    test::setWaterField(*ghost, "fullReflect", "0");
    EXPECT_FALSE(ghost->isReflectorRegistered());

    // A server object never reflects.
    auto* server = new WaterBlock();
    // It has the same flag as the ghost had, and the preference is back at 0, so being a server
    // object is what keeps it unregistered.
    test::setWaterField(*server, "fullReflect", "1");
    ASSERT_TRUE(server->addToSim());
    EXPECT_FALSE(server->isReflectorRegistered());
    server->deleteObject();
    ghost->deleteObject();
}

TEST_F(WaterObjectTest, ScriptCannotCreateTheBaseButCanCreateABlockAndAPlane)
{
    test::LogCapture log;
    Con::evaluateText("new WaterObject(WaterObjectTestBase);");
    EXPECT_TRUE(log.contains("WaterObject is an abstract class, only its child classes may be allocated."));
    // The refusal must also leave no object behind under the requested name.
    EXPECT_EQ(Sim::lookupObject("WaterObjectTestBase"), nullptr);
    Con::evaluateText("new WaterBlock(WaterObjectTestBlock) { density = 5; };");
    Con::evaluateText("new WaterPlane(WaterObjectTestPlane);");
    // The cast gives null both when the name is not found and when the object has another class,
    // so the assertions below cover both cases.
    auto* block = dynamic_cast<WaterBlock*>(Sim::lookupObject("WaterObjectTestBlock"));
    auto* plane = dynamic_cast<WaterPlane*>(Sim::lookupObject("WaterObjectTestPlane"));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(plane, nullptr);
    // The density comes from the body of the script's new expression, so this also shows that
    // field values given there reach the object.
    EXPECT_EQ(block->getDensity(), 5.0f);
    block->deleteObject();
    plane->deleteObject();
}

TEST_F(WaterObjectTest, AnEditorChangeSendsAllButTheMaterialNames)
{
    WaterBlock server;
    // A new object may already have bits set. They are cleared so that the mask read below holds
    // just what the editor change added.
    server.clearDirtyBits(server.getDirtyMask());
    server.inspectPostApply();
    const std::uint32_t mask = server.getDirtyMask();
    // 432 is 256 + 128 + 32 + 16. Comparing with the full value asks for all four bits, where a
    // test for non-zero would accept any one of them.
    EXPECT_EQ(mask & 432u, 432u);
    EXPECT_EQ(mask & WaterObject::WaterMaterialsMask, 0u);

    // Both names change on the server after the mask is taken. Only the ripple texture is covered
    // by that mask, so the ghost receives it and keeps its default material name.
    server.mSurfMatName[0] = "WaterObjectTestOtherMat";
    server.mRippleTexName = "rippled";
    test::GhostOf<WaterBlock> ghost;
    test::sendWaterUpdate(server, ghost, mask);
    EXPECT_EQ(ghost.getMaterialName(0), String("WaterMat"));
    EXPECT_EQ(ghost.mRippleTexName, String("rippled"));
}

TEST_F(WaterObjectTest, TruncatedUpdatesStayWithinTheirStream)
{
    WaterBlock server;
    server.mSurfMatName[2] = "WaterObjectTestCut";
    // Packing with every mask gives the cuts a long stream to fall in, and the material name set
    // above puts a text of its own there.
    std::vector<std::uint8_t> bytes(4096);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)server.packUpdate(nullptr, test::kAllWaterMasks, &out);
    const std::uint32_t whole = out.getPosition();
    // Cuts fall at 1, 8, 15 and so on below the full length, and each goes to a new ghost, so no
    // state carries over from a longer read. The main demand is that unpacking returns; the
    // density check also fails for NaN, which no comparison with 0 accepts.
    for (std::uint32_t cut = 1; cut < whole; cut += 7)
    {
        test::GhostOf<WaterBlock> ghost;
        BitStream in(bytes.data(), static_cast<std::int32_t>(cut));
        ghost.unpackUpdate(nullptr, &in);
        EXPECT_GE(ghost.getDensity(), 0.0f);
    }
}

TEST_F(WaterObjectTest, ABodyWrittenToAnObjectFileIsWellFormedXml)
{
    test::MountedFolder folder{"water_vrix"};
    auto* block = new WaterBlock();
    ASSERT_TRUE(block->addToSim("WaterObjectTestSaved"));
    block->mRippleSpeed[1] = 0.25f;
    Vrix vrix;
    // The writer and xmllint need the file's real path on disk, while the read below goes by its
    // name within the test folder.
    const std::string file = folder.native("water.vrix").string();
    ASSERT_TRUE(vrix.write(block, file.c_str()));
    block->deleteObject();
    const std::string text = folder.read("water.vrix");
    // The array groups' names are no XML names as registered.
    EXPECT_EQ(text.find("<Waves ("), std::string::npos) << text.substr(0, 400);
    // XML names allow no spaces or brackets, so each such character becomes an underscore: "Waves
    // (" turns into "Waves__", with one underscore for the space and one for the bracket.
    EXPECT_NE(text.find("Waves__vertex_undulation_"), std::string::npos);
    EXPECT_NE(text.find("Ripples__texture_animation_"), std::string::npos);
    // The full syntax check runs only where xmllint is installed. Elsewhere the test rests on the
    // text searches above and still passes.
    if (test::runCommand("command -v xmllint").status == 0)
    {
        // The quotes keep a path with spaces in one piece, and the error stream is joined to the
        // output so that a failure message shows what xmllint complained about.
        const test::ProgramRun lint = test::runCommand("xmllint --noout '" + file + "' 2>&1");
        EXPECT_EQ(lint.status, 0) << lint.output;
    }
}
