// The light-manager registry, activation and its script functions, the sun,
// the frame lights, light extension records and the four-light constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "console/engine/engineFunctions.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "gfx/gfxShader.h"
#include "lighting/lightManager.h"
#include "materials/materialSceneData.h"
#include "math/mPoint4.h"
#include "math/viewFrustum.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/testLightManager.h"

namespace
{
/// Counts its deactivations.
class CountingManager : public test::TestLightManager
{
public:
    using test::TestLightManager::TestLightManager;
    // The base call has to stay: isActive() and getSceneManager() read the base's state, and the
    // count is kept beside that, not in its place.
    void deactivate() override
    {
        ++deactivations;
        test::TestLightManager::deactivate();
    }
    int deactivations = 0;
};

// A fresh fixture is built for each test, so the deactivation counts start at 0. Members are
// constructed top to bottom and destroyed in reverse, which brings both managers up after the
// engine, kernel and scenes and takes them down before those.
class LightManagerTest : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    CountingManager mAlpha{"Alpha Lighting", "ALM"};
    CountingManager mBeta{"Beta Lighting", "BLT"};
};
} // namespace

TEST_F(LightManagerTest, ManagersAreFoundByNameInAnyCaseAndActivateOnce)
{
    test::LogCapture log;
    // With no manager active the script function answers an empty string, not an error.
    EXPECT_EQ(test::callText("getActiveLightManager", {}), "");
    // An unknown name fails and leaves the state as it was: still no active manager, plus one
    // warning that quotes the name as typed.
    EXPECT_FALSE(test::callBool("setLightManager", {"No Such Lighting"}));
    EXPECT_EQ(test::callText("getActiveLightManager", {}), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "setLightManager - no light manager is named \"No Such Lighting\""));

    // The lookup ignores case, and the name read back is the registered spelling, not the one
    // passed in.
    EXPECT_TRUE(test::callBool("setLightManager", {"alpha LIGHTING"}));
    EXPECT_EQ(test::callText("getActiveLightManager", {}), "Alpha Lighting");
    EXPECT_TRUE(mAlpha.isActive());
    // Activation links both ways: the manager knows its scene manager and the scene manager knows
    // its light manager.
    EXPECT_EQ(mAlpha.getSceneManager(), gClientSceneGraph);
    EXPECT_EQ(gClientSceneGraph->getLightManager(), &mAlpha);

    // The same manager again: true, nothing deactivated.
    EXPECT_TRUE(test::callBool("setLightManager", {"Alpha Lighting"}));
    // A count of 0 tells an early success from a deactivate-and-activate cycle, which would leave
    // the same manager active.
    EXPECT_EQ(mAlpha.deactivations, 0);

    // Another one deactivates the first.
    EXPECT_TRUE(test::callBool("setLightManager", {"Beta Lighting"}));
    EXPECT_EQ(mAlpha.deactivations, 1);
    EXPECT_FALSE(mAlpha.isActive());
    EXPECT_EQ(LightManager::findActive(), &mBeta);

    // A manager the device cannot run leaves the current one; without a
    // device the line says what is missing.
    mAlpha.supported = false;
    // Dropping the earlier lines lets the count of 1 below cover just the refused switch.
    log.clear();
    EXPECT_FALSE(test::callBool("setLightManager", {"Alpha Lighting"}));
    // The refusal comes before Beta is let go, so a failed switch never leaves the scene without
    // lighting.
    EXPECT_EQ(LightManager::findActive(), &mBeta);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "setLightManager - \"Alpha Lighting\" needs a graphics "
                             "device: create the canvas first"));
    EXPECT_EQ(log.lines().size(), 1u);
    // Detaches Beta while it still exists; the fixture destroys its managers before mScenes.
    gClientSceneGraph->setLightManager(nullptr);
}

TEST_F(LightManagerTest, RegistryKeepsTheFirstOfANameAndListsEveryNameWithATab)
{
    // Same name as mAlpha apart from case, registered later because the fixture is built before
    // the test body. The lookup must keep answering the earlier one.
    CountingManager taken("ALPHA lighting", "X");
    EXPECT_EQ(LightManager::findByName("alpha lighting"), &mAlpha);

    const std::string names = test::callText("getLightManagerNames", {});
    // 14 + 1 + 13 + 1 = 29 characters. The exact length rules out a third entry for the duplicate,
    // and the two searches below leave the order of the names open.
    EXPECT_EQ(names.size(), std::strlen("Alpha Lighting\tBeta Lighting\t"));
    EXPECT_NE(names.find("Alpha Lighting\t"), std::string::npos);
    EXPECT_NE(names.find("Beta Lighting\t"), std::string::npos);
    // The tab ends each name and does not just separate them, so a script that splits the text on
    // tabs gets an empty last piece.
    EXPECT_EQ(names.back(), '\t');
}

