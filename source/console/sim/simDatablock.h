// The group that holds the datablocks in their transmission order.
#pragma once

#include "console/sim/simGroup.h"

class SimDataBlockGroup : public SimGroup
{
};
