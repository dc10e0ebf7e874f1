// Foliage drawing on the recording device with a fixture shader: the
// constants and their order, one draw without culling, the fade lookup, the
// alpha reference, culled leaves, and no drawing without the shader.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "gfx/bitmap/gBitmap.h"
#include "materials/shaderData.h"
#include "math/viewFrustum.h"
#include "qnr/fx/fxFoliageReplicator.h"
#include "qnr/fx/vegetationFixture.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
class FoliageHandle : public GFXShaderConstHandle
{
public:
    FoliageHandle(const String& name, std::int32_t samplerRegister) : mName(name), mRegister(samplerRegister)
    {
    }
    const String& getName() const override { return mName; }
    std::uint32_t getType() const override { return mRegister >= 0 ? GFXSCT_Sampler : GFXSCT_Float4; }
    std::uint32_t getArraySize() const override { return 1; }
    bool isValid() const override { return true; }
    std::int32_t getSamplerRegister() const override { return mRegister; }

private:
    String mName;
    std::int32_t mRegister;
};

/// Names of the constants set, in order.
class FoliageConstBuffer : public GFXShaderConstBuffer
{
public:
    // The list is held by reference and belongs to the device, so the buffer must not be used
    // after the device is gone.
    FoliageConstBuffer(GFXShader* shader, std::vector<std::string>& order) : mShader(shader), mOrder(order) {}
    GFXShader* getShader() override { return mShader; }
    void set(GFXShaderConstHandle* h, float) override { note(h); }
    void set(GFXShaderConstHandle* h, const Point2F&) override { note(h); }
    void set(GFXShaderConstHandle* h, const Point3F&) override { note(h); }
    void set(GFXShaderConstHandle* h, const Point4F&) override { note(h); }
    void set(GFXShaderConstHandle* h, const Plane3F&) override { note(h); }
    void set(GFXShaderConstHandle* h, const ColorF&) override { note(h); }
    void set(GFXShaderConstHandle* h, std::int32_t) override { note(h); }
    void setArray(GFXShaderConstHandle* h, std::uint32_t, std::uint32_t, const void*, std::uint32_t) override
    {
        note(h);
    }
    void set(GFXShaderConstHandle* h, const MatrixF&, std::uint32_t) override { note(h); }
    void set(GFXShaderConstHandle* h, const MatrixF*, std::uint32_t, std::uint32_t) override { note(h); }

private:
    // Each setter ends here and drops the value, so only names and their order are recorded. A
    // null handle is ignored, as for a constant the shader lacks.
    void note(GFXShaderConstHandle* h)
    {
        if (h)
            mOrder.push_back(h->getName().c_str());
    }
    GFXShader* mShader;
    std::vector<std::string>& mOrder;
};

class FoliageShader : public GFXShader
{
public:
    FoliageShader(std::vector<std::string>& order, std::vector<std::string>& macros)
        : mOrder(order), mMacros(macros)
    {
    }
    // Nothing is compiled and no path is read; it always succeeds. Macro names are appended, so a
    // second init on the same device adds to the list instead of replacing it.
    bool init(const Quenor::Path&, const Quenor::Path&, float, const Vector<ShaderMacro>& macros,
              const Vector<String>&) override
    {
        for (const ShaderMacro& macro : macros)
            mMacros.push_back(macro.name.c_str());
        return true;
    }
    // The first request for a name creates its handle and later ones return the same pointer. The
    // map owns the handles, so they last as long as the shader. Names ending in "Map" take sampler
    // registers 0, 1 and so on in the order they are asked for; all others get -1.
    GFXShaderConstHandle* getShaderConstHandle(const String& name) override
    {
        auto& handle = mHandles[name.c_str()];
        if (!handle)
            handle = std::make_unique<FoliageHandle>(
                name, std::string(name.c_str()).ends_with("Map") ? mSamplers++ : -1);
        return handle.get();
    }
    StrongRef<GFXShaderConstBuffer> allocConstBuffer() override
    {
        return StrongRef<GFXShaderConstBuffer>(new FoliageConstBuffer(this, mOrder));
    }
    void releaseForReset() override {}
    void resurrect() override {}

private:
    std::vector<std::string>& mOrder;
    std::vector<std::string>& mMacros;
    std::map<std::string, std::unique_ptr<FoliageHandle>> mHandles;
    std::int32_t mSamplers = 0;
};

