// The level settings object: what a ghost receives and applies over a local
// game connection, the update's widths, the lightmap switch of the advanced
// lighting, the global sound ambience, and updates that are cut short or
// carry what is not held.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/module.h"
#include "core/stream/bitStream.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "lighting/lightManager.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/level/levelInfo.h"
#include "scene/sceneTestSupport.h"
#include "sfx/sfxAmbientManager.h"
#include "sfx/sfxSystem.h"
#include "support/logCapture.h"
#include "support/recordedD3D9Device.h"

namespace
{
// The engine, the Sim kernel and the scene managers live exactly as long as one test. Registering
// or applying a LevelInfo writes process-wide globals as well as a scene graph, and those globals
// outlive the three members, so this fixture saves them and puts them back.
class LevelInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSavedClear = gCanvasClearColor;
        mSavedBias = gDecalBias;
    }
    void TearDown() override
    {
        gCanvasClearColor = mSavedClear;
        gDecalBias = mSavedBias;
    }

    // Members are built in this order and destroyed in reverse, so the scene managers go before
    // the kernel and the kernel before the script engine.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    ColorI mSavedClear;
    float mSavedBias = 0.0f;
};

// Packs without a connection and with a mask of 0. The object need not be registered, and the
// update comes out whole even with no mask bit set. The expected return of 0 means that no mask
// bits are left over to be sent again.
std::vector<std::uint8_t> packed(LevelInfo& info, std::int32_t* bits = nullptr)
{
    std::vector<std::uint8_t> bytes(256, 0);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(info.packUpdate(nullptr, 0, &out), 0u);
    // The exact width has to be taken as bits, because the returned vector is cut to whole bytes:
    // the 547 bits of an update without an ambience fill 69 bytes.
    if (bits)
        *bits = out.getBitPosition();
    bytes.resize(out.getPosition());
    return bytes;
}
} // namespace

// Both ends of the connection live in one process, with gServerSceneGraph and gClientSceneGraph
// side by side, so one test can compare the server object, its ghost and the two scenes. The
// settings are filled in before addToSim because registration is what applies them.
TEST_F(LevelInfoTest, TheGhostReceivesAndAppliesTheSettings)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* info = new LevelInfo;
    // Zero is not a usable near clip. Registration replaces it in the field itself, so the
    // corrected 0.001 is also what the ghost later receives.
    info->nearClip = 0.0f;
    info->visibleDistance = 750.0f;
    info->visibleGhostDistance = 300.0f;
    info->decalBias = 0.004f;
    info->ambientLightBlendPhase = 2.5f;
    info->ambientLightBlendCurve = EaseF(EaseF::Out, EaseF::Cubic, 0.5f, 2.0f);
    info->fog.color = ColorF(0.5f, 0.25f, 1.0f, 1.0f);
    info->fog.density = 0.3f;
    info->canvasClearColor = ColorI(1, 2, 3, 4);
    info->soundDistanceModel = SFXDistanceModelLogarithmic;
    // The three grid values are chosen to show that sign and size survive the trip: one negative,
    // one in the thousands, one small.
    info->qel_w = -5;
    info->qel_h = 2000;
    info->qel_z = 3;
    ASSERT_TRUE(info->addToSim());
    // The server copy applies to the server scene at once.
    EXPECT_EQ(info->nearClip, 0.001f);
    EXPECT_EQ(gServerSceneGraph->getNearClip(), 0.001f);
    EXPECT_EQ(gServerSceneGraph->getVisibleGhostDistance(), 300.0f);

    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<LevelInfo>(info);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->nearClip, 0.001f);
    EXPECT_EQ(ghost->visibleDistance, 750.0f);
    // The 300 set on the server reaches only the server scene. The update does not carry this
    // field, so the ghost and the client scene stay at 0.
    EXPECT_EQ(ghost->visibleGhostDistance, 0.0f);
    // The fog colour loses precision on the way, as each channel travels as a byte: 0.5 * 255 =
    // 127.5 becomes 128 and comes back as 128 / 255, about 0.502. The density next to it is
    // compared exactly, since it is sent as a full float.
    EXPECT_FLOAT_EQ(ghost->fog.color.red, 128.0f / 255.0f);
    EXPECT_EQ(ghost->fog.density, 0.3f);
    EXPECT_EQ(ghost->soundDistanceModel, SFXDistanceModelLogarithmic);
    EXPECT_EQ(ghost->qel_w, -5);
    EXPECT_EQ(ghost->qel_h, 2000);
    EXPECT_EQ(ghost->qel_z, 3);
    EXPECT_EQ(ghost->ambientLightBlendCurve.mDir, EaseF::Out);
    EXPECT_EQ(ghost->ambientLightBlendCurve.mParam[1], 2.0f);

    EXPECT_EQ(gClientSceneGraph->getNearClip(), 0.001f);
    EXPECT_EQ(gClientSceneGraph->getVisibleDistance(), 750.0f);
    EXPECT_EQ(gClientSceneGraph->getVisibleGhostDistance(), 0.0f);
    // The phase is held in seconds and the fade in whole milliseconds, so 2.5 becomes 2500.
    EXPECT_EQ(gClientSceneGraph->getAmbientFade().getDuration(), 2500u);
    EXPECT_EQ(gClientSceneGraph->getAmbientFade().getCurve().mType, EaseF::Cubic);
    EXPECT_FLOAT_EQ(gClientSceneGraph->getFogData().color.red, 128.0f / 255.0f);
    EXPECT_EQ(gCanvasClearColor, ColorI(1, 2, 3, 4));
    EXPECT_EQ(gDecalBias, 0.004f);

    // "apply" sends everything again; a phase under a millisecond is none.
    info->ambientLightBlendPhase = 0.0005f;
    info->canvasClearColor = ColorI(9, 9, 9, 255);
    // Writing the members directly sends nothing by itself. The script call marks the object for
    // sending, and the steps after it give the connection time to deliver the update.
    Con::evaluateText((std::to_string(info->getId()) + ".apply();").c_str());
    pair.step(4);
    EXPECT_EQ(gClientSceneGraph->getAmbientFade().getDuration(), 0u);
    EXPECT_EQ(ghost->canvasClearColor, ColorI(9, 9, 9, 255));

    // The ghost pointer must not be used after this. The steps that follow carry the removal to
    // the client while the pair still exists.
    info->deleteObject();
    pair.step(2);
}

