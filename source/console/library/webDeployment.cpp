// The web-deployment flag's single home.
#include "console/library/webDeployment.h"

namespace
{
constexpr bool sWebDeployment = false;
} // namespace

bool getWebDeployment()
{
    return sWebDeployment;
}