// Both lists are shared by every shader this device creates and live here so that a test can read
// them without reaching the shader itself.
class FoliageDevice : public test::GFXRecordingDevice
{
public:
    GFXAdapterType adapterType() override { return OpenGL; }
    GFXShader* createShader() override { return new FoliageShader(order, macros); }
    std::vector<std::string> order;
    std::vector<std::string> macros;
};

struct FoliageRenderWorld : test::VegetationWorld
{
    FoliageDevice device;
    RenderPassManager* pass = nullptr;

    // The terrain and the pass are made in the body, when the device member already exists. It is
    // flat at height 10, which puts the camera of draw() 10 units above the ground.
    FoliageRenderWorld(const char* root, bool withShader) : VegetationWorld(root)
    {
        terrain(
            root, [](std::uint32_t, std::uint32_t) { return 10.0f; }, Point3F(-160, -160, 0), 160);
        pass = new RenderPassManager;
        EXPECT_TRUE(pass->addToSim());
        if (withShader)
        {
            // The replicator finds its shader by this object name, so leaving the object out is
            // how a test gets a world without a shader.
            auto* data = new ShaderData;
            EXPECT_TRUE(data->addToSim("fxFoliageReplicatorShader"));
            made.push_back(data);
        }
    }
    // The body runs before the members are destroyed, so the pass is deleted while the device
    // still exists.
    ~FoliageRenderWorld() { pass->deleteObject(); }

    // The ghost flag and all fields are set before registration, so the object sees them from the
    // start. The caller's fields come after FoliageFile and can therefore override it. Planting is
    // then triggered by hand, with the object marked as placed first.
    fxFoliageReplicator* placed(const std::vector<std::pair<const char*, std::string>>& fields)
    {
        auto* object = new fxFoliageReplicator();
        object->setNetFlags(object->getNetFlags() | NetObject::ClientGhost);
        object->setDataField(StringTable::get().insert("FoliageFile"), nullptr, "grass.png");
        for (const auto& [name, value] : fields)
            object->setDataField(StringTable::get().insert(name), nullptr, value.c_str());
        EXPECT_TRUE(object->addToSim());
        made.push_back(object);
        object->setPlaced(true);
        object->placeFoliage();
        return object;
    }

    /// One frame from a camera at (0, 0, 20) looking along +y.
    void draw(fxFoliageReplicator* object, float farDist = 1000.0f)
    {
        MatrixF camera(true);
        camera.setPosition(Point3F(0, 0, 20));
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, farDist, camera);
        SceneRenderState state(gClientSceneGraph, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 200, 100), frustum, camera, MatrixF(true)), pass);
        // Called directly and not through the scene, so only the replicator's own culling decides
        // what is drawn.
        object->renderObject(nullptr, &state, nullptr);
    }

    // Foliage is drawn with indexed calls, while the rings and debug outlines are not, so this
    // counts foliage draws alone.
    std::size_t indexedDraws() const
    {
        std::size_t count = 0;
        for (const auto& d : device.draws)
            count += d.indexed ? 1 : 0;
        return count;
    }
};
} // namespace

