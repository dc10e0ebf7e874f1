// The image datablock: its state table built from script, loading its
// shapes, and its network form.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/shapes/shapeImage.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
/// The sample shape with its nodes renamed: node 0 (the root) "eyeMount",
/// node 1 (at 0 0 2 below the root) "mountPoint", node 2 as given.
std::string imageShapeBytes(const char* thirdNode)
{
    // The name table is edited by position, so entries 0, 1 and 10 name the three nodes only as
    // long as makeSampleShape fills the table in its present order. Node indices and offsets stay
    // as they were, which lets the tests below expect fixed node numbers.
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[0] = "eyeMount";
    shape->names[1] = "mountPoint";
    shape->names[10] = thirdNode;
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}


/// Packs the datablock and unpacks it into a fresh one.
std::unique_ptr<ShapeBaseImageData> sendImage(ShapeBaseImageData& image,
                                              std::vector<std::uint8_t>* wire = nullptr)
{
    // One packed datablock has to fit into 8192 bytes. The error check straight after packing
    // reports a failure on the writing side, before it can show up as odd values in the received
    // object.
    std::vector<std::uint8_t> buffer(8192);
    BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    image.packData(&out);
    EXPECT_FALSE(out.hasError());
    // Cutting the buffer to the bytes written keeps the reader from running on into unused zeros:
    // if unpackData asks for more than packData wrote, the input stream can report it. It also
    // lets callers compare two wire images as whole vectors.
    buffer.resize(out.getPosition());
    if (wire)
        *wire = buffer;
    BitStream in(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    // The result is not registered with the simulation and belongs to the caller. A test that
    // registers it has to release the pointer first and end the object with deleteObject.
    auto received = std::make_unique<ShapeBaseImageData>();
    received->unpackData(&in);
    EXPECT_FALSE(in.hasError());
    return received;
}
} // namespace

TEST(ShapeImageData, ScriptStatesResolveWithoutCaseAndUnknownNamesGoToTheFirstState)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    test::MountedFolder folder("sbimgstates");
    folder.write("gun.dts", imageShapeBytes("muzzlePoint"));
    // Names and targets differ in case on purpose. State 1 "Fire" and state 3 "FIRE" are the same
    // name once case is ignored, so the target "fire" also checks which of two duplicates is
    // taken.
    Con::evaluateText(
        ("datablock ShapeBaseImageData(SbImgStates) { shapeFile = \"" + folder.path("gun.dts") +
         "\";"
         " stateName[0] = \"Ready\"; stateName[1] = \"Fire\"; stateName[2] = \"reload\";"
         " stateName[3] = \"FIRE\";"
         " stateTransitionOnTriggerDown[0] = \"fire\"; stateTransitionOnTimeout[1] = \"RELOAD\";"
         " stateTransitionOnLoaded[2] = \"Nowhere\"; stateTransitionOnNoAmmo[2] = \"Nowhere\";"
         " stateTransitionGeneric2In[2] = \"ready\"; stateTransitionOnMotion[0] = \"Reload\";"
         " stateFire[1] = true; stateFire[3] = true; stateAlternateFire[3] = true;"
         " stateTimeoutValue[1] = 0.5; stateSequence[1] = \"Fire\"; };")
            .c_str());
    auto* image = dynamic_cast<ShapeBaseImageData*>(Sim::lookupObject("SbImgStates"));
    ASSERT_NE(image, nullptr);
    const ShapeBaseImageData::StateData* s = image->state;
    // Paired transitions are indexed by the condition's value: [1] is taken when the trigger is
    // down, [0] when it is up. Only the down side was given a target, so the other keeps -1,
    // meaning no transition. The duplicate name resolves to the lower index, 1 rather than 3.
    EXPECT_EQ(s[0].transitionOnTrigger[1], 1);
    EXPECT_EQ(s[0].transitionOnTrigger[0], -1);
    EXPECT_EQ(s[0].transitionOnMotion[1], 2);
    EXPECT_EQ(s[1].transitionOnTimeout, 2);
    // An unknown target ends up as 0, not -1, so it is still a live transition. OnLoaded fills the
    // [1] side and OnNoAmmo the [0] side.
    EXPECT_EQ(s[2].transitionOnLoaded[1], 0);
    EXPECT_EQ(s[2].transitionOnAmmo[0], 0);
    // The first index is the generic trigger's number as written in the field name, counted from
    // 0: Generic2In becomes [2][1], and the untouched Out side stays at [2][0].
    EXPECT_EQ(s[2].transitionGeneric[2][1], 0);
    EXPECT_EQ(s[2].transitionGeneric[2][0], -1);
    // The message is logged once for each field that fails to resolve, so two fields with the same
    // bad name give two entries.
    EXPECT_EQ(
        log.count("ShapeBaseImageData:: Could not resolve state \"Nowhere\" for image \"SbImgStates\""),
        2);
    EXPECT_FLOAT_EQ(s[1].timeoutValue, 0.5f);
    // The state table's defaults come from the fields' defaults.
    EXPECT_TRUE(s[0].waitForTimeout);
    EXPECT_TRUE(s[0].scaleAnimation);
    EXPECT_TRUE(s[0].direction);
    EXPECT_FLOAT_EQ(s[0].sequenceTransitionTime, 0.25f);
    // The sequence was given the name of a state, but sequences are looked up in the shape and not
    // in the state table, so there is no index to store.
    EXPECT_EQ(s[1].sequence[0], -1);
    // States 1 and 3 both set stateFire and the first one wins. The alternate fire state is
    // searched for separately and gives 3. State 2 is called "reload", yet the reload index stays
    // -1, so a name alone does not mark a state.
    EXPECT_EQ(image->fireStateIndex, 1);
    EXPECT_EQ(image->altFireStateIndex, 3);
    EXPECT_EQ(image->reloadStateIndex, -1);
    // A direct lookup reports an empty or null name as -1. The fall back to state 0 belongs to the
    // resolving of transitions, not to lookupState.
    EXPECT_EQ(image->lookupState(""), -1);
    EXPECT_EQ(image->lookupState(nullptr), -1);
    EXPECT_EQ(image->lookupState("RELOAD"), 2);
    image->deleteObject();
}

