// Registration of the canvas class.
#include "gui/core/guiCanvas.h"

ConcreteClassRep<GuiCanvas> GuiCanvas::sClassRep("GuiCanvas", "TypeGuiCanvas", &SimObject::sClassRep);
