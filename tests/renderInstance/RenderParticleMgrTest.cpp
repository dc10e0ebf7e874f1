// The particle bin on the recorded Direct3D 9 device with shaders that
// record their constants: moving behind the pre-pass on a light manager
// change, draw states by pass type, one composite per system, the
// constants by softness and blend style, and what happens when the edge
// texture or a shader is missing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfxTextureProfile.h"
#include "lighting/lightManager.h"
#include "materials/shaderData.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderParticleMgr.h"
#include "renderInstance/renderPrePassMgr.h"
#include "support/logCapture.h"

namespace
{
// Direct3D 9 primitive types.
constexpr std::uint32_t kTriangleList = 4;
// Compared with the first argument of DrawIndexedPrimitive. In these tests strips mark the stencil
// clear and the composite, and lists mark the particles themselves.
constexpr std::uint32_t kTriangleStrip = 5;

/// Constants of every name; samplers (names ending in "Map", "Tex" or
/// "Source") get registers in the order asked.
class NamedHandle : public GFXShaderConstHandle
{
public:
    // A register of -1 marks a constant that is not a sampler.
    NamedHandle(const String& name, std::int32_t samplerRegister) : mName(name), mRegister(samplerRegister) {}
    const String& getName() const override { return mName; }
    // Derived from the register: 0 and up is a sampler, -1 a float constant. Constants of other
    // kinds, such as matrices, report Float4 too.
    std::uint32_t getType() const override { return mRegister >= 0 ? GFXSCT_Sampler : GFXSCT_Float4; }
    std::uint32_t getArraySize() const override { return 1; }
    bool isValid() const override { return true; }
    std::int32_t getSamplerRegister() const override { return mRegister; }

private:
    String mName;
    std::int32_t mRegister;
};

using ConstValues = std::map<std::string, std::vector<float>>;

// Writes constants into a map owned by the device instead of a real buffer. Buffers of different
// shaders share that map, so an entry holds the last value written under its name, whichever
// shader it came from. The map must outlive the buffer.
class RecordingConstBuffer : public GFXShaderConstBuffer
{
public:
    RecordingConstBuffer(GFXShader* shader, ConstValues& values) : mShader(shader), mValues(values) {}
    GFXShader* getShader() override { return mShader; }
    void set(GFXShaderConstHandle* h, float v) override { store(h, {v}); }
    void set(GFXShaderConstHandle* h, const Point2F& v) override { store(h, {v.x, v.y}); }
    void set(GFXShaderConstHandle* h, const Point3F& v) override { store(h, {v.x, v.y, v.z}); }
    void set(GFXShaderConstHandle* h, const Point4F& v) override { store(h, {v.x, v.y, v.z, v.w}); }
    // Records that the constant was set but not its value: the entry becomes an empty vector, on
    // which at(0) throws. Arrays and matrix arrays below are treated the same way.
    void set(GFXShaderConstHandle* h, const Plane3F&) override { store(h, {}); }
    void set(GFXShaderConstHandle* h, const ColorF& v) override
    {
        store(h, {v.red, v.green, v.blue, v.alpha});
    }
    void set(GFXShaderConstHandle* h, std::int32_t v) override { store(h, {static_cast<float>(v)}); }
    void setArray(GFXShaderConstHandle* h, std::uint32_t, std::uint32_t, const void*, std::uint32_t) override
    {
        store(h, {});
    }
    void set(GFXShaderConstHandle* h, const MatrixF& m, std::uint32_t) override
    {
        // Keeps four of the sixteen elements: the first one and the upper three of the last
        // column, which are enough to recognise a scale and a translation.
        store(h, {m(0, 0), m(0, 3), m(1, 3), m(2, 3)});
    }
    void set(GFXShaderConstHandle* h, const MatrixF*, std::uint32_t, std::uint32_t) override { store(h, {}); }

private:
    void store(GFXShaderConstHandle* h, std::vector<float> v)
    {
        // Assignment replaces an earlier value, so a test reads what the latest draw set.
        mValues[h->getName().c_str()] = std::move(v);
    }
    GFXShader* mShader;
    ConstValues& mValues;
};

// Replaces a compiled shader. It hands out handles for whatever names it is asked for, and its
// constant buffers write into the device's map.
class RecordingShader : public GFXShader
{
public:
    explicit RecordingShader(ConstValues& values) : mValues(values) {}
    // Reports success without reading the given paths, so the shader objects in these tests need
    // no shader files.
    bool init(const Quenor::Path&, const Quenor::Path&, float, const Vector<ShaderMacro>&,
              const Vector<String>&) override
    {
        return true;
    }
    GFXShaderConstHandle* getShaderConstHandle(const String& name) override
    {
        // Indexing creates an empty slot for a new name, which the block below fills. Asking again
        // finds the filled slot, so a name keeps its handle and its register for the life of the
        // shader.
        auto& handle = mHandles[name.c_str()];
        if (!handle)
        {
            const std::string text = name.c_str();
            const bool sampler = text.ends_with("Map") || text.ends_with("Tex") || text.ends_with("Source");
            // The counter moves on in the sampler branch alone. If a name ending in "Map" is asked
            // first, "$oneOverFar" second and a name ending in "Tex" third, they get registers 0,
            // -1 and 1.
            handle = std::make_unique<NamedHandle>(name, sampler ? mSamplers++ : -1);
        }
        // The map keeps ownership; the raw pointer is valid for as long as the shader is.
        return handle.get();
    }
    StrongRef<GFXShaderConstBuffer> allocConstBuffer() override
    {
        return StrongRef<GFXShaderConstBuffer>(new RecordingConstBuffer(this, mValues));
    }
    void releaseForReset() override {}
    void resurrect() override {}

private:
    ConstValues& mValues;
    std::map<std::string, std::unique_ptr<NamedHandle>> mHandles;
    std::int32_t mSamplers = 0;
};

// Makes recording shaders in place of real ones and keeps the history of shader binds, so tests
// can check both the constants and which shader was in effect at a draw.
class ParticleDevice : public test::TargetMakingDevice
{
public:
    GFXShader* createShader() override { return new RecordingShader(values); }
    // Notes the pointer before passing the call on, so a null shader or a repeated bind appears in
    // the history as well.
    void bindShader(GFXShader* shader, bool force) override
    {
        bound.push_back(shader);
        test::TargetMakingDevice::bindShader(shader, force);
    }
    ConstValues values;
    std::vector<GFXShader*> bound;
};

// Sets up a pass with one particle bin on a 320 by 240 screen, with both shader objects
// registered. No light manager has started yet, so the bin is not in offscreen mode until a test
// calls addPrePassAndActivate(). Instances then go through mPass->addInst(), renderBin() for the
// offscreen step and mBin->drawInstance() for the rest; tests that need just the full-resolution
// path call drawInstance() directly.
class RenderParticleTest : public ::testing::Test
{
protected:
    RenderParticleTest()
    {
        mDevice.screen->mSize.set(320, 240);
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        // The bin looks these objects up by name. The order matters too: tests that remove the
        // particle shader rely on it being mShaderData[0].
        for (const char* name : {"ParticlesShaderData", "OffscreenParticleCompositeShaderData"})
        {
            auto* data = new ShaderData;
            EXPECT_TRUE(data->addToSim(name));
            mShaderData.push_back(data);
        }
        mBin = new RenderParticleMgr();
        mPass->addManager(mBin);
    }
    ~RenderParticleTest() override
    {
        // The pass goes first and takes its bins with it, so the shader objects are deleted after
        // the bins that use them.
        mPass->deleteObject();
        // A test that deletes a shader object itself has to erase its entry from the vector as
        // well, or this loop would delete it a second time.
        for (ShaderData* data : mShaderData)
            data->deleteObject();
    }

