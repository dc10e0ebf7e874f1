// The names under which generated and hand-written shaders declare the
// constants the renderer fills at draw time: the uniform's name with a
// leading "$", as the shader's constant lookup takes it. Features that
// declare a constant and the code that sets it share these texts.
#pragma once

#include "core/util/str.h"

namespace ShaderConstNames
{
extern const String modelview;
extern const String worldViewOnly;
extern const String worldToCamera;
extern const String worldToObj;
extern const String viewToObj;
extern const String objTrans;
extern const String cubeTrans;
extern const String cubeEyePos;
extern const String eyePos;
extern const String eyePosWorld;
extern const String vEye;
extern const String eyeMat;
extern const String oneOverFarplane;
extern const String fogData;
extern const String fogColor;
extern const String detailScale;
extern const String visibility;
extern const String alphaTestValue;
extern const String texMat;
extern const String accumTime;
extern const String minnaertConstant;
extern const String subSurfaceParams;
extern const String diffuseAtlasParams;
extern const String diffuseAtlasTileParams;
extern const String bumpAtlasParams;
extern const String bumpAtlasTileParams;
extern const String specularColor;
extern const String specularPower;
extern const String specularStrength;
extern const String toneMap;
extern const String inLightPos;
extern const String inLightColor;
extern const String inLightInvRadiusSq;
extern const String inLightSpotDir;
extern const String inLightSpotAngle;
extern const String inLightSpotFalloff;
extern const String ambient;
} // namespace ShaderConstNames
