// The script methods of shapes: the fallbacks of bad slots, thread state
// changes, client-side answers and the exported functions before start-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
// Calls shape methods through the script engine and compares the text they return. The fixture
// registers one server shape with a loaded datablock, and eval() builds a call on that shape's id,
// so the checks pass through the same argument parsing and result formatting as a script would.
// State that script does not return is read straight from the C++ object. ScriptClientShape sets
// the ghost flag in its constructor, for the calls that answer differently on a client. One test
// steps round the script engine and calls an exported function by its pointer.
class ScriptClientShape : public ShapeBase
{
public:
    ScriptClientShape() { mNetFlags |= ClientGhost; }
};

class ShapeScript : public ::testing::Test
{
protected:
    // The sequence name has to be replaced before the shape is turned into bytes, because preload
    // reads the written file and not this object.
    void SetUp() override
    {
        std::unique_ptr<TSShape> shape = test::makeSampleShape();
        shape->names[12] = "run";
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
        mFolder.write("script.dts", std::string(bytes.begin(), bytes.end()));
        mData = new ShapeBaseData();
        mData->shapeName = StringTable::get().insert(mFolder.path("script.dts").c_str());
        ASSERT_TRUE(mData->addToSim(101));
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        mShape = new ShapeBase();
        ASSERT_TRUE(mShape->setDataBlock(mData));
        ASSERT_TRUE(mShape->addToSim());
        mId = std::to_string(mShape->getId());
    }
    void TearDown() override
    {
        mShape->deleteObject();
        mData->deleteObject();
    }
    // Addresses the shape by id: with id 1234, "canCloak()" becomes "return 1234.canCloak();". The
    // result is always text, so numbers and flags are compared as strings.
    std::string eval(const std::string& call)
    {
        return Con::evaluateText(("return " + mId + "." + call + ";").c_str()).getText();
    }

    // Members are destroyed in reverse order, so the script engine and the kernel outlive the
    // folder and the id text.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"sbscript"};
    ShapeBaseData* mData = nullptr;
    ShapeBase* mShape = nullptr;
    std::string mId;
};
} // namespace

