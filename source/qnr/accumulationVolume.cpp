// The accumulation-volume refresh.
#include "qnr/accumulationVolume.h"

void AccumulationVolume::refreshVolumes()
{
    // No level places volumes yet, so there is nothing to re-apply.
}
