// Helpers of the decal tests.
#pragma once

#include <gtest/gtest.h>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "qnr/decal/decalData.h"

namespace test
{
/// A registered decal datablock of that name in the root group (which the
/// kernel's shutdown empties), found by that name.
inline DecalData* registeredDecalData(const char* name)
{
    auto* data = new DecalData;
    if (name)
        data->assignName(name);
    EXPECT_TRUE(data->addToSim());
    Sim::getRootGroup()->addObject(data);
    String error;
    EXPECT_TRUE(data->preload(true, error));
    return data;
}
} // namespace test
