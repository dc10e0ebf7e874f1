/*
 * A single check that getWebDeployment returns false in this program.
 */
#include <gtest/gtest.h>

#include "console/webDeployment.h"

TEST(WebDeployment, ProgramIsNeverAWebDeployment)
{
    EXPECT_FALSE(getWebDeployment());
}
