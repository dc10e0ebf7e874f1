// The game map's visibility record of named objects.
#include "krn_common/gameMap.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "scene/sceneObject.h"

namespace
{
// Object names compare without case, as everywhere in the object model.
using VisibilityRecord = HashTable<String, bool, StringNoCaseKeyTraits>;

VisibilityRecord& visibilityRecord()
{
    static VisibilityRecord* record = new VisibilityRecord;
    return *record;
}
} // namespace

void CGameMap::setObjectVisibility(const char* objectName, bool visible)
{
    SimObject* object = Sim::lookupObject(objectName);
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
        sceneObject->setRenderEnabled(visible);
    else if (!dynamic_cast<SimGroup*>(object))
        return;
    visibilityRecord().findOrInsert(String(objectName))->value = visible;
}

bool CGameMap::getObjectVisibility(const char* objectName)
{
    const auto* node = visibilityRecord().find(String(objectName ? objectName : ""));
    return node ? node->value : true;
}
