// The container contents the game controller keeps, found by the
// container's persistent id.
#include <cstdio>

#include "qnr/gamebase/gameBase.h"
#include "qv/gamecontrol/gameController.h"

ItemList* CGC::getContainerItemlist(GameBase* object)
{
    if (!object)
        return nullptr;
    char name[16];
    std::snprintf(name, sizeof(name), "%u", std::uint32_t(object->getPersistentIntId()));
    return mContainerItemlists.getList(String(name));
}
