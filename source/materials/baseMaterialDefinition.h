// The common base of material definitions, the script objects that describe
// how a surface looks.
#pragma once

#include "console/simObject.h"

class BaseMaterialDefinition : public SimObject
{
};