TEST_F(LevelInfoTest, TheUpdateHasItsWidthsAndTheLastAppliedWins)
{
    LevelInfo info;
    // The sum checked below is 288 + 1 + 32 + 128 + 1 + 1 + 96 = 547 bits. The curve takes four
    // 32-bit values, the grid three, and an ambience that is not set costs just its one flag. A
    // change to any width breaks the reading side unless unpackUpdate changes with it.
    std::int32_t bits = 0;
    (void)packed(info, &bits);
    // Nine 32-bit values, the lightmap flag, the phase, the curve, the
    // absent ambience, the one-bit distance model and the 96 grid bits.
    EXPECT_EQ(bits, 9 * 32 + 1 + 32 + 128 + 1 + 1 + 96);

    auto* first = new LevelInfo;
    first->decalBias = 0.01f;
    first->canvasClearColor = ColorI(10, 20, 30, 255);
    auto* second = new LevelInfo;
    second->decalBias = 0.02f;
    second->canvasClearColor = ColorI(40, 50, 60, 255);
    // Each registration applies at once and overwrites the same globals, so after both calls the
    // values of the second object stand.
    ASSERT_TRUE(first->addToSim());
    ASSERT_TRUE(second->addToSim());
    EXPECT_EQ(gDecalBias, 0.02f);
    EXPECT_EQ(gCanvasClearColor, ColorI(40, 50, 60, 255));
    // What counts is the last apply, not the last registration: applying the older object again
    // brings its values back. The same call marks all 32 mask bits, which is how an edited object
    // gets sent whole.
    first->inspectPostApply();
    EXPECT_EQ(gDecalBias, 0.01f);
    EXPECT_EQ(gCanvasClearColor, ColorI(10, 20, 30, 255));
    EXPECT_EQ(first->getDirtyMask(), 0xFFFFFFFFu);
    first->deleteObject();
    second->deleteObject();
}

TEST_F(LevelInfoTest, NearClipsThatAreNotPositiveApplyAsAThousandth)
{
    // NaN is in the list because it compares false with everything: a test for "less than or equal
    // to zero" would let it through, while a test for "not greater than zero" catches it.
    const float cases[] = {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::infinity()};
    for (const float value : cases)
    {
        LevelInfo info;
        info.nearClip = value;
        // Called on an object that was never registered. It is no client ghost, so the server
        // scene is the one that receives the value, and the correction is written back into the
        // field too.
        info.applyToScene();
        EXPECT_EQ(info.nearClip, 0.001f) << value;
        EXPECT_EQ(gServerSceneGraph->getNearClip(), 0.001f) << value;
    }
}

