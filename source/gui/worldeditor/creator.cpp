// The creator tree: its nodes, the visible rows, the mouse and the drawing.
#include "gui/worldeditor/creator.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"

namespace
{
// The same text goes to the console class below and to the engine type in staticGetType, so both
// describe the class alike.
constexpr const char* kCreatorTreeDoc =
    "@brief Creator tree from old editor.  Not used in current editor.\n\n@internal";
// The connector lines in renderCell use literal offsets that fit this height: an ancestor's line
// ends at offset.y + 11. Changing the height alone leaves gaps or overlaps between rows.
constexpr std::int32_t kCreatorRowHeight = 11;

// Null, empty and non-numeric text all give 0, which is the top node's id, so a script can pass ""
// to address the root. Parsing stops at the first non-digit: "12abc" gives 12.
std::int32_t creatorNodeId(const char* text)
{
    return text && *text ? std::int32_t(std::strtol(text, nullptr, 10)) : 0;
}
} // namespace

ConcreteClassRep<CreatorTree> CreatorTree::sClassRep("CreatorTree", "TypeCreatorTree",
                                                     &GuiArrayCtrl::sClassRep, "Gui Editor", kCreatorTreeDoc);
std::int32_t TypeCreatorTreeRef = -1;
namespace
{
SimObjectRefConsoleBaseType<CreatorTree> gTypeCreatorTreeRef(&TypeCreatorTreeRef, "TypeCreatorTreeRef");
} // namespace

