// GuiDecalEditorCtrl: the 3D editor view with which a level designer places
// and edits the decal manager's instances. It picks the saved instance under
// the mouse, stamps new instances of its current DecalData where the mouse
// ray meets terrain or a static shape, moves, turns and sizes the selected
// one with the gizmo (a Shift drag copies it first), deletes instances and
// moves every instance of one datablock to another. Stamps and deletions go
// to "EUndoManager" as the decal undo actions; the editor's scripts follow
// through callbacks raised on the control.
//
// Contract: main thread only. The selected and hovered instances are kept by
// their id in the manager's instance table, never as pointers: an instance
// removed by anyone reads as none, and a clear of the manager's data (which
// restarts the ids) drops both.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "console/sim/simObjectRef.h"
#include "core/util/str.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "math/mPoint3.h"

class DecalData;
class DecalManager;
struct DecalInstance;
class UndoManager;

class GuiDecalEditorCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<GuiDecalEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    /// "currentDecalData", then the editor view's fields.
    static void registerFields();
    /// "$DecalEditor::renderPixelSize", then the editor view's globals.
    static void consoleInit();

    GuiDecalEditorCtrl();
    ~GuiDecalEditorCtrl() override;

    void onRemove() override;
    /// Drops the selected and hovered instance.
    void onEditorDisable() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override
    {
        Parent::onRender(offset, updateRect);
    }
    /// The selected instance's pixel size over it, while
    /// "$DecalEditor::renderPixelSize" is set.
    void drawOverlay(const Point2I& offset, const RectI& updateRect) override;
    /// The gizmo, and the outline and box corners of the selected and the
    /// hovered instance.
    void renderScene(const RectI& updateRect) override;

    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    /// Always the arrow.
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event) override;

    /// Sets the gizmo profile's mode for the known mode names (others leave
    /// it as it is) and stores the name; with palette, "paletteSync" hears it.
    void setMode(const String& mode, bool palette = false);
    const String& getMode() const { return mModeName; }

    /// The instance in the manager's table under the id kept, or null.
    DecalInstance* getSelectedDecal() const;
    DecalInstance* getHoveredDecal() const;
    /// Selects the instance and places the gizmo on it; null (or an
    /// instance outside the table) clears the selection. No callback.
    void selectDecal(DecalInstance* decal);
    /// Clears the selected and hovered references to the instance.
    void forgetDecal(const DecalInstance* decal);

    DecalData* getCurrentDecalData();
    void setCurrentDecalData(DecalData* data);

    /// Records a "Delete Decal" step, then removes the selected instance.
    void deleteSelectedDecal();
    /// Removes every instance of the datablock of that name, recording the
    /// ones with an id; clears the current datablock.
    void deleteDecalDatablock(const String& name);
    /// Gives every instance (with an id) of source the datablock target.
    void retargetDecalDatablock(const String& source, const String& target);
    /// Sets a table slot's placement; the normal stays.
    void editDecalDetails(std::int32_t slot, const Point3F& position, const Point3F& tangent, float size);

    /// Raises the method on this control when its scripts define it.
    void raiseCallback(const char* name, std::initializer_list<const char*> args = {});

    /// The seven numbers "%f %f %f %f %f %f %f": position, tangent, size.
    static String transformText(const DecalInstance& decal);
    /// Columns tangent, normal x tangent, normal; translation.
    static MatrixF instanceTransform(const DecalInstance& decal, const Point3F& translation);

    static bool smRenderPixelSize;

private:
    /// The mouse ray: start, 3000 along the event's direction.
    struct MouseRay
    {
        Point3F start;
        Point3F end;
        bool hit = false;
        Point3F point{0.0f, 0.0f, 0.0f};
        Point3F normal{0.0f, 0.0f, 1.0f};
        DecalInstance* picked = nullptr;
    };
    MouseRay castMouseRay(const Editor3DMouseEvent& event) const;
    void placeGizmoOnDecal(const DecalInstance& decal);
    /// Selects picked after a click and raises "onSelectInstance".
    void clickSelect(DecalInstance* picked);
    /// A new saved instance at the placement, selected, recorded as
    /// "Create Decal". Null when the manager made none.
    DecalInstance* stamp(const Point3F& position, const Point3F& normal, DecalData* data,
                         const char* missingUndoOrigin);
    /// "EUndoManager", or null (with an error line naming origin when given).
    UndoManager* undoManager(const char* origin) const;
    /// Keeps the ids valid: listens to the manager that holds them.
    void watchManager();
    void stopWatchingManager();
    void onDecalDataCleared();
    /// Every instance of the manager's decal file, cell after cell.
    static std::vector<DecalInstance*> collectInstances();
    /// Draws the clipped outline (when it clips) and the box corners.
    void drawInstance(DecalInstance* decal, std::vector<Point3F>& outline);

    String mModeName{"AddDecalMode"};
    std::int32_t mSelectedId = -1;
    std::int32_t mHoveredId = -1;
    bool mDragCopyDone = false;
    SimObjectRef mCurrentDecalData;
    std::vector<Point3F> mSelectedOutline;
    std::vector<Point3F> mHoveredOutline;
    DecalManager* mWatchedManager = nullptr;
};

extern std::int32_t TypeGuiDecalEditorCtrlRef;
