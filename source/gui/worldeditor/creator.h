// CreatorTree: the object creator's list of named groups and items, one row
// per visible node. Scripts add groups and items (an item carries the text
// of what to create), the user opens and closes groups and picks one node,
// and scripts read back the picked node, its name and its value. A press
// that picks a node holds the mouse to its release, which runs the command
// wherever it lands (a pick dragged into a view is dropped there).
//
// Contract: main thread only. Ids that name no node answer -1, false or an
// empty text; nothing is ever added under an item.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/str.h"
#include "gui/core/guiArrayCtrl.h"

class CreatorTree : public GuiArrayCtrl
{
    using Parent = GuiArrayCtrl;

public:
    static ConcreteClassRep<CreatorTree> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }

    struct Node
    {
        enum Bits : std::uint32_t
        {
            IsGroup = 1,
            IsOpen = 2,
            IsPicked = 4,
            IsTop = 8,
        };

        std::uint32_t bits = 0;
        std::int32_t id = 0;
        std::int32_t depth = 0;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        // Kept as the script gave them: a text interned without regard to
        // case would come back, and be drawn, in whatever case it was
        // first interned elsewhere in the program.
        String name;
        String value;
        bool hasName = false;
        bool hasValue = false;

        bool isGroup() const { return bits & IsGroup; }
        bool isOpen() const { return bits & IsOpen; }
        bool isPicked() const { return bits & IsPicked; }
        /// Opening opens the parents first; closing closes the children
        /// first and unpicks; the top node never closes.
        void setOpen(bool open);
        void setPicked(bool picked);
        Node* lookup(std::int32_t nodeId);
        bool isLastSibling() const;
        bool containsItem() const;
        /// Depth first, through closed groups too; -1 when none is picked.
        std::int32_t firstPickedId() const;
    };

    CreatorTree();
    ~CreatorTree() override;

    /// Null (the id stays used) when the parent is an item.
    Node* makeNode(const char* name, const char* value, bool isGroup, Node* parent);
    Node* nodeById(std::int32_t nodeId) { return mTopNode->lookup(nodeId); }
    /// Deletes every node; ids start again at 1.
    void clear() override;
    /// Lays out the rows of the open groups again and unpicks them.
    void rebuildRows();

    /// The group's child of that name (any case), else a new group; -1 when
    /// the id names no group.
    std::int32_t addGroup(std::int32_t groupId, const char* name);
    std::int32_t addItem(std::int32_t groupId, const char* name, const char* value);
    std::int32_t getSelected() const { return mTopNode->firstPickedId(); }
    static bool fileNameMatch(const char* world, const char* type, const char* fileName);

    bool onWake() override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent&) override {}
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver) override;

    std::int32_t getIndentStep() const { return mIndentStep; }
    const std::vector<Node*>& getRowNodes() const { return mRowNodes; }

private:
    void makeTopNode();
    void appendVisibleChildren(Node* node, std::int32_t depth);

    std::int32_t mNextId = 0;
    std::unique_ptr<Node> mTopNode;
    std::vector<Node*> mRowNodes;
    // Set from construction so rows laid out before the first wake measure
    // the same indentation the wake uses.
    std::int32_t mIndentStep = 11;
    std::int32_t mWidestRow = 0;
    std::int32_t mTextGap = 5;
};