TEST_F(LevelInfoTest, TheAdvancedLightingTakesTheLightmapSetting)
{
    test::RecordedD3D9Device device;
    // The bin is registered under its name and is never handed to the LevelInfo. The setting
    // reaches it when the activation signal fires, not when the field is assigned.
    auto* bin = new AdvancedLightBinManager;
    ASSERT_TRUE(bin->addToSim("AL_LightBinMgr"));
    {
        // The inner scope ends the LevelInfo's life before the last part of the test, which needs
        // it destroyed while the bin still exists.
        LevelInfo info;
        info.advancedLightmapSupport = true;
        // The bin's own switch decides: a device of one render target has
        // no room for the light maps.
        device.setRenderTargetCount(1);
        // Each notification below changes one condition. The flag turns on only when the manager
        // is "ADVLM", it is being activated, and the device has enough render targets: one target
        // fails, "BLM" fails, a deactivation fails, and "ADVLM" activated with four targets
        // succeeds.
        LightManager::activationSignal().notify("ADVLM", true);
        EXPECT_FALSE(bin->lightmapsInLightBuffer);
        device.setRenderTargetCount(4);
        LightManager::activationSignal().notify("BLM", true);
        EXPECT_FALSE(bin->lightmapsInLightBuffer);
        LightManager::activationSignal().notify("ADVLM", false);
        EXPECT_FALSE(bin->lightmapsInLightBuffer);
        LightManager::activationSignal().notify("ADVLM", true);
        EXPECT_TRUE(bin->lightmapsInLightBuffer);
    }
    // A destroyed object no longer listens.
    bin->lightmapsInLightBuffer = false;
    // The flag was just cleared, so a listener left behind by the destroyed object would show up
    // as the flag turning true again.
    LightManager::activationSignal().notify("ADVLM", true);
    EXPECT_FALSE(bin->lightmapsInLightBuffer);
    bin->deleteObject();
}

TEST_F(LevelInfoTest, ShortOrOddUpdatesAreReadWithoutHarm)
{
    LevelInfo source;
    // A value other than the default, placed near the end of the update, so that finding it in the
    // copy proves that the reading got that far.
    source.qel_w = 7;
    const std::vector<std::uint8_t> whole = packed(source);

    // Every prefix of a whole update, into an added copy.
    auto* copy = new LevelInfo;
    ASSERT_TRUE(copy->addToSim());
    // The bound is inclusive. Length 0 is an empty stream, and the last pass is the whole update,
    // which is why the copy holds 7 after the loop.
    for (std::size_t length = 0; length <= whole.size(); ++length)
    {
        // Each prefix gets a vector of exactly its own size, so a read past the cut would leave
        // the allocation, where a memory checker can see it, and not land in the rest of the
        // update.
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        BitStream in(cut.data(), static_cast<std::int32_t>(cut.size()));
        copy->unpackUpdate(nullptr, &in);
        // Whatever a cut leaves in the field, applying must turn it into a positive near clip
        // before it reaches the scene.
        EXPECT_GT(copy->nearClip, 0.0f);
    }
    EXPECT_EQ(copy->qel_w, 7);

    // An ambience reference by a name and by an id that name no ambience:
    // each is reported and what follows is read.
    for (const bool byName : {true, false})
    {
        std::vector<std::uint8_t> bytes(256, 0);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        // These nine values, the flag, the phase and the four curve values rebuild by hand the 449
        // bits that stand in front of the ambience reference. The order and widths must match
        // packUpdate, or the reference is read from the wrong bits.
        for (std::int32_t i = 0; i < 9; ++i)
            out.write(1.0f);
        out.writeFlag(false);
        out.write(1.0f);
        for (std::int32_t i = 0; i < 4; ++i)
            out.write(std::int32_t(0));
        out.writeFlag(true);
        // writeFlag returns the flag it wrote, so the branch taken agrees with the bit in the
        // stream. A name is cut to 255 characters on the way, which is why 300 are written and the
        // message below is expected with 255. An id goes as a ranged value from 3 to 16386.
        if (out.writeFlag(byName))
            out.writeString(std::string(300, 'n').c_str());
        else
            out.writeRangedValue(40, 3, 16386);
        // A set bit stands for the logarithmic distance model. It and the three grid numbers come
        // after the reference, so they are right only if the failed lookup used up exactly the
        // bits that were written for it.
        out.writeFlag(true);
        out.write(std::int32_t(-5));
        out.write(std::int32_t(6));
        out.write(std::int32_t(7));
        BitStream in(bytes.data(), out.getPosition());
        test::LogCapture log;
        copy->unpackUpdate(nullptr, &in);
        EXPECT_TRUE(log.contains(
            ConsoleLogEntry::Error,
            byName
                ? "sfxResolve - Could not resolve local SFXAmbience datablock with name '" +
                      std::string(255, 'n') + "'"
                : std::string("sfxResolve - Could not resolve networked SFXAmbience datalock with id '40'")));
        EXPECT_EQ(copy->soundDistanceModel, SFXDistanceModelLogarithmic);
        EXPECT_EQ(copy->qel_w, -5);
        EXPECT_EQ(copy->qel_z, 7);
    }
    copy->deleteObject();
}

