// A building leaving the map: the characters standing in it forget it.
#include "krn_common/gameBuilding.h"

#include "krn_common/characterCommon.h"
#include "qv/gameSystems.h"

GameBuilding::~GameBuilding()
{
    if (const CGC* controller = CGC::get())
        for (CCharacterCommon* character : controller->mCharacters)
            if (character && character->getMyBuilding(true) == this)
                character->resetBuildingCheck(true);
}
