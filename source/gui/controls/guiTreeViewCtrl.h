// GuiTreeViewCtrl: a hierarchy of items shown as indented rows, one cell of
// its array control per visible row. Items are either plain (their own text,
// value and images, built by script) or object items that mirror a SimObject
// and, for sets, the set's members. The control keeps the item table with id
// reuse, the visible rows under an optional filter, a selection kept both as
// items and as ids (so it survives rebuilds) and the script callbacks.
//
// The code is split by facet: items and the visible rows
// (guiTreeViewItems.cpp), selection (guiTreeViewSelection.cpp), object
// hierarchies (guiTreeViewObjects.cpp), the class record, callbacks and
// script methods (guiTreeViewScript.cpp), mouse, keys and drag and drop
// (guiTreeViewInput.cpp), drawing and tooltips (guiTreeViewRender.cpp) and
// the rename field (guiTreeViewRename.cpp).
//
// Contract: main thread only. Invalid ids are refused with an error line and
// a zero answer; nothing is changed then. A table holds at most 32,767
// records: a further insert is refused. Object items hold weak references:
// an item whose object is gone disappears at the next rebuild, and its
// children's objects are left alone.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/util/str.h"
#include "gfx/gfxTextureObject.h"
#include "gui/core/guiArrayCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/controls/guiTextEditCtrl.h"

class GFont;
class SimGroup;

class GuiTreeViewCtrl : public GuiArrayCtrl
{
    using Parent = GuiArrayCtrl;

public:
    static ConcreteClassRep<GuiTreeViewCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    static constexpr std::int32_t MaxRecords = 32767;
    static constexpr std::int32_t IconCount = 32;

    /// One row of the tree. Records are owned by the control's table and
    /// reused by id; links point at records of the same control.
    struct Item
    {
        enum Flag : std::uint32_t
        {
            IsSelected = 0x1,
            IsExpanded = 0x2,
            IsMarked = 0x4,
            FilteredOut = 0x8,
            HoverImage = 0x10,
            HoverText = 0x20,
            HoverIcon = 0x40,
            InspectorData = 0x80,
            VirtualParent = 0x100,
            SeenInSync = 0x200,
            LabelObjectId = 0x400,
            LabelClassName = 0x800,
            LabelObjectName = 0x1000,
            LabelInternalName = 0x2000,
            LabelClassForUnnamed = 0x4000,
            LabelDefault = LabelObjectId | LabelClassName | LabelObjectName | LabelInternalName,
        };

        GuiTreeViewCtrl* owner = nullptr;
        std::uint32_t flags = 0;
        SimObjectPtr<GuiControlProfile> profileRef;
        std::int16_t id = -1;
        std::uint16_t depth = 0;
        Item* parent = nullptr;
        Item* firstChild = nullptr;
        Item* nextSibling = nullptr;
        Item* prevSibling = nullptr;
        String tooltip;
        std::int32_t iconIndex = -1;
        std::int32_t textWidth = 0;
        std::int8_t normalImage = 7;
        std::int8_t expandedImage = 3;
        InternedString text;
        InternedString value;
        SimObjectPtr<SimObject> object;
        /// The set whose change signal this record listens to; raw so that it
        /// can be left while the set is being deleted.
        WeakRefPtr<SimSet> listenedSet;

        bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
        void set(std::uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
        bool isInspector() const { return has(InspectorData); }

        void setText(InternedString newText);
        void setValue(InternedString newValue);
        /// Null (after the kind error) for object items.
        const char* getText() const;
        const char* getValue() const;
        void setNormalImage(std::int8_t image);
        void setExpandedImage(std::int8_t image);
        std::int8_t getNormalImage() const;
        std::int8_t getExpandedImage() const;
        void setObject(SimObject* newObject);
        /// Null (after the kind error) for plain items.
        SimObject* getObject() const;
        /// The object of an object item, without the kind error for plain ones.
        SimObject* liveObject() const { return isInspector() ? object.getPointer() : nullptr; }
        /// The id callbacks receive: the live object's id, else the item id.
        std::int32_t itemOrObjectId() const;

        bool isParent() const;
        bool isExpanded() const;
        void setExpandedState(bool expanded);
        void setVirtualParent(bool on) { set(VirtualParent, on); }

        /// Writes the label, cut to size - 1 characters, and answers its length.
        std::uint32_t composeLabel(char* buffer, std::uint32_t size) const;
        /// The length composeLabel writes into a large enough buffer.
        std::uint32_t labelLength() const;
        std::int32_t labelWidth(GFont* font) const;
        /// An object item whose owner defines "GetTooltip" + the object's class.
        bool hasTooltipMethod() const;
        /// The label, then "\n" and that method's answer when there is one.
        void composeInspectorTooltip(char (&buffer)[2048]) const;

        Item* findChildByText(const char* childText) const;
        Item* findChildByObject(const SimObject* shown) const;

    private:
        /// True, after the kind error naming the action, for the other kind.
        bool refusedAsInspector(const char* action) const;
        bool refusedAsPlain(const char* action) const;
        void refreshWidth();
        void stopListening();
        void onSetChanged(SimSet::SetModification, SimSet*, SimObject*);
        friend class GuiTreeViewCtrl;
    };

