/*
 * Defines the terrain feature kinds as namespace-scope constants, built during static
 * initialization. Seven sit in group 4 with third arguments rising from 100 to 106; the additive
 * kind alone sits in group 8, at 999.
 */
#include "terrain/terrFeatureTypes.h"

const MaterialFeatureType MFT_TerrainBaseMap("MFT_TerrainBaseMap", 4, 100.0f, false);
const MaterialFeatureType MFT_TerrainParallaxMap("MFT_TerrainParallaxMap", 4, 101.0f, false);
const MaterialFeatureType MFT_TerrainDetailMap("MFT_TerrainDetailMap", 4, 102.0f, false);
const MaterialFeatureType MFT_TerrainNormalMap("MFT_TerrainNormalMap", 4, 103.0f, false);
const MaterialFeatureType MFT_TerrainMacroMap("MFT_TerrainMacroMap", 4, 104.0f, false);
const MaterialFeatureType MFT_TerrainLightMap("MFT_TerrainLightMap", 4, 105.0f, false);
const MaterialFeatureType MFT_TerrainSideProject("MFT_TerrainSideProject", 4, 106.0f, false);
const MaterialFeatureType MFT_TerrainAdditive("MFT_TerrainAdditive", 8, 999.0f, false);
