// ConditionerFeature: a shader feature that encodes what a pass writes into
// its target and decodes it where the target is sampled. Only the names of
// its two shader methods are here; the feature itself comes with the shader
// generator.
#pragma once

#include "core/util/str.h"

class ConditionerFeature
{
public:
    enum MethodType
    {
        ConditionMethod = 0,
        UnconditionMethod = 1,
    };

    virtual ~ConditionerFeature() = default;
    /// The name of the encode (ConditionMethod) or decode method in the
    /// generated shaders; empty when the feature has none.
    virtual String getShaderMethodName(MethodType type) = 0;
};