namespace
{
class LevelInfoSoundTest : public LevelInfoTest
{
protected:
    // Sound is started in the constructor, when the engine, kernel and scene managers of the base
    // class already exist. It is stopped in the destructor, which runs before those members are
    // destroyed. SetUp and TearDown of the base class stay in force untouched.
    LevelInfoSoundTest()
    {
        SFXSystem::init();
        LevelInfo::createDefaultAmbience();
    }
    ~LevelInfoSoundTest() override
    {
        // The reverse of the start: the default ambience goes first, while the sound system still
        // exists.
        LevelInfo::destroyDefaultAmbience();
        SFXSystem::destroy();
    }

    /// A registered ambience with that id and name.
    static SFXAmbience* ambience(SimObjectId id, const std::string& name)
    {
        // The id is set before registration, so the object enters the Sim under the id the test
        // chose. The caller has to delete the returned object.
        auto* made = new SFXAmbience;
        made->setId(id);
        EXPECT_TRUE(made->addToSim(name.c_str()));
        return made;
    }
    static SFXAmbience* globalAmbience()
    {
        return SFXSystem::getSingleton()->getGlobalAmbientSlot()->getAmbience();
    }
};

/// Bits of an update in front of the ambience reference.
constexpr std::int32_t kBitsBeforeAmbience = 9 * 32 + 1 + 32 + 128;
} // namespace

