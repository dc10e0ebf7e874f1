// Material: the standard material definition. Polygon lists compare material
// instances by the Material they were made from.
#pragma once

#include "materials/baseMaterialDefinition.h"

class Material : public BaseMaterialDefinition
{
};
