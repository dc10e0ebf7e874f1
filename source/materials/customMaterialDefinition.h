// CustomMaterial: a material whose shaders come from its author rather than
// from the shader generator, so passes that swap in generated variants of a
// material leave it alone.
#pragma once

#include "materials/material.h"

class CustomMaterial : public Material
{
};
