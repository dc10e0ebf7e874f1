// MatInstance: the standard material prepared for drawing. Only its link to
// the material it was made from is here; shaders and passes come with the
// material system.
#pragma once

#include "materials/baseMatInstance.h"
#include "materials/material.h"

class MatInstance : public BaseMatInstance
{
public:
    explicit MatInstance(Material* material) : mMaterial(material) {}
    BaseMaterialDefinition* getMaterial() override { return mMaterial; }

private:
    Material* mMaterial;
};