TEST(ShapeImageData, PreloadFindsTheNodesTheMountChainAndTheEmitterNodes)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbimgload");
    folder.write("gun.dts", imageShapeBytes("muzzlePoint"));
    folder.write("plain.dts", imageShapeBytes("Other"));
    folder.write("fp.dts", imageShapeBytes("muzzlePoint"));

    struct Case
    {
        const char* shape;
        bool eyeOffset;
        bool useEyeNode;
        std::int32_t muzzle;
        bool firstPerson;
    };
    // The first row names a first person shape but has neither an eye offset nor useEyeNode, so
    // that shape must stay unloaded. The other two rows turn on one of the conditions each. In
    // plain.dts node 2 is called "Other", so there is no muzzle node to find.
    const Case cases[] = {
        {"gun.dts", false, false, 2, false},
        {"gun.dts", true, false, 2, true},
        {"plain.dts", false, true, -1, true},
    };
    SimObjectId id = 90;
    for (const Case& c : cases)
    {
        // An object handed to the simulation is created on the heap because deleteObject ends it.
        // The datablocks that are never registered in the later tests can live on the stack.
        auto* imageObject = new ShapeBaseImageData();
        ShapeBaseImageData& image = *imageObject;
        image.shapeName[0] = StringTable::get().insert(folder.path(c.shape).c_str());
        image.shapeName[1] = StringTable::get().insert(folder.path("fp.dts").c_str());
        image.mountOffset.setPosition(Point3F(1, 0, 0));
        if (c.eyeOffset)
            image.eyeOffset.setPosition(Point3F(0, 1, 0));
        image.useEyeNode = c.useEyeNode;
        // The script fields must be filled before addToSim, since registration builds the state
        // table from them. Of the two emitter nodes named here, one is missing from the shape and
        // one is present.
        image.fieldStateName[0] = StringTable::get().insert("Ready");
        image.fieldEmitterNode[0] = StringTable::get().insert("NoSuchNode");
        image.fieldStateName[1] = StringTable::get().insert("Fire");
        image.fieldSequence[1] = StringTable::get().insert("walk");
        image.fieldStateName[2] = StringTable::get().insert("Aim");
        image.fieldEmitterNode[2] = StringTable::get().insert("mountPoint");
        ASSERT_TRUE(image.addToSim(id++));
        String error;
        ASSERT_TRUE(image.preload(true, error)) << error.c_str();
        EXPECT_EQ(image.useFirstPersonShape, c.firstPerson) << c.shape;
        EXPECT_EQ(image.shapeLoaded[1], c.firstPerson);
        // No "eye": the eyeMount node stands in.
        EXPECT_EQ(image.eyeMountNode[0], 0);
        EXPECT_EQ(image.eyeNode[0], 0);
        EXPECT_EQ(image.muzzlePointNode[0], c.muzzle);
        EXPECT_EQ(image.ejectPointNode[0], -1);
        // The mount point sits 2 above the root: the offset, then back down.
        EXPECT_EQ(image.imageMountTransform[0].getPosition(), Point3F(1, 0, -2));
        // A node name the shape lacks falls back to the muzzle node: 2 for gun.dts, and -1 for
        // plain.dts, which has no muzzle either. State 2 names an existing node and gets its own
        // index, 1.
        EXPECT_EQ(image.state[0].emitterNode[0], c.muzzle);
        EXPECT_EQ(image.state[2].emitterNode[0], 1);
        // The field says "walk" and the shape "Walk", so sequence names are matched without case
        // as well. Finding a sequence for a state is what goes with shapeAnimated being set.
        EXPECT_EQ(image.state[1].sequence[0], 0);
        EXPECT_TRUE(image.shapeAnimated[0]);
        EXPECT_FALSE(image.shapeHasFlash[0]);
        EXPECT_EQ(image.spinSequenceIndex[0], -1);
        image.deleteObject();
    }
}

