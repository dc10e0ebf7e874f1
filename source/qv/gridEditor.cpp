// The grid editor's class record and its tile selection.
#include "qv/gridEditor.h"

#include <cstddef>

#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"

namespace
{
constexpr const char* kGridEditorDoc = "@brief The map editor's tool for the tiles of the game map.\n\n";
} // namespace

ConcreteClassRep<GridEditor> GridEditor::sClassRep("GridEditor", "TypeGridEditor", &EditTSCtrl::sClassRep,
                                                   "Gui Editor", kGridEditorDoc);

const EngineTypeInfo* GridEditor::staticGetType()
{
    static EngineClassTypeInfo<GridEditor, _Private::_ConcreteClassBase<GridEditor>> sType(
        "GridEditor", &EngineExportScope::root(), kGridEditorDoc, EditTSCtrl::staticGetType());
    return &sType;
}

GridEditor* GridEditor::find()
{
    return dynamic_cast<GridEditor*>(Sim::lookupObject(ControlName));
}

void GridSelection::allocate(std::int32_t width, std::int32_t height)
{
    release();
    if (width <= 0 || height <= 0)
        return;
    mWidth = width;
    mHeight = height;
    mSelected.assign(std::size_t(width) * std::size_t(height), false);
}

bool GridSelection::isSelected(std::int32_t x, std::int32_t y) const
{
    return inside(x, y) && mSelected[std::size_t(y) * std::size_t(mWidth) + std::size_t(x)];
}

void GridSelection::setSelected(std::int32_t x, std::int32_t y, bool on)
{
    if (inside(x, y))
        mSelected[std::size_t(y) * std::size_t(mWidth) + std::size_t(x)] = on;
}