TEST_F(LightManagerTest, ResetRaisesDeactivateThenActivateWithTheName)
{
    // Both functions append to one variable, so the text shows the order of the calls as well as
    // their number.
    Con::evaluateText(
        "function onLightManagerActivate(%name) { $lmtLog = $lmtLog @ \"on:\" @ %name @ \";\"; }"
        "function onLightManagerDeactivate(%name) { $lmtLog = $lmtLog @ \"off:\" @ %name @ \";\"; }");
    // Without an active manager nothing happens.
    test::callVoid("resetLightManager", {});
    EXPECT_STREQ(Con::getVariableText("$lmtLog"), "");

    ASSERT_TRUE(test::callBool("setLightManager", {"Beta Lighting"}));
    // Activating Beta has already raised the activate callback; without this the expected text
    // would start with an extra "on:".
    Con::setVariableText("$lmtLog", "");
    test::callVoid("resetLightManager", {});
    // Reset puts the active manager through the full cycle, unlike setLightManager with the same
    // name, which does nothing.
    EXPECT_STREQ(Con::getVariableText("$lmtLog"), "off:Beta Lighting;on:Beta Lighting;");
    EXPECT_EQ(mBeta.getSceneManager(), gClientSceneGraph);
    EXPECT_FALSE(test::callBool("lightScene", {}));
    gClientSceneGraph->setLightManager(nullptr);
    EXPECT_FALSE(test::callBool("lightScene", {}));
    // Emptied after the detach, because setLightManager(nullptr) raises the deactivate callback
    // once more.
    Con::setVariableText("$lmtLog", "");
}

namespace
{
// The host callbacks are plain function pointers that receive nothing but the name, so they need a
// log reachable without the fixture. It outlives a single test, hence the clear before use.
std::string& hostCallbackLog()
{
    static std::string sLog;
    return sLog;
}
void hostActivated(const char* name)
{
    hostCallbackLog() += std::string("host on:") + name + ";";
}
void hostDeactivated(const char* name)
{
    hostCallbackLog() += std::string("host off:") + name + ";";
}
} // namespace

TEST_F(LightManagerTest, HostCallbackSlotsTakeThePlaceOfTheScriptFunctions)
{
    // Looked up by the exported symbol name, while the prototype below carries the script-side
    // name without the "cb" prefix.
    const EngineFunctionInfo* activate = EngineFunctionInfo::findFunction("cbonLightManagerActivate");
    const EngineFunctionInfo* deactivate = EngineFunctionInfo::findFunction("cbonLightManagerDeactivate");
    ASSERT_NE(activate, nullptr);
    ASSERT_NE(deactivate, nullptr);
    EXPECT_TRUE(activate->isCallback());
    EXPECT_STREQ(activate->getPrototypeString(), "void onLightManagerActivate( const char *name )");
    // The registered address is that of the exported symbol itself, not of the function a host
    // installs through the setter.
    EXPECT_EQ(activate->getAddress(), reinterpret_cast<void*>(&cbonLightManagerActivate));
    EXPECT_EQ(deactivate->getAddress(), reinterpret_cast<void*>(&cbonLightManagerDeactivate));
    for (const char* name : {"fnLightFlareData_apply", "fnLightDescription_apply"})
    {
        const EngineFunctionInfo* apply = EngineFunctionInfo::findFunction(name);
        ASSERT_NE(apply, nullptr) << name;
        EXPECT_STREQ(apply->getPrototypeString(), "virtual void apply()");
    }

    // A script function of the same name is defined on purpose: it must stay silent while a host
    // slot is filled.
    Con::evaluateText("function onLightManagerActivate(%name) { $lmtHostLog = \"script\"; }");
    set_cbonLightManagerActivate(&hostActivated);
    set_cbonLightManagerDeactivate(&hostDeactivated);
    hostCallbackLog().clear();
    ASSERT_TRUE(test::callBool("setLightManager", {"Beta Lighting"}));
    test::callVoid("resetLightManager", {});
    // Detached while the slots are still filled, so the last deactivation reaches the host log.
    // The slots are then set back to null, or later tests would call these functions in place of
    // their script ones.
    gClientSceneGraph->setLightManager(nullptr);
    set_cbonLightManagerActivate(nullptr);
    set_cbonLightManagerDeactivate(nullptr);
    // Four entries from three steps: setting gives "on", resetting gives "off" then "on", and
    // detaching gives "off".
    EXPECT_EQ(hostCallbackLog(),
              "host on:Beta Lighting;host off:Beta Lighting;host on:Beta Lighting;host off:Beta Lighting;");
    EXPECT_STREQ(Con::getVariableText("$lmtHostLog"), "");
}