TEST(FoliageRender, TheConstantsAreSetInOrderAndWithoutCullingOneDrawTakesAll)
{
    FoliageRenderWorld world("foliageRenderAll", true);
    fxFoliageReplicator* object = world.placed({{"FoliageCount", "40"}, {"UseCulling", "0"}});
    ASSERT_NE(object->getShader(), nullptr);
    EXPECT_TRUE(world.device.macros.empty());
    world.draw(object);
    const std::vector<std::string> expected = {"$GlobalSwayPhase",
                                               "$SwayMagnitudeSide",
                                               "$SwayMagnitudeFront",
                                               "$GlobalLightPhase",
                                               "$LuminanceMagnitude",
                                               "$LuminanceMidpoint",
                                               "$projection",
                                               "$world",
                                               "$DistanceRange",
                                               "$CameraPos",
                                               "$TrueBillboard",
                                               "$groundAlpha",
                                               "$ambient"};
    // Comparing the whole list catches a missing, extra or repeated constant as well as a wrong
    // order.
    EXPECT_EQ(world.device.order, expected);
    ASSERT_EQ(world.device.draws.size(), 1u);
    EXPECT_TRUE(world.device.draws[0].indexed);
    // Two triangles per plant: 40 * 2 = 80.
    EXPECT_EQ(world.device.draws[0].primitiveCount, 80u);
    EXPECT_EQ(world.device.draws[0].vertexSize, sizeof(GFXVertexFoliage));
}

TEST(FoliageRender, CullingDrawsOnlyTheLeavesInView)
{
    FoliageRenderWorld world("foliageRenderCull", true);
    fxFoliageReplicator* object = world.placed({{"FoliageCount", "400"},
                                                {"OuterRadiusX", "100"},
                                                {"OuterRadiusY", "100"},
                                                {"CullResolution", "16"},
                                                {"ViewDistance", "300"}});
    std::size_t leaves = 0;
    // Counts the level 0 bins that hold at least one primitive, which is the number of draws there
    // would be if every leaf were in view. The camera looks along +y, so the leaves behind it must
    // be missing from the draws.
    for (const fxFoliageCullingBin* bin : object->getBins())
        leaves += bin->level == 0 && bin->primitiveCount > 0 ? 1 : 0;
    world.draw(object);
    const std::size_t seen = world.indexedDraws();
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, leaves);
    // A short camera far distance clips the bins further.
    world.device.draws.clear();
    world.draw(object, 20.0f);
    EXPECT_LT(world.indexedDraws(), seen);
    // Debug outlines come after the foliage and draw no leaf again.
    world.device.draws.clear();
    // Set straight on the fields, after planting, so the plants and bins are the same as in the
    // first frame and the indexed count can be compared exactly.
    object->fields().mUseDebugInfo = true;
    world.draw(object);
    EXPECT_EQ(world.indexedDraws(), seen);
    EXPECT_GT(world.device.draws.size(), seen);
    EXPECT_TRUE(world.device.draws.back().type == GFXLineStrip);
}

TEST(FoliageRender, TheFadeLookupAndTheAlphaReference)
{
    FoliageRenderWorld world("foliageRenderFade", true);
    fxFoliageReplicator* object = world.placed({{"FoliageCount", "4"}});
    GBitmap* lookup = object->getAlphaLookup();
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->getWidth(), 1024u);
    EXPECT_EQ(lookup->getHeight(), 1u);
    struct Texel
    {
        std::int32_t index;
        std::uint8_t red;
    } texels[] = {{0, 0}, {512, 255}, {1023, 1}};
    // The fade sits in the first channel: nothing at the near end, full in the middle and almost
    // gone at the last texel. The second channel stays 0.
    for (const Texel& t : texels)
    {
        SCOPED_TRACE(t.index);
        EXPECT_EQ(lookup->getAddress(t.index, 0)[0], t.red);
        EXPECT_EQ(lookup->getAddress(t.index, 0)[1], 0);
    }
    struct Cutoff
    {
        const char* value;
        std::int32_t reference;
    } cutoffs[] = {{"0.2", 51}, {"1", 255}, {"0", 0}};
    // The cutoff is scaled to a byte: 0.2 * 255 = 51. Both ends of the range, 0 and 1, are
    // covered.
    for (const Cutoff& c : cutoffs)
    {
        SCOPED_TRACE(c.value);
        object->setDataField(StringTable::get().insert("AlphaCutoff"), nullptr, c.value);
        // Applies the edited field, as the editor would, before the next draw.
        object->inspectPostApply();
        // Specs collect over draws, so without this front() would still be the one from an earlier
        // cutoff.
        world.device.specs.clear();
        world.draw(object);
        ASSERT_FALSE(world.device.specs.empty());
        const GFXStateBlockSpec& spec = world.device.specs.front();
        EXPECT_TRUE(spec.alphaTestEnable);
        EXPECT_EQ(spec.alphaTestFunc, GFXCmpGreater);
        EXPECT_EQ(spec.alphaTestRef, c.reference);
        EXPECT_EQ(spec.cullMode, GFXCullNone);
        // Clamping holds coordinates past the end at the last texel instead of wrapping round to
        // the first.
        EXPECT_EQ(spec.samplers[1].addressModeU, GFXAddressClamp);
    }
}