TEST(ShapeImageData, PreloadFailsForMissingOrChangedShapes)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbimgcrc");
    folder.write("gun.dts", imageShapeBytes("muzzlePoint"));
    const std::string gun = folder.path("gun.dts");

    // Preload works on an object that was never registered. With computeCRC set, the server side
    // stores the checksum of the file it loaded, and 0xffffffff is the value that must no longer
    // be there afterwards.
    ShapeBaseImageData server;
    server.shapeName[0] = StringTable::get().insert(gun.c_str());
    server.computeCRC = true;
    String error;
    ASSERT_TRUE(server.preload(true, error)) << error.c_str();
    EXPECT_NE(server.shapeChecksum[0], 0xffffffffu);

    ShapeBaseImageData client;
    client.shapeName[0] = server.shapeName[0];
    client.computeCRC = true;
    // The checksum is copied by hand in place of a network transfer. On the client side preload
    // compares it with the checksum of the client's own file, which here is the same file.
    client.shapeChecksum[0] = server.shapeChecksum[0];
    EXPECT_TRUE(client.preload(false, error)) << error.c_str();
    // One flipped bit is enough: the file itself is unchanged and still loads, so the failure
    // comes from the comparison alone.
    client.shapeChecksum[0] ^= 1u;
    EXPECT_FALSE(client.preload(false, error));
    EXPECT_STREQ(error.c_str(), ("Shape \"" + gun + "\" does not match version on server.").c_str());

    // Without any shape name the client has nothing to load and blames the datablock. The same
    // error string is reused throughout, so the exact comparisons also show that each failure
    // replaces the earlier text.
    ShapeBaseImageData empty;
    EXPECT_FALSE(empty.preload(false, error));
    EXPECT_STREQ(error.c_str(), "Bad Datablock from server");
    ShapeBaseImageData missing;
    missing.shapeName[0] = StringTable::get().insert(folder.path("none.dts").c_str());
    EXPECT_FALSE(missing.preload(false, error));
    EXPECT_STREQ(error.c_str(), ("Unable to load shape: " + folder.path("none.dts")).c_str());
    // A client loads nothing outside the mounted roots.
    ShapeBaseImageData outside;
    // Only the failure is checked for this absolute path, not the wording of the error.
    outside.shapeName[0] = StringTable::get().insert("/etc/passwd");
    EXPECT_FALSE(outside.preload(false, error));
}

