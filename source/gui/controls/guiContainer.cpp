#include "gui/controls/guiContainer.h"

ConcreteClassRep<GuiContainer> GuiContainer::sClassRep("GuiContainer", "TypeGuiContainer",
                                                       &GuiControl::sClassRep);