    enum TreeFlag : std::uint32_t
    {
        RebuildPending = 0x1,
        EditAllowed = 0x4,
        BuildingVisible = 0x10,
    };

    GuiTreeViewCtrl();
    ~GuiTreeViewCtrl() override;

    bool onAdd() override;
    bool onWake() override;
    void onSleep() override;
    void beforeRender() override;

    // ---- Items (guiTreeViewItems.cpp) ------------------------------------------

    /// Null for an id outside 1..table size or a released entry.
    Item* itemById(std::int32_t id) const;
    /// Null when the table is full.
    Item* allocateItem(std::int32_t iconIndex);
    Item* itemForObject(const SimObject* shown) const;
    void sortSiblings(Item*& head, bool caseSensitive, bool recursive, bool parentsFirst);
    void releaseItem(Item* item, bool deleteObject);
    /// Releases item, its next siblings up to stop and all their descendants,
    /// children before their parents.
    void releaseSubtree(Item* item, Item* stop, bool deleteObjects);
    /// The item after at in a depth-first walk of root's descendants; null at
    /// the end. The walks go without recursion: a chain may be as deep as
    /// the table is long.
    static Item* nextBelow(const Item* at, const Item* root);
    void clearAllItems();

    std::int32_t insertItem(std::int32_t parentId, const char* text, const char* value, const char* icon,
                            std::int32_t normalImage, std::int32_t expandedImage);
    bool removeItem(std::int32_t id, bool deleteObjects);
    void removeAllChildren(std::int32_t id);
    void moveItemUp(std::int32_t id);
    void moveItemDown(std::int32_t id);
    bool setItemExpanded(std::int32_t id, bool expand);
    bool editItem(std::int32_t id, const char* newText, const char* newValue);
    bool markItem(std::int32_t id, bool mark);
    void buildVisibleTree(bool force);
    bool scrollVisible(Item* item);
    bool buildIconTable(const char* icons);
    void setFilterText(const char* pattern);
    void clearFilterText() { setFilterText(""); }
    const String& getFilterText() const { return mFilterText; }

    Item* firstRootItem() const { return mFirstRoot; }
    std::int32_t getItemCount() const { return mItemCount; }
    std::int32_t tableSize() const { return static_cast<std::int32_t>(mItemTable.size()); }
    const std::vector<Item*>& visibleItems() const { return mVisibleItems; }
    bool isRebuildPending() const { return (mTreeFlags & RebuildPending) != 0; }
    void markRebuild() { mTreeFlags |= RebuildPending; }
    bool isEditAllowed() const { return (mTreeFlags & EditAllowed) != 0; }
    const GFXTexHandle& icon(std::int32_t index) const { return mIconTable[index]; }
    bool isDebugTrace() const { return mDebugTrace; }
    void setDebugTrace(bool on) { mDebugTrace = on; }

    // ---- Selection (guiTreeViewSelection.cpp) ----------------------------------

    void addSelection(std::int32_t id, bool scroll, bool isLast);
    bool removeSelection(std::int32_t id);
    void clearSelection();
    bool setItemSelected(std::int32_t id, bool select);
    void restoreSelection();
    bool isItemSelected(std::int32_t id) const;
    /// -1 outside the list.
    std::int32_t getSelectedItem(std::int32_t index) const;
    std::int32_t selectedCount() const { return static_cast<std::int32_t>(mSelectedItems.size()); }
    void deleteSelection();
    void lockSelection(bool lock);
    void hideSelection(bool hide);
    void toggleLockSelection();
    void toggleHideSelection();
    const std::vector<Item*>& selectedItems() const { return mSelectedItems; }
    const std::vector<std::int32_t>& selectedIds() const { return mSelectedIds; }
    std::int32_t lastSelectedId() const { return mLastSelectedId; }

    // ---- Object hierarchies (guiTreeViewObjects.cpp) ---------------------------