    /// Adds the pre-pass bin and tells the bins a light manager started.
    void addPrePassAndActivate()
    {
        // The pre-pass bin joins the pass before the signal goes out, so it is already there when
        // the particle bin reacts to the light manager.
        mPrePass = new RenderPrePassMgr();
        mPass->addManager(mPrePass);
        LightManager::activationSignal().notify("ADVLM", true);
    }
    /// An "edge" target holding a texture.
    void publishEdge()
    {
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // without the target.
        ASSERT_TRUE(
            mEdgeTexture.allocate(64, 48, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "edge", -1));
        ASSERT_TRUE(mEdge.registerName("edge"));
        mEdge.setTexture(0, mEdgeTexture.getPointer());
        mEdge.setViewport(RectI(0, 0, 64, 48));
    }
    // Builds an instance in the pass's frame memory without queueing it. The caller chooses the
    // draw state that decides its path: OffscreenPending for the low-resolution route,
    // HighResPending for a direct draw.
    ParticleRenderInst* particle(std::int32_t drawState, std::uint8_t style = ParticleRenderInst::BlendNormal)
    {
        auto* inst = mPass->allocInst<ParticleRenderInst>();
        inst->setType(RenderPassManager::RIT_Particle);
        inst->drawState = drawState;
        inst->blendStyle = style;
        // Three particles make six triangles, the primitive count expected of a particle draw
        // further down.
        inst->count = 3;
        inst->modelViewProj = mPass->allocMatrix(MatrixF(true));
        return inst;
    }
    /// The offscreen step alone, in a state of the pass type.
    void renderBin(std::int32_t passType)
    {
        // Calls the bin itself rather than renderBins() on the pass, so the bin is not emptied
        // afterwards. The draw states and systems can still be inspected, and a test that wants
        // another round calls clearFrame().
        test::RenderState render(passType, mPass);
        mBin->render(&render.state);
    }
    // Counts since the last clearCalls(), so tests clear the record just before the step they
    // measure.
    std::size_t draws() const { return mDevice.api.countCalls("DrawIndexedPrimitive"); }