TEST_F(ShapeScript, BadSlotsAndEmptySlotsGiveTheirFallbacks)
{
    struct Case
    {
        const char* call;
        const char* result;
    };
    // Image slots run from 0 to 3, so 4 is the first bad one. A bad slot and an empty one can
    // differ: getImageState gives "Error" for -1 but empty text for slot 0, and a bad generic
    // trigger gives -1 where an empty slot gives 0. Stopping a valid sound slot succeeds even when
    // nothing plays.
    const Case cases[] = {
        {"getImageState(-1)", "Error"},
        {"getImageState(4)", "Error"},
        {"getImageState(0)", ""},
        {"getMuzzleVector(7)", "0 1 0"},
        {"getMuzzlePoint(7)", "0 0 0"},
        {"getSlotTransform(7)", "0 0 0 0 0 1 0"},
        {"setImageGenericTrigger(0, 4, true)", "-1"},
        {"setImageGenericTrigger(0, 1, true)", "0"},
        {"getImageSkinTag(-1)", "-1"},
        {"getMountedImage(9)", "0"},
        {"getMountSlot(NoSuchImage)", "-1"},
        {"playAudio(0, NoSuchTrack)", "0"},
        {"stopAudio(4)", "0"},
        {"stopAudio(0)", "1"},
        {"playThread(1)", "0"},
        {"playThread(4, \"run\")", "0"},
        {"canCloak()", "1"},
        {"getControllingClient()", "0"},
        {"getTargetName(-1)", ""},
        {"getLookAtPoint(10)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.call), c.result) << c.call;
}

// A slot reads as every whole-number argument does, by its leading whole
// number ("1.5" is 1, " 7" is 7) else as 0; a vector reads as its field
// text. The shape stands away from the origin so that a slot in range and
// a bad one answer differently.
TEST_F(ShapeScript, VectorMethodsReadTheirArgumentsAsEveryMethodDoes)
{
    MatrixF at(true);
    at.setPosition(Point3F(3.0f, 4.0f, 5.0f));
    mShape->setTransform(at);
    // If a good and a bad slot gave the same answer here, the comparisons below could not tell
    // which slot had been read.
    ASSERT_NE(eval("getSlotTransform(1)"), eval("getSlotTransform(7)"));
    struct Case
    {
        const char* slot;
        const char* readAs;
    };
    // 4294967297 is 2^32 + 1, which leaves 1 in 32 bits. Text without a leading number reads as
    // slot 0, which is a valid slot and not an error.
    const Case cases[] = {
        {"\"1.5\"", "1"}, {"1.5", "1"},     {"\" 7\"", "7"}, {"\"abc\"", "0"},
        {"\"\"", "0"},    {"\"-1\"", "-1"}, {"\"2x\"", "2"}, {"\"4294967297\"", "1"},
    };
    // Compares two calls with each other, so no expected transform has to be written out for each
    // method.
    for (const char* method : {"getMuzzleVector", "getMuzzlePoint", "getSlotTransform"})
        for (const Case& c : cases)
        {
            const std::string given = std::string(method) + "(" + c.slot + ")";
            EXPECT_EQ(eval(given), eval(std::string(method) + "(" + c.readAs + ")")) << given;
        }
    // With no image mounted, the muzzle point is the shape's own position. The eye transform is
    // position, axis and angle, so no rotation reads as axis "1 0 0" with angle 0.
    EXPECT_EQ(eval("getMuzzlePoint(0)"), "3 4 5");
    EXPECT_EQ(eval("getEyePoint()"), "3 4 5");
    EXPECT_EQ(eval("getEyeTransform()"), "3 4 5 1 0 0 0");
    EXPECT_EQ(eval("getEyeVector()"), "0 1 0");
    // Missing or unreadable components do not make these calls fail.
    EXPECT_EQ(eval("setVelocity(\"1 2\")"), "1");
    EXPECT_EQ(eval("applyImpulse(\"0 0 0\", \"abc\")"), "1");
}

TEST_F(ShapeScript, ThreadsNamesAndMeshesThroughScript)
{
    EXPECT_EQ(eval("playThread(1, \"run\")"), "1");
    EXPECT_EQ(eval("pauseThread(1)"), "1");
    // The second pause is refused because the thread is already paused. Playing without a name
    // then resumes the sequence the slot still holds.
    EXPECT_EQ(eval("pauseThread(1)"), "0");
    EXPECT_EQ(eval("playThread(1)"), "1");
    // Clears the bits raised by the calls above. The thread already runs forward, so asking for
    // forward must raise none.
    mShape->clearDirtyBits(0xFFFFFFFFu);
    EXPECT_EQ(eval("setThreadDir(1, true)"), "1");
    EXPECT_EQ(mShape->getDirtyMask(), 0u);
    eval("setShapeName(\"Scripted\")");
    EXPECT_EQ(eval("getShapeName()"), "Scripted");
    eval("setMeshHidden(\"box\", true)");
    EXPECT_TRUE(mShape->isMeshHidden(0));
    eval("startFade(1000, 500, true)");
    EXPECT_TRUE(mShape->isFading());
    // The field of view is clamped: 200 is cut to 120.
    eval("setCameraFov(200)");
    EXPECT_EQ(eval("getCameraFov()"), "120");

    // Image flags: the ammo of an image that uses energy stays as it was.
    auto* image = new ShapeBaseImageData();
    image->assignName("SbScriptImage");
    image->usesEnergy = true;
    ASSERT_TRUE(image->addToSim(102));
    EXPECT_EQ(eval("mountImage(SbScriptImage, 1)"), "1");
    EXPECT_TRUE(mShape->getImageSlot(1).loaded);
    EXPECT_EQ(eval("getMountSlot(SbScriptImage)"), "1");
    EXPECT_EQ(eval("setImageTrigger(1, true)"), "1");
    EXPECT_EQ(eval("getImageAltTrigger(1)"), "0");
    // The setter answers 1 because the slot holds an image, even though the flag read next is
    // still 0.
    EXPECT_EQ(eval("setImageAmmo(1, true)"), "1");
    EXPECT_EQ(eval("getImageAmmo(1)"), "0");
    EXPECT_EQ(eval("setImageGenericTrigger(1, 2, true)"), "1");
    EXPECT_EQ(eval("unmountImage(1)"), "1");
    image->deleteObject();

    // On a client copy the default field of view reads as 0 and a request to cloak changes
    // nothing.
    auto* client = new ScriptClientShape();
    ASSERT_TRUE(client->onNewDataBlock(mData, false));
    ASSERT_TRUE(client->addToSim());
    const std::string id = std::to_string(client->getId());
    EXPECT_EQ(std::string(Con::evaluateText(("return " + id + ".getDefaultCameraFov();").c_str()).getText()),
              "0");
    Con::evaluateText((id + ".setCloaked(true);").c_str());
    EXPECT_FALSE(client->isCloaked());
    client->deleteObject();
}

TEST_F(ShapeScript, ExportsRefuseBeforeTheEngineRuns)
{
    // Looks the function up by its exported name and calls it directly, without the script engine.
    // The refusal has to leave the shape as it was, not just log a message.
    const auto setHidden = test::MethodExport<void(ShapeBase*, bool)>("fnShapeBase_setHidden");
    ASSERT_NE(setHidden, nullptr);
    test::LogCapture log;
    setHidden(mShape, true);
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling ShapeBase::setHidden"));
    EXPECT_FALSE(mShape->isHidden());
}

TEST_F(ShapeScript, ImageSkinsAndPrefixesAreReadOnlyAsTaggedStrings)
{
    auto* image = new ShapeBaseImageData();
    image->assignName("SbScriptTagImage");
    ASSERT_TRUE(image->addToSim(103));
    const std::string tag = Con::evaluateText("return addTaggedString(\"sbScriptBlue\");").getText();
    // A tagged string is the byte 1 followed by its index in digits, so the rest of the text is
    // the number getImageSkinTag returns.
    ASSERT_EQ(tag[0], '\x01');
    const std::string number = tag.substr(1);
    struct Case
    {
        std::string text;
        std::string skinTag;
        std::string prefix;
    };
    // Tries the mark alone, the mark before letters, an index that names no string, plain text
    // without the mark, and a real tag. The literals are split after "\x01" because a hex escape
    // takes in every hex digit that follows, and "abc" or "99999" would become part of it.
    const Case cases[] = {
        {"\x01", "0", ""},
        {"\x01"
         "abc",
         "0", ""},
        {"\x01"
         "99999",
         "0", ""},
        {"sbScriptBlue", "0", ""},
        {tag, number, "sbScriptBlue"},
    };
    for (const Case& c : cases)
    {
        // Passing the text through a variable spares the script source from holding the control
        // byte.
        Con::setVariableText("$sbScriptTag", c.text.c_str());
        EXPECT_EQ(eval("mountImage(SbScriptTagImage, 2, true, $sbScriptTag)"), "1");
        // The failure message drops the first character to keep the control byte out of the
        // output. No case is empty, so substr(1) is in range.
        EXPECT_EQ(eval("getImageSkinTag(2)"), c.skinTag) << c.text.substr(1);
        eval("setImageScriptAnimPrefix(2, $sbScriptTag)");
        EXPECT_EQ(eval("getImageScriptAnimPrefix(2)"), c.prefix) << c.text.substr(1);
        // Empties the slot, so each case starts without the skin and prefix of the one before.
        EXPECT_EQ(eval("unmountImage(2)"), "1");
    }
    EXPECT_EQ(eval("mountImage(NoSuchImage, 2)"), "0");
    EXPECT_EQ(eval("mountImage(SbScriptTagImage, 4)"), "0");
    EXPECT_EQ(eval("hasImageState(2, \"\")"), "0");
    image->deleteObject();
}

TEST_F(ShapeScript, HasImageStateFindsNamesWithoutCaseAndNeverTheEmptyName)
{
    auto* image = new ShapeBaseImageData();
    image->assignName("SbScriptStateImage");
    const InternedString stateName = StringTable::get().insert("stateName");
    // The index picks the state, so state 0 is "Ready" and state 1 gets an empty name.
    image->setDataField(stateName, "0", "Ready");
    // A state whose name was written as empty text still has no name.
    image->setDataField(stateName, "1", "");
    ASSERT_TRUE(image->addToSim(104));
    // Must succeed before going on: on an empty slot the cases that expect "0" would pass without
    // testing the lookup.
    ASSERT_EQ(eval("mountImage(SbScriptStateImage, 1)"), "1");
    struct Case
    {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"hasImageState(1, \"ready\")", "1"},
        {"hasImageState(1, \"READY\")", "1"},
        {"hasImageState(1, \"\")", "0"},
        {"hasImageState(1, \"Fire\")", "0"},
        {"hasImageState(4, \"Ready\")", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.call), c.result) << c.call;
    image->deleteObject();
}
