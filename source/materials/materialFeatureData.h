// The two feature sets one shader is generated from: what the shader
// implements, in processing order, and what the material stage asked for,
// which features consult for details.
#pragma once

#include "shadergen/featureSet.h"

struct MaterialFeatureData
{
    MaterialFeatureSet features;
    MaterialFeatureSet materialFeatures;
};