    // The engine, the kernel and the device come before the members that depend on them. Members
    // are destroyed in reverse, so the edge target and its texture are gone before the device is.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    ParticleDevice mDevice;
    RenderPassManager* mPass = nullptr;
    RenderParticleMgr* mBin = nullptr;
    RenderPrePassMgr* mPrePass = nullptr;
    std::vector<ShaderData*> mShaderData;
    NamedTexTarget mEdge;
    GFXTexHandle mEdgeTexture;
};
} // namespace

TEST_F(RenderParticleTest, ActivationMovesTheBinBehindThePrePass)
{
    EXPECT_STREQ(mBin->getClassName(), "RenderParticleMgr");
    EXPECT_STREQ(mBin->getBinType(), "ParticleSystem");
    EXPECT_EQ(mBin->getTargetSizeType(), RenderTexTargetBinManager::WindowSizeScaled);
    EXPECT_FALSE(mBin->isOffscreenEnabled());
    addPrePassAndActivate();
    EXPECT_TRUE(mBin->isOffscreenEnabled());
    // The particle bin entered the pass in the constructor, before the pre-pass bin, yet with this
    // order it now stands behind it.
    EXPECT_FLOAT_EQ(mBin->getRenderOrder(), 0.021f);
    EXPECT_EQ(mPass->getManager(0), mPrePass);
    EXPECT_EQ(mPass->getManager(1), mBin);
}

TEST_F(RenderParticleTest, WithoutAPrePassInstancesGoFullResolution)
{
    LightManager::activationSignal().notify("BLM", true);
    EXPECT_FALSE(mBin->isOffscreenEnabled());
    ParticleRenderInst* offscreen = particle(OffscreenPending);
    ParticleRenderInst* highRes = particle(HighResPending);
    mPass->addInst(offscreen);
    mPass->addInst(highRes);
    // Submission itself rewrites the state: with offscreen mode off, an instance that asked for
    // the offscreen route is switched to full resolution.
    EXPECT_EQ(offscreen->drawState, HighResPending);
    // Neither instance is listed, since the bin lists offscreen work. With nothing to do, the
    // render below does not even clear a target.
    EXPECT_EQ(mBin->getElementCount(), 0u);
    mDevice.api.clearCalls();
    renderBin(SPT_Diffuse);
    EXPECT_EQ(mDevice.api.countCalls("Clear"), 0u);
}

