// GuiWindowCollapseCtrl: the older collapsing window, a GuiWindowCtrl that
// collapses by its title bar and joins collapse groups from construction.
// Scripts may still clear "canCollapse"; it is then a plain window.
#pragma once

#include "gui/controls/guiWindowCtrl.h"

class GuiWindowCollapseCtrl : public GuiWindowCtrl
{
    using Parent = GuiWindowCtrl;

public:
    static ConcreteClassRep<GuiWindowCollapseCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    GuiWindowCollapseCtrl();
    ~GuiWindowCollapseCtrl() override;
};
