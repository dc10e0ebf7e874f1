// The wind's vertex bending: its feature kind.
#include "forest/render/windDeformationHLSL.h"

const MaterialFeatureType MFT_WindEffect("MFT_WindEffect", 0, 0.0f, false);
