// Advanced lighting's light materials: the light bin draws every light with
// one of these into the light buffer, reading the surfaces from the
// G-buffer ("#prepass") through its conditioner's decode function.

// Light volumes: only the faces away from the eye draw, without a depth
// test, so each covered pixel gets a light once wherever the eye is; the
// lights add up in the buffer.
singleton GFXStateBlockData(AL_VectorLightState)
{
   blendDefined = true;
   blendEnable = true;
   blendSrc = GFXBlendOne;
   blendDest = GFXBlendOne;
   blendOp = GFXBlendOpAdd;
   zDefined = true;
   zEnable = false;
   zWriteEnable = false;
   cullDefined = true;
   cullMode = GFXCullNone;
   samplersDefined = true;
   samplerStates[0] = SamplerClampPoint;
   samplerStates[1] = SamplerClampPoint;
   samplerStates[2] = SamplerClampPoint;
};

singleton GFXStateBlockData(AL_ConvexLightState : AL_VectorLightState)
{
   cullMode = GFXCullCW;
};

singleton ShaderData(AL_PointLightShader)
{
   DXVertexShaderFile = "shaders/common/lighting/advanced/convexGeometryV.hlsl";
   DXPixelShaderFile = "shaders/common/lighting/advanced/pointLightP.hlsl";
   pixVersion = 3.0;
   samplerNames[0] = "$prePassBuffer";
   samplerNames[1] = "$shadowMap";
};

singleton ShaderData(AL_SpotLightShader)
{
   DXVertexShaderFile = "shaders/common/lighting/advanced/convexGeometryV.hlsl";
   DXPixelShaderFile = "shaders/common/lighting/advanced/spotLightP.hlsl";
   pixVersion = 3.0;
   samplerNames[0] = "$prePassBuffer";
   samplerNames[1] = "$shadowMap";
};

singleton ShaderData(AL_VectorLightShader)
{
   DXVertexShaderFile = "shaders/common/lighting/advanced/farFrustumQuadV.hlsl";
   DXPixelShaderFile = "shaders/common/lighting/advanced/vectorLightP.hlsl";
   pixVersion = 3.0;
   samplerNames[0] = "$prePassBuffer";
   samplerNames[1] = "$shadowMap";
};

singleton CustomMaterial(AL_PointLightMaterial)
{
   shader = AL_PointLightShader;
   stateBlock = AL_ConvexLightState;
   sampler["prePassBuffer"] = "#prepass";
   sampler["shadowMap"] = "$dynamiclight";
   target = "lightinfo";
   version = 3.0;
};

singleton CustomMaterial(AL_SpotLightMaterial)
{
   shader = AL_SpotLightShader;
   stateBlock = AL_ConvexLightState;
   sampler["prePassBuffer"] = "#prepass";
   sampler["shadowMap"] = "$dynamiclight";
   target = "lightinfo";
   version = 3.0;
};

singleton CustomMaterial(AL_VectorLightMaterial)
{
   shader = AL_VectorLightShader;
   stateBlock = AL_VectorLightState;
   sampler["prePassBuffer"] = "#prepass";
   sampler["shadowMap"] = "$dynamiclight";
   target = "lightinfo";
   version = 3.0;
};

// The material shadow maps draw surfaces without a material of their own
// with (the terrain among them).
singleton Material(AL_DefaultShadowMaterial)
{
   diffuseColor[0] = "1 1 1 1";
};
