// A render state (diffuse unless asked) looking from the origin along +y, with a render
// pass of its own, for the effect tests that call a draw delegate directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "math/mMatrix.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace test
{
class EffectRenderView
{
public:
    explicit EffectRenderView(std::int32_t passType = SPT_Diffuse)
        : mPass(makePass()),
          mState(gClientSceneGraph, passType,
                 SceneCameraView(RectI(0, 0, 200, 100), frustum(), MatrixF(true), MatrixF(true)), mPass)
    {
    }
    ~EffectRenderView() { mPass->deleteObject(); }
    EffectRenderView(const EffectRenderView&) = delete;
    EffectRenderView& operator=(const EffectRenderView&) = delete;

    SceneRenderState* state() { return &mState; }
    RenderPassManager* pass() { return mPass; }

private:
    static RenderPassManager* makePass()
    {
        auto* pass = new RenderPassManager;
        EXPECT_TRUE(pass->addToSim());
        return pass;
    }
    static ViewFrustum frustum()
    {
        ViewFrustum view;
        view.setFromFov(false, 1.5f, 1.0f, 0.5f, 1000.0f, MatrixF(true));
        return view;
    }

    RenderPassManager* mPass;
    SceneRenderState mState;
};
} // namespace test
