// The feature kinds of terrain materials; they register after the material
// kinds and sort among the texturing (group 4) and final-output (group 8)
// kinds.
#pragma once

#include "shadergen/featureType.h"

extern const MaterialFeatureType MFT_TerrainBaseMap;
extern const MaterialFeatureType MFT_TerrainParallaxMap;
extern const MaterialFeatureType MFT_TerrainDetailMap;
extern const MaterialFeatureType MFT_TerrainNormalMap;
extern const MaterialFeatureType MFT_TerrainMacroMap;
extern const MaterialFeatureType MFT_TerrainLightMap;
extern const MaterialFeatureType MFT_TerrainSideProject;
extern const MaterialFeatureType MFT_TerrainAdditive;
