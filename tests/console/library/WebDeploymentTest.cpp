#include <gtest/gtest.h>

#include "console/library/webDeployment.h"

TEST(WebDeployment, ProgramIsNeverAWebDeployment)
{
    EXPECT_FALSE(getWebDeployment());
}