    Item* showObjectTree(SimObject* shown, bool okToEdit);
    /// 0 when the table is full.
    std::int32_t insertObject(std::int32_t parentId, SimObject* shown, bool okToEdit);
    Item* addObjectItem(Item* parent, SimObject* shown);
    Item* resolveItemOrObject(std::int32_t id, bool expandParents);
    void expandAncestors(SimObject* shown);
    bool subtreeLacksObject(const Item* item, const SimObject* shown) const;
    SimSet* nearestInspectorSet(const Item* item) const;
    /// Removes the member so that the others keep their order.
    static void detachFromSet(SimSet* set, SimObject* member);
    /// Moves the objects of the object items from first on, down through plain
    /// items but not into object items, from oldSet to newSet; the walk ends
    /// at top's next sibling. Nothing moves without both sets.
    void transferSubtreeObjects(Item* first, Item* top, SimSet* oldSet, SimSet* newSet);

    // ---- Callback raisers and hooks, in slot order (guiTreeViewScript.cpp) -----

    virtual bool callOnDeleteObject(SimObject* shown);
    virtual bool callIsValidDragTarget(std::int32_t id, const char* value);
    virtual void callOnDefineIcons();
    virtual void callOnAddGroupSelected(SimGroup* group);
    virtual void callOnAddSelection(std::int32_t itemOrObjectId, bool isLastSelection);
    virtual void callOnSelect(std::int32_t itemOrObjectId);
    virtual void callOnInspect(std::int32_t itemOrObjectId);
    virtual void callOnRemoveSelection(std::int32_t itemOrObjectId);
    virtual void callOnUnselect(std::int32_t itemOrObjectId);
    virtual void callOnDeleteSelection();
    virtual void callOnObjectDeleteCompleted();
    virtual void callOnKeyDown(std::int32_t modifier, std::int32_t keyCode);
    virtual void callOnMouseUp(std::int32_t hitItemId, std::int32_t mouseClickCount);
    virtual void callOnMouseDragged();
    virtual void callOnRightMouseDown(std::int32_t itemId, const Point2I& mousePos, SimObject* shown);
    virtual void callOnRightMouseUp(std::int32_t itemId, const Point2I& mousePos, SimObject* shown);
    virtual void callOnBeginReparenting();
    virtual void callOnEndReparenting();
    virtual void callOnReparent(std::int32_t itemOrObjectId, std::int32_t oldParentId,
                                std::int32_t newParentId);
    virtual void callOnDragDropped();
    virtual void callOnAddMultipleSelectionBegin();
    virtual void callOnAddMultipleSelectionEnd();
    virtual bool callCanRenameObject(SimObject* shown);
    virtual bool callHandleRenameObject(const char* newName, SimObject* shown);
    virtual void callOnClearSelection();

    virtual bool syncInspectorChildren(Item* item, bool force);
    /// A derived tree fills a virtual parent's children here.
    virtual bool onVirtualParentExpand(Item* item) { return true; }
    virtual bool onVirtualParentClose(Item* item) { return true; }
    virtual void afterItemSelected(Item* item);
    virtual bool afterItemUnselected(Item* item);
    virtual void afterClearSelection() {}
    virtual bool acceptsSelection(Item* item) { return true; }

    // ---- Input: mouse, keys, drag and drop (guiTreeViewInput.cpp) -------------

    enum HitZone : std::uint32_t
    {
        HitIndent = 0x1,
        HitImage = 0x2,
        HitIcon = 0x4,
        HitText = 0x8,
        HitRow = 0x10,
    };
    enum DropMode : std::int32_t
    {
        DropOnto = 0,
        DropAbove = 1,
        DropBelow = 2,
    };

    /// True on a listed row; item and zone bits describe what lies under the point.
    bool hitTestRow(const Point2I& canvasPoint, Item*& item, std::uint32_t& zones);
    virtual bool checkDragTarget(Item* item);
    DropMode dropMode() const { return mDragMidPoint; }
    bool isDragging() const { return mDragging; }

    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onMiddleMouseDown(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    // ---- Drawing and tooltips (guiTreeViewRender.cpp) -------------------------

    std::int32_t iconStripWidth(const Item* item) const;
    /// Width of the profile's bitmap-array image; 0 outside the array.
    std::int32_t arrayImageWidth(std::int32_t image) const;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver) override;
    bool renderRowTooltip(const Point2I& hoverPos, const Point2I& cursorPos, const char* text);

    // ---- Rename field (guiTreeViewRename.cpp) ---------------------------------

