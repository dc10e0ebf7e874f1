#include "lighting/advanced/advancedLightBinManager.h"

#include "console/sim/sim.h"

AdvancedLightBinManager* AdvancedLightBinManager::find()
{
    return dynamic_cast<AdvancedLightBinManager*>(Sim::lookupObject("AL_LightBinMgr"));
}
