// The editor view's grid members: one grid object per map, made with the
// map and by the editors, and switched off and on from the editor.
#include "gui/worldeditor/editTSCtrl.h"

#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "qv/gridObject.h"

namespace
{
GridObject* registeredGridObject()
{
    return dynamic_cast<GridObject*>(Sim::lookupObject(GridObject::ObjectName));
}
} // namespace

void EditTSCtrl::registerGridObject()
{
    if (Sim::lookupObject(GridObject::ObjectName))
    {
        Con::errorLine("%s - grid object already registered!", "EditTSCtrl::registerGridObject");
        return;
    }
    auto* grid = new GridObject;
    if (!grid->addToSim(GridObject::ObjectName))
    {
        grid->deleteObject();
        return;
    }
    // In the root group the object goes with the simulation when the program
    // ends inside a location.
    Sim::getRootGroup()->addObject(grid);
}

void EditTSCtrl::unregisterGridObject()
{
    GridObject* grid = registeredGridObject();
    if (!grid)
    {
        Con::errorLine("%s - grid object doesn't exist!", "EditTSCtrl::unregisterGridObject");
        return;
    }
    grid->deleteObject();
}

void EditTSCtrl::toggleGrid()
{
    if (GridObject* grid = registeredGridObject())
        grid->toggleHidden();
}

void EditTSCtrl::setGridVisibility(std::int32_t mode)
{
    if (GridObject* grid = registeredGridObject())
        grid->setGridMode(mode);
}

std::int32_t EditTSCtrl::getGridVisibility()
{
    const GridObject* grid = registeredGridObject();
    return grid ? grid->getGridMode() : 0;
}