// An ambience inside the data block id range is sent as a 14-bit number, one outside it as its
// name. The range 3 to 16386 holds 16384 ids, which is exactly 2 to the 14th.
TEST_F(LevelInfoSoundTest, AmbiencesTravelByIdInsideTheDataBlockRangeElseByName)
{
    // The two ends of the range and their neighbours just outside, so that a bound moved by one
    // fails here.
    const struct
    {
        SimObjectId id;
        bool byName;
    } cases[] = {{3, false}, {16386, false}, {2, true}, {16387, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        SFXAmbience* sent = ambience(c.id, "LevelInfoWireAmbience" + std::to_string(c.id));
        LevelInfo source;
        source.soundAmbience = sent;
        source.qel_w = -5;
        std::int32_t bits = 0;
        std::vector<std::uint8_t> bytes = packed(source, &bits);
        if (!c.byName)
        {
            // By id the whole update takes 449 + 2 + 14 + 1 + 96 = 562 bits: the two flags
            // "present" and "by name", the id, the distance model and the grid. The width by name
            // depends on the text and is not checked.
            EXPECT_EQ(bits, kBitsBeforeAmbience + 2 + 14 + 1 + 96);
        }
        BitStream peek(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        // Jumps over the 449 bits in front, to look at the two flags alone before the real reader
        // sees the update.
        peek.setBitPosition(kBitsBeforeAmbience);
        EXPECT_TRUE(peek.readFlag());
        EXPECT_EQ(peek.readFlag(), c.byName);

        LevelInfo received;
        BitStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        received.unpackUpdate(nullptr, &in);
        // Sender and receiver share one Sim, so a reference resolved correctly gives back the very
        // same object.
        EXPECT_EQ(received.getSoundAmbience(), sent);
        EXPECT_EQ(received.qel_w, -5);
        sent->deleteObject();
    }

    // A reference that now names an object of another class resolves to
    // none with the error; an ambience held before is dropped.
    for (const auto& c : cases)
    {
        // One case of each kind is enough: 3 goes by id, 2 by name. The id message below is
        // written out for 3 and has to follow if this choice changes.
        if (c.id != 3 && c.id != 2)
            continue;
        SCOPED_TRACE(c.id);
        const std::string name = "LevelInfoReplacedAmbience" + std::to_string(c.id);
        LevelInfo source;
        source.soundAmbience = ambience(c.id, name);
        // Packed while the ambience still exists. Afterwards the same id and name are given to a
        // plain SimDataBlock, so the lookup finds an object, but one of the wrong class.
        const std::vector<std::uint8_t> bytes = packed(source);
        source.getSoundAmbience()->deleteObject();
        auto* other = new SimDataBlock;
        other->setId(c.id);
        ASSERT_TRUE(other->addToSim(name.c_str()));

        LevelInfo received;
        // The receiver starts out holding another ambience, so the null below shows that the old
        // value was dropped and not just that nothing was ever set.
        received.soundAmbience = ambience(6000, "LevelInfoHeldAmbience");
        // The stream takes a pointer to non-const bytes, hence the cast; the bytes are only read
        // here.
        BitStream in(const_cast<std::uint8_t*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
        test::LogCapture log;
        received.unpackUpdate(nullptr, &in);
        EXPECT_EQ(received.getSoundAmbience(), nullptr);
        EXPECT_TRUE(log.contains(
            ConsoleLogEntry::Error,
            c.byName
                ? "sfxResolve - Could not resolve local SFXAmbience datablock with name '" + name + "'"
                : std::string("sfxResolve - Could not resolve networked SFXAmbience datalock with id '3'")));
        // Deleted through its name, since the receiver no longer refers to it.
        Sim::lookupObject("LevelInfoHeldAmbience")->deleteObject();
        other->deleteObject();
    }
}

TEST_F(LevelInfoSoundTest, TheGhostPutsItsAmbienceIntoTheGlobalSlotAndTheDefaultWhenItGoes)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    SFXAmbience* const defaultAmbience = LevelInfo::defaultAmbience;
    ASSERT_NE(defaultAmbience, nullptr);
    // Remembered so that the server copy can be shown to leave the slot as it found it.
    SFXAmbience* const before = globalAmbience();
    SFXAmbience* level = ambience(40, "LevelInfoSlotAmbience");
    SFXAmbience* fallback = ambience(41, "AudioAmbienceDefault");

    // A level without an ambience takes "AudioAmbienceDefault".
    auto* plain = new LevelInfo;
    ASSERT_TRUE(plain->addToSim());
    EXPECT_EQ(plain->getSoundAmbience(), fallback);
    plain->deleteObject();
    // From here on the fallback name resolves to nothing for the rest of the test.
    fallback->deleteObject();

    auto* info = new LevelInfo;
    // Sets the field as a level file would, from text: the name is resolved to the registered
    // ambience. The field name comes from the string table, and the null argument is the array
    // index, which this field does not use.
    info->setDataField(StringTable::get().insert("soundAmbience"), nullptr, "LevelInfoSlotAmbience");
    ASSERT_TRUE(info->addToSim());
    EXPECT_EQ(info->getSoundAmbience(), level);
    EXPECT_EQ(globalAmbience(), before) << "the server copy leaves the slot alone";
    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<LevelInfo>(info);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getSoundAmbience(), level);
    EXPECT_EQ(ghost->globalAmbientSlot, SFXSystem::getSingleton()->getGlobalAmbientSlot());
    EXPECT_EQ(globalAmbience(), level);

    // An update without an ambience puts the default into the slot.
    info->soundAmbience = nullptr;
    // Changing the pointer alone does not reach the client; this marks the object, and the steps
    // deliver the update. The ghost's own field then becomes null while the slot gets the default,
    // so the two differ on purpose.
    info->inspectPostApply();
    pair.step(4);
    EXPECT_EQ(ghost->getSoundAmbience(), nullptr);
    EXPECT_EQ(globalAmbience(), defaultAmbience);

    // Removing the ghost leaves the default in the slot as well.
    info->soundAmbience = level;
    info->inspectPostApply();
    pair.step(4);
    // The level's ambience has to be back in the slot before the deletion. Otherwise the default
    // found at the end could be left over from the previous update and would prove nothing about
    // the removal.
    EXPECT_EQ(globalAmbience(), level);
    info->deleteObject();
    pair.step(4);
    EXPECT_EQ(globalAmbience(), defaultAmbience);
    level->deleteObject();
}

TEST_F(LevelInfoTest, ItsModuleMakesTheDefaultAmbienceAndDeletesItAtShutdown)
{
    Module* module = EngineModuleManager::findModule("LevelInfo");
    ASSERT_NE(module, nullptr);
    // Guards against an ambience left by another test. The plain fixture is used because the sound
    // fixture would already have created the default itself.
    ASSERT_EQ(LevelInfo::defaultAmbience, nullptr);
    module->initialize();
    ASSERT_NE(LevelInfo::defaultAmbience, nullptr);
    EXPECT_EQ(LevelInfo::defaultAmbience->getRolloffFactor(), 1.0f);
    EXPECT_EQ(LevelInfo::defaultAmbience->getDopplerFactor(), 0.5f);
    EXPECT_EQ(LevelInfo::defaultAmbience->getSoundTrack(), nullptr);
    module->shutdown();
    // The pointer is cleared along with the object, so the null check at the start of this test
    // also holds when the tests run again in one process.
    EXPECT_EQ(LevelInfo::defaultAmbience, nullptr);
}
