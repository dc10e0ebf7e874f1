// What the sky, cloud, water and road objects look up by name, and the
// surfaces they draw with out of the box. game/shaders/README.md lists the
// constants and samplers each object sets for its shaders.

// ---- Sky box ----------------------------------------------------------------
// A SkyBox names a material; "SkyBoxMaterial" draws the cube map below
// along the view, its sides a gradient from the zenith to the horizon.
singleton CubemapData(SkyBoxCubemap)
{
   cubeFace[0] = "art/skies/skySide";
   cubeFace[1] = "art/skies/skySide";
   cubeFace[2] = "art/skies/skyTop";
   cubeFace[3] = "art/skies/skyBottom";
   cubeFace[4] = "art/skies/skySide";
   cubeFace[5] = "art/skies/skySide";
};

singleton ShaderData(SkyBoxShader)
{
   DXVertexShaderFile = "shaders/skyBoxV.hlsl";
   DXPixelShaderFile = "shaders/skyBoxP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$skyMap";
};

// The box is seen from inside, and mirrored in a water's reflection, which
// turns its faces round: none is culled.
singleton GFXStateBlockData(SkyBoxStateBlock)
{
   cullDefined = true;
   cullMode = GFXCullNone;
};

singleton CustomMaterial(SkyBoxMaterial)
{
   shader = SkyBoxShader;
   stateBlock = SkyBoxStateBlock;
   sampler["skyMap"] = "$cubemap";
   cubemap = SkyBoxCubemap;
   version = 2.0;
};

// ---- Scattering sky ---------------------------------------------------------
// The dome is drawn before everything else and behind it: no depth.
singleton ShaderData(ScatterSkyShaderData)
{
   DXVertexShaderFile = "shaders/scatterSkyV.hlsl";
   DXPixelShaderFile = "shaders/scatterSkyP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$nightSky";
};

singleton GFXStateBlockData(ScatterSkySBData)
{
   zDefined = true;
   zEnable = false;
   zWriteEnable = false;
   cullDefined = true;
   cullMode = GFXCullNone;
   samplersDefined = true;
   samplerStates[0] = SamplerClampLinear;
};

// The moon a ScatterSky names in moonMat: its sprite added to the night sky,
// fading in with the night through the sprite's alpha.
singleton Material(MoonMaterial)
{
   diffuseMap[0] = "art/skies/moon";
   emissive[0] = true;
   vertColor[0] = true;
   translucent = true;
   translucentBlendOp = AddAlpha;
};

// The sun's corona a Sun names in coronaMaterial.
singleton Material(SunCoronaMaterial)
{
   diffuseMap[0] = "art/skies/corona";
   emissive[0] = true;
   vertColor[0] = true;
   translucent = true;
   translucentBlendOp = AddAlpha;
};

// ---- Clouds -----------------------------------------------------------------
// A CloudLayer's texture holds normals and density: "art/skies/clouds" is
// one.
singleton ShaderData(CloudLayerShader)
{
   DXVertexShaderFile = "shaders/cloudLayerV.hlsl";
   DXPixelShaderFile = "shaders/cloudLayerP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$normalHeightMap";
};

// ---- Water ------------------------------------------------------------------
// Every body of water (WaterBlock, WaterPlane, River) draws with one of four
// materials: above or below the surface, under advanced or basic lighting.
// The body binds its ripple, foam, depth gradient and sky textures itself;
// the materials bind the reflection, the refraction (the picture behind
// the surface) and, with advanced lighting, the G-buffer's depth.
singleton ShaderData(WaterShader)
{
   DXVertexShaderFile = "shaders/waterV.hlsl";
   DXPixelShaderFile = "shaders/waterP.hlsl";
   pixVersion = 3.0;
   samplerNames[0] = "$bumpMap";
   samplerNames[1] = "$reflectMap";
   samplerNames[2] = "$refractBuff";
   samplerNames[3] = "$skyMap";
   samplerNames[4] = "$foamMap";
   samplerNames[5] = "$prepassTex";
};

