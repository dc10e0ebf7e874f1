// GridEditor: the map editor's tile-grid tool, the control the editor GUI
// names "GridEditorGui". The designer selects tiles of one floor with the
// mouse (click, Shift-click for a rectangle, Ctrl-click to toggle); the
// editor's script commands then change the selected tiles (passable, exit
// and spawn flags, heights) or hand them to a teleporter, door or combat
// area. The grid display and the map builders read its floor and
// selection; the ME_* texts of the editor GUI show what is selected.
//
// Contract: main thread only. Every failure is a warning and changes
// nothing; commands that need "GridEditorGui" do nothing without it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "console/sim/simObject.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "krn_common/gameMap.h"

class GridEditor;

/// The editor's tile selection: one flag per map tile, unallocated until
/// the editor opens and sizes it to the map. It is a simulation object of
/// its own (an id, no name) that lives inside its editor.
class GridSelection : public SimObject
{
public:
    explicit GridSelection(const GridEditor* owner = nullptr);
    ~GridSelection() override;

    bool isAllocated() const { return !mSelected.empty(); }
    std::int32_t getWidth() const { return mWidth; }
    std::int32_t getHeight() const { return mHeight; }
    /// Sizes the selection to width x height tiles, nothing selected; a
    /// non-positive size leaves it unallocated.
    void allocate(std::int32_t width, std::int32_t height);
    /// width and height become -1.
    void release() { mSelected.clear(), mWidth = mHeight = -1; }
    /// Sized to the map as it is now; a selection already sized is warned
    /// about and replaced.
    void init();
    void freeGrid() { release(); }

    /// False off the selection, silently (the grid display asks freely).
    bool isSelected(std::int32_t x, std::int32_t y) const;
    void setSelected(std::int32_t x, std::int32_t y, bool on);
    bool isInBounds(std::int32_t x, std::int32_t y) const
    {
        return x >= 0 && y >= 0 && x < mWidth && y < mHeight;
    }
    /// As isSelected, set and cleared with an out-of-bounds warning.
    bool tileInSet(std::int32_t x, std::int32_t y) const;
    void addTile(std::int32_t x, std::int32_t y);
    void removeTile(std::int32_t x, std::int32_t y);
    void clear();
    std::int32_t getCount() const;
    /// Shows the average height of the selected tiles on the owner's floor,
    /// and the last one's tile and world coordinates, in the ME texts.
    void updateInfoTexts() const;

private:
    bool checkBounds(std::int32_t x, std::int32_t y, const char* caller) const;

    const GridEditor* mOwner = nullptr;
    std::vector<bool> mSelected;
    std::int32_t mWidth = -1;
    std::int32_t mHeight = -1;
};

class GridEditor : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    /// Registers the selection, which takes the next ordinary id.
    GridEditor();
    ~GridEditor() override;

    static constexpr const char* ControlName = "GridEditorGui";

    static ConcreteClassRep<GridEditor> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// The control named "GridEditorGui" when it is a grid editor, else null.
    static GridEditor* find();

    std::int32_t getCurrentFloor() const { return mCurrentFloor; }
    void setCurrentFloor(std::int32_t floor) { mCurrentFloor = floor; }
    GridSelection& getSelection() { return mSelection; }
    const GridSelection& getSelection() const { return mSelection; }
    /// The level's tiles were edited since the editor opened (saving does
    /// not clear it).
    bool isModified() const { return mModified; }
    void setModified(bool modified) { mModified = modified; }
    bool isMouseDown() const { return mMouseDown; }
    const Editor3DMouseEvent& getLastMouseEvent() const { return mLastMouseEvent; }

    /// No gizmo: the tile grid is edited without one.
    bool onAdd() override { return GuiControl::onAdd(); }
    void onEditorOpened() override;
    void onEditorClosed() override;

    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;

    /// The selected tiles, x ascending, then y ascending.
    std::vector<std::pair<std::int32_t, std::int32_t>> getSelectedTiles() const;
    /// Adds delta to the current floor's height of every selected tile,
    /// re-smooths the floor and refreshes the ME texts.
    void offsetSelectedHeights(float delta);
    /// The command a button of the editor GUI names (its control name);
    /// names that match nothing do nothing. The confirmations need no
    /// editor, the other commands act on "GridEditorGui".
    static void runCommand(const char* control);

    /// Forgets the tile of the last click and makes the next Shift-click
    /// add: the range state is shared by every editor of the process.
    static void resetClickRange();

private:
    /// Calls f(x, y) for every selected tile, x ascending then y. The
    /// whole map is walked so that a missing selection reports itself.
    template <class F>
    void forSelected(F&& f) const
    {
        if (!gGameMap)
            return;
        for (std::int32_t x = 0; x < gGameMap->getWidth(); ++x)
            for (std::int32_t y = 0; y < gGameMap->getHeight(); ++y)
                if (mSelection.tileInSet(x, y))
                    f(x, y);
    }

    std::int32_t mCurrentFloor = 0;
    bool mModified = false;
    bool mMouseDown = false;
    Editor3DMouseEvent mLastMouseEvent;
    GridSelection mSelection{this};
};
