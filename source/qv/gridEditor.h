// GridEditor: the map editor's tile-grid tool, the control the editor GUI
// names "GridEditorGui". It holds the floor being edited and the tiles the
// user has selected; the grid display reads both.
//
// Contract: main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/worldeditor/editTSCtrl.h"

/// The editor's tile selection: one flag per map tile, empty until the
/// editor sizes it to the map.
class GridSelection
{
public:
    bool isAllocated() const { return !mSelected.empty(); }
    /// Sizes the selection to width x height tiles, nothing selected; a
    /// non-positive size leaves it unallocated.
    void allocate(std::int32_t width, std::int32_t height);
    void release() { mSelected.clear(), mWidth = mHeight = 0; }
    /// False off the selection.
    bool isSelected(std::int32_t x, std::int32_t y) const;
    void setSelected(std::int32_t x, std::int32_t y, bool on);

private:
    bool inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
    std::vector<bool> mSelected;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
};

class GridEditor : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static constexpr const char* ControlName = "GridEditorGui";

    static ConcreteClassRep<GridEditor> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// The control named "GridEditorGui" when it is a grid editor, else null.
    static GridEditor* find();

    std::int32_t getCurrentFloor() const { return mCurrentFloor; }
    void setCurrentFloor(std::int32_t floor) { mCurrentFloor = floor; }
    GridSelection& getSelection() { return mSelection; }
    const GridSelection& getSelection() const { return mSelection; }
    /// The level's tiles were edited since the editor last saved them.
    bool isModified() const { return mModified; }
    void setModified(bool modified) { mModified = modified; }

private:
    std::int32_t mCurrentFloor = 0;
    bool mModified = false;
    GridSelection mSelection;
};
