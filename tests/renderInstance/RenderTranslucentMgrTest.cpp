// The translucent bin on the recording device: back-to-front order, what it
// refuses, runs of meshes per material pass, object delegates and particles
// interleaved through the particle bin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "materials/material.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderParticleMgr.h"
#include "renderInstance/renderTranslucentMgr.h"

namespace
{
using Log = std::vector<std::string>;

/// A logging material instance of a definition that is translucent or not.
class BlendingMatInstance : public test::LoggingMatInstance
{
public:
    // LoggingMatInstance reports no definition at all; this one hands out its own, whose
    // mTranslucent is the value the translucent bin's choice turns on.
    BlendingMatInstance(Log& log, std::string name, bool translucent, std::uint32_t passes = 1)
        : LoggingMatInstance(log, std::move(name), passes)
    {
        mDefinition.mTranslucent = translucent;
    }
    BaseMaterialDefinition* getMaterial() override { return &mDefinition; }

private:
    Material mDefinition;
};

/// Logs "particle key" for every instance it is handed.
class LoggingParticleBin : public RenderParticleMgr
{
public:
    explicit LoggingParticleBin(Log& log) : mLog(log) {}
    // Logs in place of drawing, so a particle leaves a log entry but adds nothing to the draw
    // count that render() returns.
    void drawInstance(ParticleRenderInst* inst, SceneRenderState*) override
    {
        mLog.push_back("particle " + std::to_string(inst->secondaryKey));
    }

private:
    Log& mLog;
};

// Each test gets a fresh world with the translucent bin already added to its pass. Extra bins,
// such as a particle bin, are added by the tests that need them.
class RenderTranslucentTest : public ::testing::Test
{
protected:
    RenderTranslucentTest()
    {
        // The fixture never deletes the bin; it is handed to the pass, which the world deletes in
        // its destructor.
        mBin = new RenderTranslucentMgr();
        mWorld.pass->addManager(mBin);
    }

    /// A translucent mesh at the squared distance and world position x.
    GeometryRenderInst* submitMesh(BaseMatInstance* material, float distSq, float x = 0.0f)
    {
        // The world's mesh() types the instance RIT_Mesh, so the type, the flag and the distance
        // must all be set before addInst hands it to the bins.
        GeometryRenderInst* inst = mWorld.mesh(material, x);
        inst->setType(RenderPassManager::RIT_Translucent);
        inst->isTranslucent = true;
        inst->sortDistSquared = distSq;
        mWorld.pass->addInst(inst);
        return inst;
    }

    // The particle carries no material or buffers. Its secondary key serves as the label that
    // LoggingParticleBin writes to the log.
    void submitParticle(float distSq, std::uint32_t key2)
    {
        auto* inst = mWorld.pass->allocInst<ParticleRenderInst>();
        inst->setType(RenderPassManager::RIT_Particle);
        inst->isTranslucent = true;
        inst->sortDistSquared = distSq;
        inst->secondaryKey = key2;
        mWorld.pass->addInst(inst);
    }

    // Returns the draws of this one pass, as the world clears its draw list first. The text log is
    // not cleared and grows over several renders.
    std::size_t render() { return mWorld.renderPass(); }

    test::RenderBinWorld mWorld;
    RenderTranslucentMgr* mBin = nullptr;
};

/// Logs "object key" for each call.
struct TranslucentObject
{
    // The suffix appears when an override material is passed in, so a plain "object 3" in the log
    // also shows that the bin passed none.
    void draw(DelegateRenderInst* inst, SceneRenderState*, BaseMatInstance* overrideMat)
    {
        log->push_back("object " + std::to_string(inst->secondaryKey) + (overrideMat ? " override" : ""));
    }
    Log* log;
};
} // namespace

TEST_F(RenderTranslucentTest, TheBinTakesItsThreeTypesWithOrdersOfOne)
{
    EXPECT_STREQ(mBin->getBinType(), "Translucent");
    EXPECT_EQ(mBin->getRenderOrder(), 1.0f);
    EXPECT_EQ(mBin->getProcessAddOrder(), 1.0f);
    EXPECT_STREQ(mBin->getClassName(), "RenderTranslucentMgr");
}

// The near mesh is submitted first, so plain submission order would fail. Squared distance 25 must
// come before 4, and the world x in "transforms 2" and "transforms 1" ties each matrix to its own
// mesh.
TEST_F(RenderTranslucentTest, TheFarthestMeshIsDrawnFirst)
{
    BlendingMatInstance nearMat(mWorld.log, "near", true);
    BlendingMatInstance farMat(mWorld.log, "far", true);
    submitMesh(&nearMat, 4.0f, 1.0f);
    submitMesh(&farMat, 25.0f, 2.0f);
    EXPECT_EQ(render(), 2u);
    EXPECT_EQ(mWorld.log, (Log{"far pass", "far scene", "far transforms 2", "far buffers", "near pass",
                               "near scene", "near transforms 1", "near buffers"}));
}

