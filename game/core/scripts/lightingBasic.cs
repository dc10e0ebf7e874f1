// Basic lighting's projected shadows: the caster is drawn from the light
// into a small texture through "BL_ProjectedShadowRPM" (its meshes in the
// shadow colour), which "BL_ProjectedShadowMaterial" then lays over the
// ground under it.

singleton ShaderData(BL_ProjectedShadowShaderData)
{
   DXVertexShaderFile = "shaders/common/lighting/basic/projectedShadowV.hlsl";
   DXPixelShaderFile = "shaders/common/lighting/basic/projectedShadowP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$inputTex";
};

// Darkens what is under it by the shadow texture's cover, without writing
// depth, and only once where two shadows meet the same pixel.
singleton GFXStateBlockData(BL_ProjectedShadowSBData)
{
   blendDefined = true;
   blendEnable = true;
   blendSrc = GFXBlendDestColor;
   blendDest = GFXBlendZero;
   zDefined = true;
   zEnable = true;
   zWriteEnable = false;
   samplersDefined = true;
   samplerStates[0] = SamplerClampLinear;
   vertexColorEnable = true;
};

singleton CustomMaterial(BL_ProjectedShadowMaterial)
{
   sampler["inputTex"] = "$miscbuff";
   shader = BL_ProjectedShadowShaderData;
   stateBlock = BL_ProjectedShadowSBData;
   version = 2.0;
   forwardLit = true;
};

// The casters' pass: their meshes drawn in one flat colour over a clear
// texture.
singleton Material(BL_ProjectedShadowCasterMaterial)
{
   diffuseColor[0] = "0 0 0 1";
   emissive[0] = true;
};

new RenderPassManager(BL_ProjectedShadowRPM);
BL_ProjectedShadowRPM.addManager(new RenderMeshMgr(BL_ShadowMeshBin) { binType = "Mesh"; renderOrder = 0.5;
   processAddOrder = 0.5; });

// Softens a projected shadow's texture before it is laid on the ground.
singleton PostEffect(BL_ShadowFilterPostFx)
{
   shader = PFX_GlowBlurShader;
   stateBlock = PFX_DefaultStateBlock;
   texture[0] = "$inTex";
   target = "$outTex";
   isEnabled = false;
};