TEST(ShapeImageData, NetworkFormCarriesTheStatesAndTheLight)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* imageObject = new ShapeBaseImageData();
    ShapeBaseImageData& image = *imageObject;
    // Nothing in this test calls preload, so the file does not have to exist; the path travels as
    // plain text.
    image.shapeName[0] = StringTable::get().insert("art/gun.dts");
    image.lightType = ShapeBaseImageData::WeaponFireLight;
    image.lightColor = ColorF(0.5f, 1.0f, 0.0f, 0.25f);
    image.lightDuration = 250;
    image.mountOffset.setPosition(Point3F(0, 0.5f, 0));
    image.maxConcurrentSounds = 1;
    image.useRemainderDT = true;
    image.fieldStateName[0] = StringTable::get().insert("Ready");
    image.fieldTransition[ShapeBaseImageData::OnTriggerDown][0] = StringTable::get().insert("Fire");
    // Generic transitions are laid out as Out, In for one trigger after another: +0 and +1 belong
    // to trigger 0, +2 and +3 to trigger 1. So +3 is "trigger 1 in" and arrives as
    // transitionGeneric[1][1].
    image.fieldTransition[ShapeBaseImageData::OnGenericOut + 3][0] = StringTable::get().insert("Fire");
    image.fieldStateName[1] = StringTable::get().insert("Fire");
    image.fieldFire[1] = true;
    image.fieldTimeoutValue[1] = 0.1f;
    image.fieldLoaded[1] = ShapeBaseImageData::StateData::NotLoaded;
    image.fieldScript[1] = StringTable::get().insert("onFire");
    // No name: nothing of this state travels.
    image.fieldTimeoutValue[2] = 3.0f;
    image.fieldFire[2] = true;
    ASSERT_TRUE(image.addToSim(95));

    std::vector<std::uint8_t> first;
    std::unique_ptr<ShapeBaseImageData> got = sendImage(image, &first);
    EXPECT_STREQ(got->shapeName[0].c_str(), "art/gun.dts");
    EXPECT_EQ(got->lightType, ShapeBaseImageData::WeaponFireLight);
    // Colour channels travel as whole steps of 1/127, rounded down: 0.5 * 127 = 63.5 becomes 63,
    // and 0.25 * 127 = 31.75 becomes 31. Full brightness comes through exactly.
    EXPECT_FLOAT_EQ(got->lightColor.red, 63.0f / 127.0f);
    EXPECT_FLOAT_EQ(got->lightColor.green, 1.0f);
    EXPECT_FLOAT_EQ(got->lightColor.alpha, 31.0f / 127.0f);
    EXPECT_EQ(got->lightDuration, 250);
    EXPECT_EQ(got->mountOffset.getPosition(), Point3F(0, 0.5f, 0));
    EXPECT_TRUE(got->eyeOffset.isIdentity());
    EXPECT_EQ(got->maxConcurrentSounds, 1);
    EXPECT_TRUE(got->useRemainderDT);
    EXPECT_TRUE(got->statesCopied);
    EXPECT_STREQ(got->state[0].name.c_str(), "Ready");
    // The receiver gets state indices, resolved when the sender was registered, and has no target
    // names to look up.
    EXPECT_EQ(got->state[0].transitionOnTrigger[1], 1);
    EXPECT_EQ(got->state[0].transitionGeneric[1][1], 1);
    EXPECT_EQ(got->state[0].transitionGeneric[1][0], -1);
    EXPECT_EQ(got->state[0].transitionOnMotion[0], -1);
    EXPECT_FLOAT_EQ(got->state[1].timeoutValue, 0.1f);
    EXPECT_EQ(got->state[1].loaded, ShapeBaseImageData::StateData::NotLoaded);
    // The script callback stays with the sender; the client's copy has no function name to call.
    EXPECT_TRUE(got->state[1].script.isNull());
    // State 2 had a timeout of 3 and the fire flag but no name, so the receiver is left with its
    // own defaults.
    EXPECT_FLOAT_EQ(got->state[2].timeoutValue, 0.0f);
    EXPECT_FALSE(got->state[2].fire);
    EXPECT_TRUE(got->state[2].name.isNull());
    // The received table is kept by registration.
    ShapeBaseImageData* registered = got.release();
    // The script fields of a received object are empty, so building the table from them again
    // would wipe the transitions. statesCopied prevents that, while the fire state index is still
    // worked out from the received table.
    ASSERT_TRUE(registered->addToSim(96));
    EXPECT_EQ(registered->fireStateIndex, 1);
    EXPECT_EQ(registered->state[0].transitionOnTrigger[1], 1);
    registered->deleteObject();
    image.deleteObject();
}