// Four refusals in turn: a definition that isn't translucent, a material without a definition, no
// material at all, and a good material on an instance not marked translucent.
TEST_F(RenderTranslucentTest, OpaqueMaterialsUnsortedInstancesAndMeshesWithoutMaterialAreRefused)
{
    BlendingMatInstance opaque(mWorld.log, "opaque", false);
    BlendingMatInstance blended(mWorld.log, "blended", true);
    test::LoggingMatInstance withoutDefinition(mWorld.log, "none");
    submitMesh(&opaque, 1.0f);
    submitMesh(&withoutDefinition, 1.0f);
    submitMesh(nullptr, 1.0f);
    // Built by hand because submitMesh would set isTranslucent, the very flag this case leaves
    // unset.
    GeometryRenderInst* unsorted = mWorld.mesh(&blended);
    unsorted->setType(RenderPassManager::RIT_Translucent);
    mWorld.pass->addInst(unsorted);
    // Counted before rendering, which shows that the instances are turned away when added and not
    // skipped while drawing.
    EXPECT_EQ(mBin->getElementCount(), 0u);
    EXPECT_EQ(render(), 0u);
    EXPECT_TRUE(mWorld.log.empty());
}

TEST_F(RenderTranslucentTest, AnEmptyBinTouchesNoDeviceState)
{
    test::expectEmptyRenderLeavesDeviceAlone(mWorld.device, *mBin);
}

TEST_F(RenderTranslucentTest, EqualMeshesShareEachPassAndADifferentLightListSplitsThem)
{
    // Only the address counts here: it differs from the light entry of the neighbouring meshes.
    // The world is no LightInfo, so nothing may read through this pointer.
    LightInfo* someLight = reinterpret_cast<LightInfo*>(&mWorld);
    struct Case
    {
        bool middleLit;
        std::uint32_t passes;
        // Three equal meshes form one run, giving one setup per pass. A lit middle mesh makes
        // three runs of one, so two passes need 3 * 2 = 6 setups.
        long expectedPassSetups;
    };
    for (const Case& c : {Case{false, 1, 1}, Case{false, 2, 2}, Case{true, 1, 3}, Case{true, 2, 6}})
    {
        SCOPED_TRACE(std::to_string(c.middleLit) + " " + std::to_string(c.passes));
        // All cases share one world, and setups left from an earlier case would be counted again.
        mWorld.log.clear();
        BlendingMatInstance material(mWorld.log, "m", true, c.passes);
        submitMesh(&material, 9.0f, 1.0f);
        GeometryRenderInst* middle = submitMesh(&material, 9.0f, 2.0f);
        if (c.middleLit)
            middle->lights[0] = someLight;
        submitMesh(&material, 9.0f, 3.0f);
        // Sharing a pass saves setups, not draws: each mesh is still drawn once per pass, 3 or 6
        // in all.
        EXPECT_EQ(render(), 3u * c.passes);
        EXPECT_EQ(std::count(mWorld.log.begin(), mWorld.log.end(), "m pass"), c.expectedPassSetups);
    }
}

TEST_F(RenderTranslucentTest, AnInstancedMaterialDrawsTheRunOnceAndAFullBufferEndsIt)
{
    BlendingMatInstance material(mWorld.log, "m", true);
    // With room for two, the first advance asks for more and the second reports the buffer full.
    // That ends the batch after meshes 1 and 2, and mesh 3 needs a new pass setup and a second
    // draw.
    material.instanceBatch = 2;
    for (float x : {1.0f, 2.0f, 3.0f})
        submitMesh(&material, 9.0f, x);
    EXPECT_EQ(render(), 2u);
    EXPECT_EQ(mWorld.log, (Log{"m pass", "m scene", "m transforms 1", "m advance", "m scene",
                               "m transforms 2", "m advance", "m buffers", "m pass", "m scene",
                               "m transforms 3", "m advance", "m buffers"}));
}

TEST_F(RenderTranslucentTest, SceneDataLeavesOutLightMapBackBufferAndCubemap)
{
    BlendingMatInstance material(mWorld.log, "m", true);
    // One texture fills all three slots, so a slot copied by mistake would show up as this pointer
    // instead of null. The reference keeps it alive until the checks are done.
    StrongRef<test::RecordingTexture> texture = new test::RecordingTexture();
    GeometryRenderInst* inst = submitMesh(&material, 1.0f);
    inst->lightmap = texture;
    inst->backBuffTex = texture;
    inst->reflectTex = texture;
    inst->visibility = 0.5f;
    EXPECT_EQ(render(), 1u);
    EXPECT_EQ(material.lastSceneData.lightMapTex, nullptr);
    EXPECT_EQ(material.lastSceneData.backBufferTex, nullptr);
    EXPECT_EQ(material.lastSceneData.dynamicCubemap, nullptr);
    EXPECT_EQ(material.lastSceneData.reflectionTex, texture.getPointer());
    EXPECT_EQ(material.lastSceneData.visibility, 0.5f);
}