singleton ShaderData(WaterBasicShader : WaterShader)
{
   defines = "BASIC_LIGHTING";
};

singleton ShaderData(UnderWaterShader : WaterShader)
{
   defines = "UNDERWATER";
};

singleton ShaderData(UnderWaterBasicShader : WaterShader)
{
   defines = "UNDERWATER;BASIC_LIGHTING";
};

singleton GFXStateBlockData(WaterStateBlock)
{
   cullDefined = true;
   cullMode = GFXCullNone;
   samplersDefined = true;
   samplerStates[0] = SamplerWrapLinear;
   samplerStates[1] = SamplerClampLinear;
   samplerStates[2] = SamplerClampLinear;
   samplerStates[3] = SamplerClampLinear;
   samplerStates[4] = SamplerWrapLinear;
   samplerStates[5] = SamplerClampPoint;
};

// Basic lighting has no picture of what is under the surface: the ground
// shows through the water's blend.
singleton GFXStateBlockData(WaterBasicStateBlock : WaterStateBlock)
{
   blendDefined = true;
   blendEnable = true;
   blendSrc = GFXBlendSrcAlpha;
   blendDest = GFXBlendInvSrcAlpha;
   zDefined = true;
   zEnable = true;
   zWriteEnable = false;
};

singleton CustomMaterial(WaterMat)
{
   shader = WaterShader;
   stateBlock = WaterStateBlock;
   sampler["reflectMap"] = "$reflectbuff";
   sampler["refractBuff"] = "$backbuff";
   sampler["prepassTex"] = "#prepass";
   version = 3.0;
};

singleton CustomMaterial(UnderWaterMat)
{
   shader = UnderWaterShader;
   stateBlock = WaterStateBlock;
   sampler["refractBuff"] = "$backbuff";
   version = 3.0;
};

singleton CustomMaterial(WaterBasicMat)
{
   shader = WaterBasicShader;
   stateBlock = WaterBasicStateBlock;
   sampler["reflectMap"] = "$reflectbuff";
   version = 3.0;
};

singleton CustomMaterial(UnderWaterBasicMat)
{
   shader = UnderWaterBasicShader;
   stateBlock = WaterBasicStateBlock;
   version = 3.0;
};

// The view from inside a body of water under advanced lighting, which the
// body switches on while the camera is in it; basic lighting tints the view
// with the body's underwaterColor instead.
singleton ShaderData(UnderwaterFogShader)
{
   DXVertexShaderFile = "shaders/common/postFx/postFxV.hlsl";
   DXPixelShaderFile = "shaders/underwaterFogP.hlsl";
   pixVersion = 3.0;
   samplerNames[0] = "$backBuffer";
   samplerNames[1] = "$prepassTex";
};

singleton GFXStateBlockData(UnderwaterFogStateBlock)
{
   zDefined = true;
   zEnable = false;
   zWriteEnable = false;
   samplersDefined = true;
   samplerStates[0] = SamplerClampLinear;
   samplerStates[1] = SamplerClampPoint;
};

singleton PostEffect(UnderwaterFogPostFx)
{
   renderTime = "PFXAfterDiffuse";
   shader = UnderwaterFogShader;
   stateBlock = UnderwaterFogStateBlock;
   texture[0] = "$backBuffer";
   texture[1] = "#prepass";
   target = "$backBuffer";
   isEnabled = false;
};

// ---- Roads ------------------------------------------------------------------
// The materials the road editors give a new road: a decal road's strip,
// which tiles along the road and fades at its edges, and a mesh road's top
// and its bottom and sides.
singleton Material(DefaultDecalRoadMaterial)
{
   diffuseMap[0] = "art/roads/decalRoad";
   translucent = true;
   translucentBlendOp = LerpAlpha;
};

singleton Material(DefaultRoadMaterialTop)
{
   diffuseMap[0] = "art/roads/roadTop";
};

singleton Material(DefaultRoadMaterialOther)
{
   diffuseMap[0] = "art/roads/roadSide";
};