TEST(ShapeImageData, ReceivedReferencesTravelOnAsTheyCameAndBadValuesAreCleared)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    test::MountedFolder folder("sbimgrefs");
    folder.write("gun.dts", imageShapeBytes("muzzlePoint"));
    // This object stands for a datablock that itself came over the network: it holds ids that were
    // never resolved to pointers. None of the ids 500 to 800 is registered in this test.
    ShapeBaseImageData received;
    received.shapeName[0] = StringTable::get().insert(folder.path("gun.dts").c_str());
    received.projectileId = 500;
    received.casingId = 600;
    received.statesCopied = true;
    received.state[0].name = StringTable::get().insert("Ready");
    received.state[0].emitterId = 700;
    // Node 99 and sequence 42 are far beyond what the sample shape holds.
    received.state[0].emitterNode[0] = 99;
    received.state[0].sequence[0] = 42;
    // A sound reference travels either as an id or as a name, so one state uses each form.
    received.state[0].pendingSound.id = 800;
    received.state[1].name = StringTable::get().insert("Fire");
    received.state[1].pendingSound.name = StringTable::get().insert("SbImgLocalSound");

    std::vector<std::uint8_t> first, second;
    std::unique_ptr<ShapeBaseImageData> copy = sendImage(received, &first);
    EXPECT_EQ(copy->projectileId, 500u);
    EXPECT_EQ(copy->casingId, 600u);
    EXPECT_EQ(copy->state[0].emitterId, 700u);
    EXPECT_EQ(copy->state[0].pendingSound.id, 800u);
    EXPECT_STREQ(copy->state[1].pendingSound.name.c_str(), "SbImgLocalSound");
    (void)sendImage(*copy, &second);
    // Comparing the bytes of the first and second hop covers fields that have no check of their
    // own: passing a datablock on must neither lose nor rewrite anything.
    EXPECT_EQ(first, second);

    // Preload: the ids name nothing; indices beyond the shape are cleared.
    String error;
    // Unresolved references do not make preload fail. Each is logged and left null, and the shape
    // is still loaded.
    ASSERT_TRUE(copy->preload(false, error)) << error.c_str();
    EXPECT_EQ(copy->projectile, nullptr);
    EXPECT_EQ(copy->casing, nullptr);
    EXPECT_EQ(copy->state[0].emitter, nullptr);
    EXPECT_EQ(copy->state[0].sequence[0], -1);
    // The bad node is cleared and then falls back to the muzzle, as an unknown node name does. A
    // bad sequence has no such substitute and stays at -1.
    EXPECT_EQ(copy->state[0].emitterNode[0], 2);
    EXPECT_TRUE(log.contains("Error, unable to load projectile for shapebaseimagedata"));
    EXPECT_TRUE(log.contains("Error, unable to load emitter for image datablock"));
    // The id is printed in hexadecimal: 600 is 0x258.
    EXPECT_TRUE(log.contains("ShapeBaseImageData::preload: Invalid packet, bad datablockId(casing): 0x258"));
    EXPECT_TRUE(log.contains("sfxResolve - Could not resolve networked SFXTrack datalock with id '800'"));
    EXPECT_TRUE(
        log.contains("sfxResolve - Could not resolve local SFXTrack datablock with name 'SbImgLocalSound'"));

    // A light type beyond the known ones arrives as no light: the type's
    // bits are found by packing a constant light against no light.
    ShapeBaseImageData dark;
    // The two datablocks differ only in the light type, so the first bit in which their wire
    // images differ lies within that field.
    ShapeBaseImageData constant;
    constant.lightType = ShapeBaseImageData::ConstantLight;
    std::vector<std::uint8_t> darkWire, constantWire;
    (void)sendImage(dark, &darkWire);
    (void)sendImage(constant, &constantWire);
    std::size_t bit = 0;
    // Bits are counted from the lowest of each byte. Bit 10, for example, is byte 1 shifted right
    // by 2.
    while (bit / 8 < darkWire.size() && ((darkWire[bit / 8] ^ constantWire[bit / 8]) >> (bit % 8) & 1) == 0)
        ++bit;
    // The three bits raised below may cross into the next byte, so that byte must exist as well.
    ASSERT_LT(bit / 8 + 1, darkWire.size());
    std::vector<std::uint8_t> hostile = darkWire;
    // If the first difference were bit 14, this would raise bits 14 and 15 in byte 1 and bit 16,
    // the lowest of byte 2.
    for (std::size_t b = bit; b < bit + 3; ++b)
        hostile[b / 8] = static_cast<std::uint8_t>(hostile[b / 8] | (1u << (b % 8)));
    BitStream in(hostile.data(), static_cast<std::int32_t>(hostile.size()));
    ShapeBaseImageData odd;
    odd.unpackData(&in);
    EXPECT_EQ(odd.lightType, ShapeBaseImageData::NoLight);
}