// Squared distances of 100, 50, 20 and 1 put the particle and then the object between the two
// meshes, although both meshes are submitted first.
TEST_F(RenderTranslucentTest, ParticlesAndObjectsInterleaveWithMeshesByDistance)
{
    auto* particles = new LoggingParticleBin(mWorld.log);
    mWorld.pass->addManager(particles);
    BlendingMatInstance farMat(mWorld.log, "far", true);
    BlendingMatInstance nearMat(mWorld.log, "near", true);
    // The delegate is bound to this local's address, so the object has to outlive the render call.
    TranslucentObject object{&mWorld.log};
    submitMesh(&farMat, 100.0f, 1.0f);
    submitMesh(&nearMat, 1.0f, 2.0f);
    submitParticle(50.0f, 7);
    DelegateRenderInst* delegate = mWorld.pass->allocObjectInst();
    delegate->setType(RenderPassManager::RIT_ObjectTranslucent);
    delegate->isTranslucent = true;
    delegate->sortDistSquared = 20.0f;
    delegate->secondaryKey = 3;
    delegate->renderDelegate = RenderDelegate::fromMethod<&TranslucentObject::draw>(&object);
    mWorld.pass->addInst(delegate);

    // Two meshes make two draws; the particle and the object only write to the log.
    EXPECT_EQ(render(), 2u);
    EXPECT_EQ(mWorld.log, (Log{"far pass", "far scene", "far transforms 1", "far buffers", "particle 7",
                               "object 3", "near pass", "near scene", "near transforms 2", "near buffers"}));
    EXPECT_EQ(mBin->getParticleBin(), particles);
}

// The bin's particle bin pointer must become null when that bin is deleted, and a replacement
// added later must be found on a further render.
TEST_F(RenderTranslucentTest, ADeletedParticleBinIsLookedUpAgain)
{
    auto* first = new LoggingParticleBin(mWorld.log);
    mWorld.pass->addManager(first);
    submitParticle(1.0f, 1);
    render();
    EXPECT_EQ(mBin->getParticleBin(), first);

    first->deleteObject();
    EXPECT_EQ(mBin->getParticleBin(), nullptr);
    // No particle bin exists during this render, so particle 2 is dropped. It must not turn up
    // later either, which is why the final log holds just 1 and 3.
    submitParticle(1.0f, 2);
    render();
    auto* second = new LoggingParticleBin(mWorld.log);
    mWorld.pass->addManager(second);
    submitParticle(1.0f, 3);
    render();
    EXPECT_EQ(mBin->getParticleBin(), second);
    EXPECT_EQ(mWorld.log, (Log{"particle 1", "particle 3"}));
}

// At equal distance the primary key decides: b with key 3 goes before both a meshes with key 7.
// The a meshes then lie side by side and share one pass setup, where submission order would need
// three.
TEST_F(RenderTranslucentTest, MeshesAtOneDistanceGoByTheirMaterialsKey)
{
    BlendingMatInstance first(mWorld.log, "a", true);
    BlendingMatInstance second(mWorld.log, "b", true);
    // Submitted a, b, a with second keys that would interleave them.
    const struct
    {
        BaseMatInstance* material;
        std::uint32_t key;
        std::uint32_t key2;
        float x;
    } meshes[] = {{&first, 7, 1, 1.0f}, {&second, 3, 2, 2.0f}, {&first, 7, 3, 3.0f}};
    for (const auto& m : meshes)
    {
        GeometryRenderInst* inst = mWorld.mesh(m.material, m.x);
        inst->setType(RenderPassManager::RIT_Translucent);
        inst->isTranslucent = true;
        inst->sortDistSquared = 9.0f;
        inst->primaryKey = m.key;
        inst->secondaryKey = m.key2;
        mWorld.pass->addInst(inst);
    }
    render();
    std::vector<std::string> passes;
    // Keeps the entries that end in " pass". The size test comes first because size() - 5 would
    // wrap around on a shorter entry.
    for (const std::string& entry : mWorld.log)
        if (entry.size() > 5 && entry.compare(entry.size() - 5, 5, " pass") == 0)
            passes.push_back(entry);
    EXPECT_EQ(passes, (std::vector<std::string>{"b pass", "a pass"})) << "the two a meshes draw in one batch";
}