TEST_F(RenderParticleTest, PassTypesSettleTheDrawState)
{
    addPrePassAndActivate();
    // {pass type, state after the offscreen step, offscreen draws}
    struct Case
    {
        std::int32_t passType;
        std::int32_t state;
        std::size_t draws;
    };
    // A diffuse pass draws both instances offscreen and leaves them for the composite. A
    // reflection pass draws nothing here and passes them on to full resolution. A shadow pass
    // marks them finished without drawing.
    const Case cases[] = {
        {SPT_Diffuse, CompositePending, 2}, {SPT_Reflect, HighResPending, 0}, {SPT_Shadow, Done, 0}};
    for (const Case& c : cases)
    {
        ParticleRenderInst* a = particle(OffscreenPending);
        ParticleRenderInst* b = particle(OffscreenPending);
        a->sortDistSquared = 4.0f;
        b->sortDistSquared = 9.0f;
        mPass->addInst(a);
        mPass->addInst(b);
        // One element stands for the system, keyed by the last instance.
        ASSERT_EQ(mBin->getElementCount(), 1u);
        // Two instances were added but one element exists. It points at b because b came last,
        // while the system's own list holds both.
        EXPECT_EQ(mBin->getElement(0).inst, b);
        EXPECT_EQ(mBin->getOffscreenSystem(0).instances.size(), 2u);
        mDevice.api.clearCalls();
        renderBin(c.passType);
        EXPECT_EQ(a->drawState, c.state) << c.passType;
        EXPECT_EQ(b->drawState, c.state) << c.passType;
        EXPECT_EQ(draws(), c.draws) << c.passType;
        // The target is prepared and its colour cleared in every pass.
        const auto clears = mDevice.api.argsOf("Clear");
        ASSERT_EQ(clears.size(), 1u);
        // An exact match: the clear covers colour alone, without a depth or stencil flag.
        EXPECT_EQ(clears[0][1], static_cast<std::uint32_t>(D3DCLEAR_TARGET));
        // Empties the system for the next case, which again expects its instances in system 0. The
        // instances a and b belong to the frame being cleared and are not used after this.
        mPass->clearFrame();
        EXPECT_EQ(mBin->getOffscreenSystem(0).instances.size(), 0u);
    }
}

TEST_F(RenderParticleTest, OneCompositePerSystem)
{
    // The targets are looked up when a light manager starts.
    publishEdge();
    addPrePassAndActivate();
    ParticleRenderInst* a = particle(OffscreenPending);
    ParticleRenderInst* b = particle(OffscreenPending);
    mPass->addInst(a);
    mPass->addInst(b);
    renderBin(SPT_Diffuse);
    // The composite below depends on this state, so the test stops here if the offscreen step did
    // not run.
    ASSERT_EQ(a->drawState, CompositePending);

    test::RenderState render(SPT_Diffuse, mPass);
    // Drops the two offscreen draws from the record, leaving what drawInstance() issues.
    mDevice.api.clearCalls();
    mBin->drawInstance(a, &render.state);
    // Stencil clear and composite (two-triangle strips), then both
    // instances again at full resolution.
    const auto calls = mDevice.api.argsOf("DrawIndexedPrimitive");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0][0], kTriangleStrip);
    // Argument 5 of DrawIndexedPrimitive is the primitive count: 2 for a strip covering the
    // target, and further down 6 for an instance of three particles.
    EXPECT_EQ(calls[0][5], 2u);
    EXPECT_EQ(calls[1][0], kTriangleStrip);
    EXPECT_EQ(calls[2][0], kTriangleList);
    EXPECT_EQ(calls[2][5], 6u);
    EXPECT_EQ(a->drawState, Done);
    // Drawing a finishes the whole system, so b is done without having been passed in. The drawn
    // flag is what the later call for b runs into.
    EXPECT_EQ(b->drawState, Done);
    EXPECT_TRUE(mBin->getOffscreenSystem(0).drawn);
    // The second instance of the system draws nothing more.
    mBin->drawInstance(b, &render.state);
    EXPECT_EQ(draws(), 4u);
}