TEST_F(LightManagerTest, TheSunIsPlacedFarBehindTheCullPositionAndIsAFrameLight)
{
    MatrixF at(true);
    at.setPosition(Point3F(10, 20, 30));
    ViewFrustum frustum(false, -1, 1, 1, -1, 0.1f, 100.0f, at);
    mAlpha.activate(gClientSceneGraph);
    // Has to run before the sun is set: it takes the cull position from the frustum's transform,
    // and the sun is placed relative to that position.
    mAlpha.collectSceneLights(&frustum, false);
    EXPECT_EQ(mAlpha.getCullPosition(), Point3F(10, 20, 30));

    LightInfo sun;
    sun.setDirection(Point3F(0, 0, -1));
    mAlpha.setSpecialLight(LightManager::slSunLightType, &sun);
    // The cull position moved 10000 units against the light's direction: z is 30 - (-1 * 10000) =
    // 10030, with x and y unchanged.
    EXPECT_EQ(sun.getPosition(), Point3F(10, 20, 10030));
    EXPECT_EQ(sun.getRange(), Point3F(2000000, 2000000, 2000000));
    EXPECT_EQ(mAlpha.getSpecialLight(LightManager::slSunLightType), &sun);
    EXPECT_EQ(mAlpha.getDefaultLight(), &sun);
    // Setting the special light was enough to make it a frame light; no addFrameLight call has
    // been made yet.
    ASSERT_EQ(mAlpha.getFrameLights().size(), 1u);

    // Removing it clears the slot; the default light stands in.
    mAlpha.addFrameLight(&sun);
    // The sun has by now been handed over twice, by setSpecialLight and by addFrameLight, yet one
    // removal empties the list and clears the special slot too.
    mAlpha.removeFrameLight(&sun);
    EXPECT_TRUE(mAlpha.getFrameLights().empty());
    EXPECT_EQ(mAlpha.getSpecialLight(LightManager::slSunLightType), nullptr);
    // The second argument asks for the default light when the slot is empty; without it the answer
    // is null, as just checked.
    LightInfo* fallback = mAlpha.getSpecialLight(LightManager::slSunLightType, true);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, mAlpha.getDefaultLight());

    // Filled again so that deactivation has both a frame light and a special slot to clear.
    mAlpha.setSpecialLight(LightManager::slSunLightType, &sun);
    mAlpha.deactivate();
    EXPECT_TRUE(mAlpha.getFrameLights().empty());
    EXPECT_EQ(mAlpha.getSpecialLight(LightManager::slSunLightType), nullptr);
}

// ---- LightInfo -------------------------------------------------------------------

namespace
{
// Lives outside the records because it is read after they are gone. A test sets it to 0 before
// counting.
int gDeletedRecords = 0;

// An extension record that reports its own destruction, which makes the light's ownership of its
// records visible.
class CountedRecord : public LightInfoEx
{
public:
    explicit CountedRecord(const char* kind) : mKind(LightInfoEx::kindOf(kind)) {}
    ~CountedRecord() override { ++gDeletedRecords; }
    LightInfoExKind getKind() const override { return mKind; }

private:
    LightInfoExKind mKind;
};
} // namespace

