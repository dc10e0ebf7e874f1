// The wind's vertex bending: the material feature kind MFT_WindEffect that
// marks materials whose vertex shader sways by the wind.
#pragma once

#include "shadergen/featureType.h"

extern const MaterialFeatureType MFT_WindEffect;