    void showItemRenameCtrl(Item* item);
    void onRenameValidate();
    void cancelRename();
    Item* renamingItem() const { return mRenamingItem; }
    GuiTextEditCtrl* renameCtrl() const { return mRenameCtrl.getPointer(); }

protected:
    // Fields, in their registration order.
    std::int32_t mTabSize = 16;
    std::int32_t mTextOffset = 2;
    bool mFullRowSelect = false;
    std::int32_t mItemHeight = 20;
    bool mDestroyOnSleep = true;
    bool mSupportMouseDragging = true;
    bool mMultipleSelections = true;
    bool mDeleteObjectAllowed = true;
    bool mDragToItemAllowed = true;
    bool mClearAllOnSingleSelection = true;
    bool mShowRoot = true;
    bool mUseInspectorTooltips = false;
    bool mTooltipOnWidthOnly = false;
    bool mShowObjectIds = true;
    bool mShowClassNames = true;
    bool mShowObjectNames = true;
    bool mShowInternalNames = true;
    bool mShowClassNameForUnnamed = false;
    bool mCompareToObjectId = true;
    bool mCanRenameObjects = true;
    bool mRenameInternal = false;

private:
    /// Visits one item of the build; true when its children are visited.
    bool collectVisible(Item* item, std::uint32_t depth, bool force);
    void sortOneList(Item*& head, bool caseSensitive, bool parentsFirst);
    /// Exchanges item with its next sibling, keeping the parent's and the
    /// tree's first links on the first of the two.
    void swapWithNext(Item* item);
    void appendChild(Item* parent, Item* item);
    /// addObjectItem with the parent's last child known (null: none).
    Item* addObjectItemAfter(Item* parent, Item* tail, SimObject* shown);
    void freeRecords();
    /// The label when it contains the filter text (ignoring case).
    bool labelMatchesFilter(const Item* item) const;
    bool isSelectedKey(std::int32_t key) const;
    void applyPresets();
    /// The expand image index a row shows (bitmap array), as the visible build picks it.
    std::int32_t expandImageOf(const Item* item) const;
    /// Clears the hover bits of the item on a row; nothing for a row off the list.
    void clearRowHover(std::int32_t row);
    void setHoverByZone(Item* item, std::uint32_t zones);
    void dropSelection(const GuiInputEvent& event);
    void moveDroppedItem(Item* item, Item* target);
    /// Alt+arrow moves; true when handled.
    bool moveByKey(Item* item, std::uint32_t keyCode);
    bool navigateByKey(Item* item, const GuiInputEvent& event);
    void selectOnly(Item* item);
    /// Takes the item out of its sibling list (parent's and tree's first links kept right).
    void unlinkItem(Item* item);
    /// Puts item right after `after` among after's siblings.
    void linkAfter(Item* item, Item* after);
    void linkFirstChild(Item* item, Item* parent);
    /// Moves item's object (or a plain item's subtree objects) from oldSet to
    /// newSet, placed by the item's place among its new siblings (before the
    /// next sibling's object, or last).
    void moveObjectsWithItem(Item* item, SimSet* oldSet, SimSet* newSet, bool parentChanged,
                             bool skipPlainSiblings);
    void deleteRenameCtrlIfIdle();

    // Input state.
    Point2I mMouseDownPoint{0, 0};
    bool mDragging = false;
    bool mClickedWasSelected = false;
    Item* mClickedItem = nullptr;
    Item* mRenameCandidate = nullptr;
    Item* mRenamingItem = nullptr;
    SimObjectPtr<GuiTextEditCtrl> mRenameCtrl;
    std::int32_t mCurrentDragCell = 0;
    std::int32_t mPreviousDragRow = -1;
    DropMode mDragMidPoint = DropOnto;

    /// A sibling list the build is walking: the next item to visit and the
    /// parent (with its id, to see that it is still there).
    struct BuildFrame
    {
        Item* next;
        std::uint32_t depth;
        Item* parent;
        std::int32_t parentId;
    };
    /// Kept between builds, so that a build allocates nothing.
    std::vector<BuildFrame> mBuildFrames;

    std::vector<Item*> mItemTable;
    Item* mFreeItems = nullptr;
    std::int32_t mItemCount = 0;
    Item* mFirstRoot = nullptr;
    std::vector<Item*> mVisibleItems;
    std::vector<Item*> mSelectedItems;
    std::vector<std::int32_t> mSelectedIds;
    std::int32_t mLastSelectedId = 0;
    std::uint32_t mTreeFlags = RebuildPending;
    std::int32_t mMaxRowWidth = 0;
    GFXTexHandle mIconTable[IconCount];
    String mFilterText;
    bool mDebugTrace = false;
};
