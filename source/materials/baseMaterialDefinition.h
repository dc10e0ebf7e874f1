// The common base of material definitions, the script objects that describe
// how a surface looks.
#pragma once

#include "console/sim/simObject.h"

class BaseMatInstance;

class BaseMaterialDefinition : public SimObject
{
public:
    /// A new, uninitialised instance of this material owned by the caller,
    /// or null when the material cannot make one.
    virtual BaseMatInstance* createMatInstance() { return nullptr; }
};
