// The shader constant name texts, made once at start-up.
#include "materials/shaderConstNames.h"

namespace ShaderConstNames
{
// Defines the shared constant name strings, which need construction at run time, so a static
// initialiser in another source file may run before them and must not read them. The header's
// extern declarations give these const objects external linkage; without that include each would
// be private to this file and other users would fail to link.
const String modelview("$modelview");
const String worldViewOnly("$worldViewOnly");
const String worldToCamera("$worldToCamera");
const String worldToObj("$worldToObj");
const String viewToObj("$viewToObj");
const String objTrans("$objTrans");
const String cubeTrans("$cubeTrans");
const String cubeEyePos("$cubeEyePos");
// Every entry has the same type, so the compiler cannot catch swapped texts such as this one and
// the next.
const String eyePos("$eyePos");
const String eyePosWorld("$eyePosWorld");
const String vEye("$vEye");
const String eyeMat("$eyeMat");
const String oneOverFarplane("$oneOverFarplane");
const String fogData("$fogData");
const String fogColor("$fogColor");
const String detailScale("$detailScale");
const String visibility("$visibility");
const String alphaTestValue("$alphaTestValue");
const String texMat("$texMat");
const String accumTime("$accumTime");
const String minnaertConstant("$minnaertConstant");
const String subSurfaceParams("$subSurfaceParams");
const String diffuseAtlasParams("$diffuseAtlasParams");
const String diffuseAtlasTileParams("$diffuseAtlasTileParams");
const String bumpAtlasParams("$bumpAtlasParams");
const String bumpAtlasTileParams("$bumpAtlasTileParams");
const String specularColor("$specularColor");
const String specularPower("$specularPower");
const String specularStrength("$specularStrength");
const String toneMap("$toneMap");
// Unlike the names above, the ones from here down have no matching field in PassConstHandles.
const String inLightPos("$inLightPos");
const String inLightColor("$inLightColor");
const String inLightInvRadiusSq("$inLightInvRadiusSq");
const String inLightSpotDir("$inLightSpotDir");
const String inLightSpotAngle("$inLightSpotAngle");
const String inLightSpotFalloff("$inLightSpotFalloff");
const String ambient("$ambient");
} // namespace ShaderConstNames