TEST(LightInfo, DefaultsDirectionAndDeviceLight)
{
    LightInfo light;
    EXPECT_EQ(light.getType(), LightInfo::Vector);
    EXPECT_EQ(light.getColor(), ColorF(0, 0, 0, 1));
    EXPECT_EQ(light.getBrightness(), 1.0f);
    EXPECT_EQ(light.getRange(), Point3F(1, 1, 1));
    EXPECT_EQ(light.getInnerConeAngle(), 90.0f);
    EXPECT_EQ(light.getStaticRefreshInterval(), 250);
    EXPECT_EQ(light.getDynamicRefreshInterval(), 8);
    EXPECT_EQ(light.getPriority(), 1.0f);
    // An unturned light looks along +y.
    EXPECT_EQ(light.getDirection(), Point3F(0, 1, 0));

    light.setPosition(Point3F(1, 2, 3));
    // A direction of length 5 goes in and a unit vector comes out, so callers need not normalise
    // first. Turning the light must also leave its position alone.
    light.setDirection(Point3F(0, 0, -5));
    EXPECT_EQ(light.getPosition(), Point3F(1, 2, 3));
    const Point3F direction = light.getDirection();
    EXPECT_NEAR(direction.z, -1.0f, 1e-6f);
    // The sum of squares is near 0 only if x and y both are, so one check covers the two.
    EXPECT_NEAR(direction.x * direction.x + direction.y * direction.y, 0.0f, 1e-6f);

    light.setColor(ColorF(0.5f, 0.25f, 1.0f, 1.0f));
    light.setBrightness(2.0f);
    light.setRange(7.0f);
    const DeviceLight device = light.toDeviceLight();
    // Brightness multiplies all four channels, alpha included, with no clamp at 1: 0.5, 0.25, 1, 1
    // times 2 gives 1, 0.5, 2, 2.
    EXPECT_EQ(device.color, ColorF(1.0f, 0.5f, 2.0f, 2.0f));
    EXPECT_EQ(device.range, 7.0f);
    EXPECT_EQ(device.position, Point3F(1, 2, 3));
}

TEST(LightInfo, ASecondRecordOfAKindReplacesAndDeletesTheFirst)
{
    const LightInfoExKind kind = LightInfoEx::kindOf("LightInfoTestRecord");
    // Kinds are looked up by name without regard to case, and the same name gives the same kind
    // each time.
    EXPECT_EQ(LightInfoEx::kindOf("lightinfotestrecord"), kind);
    EXPECT_NE(LightInfoEx::kindOf("LightInfoTestOther"), kind);
    gDeletedRecords = 0;
    {
        LightInfo light;
        EXPECT_EQ(light.getExtension(kind), nullptr);
        auto* first = new CountedRecord("LightInfoTestRecord");
        // The light takes ownership here, so the record must come from new and the caller must not
        // delete it.
        light.addExtension(first);
        EXPECT_EQ(light.getExtension(kind), first);
        // The kind serves as an index into the light's slots, so there must be at least kind + 1
        // of them.
        EXPECT_GE(light.getExtensionSlotCount(), kind + 1);
        auto* second = new CountedRecord("LightInfoTestRecord");
        light.addExtension(second);
        EXPECT_EQ(gDeletedRecords, 1);
        EXPECT_EQ(light.getExtension(kind), second);
    }
    // The second record goes when the light leaves the scope: one deletion for the replacement,
    // one for the light's end.
    EXPECT_EQ(gDeletedRecords, 2);
}

// ---- Four-light constants --------------------------------------------------------

namespace
{
// A handle reduced to what these tests use: a name to record values under, and a valid flag that
// decides whether the constant is set.
class FakeHandle : public GFXShaderConstHandle
{
public:
    explicit FakeHandle(const char* name, bool valid = true) : mName(name), mValid(valid) {}
    const String& getName() const override { return mName; }
    std::uint32_t getType() const override { return GFXSCT_Float4; }
    std::uint32_t getArraySize() const override { return 1; }
    bool isValid() const override { return mValid; }
    std::int32_t getSamplerRegister() const override { return -1; }

private:
    String mName;
    bool mValid;
};

/// Keeps every float set through a handle, by the handle's name.
class RecordingBuffer : public GFXShaderConstBuffer
{
public:
    GFXShader* getShader() override { return nullptr; }
    void set(GFXShaderConstHandle* h, float v) override { store(h, &v, 1); }
    void set(GFXShaderConstHandle* h, const Point2F& v) override { store(h, &v.x, 2); }
    void set(GFXShaderConstHandle* h, const Point3F& v) override { store(h, &v.x, 3); }
    void set(GFXShaderConstHandle* h, const Point4F& v) override { store(h, &v.x, 4); }
    // Overloads that pass no data still record the handle's name, with an empty value list, so an
    // unexpected call would show up in the order.
    void set(GFXShaderConstHandle* h, const Plane3F&) override { store(h, nullptr, 0); }
    void set(GFXShaderConstHandle* h, const ColorF& v) override { store(h, &v.red, 4); }
    void set(GFXShaderConstHandle* h, std::int32_t) override { store(h, nullptr, 0); }
    void setArray(GFXShaderConstHandle* h, std::uint32_t count, std::uint32_t size, const void* data,
                  std::uint32_t) override
    {
        // The size is that of one element in bytes: three elements of 16 bytes make 3 * 16 / 4 =
        // 12 floats.
        store(h, static_cast<const float*>(data), count * size / sizeof(float));
    }
    void set(GFXShaderConstHandle* h, const MatrixF&, std::uint32_t) override { store(h, nullptr, 0); }
    void set(GFXShaderConstHandle* h, const MatrixF*, std::uint32_t, std::uint32_t) override
    {
        store(h, nullptr, 0);
    }

