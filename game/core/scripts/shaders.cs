// The shaders the engine looks up by name and the ones the start-up
// scripts' own materials and effects use.

singleton ShaderData(TerrainBlendShader)
{
   DXVertexShaderFile = "shaders/terrainBlendV.hlsl";
   DXPixelShaderFile = "shaders/terrainBlendP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$layerTex";
   samplerNames[1] = "$diffuseMap";
};

singleton ShaderData(BasicCloudsShader)
{
   DXVertexShaderFile = "shaders/basicCloudsV.hlsl";
   DXPixelShaderFile = "shaders/basicCloudsP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$diffuseMap";
};

singleton ShaderData(ParticlesShaderData)
{
   DXVertexShaderFile = "shaders/common/particles/particlesV.hlsl";
   DXPixelShaderFile = "shaders/common/particles/particlesP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$diffuseMap";
   samplerNames[1] = "$prepassTex";
};

singleton ShaderData(OffscreenParticleCompositeShaderData)
{
   DXVertexShaderFile = "shaders/common/particles/particleCompositeV.hlsl";
   DXPixelShaderFile = "shaders/common/particles/particleCompositeP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$colorSource";
};

singleton ShaderData(PFX_GlowBlurShader)
{
   DXVertexShaderFile = "shaders/common/postFx/postFxV.hlsl";
   DXPixelShaderFile = "shaders/common/postFx/glowBlurP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$glowBuffer";
};

singleton ShaderData(PFX_PassThruShader)
{
   DXVertexShaderFile = "shaders/common/postFx/postFxV.hlsl";
   DXPixelShaderFile = "shaders/common/postFx/passThruP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$inputTex";
};

singleton ShaderData(PFX_TintShader)
{
   DXVertexShaderFile = "shaders/common/postFx/postFxV.hlsl";
   DXPixelShaderFile = "shaders/common/postFx/tintP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$backBuffer";
};

singleton ShaderData(PrecipShader)
{
   DXVertexShaderFile = "shaders/common/weather/precipV.hlsl";
   DXPixelShaderFile = "shaders/common/weather/precipP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$diffuseMap";
};
