// The render bin tests' world: the script engine, a running simulation, the
// recording device and the material manager, plus a material instance that
// logs what a bin asks of it and bins that log what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxTarget.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "math/viewFrustum.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"
#include "support/recordedD3D9Device.h"

namespace test
{
/// Keeps what is attached to each slot and counts resolves.
class AttachingTarget : public GFXTextureTarget
{
public:
    Point2I getSize() override { return attached.count(Color0) ? attachedSize() : Point2I(0, 0); }
    void attachTexture(RenderSlot slot, GFXTextureObject* texture, std::uint32_t) override
    {
        attached[slot] = texture;
    }
    void resolve() override { ++resolves; }
    void releaseForReset() override {}
    void resurrect() override {}
    Point2I attachedSize() const
    {
        GFXTextureObject* texture = attached.at(Color0);
        return texture ? Point2I(texture->getWidth(), texture->getHeight()) : Point2I(0, 0);
    }

    std::map<std::int32_t, GFXTextureObject*> attached;
    std::uint32_t resolves = 0;
};

class TargetMakingDevice : public test::RecordedD3D9Device
{
public:
    TargetMakingDevice() { adoptTextureManager(new GFXD3D9TextureManager(this, &api)); }
    GFXTextureTarget* allocTextureTarget() override
    {
        ++targetsMade;
        return new AttachingTarget();
    }
    std::uint32_t targetsMade = 0;
};

/// A material instance of a set number of passes that logs each call into
/// a shared log with its name: "name pass", "name transforms x", "name
/// scene", "name textures", "name buffers", "name advance".
class LoggingMatInstance : public BaseMatInstance
{
public:
    LoggingMatInstance(std::vector<std::string>& log, std::string name, std::uint32_t passes = 1)
        : mLog(log), mName(std::move(name)), mPasses(passes), mSortText(mName.c_str())
    {
        // Stands for an initialised instance; a test clears it to mean one
        // that failed.
        mIsValid = true;
    }
    void setValid(bool valid) { mIsValid = valid; }
    BaseMaterialDefinition* getMaterial() override { return nullptr; }
    bool nextPass(SceneRenderState*, const MaterialSceneData& data) override
    {
        if (mCurrentPass + 1 >= static_cast<std::int32_t>(mPasses))
        {
            mCurrentPass = -1;
            return false;
        }
        ++mCurrentPass;
        mLog.push_back(mName + " pass");
        lastSceneData = data;
        return true;
    }
    void applyTransforms(LazyMatrixSet& matrices, SceneRenderState*) override
    {
        const MatrixF& world = matrices.get(LazyMatrixSet::ObjectToWorld);
        mLog.push_back(mName + " transforms " + std::to_string(static_cast<int>(world.getPosition().x)));
    }
    void applySceneInfo(SceneRenderState*, const MaterialSceneData& data) override
    {
        lastSceneData = data;
        mLog.push_back(mName + " scene");
    }
    void applyTextureStages(SceneRenderState*, const MaterialSceneData&) override
    {
        mLog.push_back(mName + " textures");
    }
    void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer) override
    {
        mLog.push_back(mName + " buffers");
        if (GFXDevice* device = GFXDevice::get())
        {
            device->bindVertexBuffer(vertexBuffer ? vertexBuffer->getPointer() : nullptr);
            device->bindPrimitiveBuffer(primitiveBuffer ? primitiveBuffer->getPointer() : nullptr);
        }
    }
    bool isInstanced() const override { return instanceBatch > 0; }
    bool advanceInstance() override
    {
        mLog.push_back(mName + " advance");
        if (++mInBatch < instanceBatch)
            return true;
        mInBatch = 0;
        return false;
    }
    const String& getSortText() const override { return mSortText; }

    /// Instanced with batches of this many draws when not 0.
    std::uint32_t instanceBatch = 0;
    MaterialSceneData lastSceneData;

private:
    std::vector<std::string>& mLog;
    std::string mName;
    std::uint32_t mPasses;
    String mSortText;
    std::int32_t mCurrentPass = -1;
    std::uint32_t mInBatch = 0;
};

/// A bin that keeps the instances it receives.
class KeepingBin : public RenderBinManager
{
public:
    explicit KeepingBin(const RenderInstType& type) : RenderBinManager(type, 1.0f, 1.0f) {}
    void addElement(RenderInst* inst) override { kept.push_back(static_cast<GeometryRenderInst*>(inst)); }
    void render(SceneRenderState*) override {}
    std::vector<GeometryRenderInst*> kept;
};

/// A plain bin that logs "name key" for every instance it receives.
class LoggingBin : public RenderBinManager
{
public:
    LoggingBin(std::vector<std::string>& log, std::string name, const RenderInstType& type, float renderOrder,
               float processAddOrder)
        : RenderBinManager(type, renderOrder, processAddOrder), mLog(&log), mName(std::move(name))
    {
    }
    void addElement(RenderInst* inst) override
    {
        mLog->push_back(mName + " " + std::to_string(inst->primaryKey));
        RenderBinManager::addElement(inst);
    }
    void render(SceneRenderState*) override { mLog->push_back(mName + " render"); }

private:
    std::vector<std::string>* mLog;
    std::string mName;
};

/// Renders the bin with nothing in it and expects the device untouched:
/// no state applied or dirtied and no transform saved.
inline void expectEmptyRenderLeavesDeviceAlone(GFXRecordingDevice& device, RenderBinManager& bin)
{
    device.applyPendingState(false);
    device.log.clear();
    bin.render(nullptr);
    EXPECT_FALSE(device.isStateDirty());
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(device.getWorldStackDepth(), 0);
}

/// A scene render state of the pass type with a far distance of 250 (or
/// the one given).
struct RenderState
{
    RenderState(std::int32_t passType, RenderPassManager* pass, float farDist = 250.0f)
        : state(&scene, passType, view(farDist), pass)
    {
    }
    static SceneCameraView view(float farDist)
    {
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, farDist, MatrixF(true));
        return SceneCameraView(RectI(0, 0, 200, 100), frustum, MatrixF(true), MatrixF(true));
    }
    SceneManager scene{true};
    SceneRenderState state;
};

struct RenderBinWorld
{
    RenderBinWorld()
    {
        pass = new RenderPassManager;
        (void)pass->addToSim();
    }
    ~RenderBinWorld()
    {
        if (pass)
            pass->deleteObject();
    }

    /// Renders the pass; the number of draws it made.
    std::size_t renderPass()
    {
        device.draws.clear();
        pass->renderBins(nullptr);
        return device.draws.size();
    }

    /// A mesh instance of the pass with its keys and world position x.
    GeometryRenderInst* mesh(BaseMatInstance* material, float x = 0.0f)
    {
        GeometryRenderInst* inst = pass->allocMeshInst();
        inst->setType(RenderPassManager::RIT_Mesh);
        inst->matInst = material;
        MatrixF world(true);
        world.setPosition(Point3F(x, 0.0f, 0.0f));
        inst->objectToWorld = pass->allocMatrix(world);
        inst->vertBuff = &vertexBuffer;
        inst->primBuff = &primitiveBuffer;
        // One record for all: instances of one mesh share their draw call.
        inst->prim = &record;
        return inst;
    }

    ScriptEngine engine;
    SimKernel kernel;
    GFXRecordingDevice device;
    MaterialManager manager;
    RenderPassManager* pass = nullptr;
    GFXVertexBufferRef vertexBuffer;
    GFXPrimitiveBufferRef primitiveBuffer;
    GFXPrimitiveRecord record{GFXTriangleList, 0, 0, 0, 2, 4};
    std::vector<std::string> log;
};
} // namespace test