    std::map<std::string, std::vector<float>> values;
    std::vector<std::string> order;

private:
    // Keeps every call in order, repeats included, but just the last values per name. The floats
    // are copied, so the caller's arrays may be temporary.
    void store(GFXShaderConstHandle* h, const float* data, std::size_t count)
    {
        order.push_back(h->getName().c_str());
        values[h->getName().c_str()] = std::vector<float>(data, data + count);
    }
};

struct FourLightHandles
{
    FakeHandle positions{"positions"}, diffuse{"diffuse"}, ambient{"ambient"}, invRange{"invRange"},
        spotDir{"spotDir"}, spotAngle{"spotAngle"}, spotFalloff{"spotFalloff"};
    void set(const MaterialSceneData& data, RecordingBuffer& buffer)
    {
        // The ambient handle is the third handle argument, although its constant is set last.
        LightManager::setFourLightConstants(data, &positions, &diffuse, &ambient, &invRange, &spotDir,
                                            &spotAngle, &spotFalloff, &buffer);
    }
};
} // namespace

TEST(FourLightConstants, OneSpotLightFillsLaneZeroAndLeavesTheOthersNeutral)
{
    LightInfo spot;
    spot.setType(LightInfo::Spot);
    spot.setPosition(Point3F(1, 2, 3));
    spot.setColor(ColorF(1, 0.5f, 0.25f, 1));
    spot.setBrightness(2);
    spot.setRange(4);
    spot.setOuterConeAngle(90);
    spot.setInnerConeAngle(60);
    MaterialSceneData data;
    data.lights[0] = &spot;
    data.ambientColor = ColorF(0.1f, 0.2f, 0.3f, 1);
    FourLightHandles handles;
    RecordingBuffer buffer;
    handles.set(data, buffer);

    const std::vector<std::string> order{"positions", "diffuse",     "invRange", "spotDir",
                                         "spotAngle", "spotFalloff", "ambient"};
    // Pins the sequence of the calls: the per-light constants first, the ambient colour at the
    // end.
    EXPECT_EQ(buffer.order, order);
    const std::vector<float>& positions = buffer.values["positions"];
    // Positions are stored by component: four x, then four y, then four z. Light 0 is therefore
    // found at 0, 4 and 8.
    ASSERT_EQ(positions.size(), 12u);
    EXPECT_EQ(positions[0], 1.0f);
    EXPECT_EQ(positions[4], 2.0f);
    EXPECT_EQ(positions[8], 3.0f);
    const std::vector<float>& colors = buffer.values["diffuse"];
    // Colours are stored by light, four channels each, already multiplied by brightness: green is
    // 0.5 * 2 = 1 at index 1, and index 4 is the red of the empty second lane.
    ASSERT_EQ(colors.size(), 16u);
    EXPECT_EQ(colors[0], 2.0f);
    EXPECT_EQ(colors[1], 1.0f);
    EXPECT_EQ(colors[4], 0.0f);
    // Cone angles are full angles, so the constants use the cosine of half: 45 degrees for the
    // outer cone of 90, 30 for the inner cone of 60.
    const float outer = std::cos(45.0f * 3.14159265f / 180.0f);
    const float inner = std::cos(30.0f * 3.14159265f / 180.0f);
    const std::vector<float>& angles = buffer.values["spotAngle"];
    const std::vector<float>& falloffs = buffer.values["spotFalloff"];
    const std::vector<float>& ranges = buffer.values["invRange"];
    EXPECT_NEAR(angles[0], outer, 1e-5f);
    // One over the gap between the cosines, about 1 / (0.866 - 0.707) = 6.3. The looser tolerance
    // allows for the division enlarging rounding errors.
    EXPECT_NEAR(falloffs[0], 1.0f / (inner - outer), 1e-3f);
    // The inverse of the squared range: 1 / (4 * 4).
    EXPECT_EQ(ranges[0], 1.0f / 16.0f);
    for (int lane = 1; lane < 4; ++lane)
    {
        // No cosine is below -1, so an unused lane's cone takes in every direction; its inverse
        // range of 0 likewise gives no falloff with distance.
        EXPECT_EQ(angles[lane], -1.0f) << lane;
        EXPECT_EQ(falloffs[lane], std::numeric_limits<float>::max()) << lane;
        EXPECT_EQ(ranges[lane], 0.0f) << lane;
    }
    EXPECT_EQ(buffer.values["ambient"], (std::vector<float>{0.1f, 0.2f, 0.3f, 1.0f}));
}

