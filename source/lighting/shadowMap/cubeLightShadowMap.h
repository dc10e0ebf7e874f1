// The cube shadow map of a point light: six 90-degree views into the faces
// of a floating-point cubemap.
#pragma once

#include "lighting/lightShadowMap.h"

class CubeLightShadowMap : public LightShadowMap
{
public:
    explicit CubeLightShadowMap(LightInfo* light) : LightShadowMap(light) {}

    bool hasTexture() const override { return mCubemap.getPointer() != nullptr; }
    bool bindTextureStage(std::int32_t kind, LightShaderConstSet* constants) override;
    void bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants) override;
    ShadowType shadowKind() const override { return ShadowType_CubeMap; }
    void dropTextures() override;
    GFXCubemap* getCubemap() const { return mCubemap.getPointer(); }

protected:
    void drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState) override;

private:
    GFXCubemapRef mCubemap;
};
