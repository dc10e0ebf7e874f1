// Material: the standard material definition. Polygon lists compare material
// instances by the Material they were made from.
#pragma once

#include <cstdint>

#include "materials/baseMaterialDefinition.h"

class Material : public BaseMaterialDefinition
{
public:
    /// Blended over what is behind it; only with a blend operation.
    bool isTranslucent() const { return mTranslucent && mTranslucentBlendOp != 0; }

    bool mTranslucent = false;
    std::int32_t mTranslucentBlendOp = 0;
};
