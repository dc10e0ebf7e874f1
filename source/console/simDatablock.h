// The group that holds the datablocks in their transmission order.
#pragma once

#include "console/simGroup.h"

class SimDataBlockGroup : public SimGroup
{
};