// With no fade regions the lookup is a step: 0 at the camera, already 255 at texel 21 just past
// the 1 m mark, and still 255 at the last texel, where the faded lookup is down to 1.
TEST(FoliageRender, AHardFadeEdgeAndTrueBillboards)
{
    FoliageRenderWorld world("foliageRenderHard", true);
    fxFoliageReplicator* object = world.placed(
        {{"FoliageCount", "4"}, {"FadeInRegion", "0"}, {"FadeOutRegion", "-1"}, {"UseTrueBillboards", "1"}});
    EXPECT_EQ(world.device.macros, std::vector<std::string>{"TRUE_BILLBOARD"});
    GBitmap* lookup = object->getAlphaLookup();
    // The range is the view distance alone: 1 m is texel 20.
    EXPECT_EQ(lookup->getAddress(0, 0)[0], 0);
    EXPECT_EQ(lookup->getAddress(21, 0)[0], 255);
    EXPECT_EQ(lookup->getAddress(1023, 0)[0], 255);
}

TEST(FoliageRender, WithoutTheShaderNothingIsDrawnNotEvenTheRings)
{
    FoliageRenderWorld world("foliageRenderNoShader", false);
    // Capturing starts before the object is made, since the error is logged while it is being set
    // up.
    test::LogCapture log;
    fxFoliageReplicator* object = world.placed({{"FoliageCount", "4"}});
    EXPECT_EQ(object->getShader(), nullptr);
    std::size_t errors = 0;
    for (const auto& line : log.lines())
        errors +=
            line.level == ConsoleLogEntry::Error && line.text.starts_with("fxFoliageReplicator") ? 1 : 0;
    // Exactly one error, so the missing shader is reported once and not again at each step of the
    // setup.
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "fxFoliageReplicator::SetupShader - could not find ShaderData named "
                             "fxFoliageReplicatorShader"));
    const bool editing = gEditingMission;
    // Editing mode normally adds the rings, so an empty draw list shows that they are held back
    // too. The flag is global and is put back right after the frame.
    gEditingMission = true;
    world.draw(object);
    gEditingMission = editing;
    EXPECT_TRUE(world.device.draws.empty());
}

TEST(FoliageRender, TheRingsAreDrawnInTheEditor)
{
    FoliageRenderWorld world("foliageRenderRings", true);
    fxFoliageReplicator* object =
        world.placed({{"FoliageCount", "4"}, {"InnerRadiusX", "10"}, {"UseCulling", "0"}});
    const bool editing = gEditingMission;
    gEditingMission = true;
    world.draw(object);
    gEditingMission = editing;
    // Outer ring, inner ring, then the foliage.
    ASSERT_EQ(world.device.draws.size(), 3u);
    EXPECT_EQ(world.device.draws[0].type, GFXTriangleStrip);
    // Two vertices for each of 360 degrees.
    EXPECT_EQ(world.device.draws[0].vertices.size(), 720u);
    EXPECT_EQ(world.device.draws[0].vertices[0].color[3], 0);
    // Vertex 718 begins the last pair, at 718 / 2 = 359 degrees. Alpha grows with the angle from
    // 0, and 359 / 360 * 255 = 254.29 is cut to 254.
    EXPECT_EQ(world.device.draws[0].vertices[718].color[3], std::uint8_t(359.0f / 360.0f * 255.0f));
    EXPECT_TRUE(world.device.draws[2].indexed);
}
