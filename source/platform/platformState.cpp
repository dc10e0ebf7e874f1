// The platform layer's global record, shared by its windows and boxes.
#include "platform/platformState.h"

namespace Platform
{
PlatformState& getState()
{
    static PlatformState state;
    return state;
}
} // namespace Platform