TEST_F(RenderParticleTest, WithoutAnEdgeTextureTheSystemIsDrawnFullResolution)
{
    addPrePassAndActivate();
    ParticleRenderInst* a = particle(OffscreenPending);
    ParticleRenderInst* b = particle(OffscreenPending);
    mPass->addInst(a);
    mPass->addInst(b);
    renderBin(SPT_Diffuse);
    test::RenderState render(SPT_Diffuse, mPass);
    mDevice.api.clearCalls();
    mBin->drawInstance(a, &render.state);
    // Two draws instead of the four with an edge texture: the stencil clear and the composite are
    // left out, and the instances are drawn straight at full resolution. One call still finishes
    // both.
    EXPECT_EQ(draws(), 2u);
    EXPECT_EQ(a->drawState, Done);
    EXPECT_EQ(b->drawState, Done);
}

TEST_F(RenderParticleTest, ConstantsBySoftnessAndBlendStyle)
{
    // No light manager is started in this test, so the shader is set up by hand first.
    ASSERT_TRUE(mBin->_initShader());
    // {softness, style, one over softness, alpha factor, alpha scale}
    struct Case
    {
        float softness;
        std::uint8_t style;
        float oneOverSoftness;
        float alphaFactor;
        float alphaScale;
    };
    // With the far distance of 1000 used below, a softness of 2 gives 1000 / 2 = 500. A softness
    // of 0 gives 1, so there is no division by zero. BlendUndefined takes the same alpha values as
    // BlendSubtractive.
    const Case cases[] = {
        {2.0f, ParticleRenderInst::BlendNormal, 500.0f, 1.0f, 1.0f},
        {0.0f, ParticleRenderInst::BlendAdditive, 1.0f, 1.0f, 0.0f},
        {0.0f, ParticleRenderInst::BlendSubtractive, 1.0f, 0.0f, 1.0f},
        {0.0f, ParticleRenderInst::BlendUndefined, 1.0f, 0.0f, 1.0f},
    };
    test::RenderState render(SPT_Diffuse, mPass, 1000.0f);
    for (const Case& c : cases)
    {
        ParticleRenderInst* inst = particle(HighResPending, c.style);
        inst->softnessDistance = c.softness;
        // A HighResPending instance is drawn at once and need not be queued on the pass.
        mBin->drawInstance(inst, &render.state);
        EXPECT_EQ(inst->drawState, Done);
        // Indexing creates an empty entry for a name that was not set, and at(0) then throws, so a
        // missing constant fails the test instead of reading as zero.
        EXPECT_FLOAT_EQ(mDevice.values["$oneOverSoftness"].at(0), c.oneOverSoftness);
        EXPECT_FLOAT_EQ(mDevice.values["$oneOverFar"].at(0), 0.001f);
        EXPECT_EQ(mDevice.values["$alphaFactor"].at(0), c.alphaFactor);
        EXPECT_EQ(mDevice.values["$alphaScale"].at(0), c.alphaScale);
    }
    // No pre-pass texture: the parameters cover the whole target.
    EXPECT_EQ(mDevice.values["$prePassTargetParams"], (std::vector<float>{0, 0, 1, 1}));
}