TEST(FourLightConstants, OnlyTheFirstFourLightsAndTheAmbientAlone)
{
    // One light more than there are lanes. Each x is its index plus 1, so the first row must read
    // 1, 2, 3, 4 and a 5 would betray the extra light.
    LightInfo lights[5];
    MaterialSceneData data;
    for (int i = 0; i < 5; ++i)
    {
        lights[i].setType(LightInfo::Point);
        lights[i].setPosition(Point3F(float(i + 1), 0, 0));
        lights[i].setRange(0.0f);
        data.lights[i] = &lights[i];
    }
    FourLightHandles handles;
    RecordingBuffer buffer;
    handles.set(data, buffer);
    const std::vector<float>& positions = buffer.values["positions"];
    EXPECT_EQ(std::vector<float>(positions.begin(), positions.begin() + 4), (std::vector<float>{1, 2, 3, 4}));
    // A range of 0 gives an infinite inverse squared range.
    EXPECT_TRUE(std::isinf(buffer.values["invRange"][0]));

    // Only the ambient handle is valid in this shader.
    FakeHandle none("none", false);
    FakeHandle ambient("ambient");
    RecordingBuffer alone;
    // One invalid handle stands in all the other places, so setting any of them would add "none"
    // to the order.
    LightManager::setFourLightConstants(data, &none, &none, &ambient, &none, &none, &none, &none, &alone);
    EXPECT_EQ(alone.order, (std::vector<std::string>{"ambient"}));
}

TEST_F(LightManagerTest, ThePrePassBinIsFoundInTheDiffusePass)
{
    auto* pass = new RenderPassManager;
    pass->assignName("DiffuseRenderPassManager");
    ASSERT_TRUE(pass->addToSim());
    pass->addManager(new RenderObjectMgr);
    ASSERT_TRUE(test::callBool("setLightManager", {"Alpha Lighting"}));
    // The pass exists and holds a bin, but not one of the pre-pass type, so the answer is null.
    EXPECT_EQ(mAlpha.findPrePassBin(), nullptr);
    auto* prePass = new RenderObjectMgr(RenderInstType("prepass"), 0.5f, 0.5f);
    pass->addManager(prePass);
    // Found once it is added, so the earlier null answer was not remembered.
    EXPECT_EQ(mAlpha.findPrePassBin(), prePass);
    gClientSceneGraph->setLightManager(nullptr);
    // The bin is still in the pass; a manager without a scene simply no longer reports it.
    EXPECT_EQ(mAlpha.findPrePassBin(), nullptr);
    pass->deleteObject();
}

TEST(LightInfo, WorldToLightIsTheInverseTransformForAllButSpots)
{
    LightInfo light;
    light.setPosition(Point3F(1, 2, 3));
    const MatrixF inverse = light.worldToLightProjection();
    // The light's own position must land on the origin. mulP changes the point in place, which is
    // why the same variable is checked.
    Point3F at(1, 2, 3);
    inverse.mulP(at);
    EXPECT_EQ(at, Point3F(0, 0, 0));

    // Turned, the inverse still brings the light's frame to the origin.
    light.setDirection(Point3F(1, 0, 0));
    // Four units ahead of the light in the world is (5, 2, 3). In the light's frame forward is +y,
    // so it must come out at y = 4 with no sideways offset.
    Point3F ahead = light.getPosition() + light.getDirection() * 4.0f;
    light.worldToLightProjection().mulP(ahead);
    EXPECT_NEAR(ahead.y, 4.0f, 1e-5f);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
}
