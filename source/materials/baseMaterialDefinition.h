// The common base of material definitions, the script objects that describe
// how a surface looks. Instances and the material manager reach a definition
// through this interface only.
#pragma once

#include "console/sim/simObject.h"

class BaseMatInstance;

class BaseMaterialDefinition : public SimObject
{
public:
    /// A new, uninitialised instance of this material owned by the caller,
    /// or null when the material cannot make one.
    virtual BaseMatInstance* createMatInstance() = 0;
    virtual bool isTranslucent() const = 0;
    virtual bool isDoubleSided() const = 0;
    virtual bool isLightmapped() const = 0;
    virtual bool castsShadows() const = 0;
    virtual bool castsDynamicShadows() const = 0;
};