// The specs come from static functions of the blend style, so this test needs neither the fixture
// nor a device.
TEST(RenderParticleMgr, SubtractiveBlendsZeroAndInverseSourceColour)
{
    using Spec = GFXStateBlockSpec (*)(std::uint8_t);
    const Spec groups[] = {&RenderParticleMgr::highResSpec, &RenderParticleMgr::offscreenSpec,
                           &RenderParticleMgr::compositeSpec, &RenderParticleMgr::mixedResSpec};
    for (Spec group : groups)
    {
        const GFXStateBlockSpec subtractive = group(ParticleRenderInst::BlendSubtractive);
        EXPECT_EQ(subtractive.blendSrc, GFXBlendZero);
        // The target is multiplied by one minus the source colour: a source of 0.25 over 0.8
        // leaves 0.8 * 0.75 = 0.6, and black leaves the target as it was.
        EXPECT_EQ(subtractive.blendDest, GFXBlendInvSrcColor);
        const GFXStateBlockSpec additive = group(ParticleRenderInst::BlendAdditive);
        EXPECT_EQ(additive.blendSrc, GFXBlendOne);
        // The target is weighted by one minus source alpha. At alpha 0 this is plain addition, and
        // with rising alpha the target fades out.
        EXPECT_EQ(additive.blendDest, GFXBlendInvSrcAlpha);
        EXPECT_EQ(additive.cullMode, GFXCullNone);
    }
    const GFXStateBlockSpec composite = RenderParticleMgr::compositeSpec(1);
    // The test passes where the reference is greater than the stored value. On a pixel holding 0,
    // 0x80 passes and is written by the replace operation; a second composite then compares 0x80
    // with 0x80 and fails, so the pixel is blended once.
    EXPECT_EQ(composite.stencilFunc, GFXCmpGreater);
    EXPECT_EQ(composite.stencilPassOp, GFXStencilOpReplace);
    EXPECT_EQ(composite.stencilRef, 0x80u);
    const GFXStateBlockSpec mixed = RenderParticleMgr::mixedResSpec(1);
    EXPECT_EQ(mixed.stencilFunc, GFXCmpNotEqual);
    EXPECT_EQ(mixed.stencilWriteMask, 0xFFFFFFFFu);
    // Depth is tested but not written: nearer geometry hides the particles, while the particles
    // leave the depth buffer unchanged for what is drawn later.
    EXPECT_TRUE(mixed.zEnable);
    EXPECT_FALSE(mixed.zWriteEnable);
    EXPECT_TRUE(RenderParticleMgr::offscreenSpec(1).separateAlphaBlendEnable);
    EXPECT_FALSE(RenderParticleMgr::offscreenSpec(1).zEnable);
}

TEST_F(RenderParticleTest, AMissingShaderDrawsNothing)
{
    addPrePassAndActivate();
    mShaderData[0]->deleteObject();
    // Removes the entry just deleted, so the fixture's destructor does not delete it again.
    mShaderData.erase(mShaderData.begin());
    // A new bin that has not looked for its shader yet. It is not part of the pass and receives
    // its instances through drawInstance().
    RenderParticleMgr fresh;
    test::LogCapture log;
    EXPECT_FALSE(fresh._initShader());
    EXPECT_TRUE(
        log.contains("RenderParticleMgr::_initShader - failed to locate shader ParticlesShaderData!"));

    // Drawing asks again each time but names the missing object once, and
    // never draws with whatever shader was bound before.
    log.clear();
    mDevice.api.clearCalls();
    test::RenderState render(SPT_Diffuse, mPass);
    for (int frame = 0; frame < 3; ++frame)
        fresh.drawInstance(particle(HighResPending), &render.state);
    EXPECT_EQ(draws(), 0u);
    // The one message came from the _initShader() call above and was cleared from the capture, so
    // the three further attempts must add none.
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(RenderParticleTest, ABinMadeAfterTheLightManagerDrawsWithItsOwnShader)
{
    // The light manager starts before this bin exists, so the bin never
    // hears of it; its shader object is made later still.
    mShaderData[0]->deleteObject();
    mShaderData.erase(mShaderData.begin());
    LightManager::activationSignal().notify("BLM", true);
    // Belongs to the pass once added, so the test does not delete it.
    auto* late = new RenderParticleMgr();
    mPass->addManager(late);
    test::RenderState render(SPT_Diffuse, mPass);
    mDevice.api.clearCalls();
    late->drawInstance(particle(HighResPending), &render.state);
    // The first attempt finds no shader object and gives up for this draw. It must not settle the
    // matter for good, as the second attempt after the object is registered has to succeed.
    EXPECT_EQ(draws(), 0u);

    auto* data = new ShaderData;
    ASSERT_TRUE(data->addToSim("ParticlesShaderData"));
    mShaderData.push_back(data);
    // Forgets earlier binds, so the history below comes from the second draw.
    mDevice.bound.clear();
    late->drawInstance(particle(HighResPending), &render.state);
    EXPECT_EQ(draws(), 1u);
    ASSERT_FALSE(mDevice.bound.empty());
    EXPECT_NE(mDevice.bound.back(), nullptr);
    // The last bind is the one in effect for the draw. Asking the shader object for the same empty
    // macro list returns the shader it already made, so the pointers can be compared.
    EXPECT_EQ(mDevice.bound.back(), data->getShader(Vector<ShaderMacro>()));
}
