// The parts of the character's body that hits and deaths drive.
#include "qnr/units/rtsUnit.h"

#include "krn_common/gameIO.h"

void RTSUnit::denyAnimations()
{
    // Animations play on the client's ghost; the server's unit has none.
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::denyAnimations");
        return;
    }
    mAnimationsDenied = true;
}
