// A building leaving the map.
#include "krn_common/gameBuilding.h"

#include "krn_common/characterCommon.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"

GameBuilding::~GameBuilding()
{
    if (gGameMap)
        gGameMap->removeBuilding(this);
    if (const CGC* controller = CGC::get())
        for (CCharacterCommon* character : controller->mCharacters)
            if (character && character->getMyBuilding(true) == this)
                character->resetBuildingCheck(true);
}