const EngineTypeInfo* CreatorTree::staticGetType()
{
    // Built on the first call. The last argument asks for GuiArrayCtrl's type, so the parent's
    // type exists before this one is constructed.
    static EngineAPI::Lasting<EngineClassTypeInfo<CreatorTree, _Private::_ConcreteClassBase<CreatorTree>>>
        sType("CreatorTree", &EngineExportScope::root(), kCreatorTreeDoc, GuiArrayCtrl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CreatorTree::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(CreatorTree);
ENGINE_EXPORT_STATIC_GET_TYPE(CreatorTree);

// ---- Nodes --------------------------------------------------------------------------

void CreatorTree::Node::setOpen(bool open)
{
    if (open)
    {
        // The recursion climbs to the top node, so a node opened deep in the tree has no closed
        // group left above it.
        if (parent)
            parent->setOpen(true);
        bits |= IsOpen;
        return;
    }
    // The top node has no row that could be clicked to open it again; closed, it would hide the
    // whole tree.
    if (bits & IsTop)
        return;
    // Closing the whole subtree also drops a pick hidden inside it, which rebuildRows would miss
    // because it unpicks visible rows only. A group opened again therefore shows its subgroups
    // closed.
    if (isGroup())
        for (const std::unique_ptr<Node>& child : children)
            child->setOpen(false);
    bits &= ~(IsOpen | IsPicked);
}

void CreatorTree::Node::setPicked(bool picked)
{
    if (picked)
        bits |= IsPicked;
    else
        bits &= ~IsPicked;
}

// Depth first from this node, itself included. Ids are unique between two clears, so the first
// match is the only one.
CreatorTree::Node* CreatorTree::Node::lookup(std::int32_t nodeId)
{
    if (id == nodeId)
        return this;
    if (!isGroup())
        return nullptr;
    for (const std::unique_ptr<Node>& child : children)
        if (Node* found = child->lookup(nodeId))
            return found;
    return nullptr;
}

// False for the top node, which has no parent.
bool CreatorTree::Node::isLastSibling() const
{
    return parent && !parent->children.empty() && parent->children.back().get() == this;
}

// Looks through all levels below, so a group holding nothing but empty groups answers false.
bool CreatorTree::Node::containsItem() const
{
    for (const std::unique_ptr<Node>& child : children)
        if (!child->isGroup() || child->containsItem())
            return true;
    return false;
}

// Tests the nodes below this one but not the node itself, so a call on the top node never answers
// 0.
std::int32_t CreatorTree::Node::firstPickedId() const
{
    for (const std::unique_ptr<Node>& child : children)
    {
        if (child->isPicked())
            return child->id;
        if (const std::int32_t below = child->firstPickedId(); below != -1)
            return below;
    }
    return -1;
}

// ---- The tree -----------------------------------------------------------------------

CreatorTree::CreatorTree()
{
    // nodeById and getSelected dereference mTopNode unchecked, so it must exist from construction
    // on.
    makeTopNode();
    setGridSize(Point2I(1, 0));
}

CreatorTree::~CreatorTree() = default;

void CreatorTree::makeTopNode()
{
    // With no parent, makeNode hands over ownership, which mTopNode takes here. The id is 0
    // because mNextId is 0 both at construction and in clear.
    mTopNode.reset(makeNode(nullptr, nullptr, true, nullptr));
    mTopNode->bits |= Node::IsOpen | Node::IsTop;
}

CreatorTree::Node* CreatorTree::makeNode(const char* name, const char* value, bool isGroup, Node* parent)
{
    auto node = std::make_unique<Node>();
    node->id = mNextId++;
    if (name)
    {
        node->name = name;
        node->hasName = true;
    }
    if (value)
    {
        node->value = value;
        node->hasValue = true;
    }
    if (isGroup)
        node->bits |= Node::IsGroup;
    // The caller owns a node returned from here; one returned at the end belongs to its parent.
    if (!parent)
        return node.release();
    // The new node is destroyed on this return, but mNextId has already moved on.
    if (!parent->isGroup())
        return nullptr;
    node->parent = parent;
    parent->children.push_back(std::move(node));
    // The pointer stays good when the children vector grows, since the vector moves the owning
    // pointers and not the nodes.
    return parent->children.back().get();
}

void CreatorTree::clear()
{
    // The rows are bare pointers into the tree, so they go before the nodes they point to.
    mRowNodes.clear();
    mTopNode.reset();
    // Must precede makeTopNode, so that the new top node gets id 0 again.
    mNextId = 0;
    makeTopNode();
    setGridSize(Point2I(1, 0));
}

void CreatorTree::rebuildRows()
{
    // Starts from zero so that the column can shrink after a wide group is closed.
    mWidestRow = 0;
    mRowNodes.clear();
    appendVisibleChildren(mTopNode.get(), 0);
    setCellSize(Point2I(mWidestRow + 1, kCreatorRowHeight));
    setGridSize(Point2I(1, std::int32_t(mRowNodes.size())));
}

// Parents come before their children, and a node's index in mRowNodes is its grid row. The mouse
// and drawing code rely on that match and on the depth stored here.
void CreatorTree::appendVisibleChildren(Node* node, std::int32_t depth)
{
    if (!node->isOpen())
        return;
    GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
    for (const std::unique_ptr<Node>& child : node->children)
    {
        child->depth = depth;
        child->setPicked(false);
        mRowNodes.push_back(child.get());
        if (font && child->hasName)
        {
            // Mirrors the text position in renderCell. At depth 1, a 40 pixel name needs 40 + 11 *
            // 2 + 5 = 67, which makes the cell 68 wide if it is the widest.
            const std::int32_t width =
                std::int32_t(font->measureText(child->name.c_str())) + mIndentStep * (depth + 1) + mTextGap;
            if (width > mWidestRow)
                mWidestRow = width;
        }
        // Items are never descended into, so an IsOpen bit set on one by a double click changes
        // nothing in the layout.
        if (child->isGroup())
            appendVisibleChildren(child.get(), depth + 1);
    }
}

std::int32_t CreatorTree::addGroup(std::int32_t groupId, const char* name)
{
    Node* group = nodeById(groupId);
    if (!group || !group->isGroup())
        return -1;
    const char* wanted = name ? name : "";
    // Compares direct children only; the same name may exist in another group. A match returns
    // before the rebuild and so keeps the current pick, while a new node clears it.
    for (const std::unique_ptr<Node>& child : group->children)
        if (child->hasName && strcasecmp(child->name.c_str(), wanted) == 0)
            return child->id;
    Node* node = makeNode(name, nullptr, true, group);
    rebuildRows();
    return node ? node->id : -1;
}

std::int32_t CreatorTree::addItem(std::int32_t groupId, const char* name, const char* value)
{
    Node* group = nodeById(groupId);
    if (!group || !group->isGroup())
        return -1;
    // Names are not compared here: adding the same item twice gives two nodes with two ids.
    Node* node = makeNode(name, value, false, group);
    rebuildRows();
    return node ? node->id : -1;
}

// True when fileName starts with the first letter of world followed by type, in any case. With
// "Desert" and "Rock", "drock1" matches: d equals D, then "rock" equals "Rock".
bool CreatorTree::fileNameMatch(const char* world, const char* type, const char* fileName)
{
    if (!world || !type || !fileName)
        return false;
    const std::size_t typeLength = strlen(type);
    // Guarantees a first character and a full type's length after it. An empty world then never
    // matches, as its terminator equals no character of the name.
    if (strlen(fileName) < typeLength + 1)
        return false;
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // casts.
    if (std::toupper(static_cast<unsigned char>(fileName[0])) !=
        std::toupper(static_cast<unsigned char>(world[0])))
        return false;
    return strncasecmp(fileName + 1, type, typeLength) == 0;
}

// ---- GUI ----------------------------------------------------------------------------

bool CreatorTree::onWake()
{
    if (!Parent::onWake())
        return false;
    // Needed before rebuildRows, which measures with it. Rows laid out while there was no font
    // added no width, so the wake lays them out again.
    mIndentStep = 11;
    rebuildRows();
    return true;
}

// The press that picks a node holds the mouse until its release, so that
// the command learns of a pick carried out of the list (and where the
// script finds the pointer then) as well as of a click.
void CreatorTree::onMouseUp(const GuiInputEvent&)
{
    // The mouse is freed first, so the command runs without the lock.
    if (isMouseLocked())
        unlockMouse();
    onAction();
}

void CreatorTree::onMouseDown(const GuiInputEvent& event)
{
    const Point2I local = toLocalCoord(event.mousePoint);
    if (local.x < 0 || mCellSize.x <= 0 || mCellSize.y <= 0)
        return;
    // Division rounds toward zero, so -5 / 11 would name row 0; a negative y is turned into -1 and
    // rejected below.
    const std::int32_t row = local.y < 0 ? -1 : local.y / mCellSize.y;
    const std::int32_t column = local.x / mCellSize.x;
    if (column >= mGridSize.x || row < 0 || row >= mGridSize.y || row >= std::int32_t(mRowNodes.size()))
        return;

    // The node outlives the rebuilds below, which only refill the row list.
    Node* node = mRowNodes[std::size_t(row)];
    const std::int32_t indent = mIndentStep * node->depth;
    bool doubleClick = event.mouseClickCount > 1;
    if (node->isGroup() && !node->children.empty())
    {
        if (local.x < indent)
            return;
        // The open/close box takes one indent step: at depth 2, x from 22 to 33. Clearing
        // doubleClick keeps the second press of a double click from toggling the group twice.
        if (local.x <= indent + mIndentStep)
        {
            node->setOpen(!node->isOpen());
            rebuildRows();
            doubleClick = false;
        }
    }
    if (local.x < indent)
        return;
    if (doubleClick)
        node->setOpen(!node->isOpen());
    // Unpicks every visible row, so the new pick has to be set afterwards; this order leaves a
    // single picked node.
    rebuildRows();
    node->setPicked(true);
    lockMouse();
}

// The pick is read from the node, and the two flags passed in are ignored.
void CreatorTree::renderCell(const Point2I& offset, const Point2I& cell, bool, bool)
{
    if (cell.y < 0 || cell.y >= std::int32_t(mRowNodes.size()) || !mProfile)
        return;
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXDrawHelper* draw = device->getDrawHelper();
    const Node* node = mRowNodes[std::size_t(cell.y)];
    const ColorI& lineColor = mProfile->mFontColors[0];
    const std::int32_t x0 = offset.x + node->depth * mIndentStep + 2;
    const std::int32_t y0 = offset.y + 1;

    if (node->isGroup())
    {
        draw->fillRect(Point2I(x0, y0), Point2I(x0 + 8, y0 + 8), mProfile->mFillColor);
        draw->outlineRect(Point2I(x0, y0), Point2I(x0 + 8, y0 + 8), lineColor);
        // The horizontal bar alone marks an open group; the vertical one added below makes it a
        // plus for a closed group.
        draw->drawLine(Point2I(x0 + 2, y0 + 4), Point2I(x0 + 7, y0 + 4), lineColor);
        if (!node->isOpen())
            draw->drawLine(Point2I(x0 + 4, y0 + 2), Point2I(x0 + 4, y0 + 7), lineColor);
    }
    else
    {
        draw->drawLine(Point2I(x0 + 4, y0 + 4), Point2I(x0 + 9, y0 + 4), lineColor);
        // The last child's line stops at its own branch; the others run on toward the next
        // sibling.
        if (node->isLastSibling())
            draw->drawLine(Point2I(x0 + 4, y0 - 2), Point2I(x0 + 4, y0 + 4), lineColor);
        else
            draw->drawLine(Point2I(x0 + 4, y0 - 6), Point2I(x0 + 4, y0 + 10), lineColor);
    }

    // Stops below the top node, which has no row. An ancestor that is a last sibling has nothing
    // further down to connect to, so its column stays empty. The 6 equals the 2 + 4 used for an
    // item's own line, which keeps the columns aligned.
    for (const Node* ancestor = node->parent; ancestor && ancestor->parent; ancestor = ancestor->parent)
        if (!ancestor->isLastSibling())
        {
            const std::int32_t x = offset.x + ancestor->depth * mIndentStep + 6;
            draw->drawLine(Point2I(x, offset.y - 2), Point2I(x, offset.y + 11), lineColor);
        }

    // A pick wins over the rest; then items are dark blue, groups with an item at any level below
    // dark red, and groups without one keep the profile's first colour.
    ColorI textColor = mProfile->mFontColors[0];
    if (node->isPicked())
        textColor = mProfile->mFontColors[1];
    else if (!node->isGroup())
        textColor = ColorI(0, 0, 128, 255);
    else if (node->containsItem())
        textColor = ColorI(128, 0, 0, 255);
    draw->setModulationColor(textColor);
    if (GFont* font = mProfile->mFont.getPointer(); font && node->hasName)
        (void)draw->drawText(font, Point2I(offset.x + (node->depth + 1) * mIndentStep + mTextGap, offset.y),
                             node->name.c_str());
}

// ---- Script methods -----------------------------------------------------------------

ConsoleMethod(CreatorTree, addGroup, std::int32_t, 5, 5, "(string group, string name, string value)")
{
    CreatorTree* self = dynamic_cast<CreatorTree*>(object);
    return self ? self->addGroup(creatorNodeId(argv[2].getText()), argv[3].getText()) : -1;
}

ConsoleMethod(CreatorTree, addItem, std::int32_t, 5, 5, "(Node group, string name, string value)")
{
    CreatorTree* self = dynamic_cast<CreatorTree*>(object);
    return self ? self->addItem(creatorNodeId(argv[2].getText()), argv[3].getText(), argv[4].getText()) : -1;
}

ConsoleMethod(CreatorTree, fileNameMatch, bool, 5, 5, "(string world, string type, string filename)")
{
    return CreatorTree::fileNameMatch(argv[2].getText(), argv[3].getText(), argv[4].getText());
}

ConsoleMethod(CreatorTree, getSelected, std::int32_t, 2, 2, "Return a handle to the currently selected item.")
{
    CreatorTree* self = dynamic_cast<CreatorTree*>(object);
    return self ? self->getSelected() : -1;
}

ConsoleMethod(CreatorTree, isGroup, bool, 3, 3, "(Group g)")
{
    CreatorTree* self = dynamic_cast<CreatorTree*>(object);
    // An unknown id and an item both answer false; 0 or empty text answers true, being the top
    // group.
    CreatorTree::Node* node = self ? self->nodeById(creatorNodeId(argv[2].getText())) : nullptr;
    return node && node->isGroup();
}

ConsoleMethod(CreatorTree, getName, const char*, 3, 3, "(Node item)")
{
    CreatorTree* self = dynamic_cast<CreatorTree*>(object);
    CreatorTree::Node* node = self ? self->nodeById(creatorNodeId(argv[2].getText())) : nullptr;
    // Returns a copy, since the node's own text is gone after a clear.
    return node && node->hasName ? Con::copyToScratchText(node->name.c_str()) : "";
}

ConsoleMethod(CreatorTree, getValue, const char*, 3, 3, "(Node n)")
{
    CreatorTree* self = dynamic_cast<CreatorTree*>(object);
    CreatorTree::Node* node = self ? self->nodeById(creatorNodeId(argv[2].getText())) : nullptr;
    return node && node->hasValue ? Con::copyToScratchText(node->value.c_str()) : "";
}

ConsoleMethod(CreatorTree, clear, void, 2, 2, "Clear the tree.")
{
    if (CreatorTree* self = dynamic_cast<CreatorTree*>(object))
        self->clear();
}

ConsoleMethod(CreatorTree, getParent, std::int32_t, 3, 3, "(Node n)")
{
    CreatorTree* self = dynamic_cast<CreatorTree*>(object);
    CreatorTree::Node* node = self ? self->nodeById(creatorNodeId(argv[2].getText())) : nullptr;
    // A node directly under the root answers 0, the root itself -1.
    return node && node->parent ? node->parent->id : -1;
}
