// EditManager: the invisible control the editor scripts create once. Its
// editorEnabled and editorDisabled switch the program's editing state
// (gEditingMission) and tell every simulation object that the editor opened
// or closed; it also keeps ten camera bookmarks, transforms of the local
// player's control object that can be stored and restored by slot.
//
// Contract: main thread only. Slots outside 0..9 and a missing control
// object (no local connection, or one that is no ShapeBase) are ignored
// silently. The bookmarks live as long as the control and are never saved.
#pragma once

#include <array>
#include <cstdint>

#include "gui/core/guiControl.h"
#include "math/mMatrix.h"

class ShapeBase;

class EditManager : public GuiControl
{
    using Parent = GuiControl;

public:
    static constexpr std::int32_t kBookmarkCount = 10;

    static ConcreteClassRep<EditManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    EditManager();
    ~EditManager() override;

    /// The control's own onAdd; a named manager takes its name as the
    /// namespace in front of its class's, so scripts can give this one
    /// object methods of its own.
    bool onAdd() override;
    bool onWake() override;
    void onSleep() override;

    /// Calls onEditorEnable on every object below the root group, depth
    /// first, then sets gEditingMission.
    static void editorEnabled();
    /// Calls onEditorDisable on the same objects, then clears
    /// gEditingMission.
    static void editorDisabled();
    static bool isEditorEnabled();

    /// Stores the control object's transform in slot.
    void setBookmark(std::int32_t slot);
    /// Moves the control object to the transform of slot (the identity for
    /// a slot never stored).
    void gotoBookmark(std::int32_t slot);
    /// Null for a slot outside 0..9.
    const MatrixF* getBookmark(std::int32_t slot) const;

    /// The control object of the server's connection to the local client,
    /// when that is a ShapeBase; else null.
    static ShapeBase* findControlObject();

private:
    std::array<MatrixF, kBookmarkCount> mBookmarks;
};

extern std::int32_t TypeEditManagerRef;
