// EditTSCtrl: the 3D editor view the game's editors derive from. So far it
// holds what the game's tile grid needs of it: creating and removing the
// one grid object of a map, and the "toggleGrid" script method that hides
// or shows it.
//
// Contract: main thread only.
#pragma once

#include "gui/3d/guiTSControl.h"

class EditTSCtrl : public GuiTSCtrl
{
    using Parent = GuiTSCtrl;

public:
    static ConcreteClassRep<EditTSCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    // The grid members are defined with the grid object in the game's own
    // folder: the editor view sits below it.
    /// Makes and registers "theGridObject"; an error line when one exists.
    static void registerGridObject();
    /// Deletes "theGridObject"; an error line when there is none.
    static void unregisterGridObject();
    /// Hides a shown grid and shows a hidden one; nothing without a grid.
    static void toggleGrid();
};

extern std::int32_t TypeEditTSCtrlRef;
