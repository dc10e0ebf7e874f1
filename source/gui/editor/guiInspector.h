// GuiInspector: a stack of field groups that shows and edits the fields of
// one or more target objects, with a draggable divider between the caption
// column and the edit column.
//
// Contract: main thread only. Targets are held weakly and followed by
// deletion notices; every change of the target set rebuilds the groups
// from scratch, and a group never outlives the target set it was built for.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gui/controls/guiStackCtrl.h"

class GuiInspectorGroup;
class GuiInspectorField;

class GuiInspector : public GuiStackControl
{
    using Parent = GuiStackControl;

public:
    static ConcreteClassRep<GuiInspector> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiInspector();
    ~GuiInspector() override;

    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    void chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onParentResized(const RectI& oldParentRect, const RectI& newParentRect) override;
    GuiControl* findHitControl(const Point2I& point, std::int32_t initialLayer = -1,
                               std::uint32_t eventMask = 0) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;

    virtual void setTarget(SimObject* object);
    virtual void addTarget(SimObject* object, bool autoSync = true);
    virtual void removeTarget(SimObject* object);
    virtual void clearTargets();

    /// The target at index; null when its object is gone or index is out of range.
    SimObject* getTarget(std::int32_t index) const;
    std::int32_t getTargetCount() const { return static_cast<std::int32_t>(mTargets.size()); }
    bool isInspecting(const SimObject* object) const;

    /// The divider as pixels: the edit column's width share and the margin.
    void getDividerPixels(std::int32_t& position, std::int32_t& margin) const;
    float getDividerPosition() const { return mDividerPos; }
    std::int32_t getDividerMargin() const { return mDividerMargin; }
    /// Left edge of the divider band in the inspector's own coordinates.
    std::int32_t getDividerStart() const;
    bool isOverDivider() const { return mOverDivider; }

    void setHighlightedField(GuiInspectorField* field);
    GuiInspectorField* getHighlightedField() const;
    bool refreshField(InternedString fieldName, const char* arrayIndex);
    void updateFieldRects();
    void deleteGroups();
    void rebuildGroups();

    bool isGroupHidden(const char* name) const;
    bool isGroupExcluded(const char* name) const;

    const Vector<GuiInspectorGroup*>& getGroups() const { return mGroups; }
    /// The first group that shows a field of that name; the field is returned through field.
    GuiInspectorField* findField(const char* fieldName) const;

    /// An awake inspector under "GuiGroup" that inspects object; null when none.
    static GuiInspector* findInspectorOf(SimObject* object);

    /// Raises a script method on the inspector for its rows.
    void raiseCallback(const char* name, std::initializer_list<const char*> args = {})
    {
        raiseScriptCallback(name, args);
    }

protected:
    /// Lists a registered group last and makes it a child.
    void adoptGroup(GuiInspectorGroup* group);

private:
    /// Point of an event in this control's coordinates.
    Point2I localPoint(const Point2I& screenPoint) const;
    void dropGroup(GuiInspectorGroup* group);
    GuiInspectorGroup* makeGroup(const char* caption, bool headerless);
    /// The read-only "id" and "Source Class" rows of the one target.
    void addCustomRows(GuiInspectorGroup* group, SimObject* target);

    Vector<GuiInspectorGroup*> mGroups;
    Vector<WeakRefPtr<SimObject>> mTargets;
    float mDividerPos = 0.35f;
    std::int32_t mDividerMargin = 5;
    bool mOverDivider = false;
    bool mMovingDivider = false;
    bool mRaisingClear = false;
    WeakRefPtr<GuiInspectorField> mHighlightedField;
    String mGroupFilters;
    bool mShowCustomFields = true;
};

extern std::int32_t TypeGuiInspectorRef;
