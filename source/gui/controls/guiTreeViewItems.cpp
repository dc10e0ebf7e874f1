// The tree's item records and table, its structural edits and the visible
// rows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <strings.h>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptNumbers.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/strings/stringFunctions.h"
#include "core/strings/stringTable.h"
#include "core/strings/unicode.h"
#include "gfx/gFont.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/controls/guiTreeViewCtrl.h"

using TreeViewItem = GuiTreeViewCtrl::Item;

namespace treeViewItems
{
// Labels are measured and filtered at most this long; longer ones are cut.
constexpr std::uint32_t kFilterLabelSize = 2048;
// Counts the terminator, so two labels that agree in their first 1023 bytes compare as equal in a
// sort.
constexpr std::uint32_t kSortLabelSize = 1024;

/// Appends text to the label being composed, never past the buffer's end.
struct LabelWriter
{
    char* buffer;
    std::uint32_t size;
    std::uint32_t length = 0;

    // Keeps the buffer terminated after each call, so text can be added piecewise. With size 4,
    // appending "abcd" stores "abc" and the terminator; later appends change nothing.
    void append(const char* text)
    {
        // Even the terminator has no room in a buffer of size 0, so the write at the end must not
        // be reached.
        if (size == 0)
            return;
        while (*text && length + 1 < size)
            buffer[length++] = *text++;
        buffer[length] = '\0';
    }
};

// A null string and an empty one both count as no text, which makes an object with an empty name
// be treated as unnamed by the label code.
bool hasText(InternedString text)
{
    return !text.isNull() && text.c_str()[0] != '\0';
}

const char* textOrEmpty(InternedString text)
{
    return text.isNull() ? "" : text.c_str();
}
} // namespace treeViewItems
using namespace treeViewItems;

// ---- TreeViewItem records --------------------------------------------------------------------

void TreeViewItem::refreshWidth()
{
    GuiControlProfile* profile = profileRef.getPointer();
    textWidth = labelWidth(profile ? profile->mFont.getPointer() : nullptr);
}

// Returns true when the action must not go on, after logging it. Callers test it first and leave
// at once, since text, value and images belong to plain items while an inspector item draws its
// label from its object.
bool TreeViewItem::refusedAsInspector(const char* action) const
{
    if (!isInspector())
        return false;
    Con::errorLine("Tried to %s for item %d, which is InspectorData!", action, id);
    return true;
}

// The mirror of refusedAsInspector: true means the item is plain and has no object to set or read.
bool TreeViewItem::refusedAsPlain(const char* action) const
{
    if (isInspector())
        return false;
    Con::errorLine("Tried to %s for item %d, which is not InspectorData!", action, id);
    return true;
}

void TreeViewItem::setText(InternedString newText)
{
    if (refusedAsInspector("set text"))
        return;
    text = newText;
    refreshWidth();
}

void TreeViewItem::setValue(InternedString newValue)
{
    if (refusedAsInspector("set value"))
        return;
    value = newValue;
    refreshWidth();
}

// Null means the item was refused as an inspector item; a plain item without text gives an empty
// string, so callers can tell the two apart.
const char* TreeViewItem::getText() const
{
    if (refusedAsInspector("get the text"))
        return nullptr;
    return textOrEmpty(text);
}

const char* TreeViewItem::getValue() const
{
    if (refusedAsInspector("get the value"))
        return nullptr;
    return textOrEmpty(value);
}

void TreeViewItem::setNormalImage(std::int8_t image)
{
    if (isInspector())
    {
        Con::errorLine("Tried to set normal image %d for item %d, which is InspectorData!", image, id);
        return;
    }
    normalImage = image;
}

void TreeViewItem::setExpandedImage(std::int8_t image)
{
    if (isInspector())
    {
        Con::errorLine("Tried to set expanded image %d for item %d, which is InspectorData!", image, id);
        return;
    }
    expandedImage = image;
}

// The 0 returned for an inspector item is also a valid image index, so the result does not reveal
// the refusal. Row building picks an inspector item's image by itself and does not come through
// here.
std::int8_t TreeViewItem::getNormalImage() const
{
    if (refusedAsInspector("get the normal image"))
        return 0;
    return normalImage;
}

std::int8_t TreeViewItem::getExpandedImage() const
{
    if (refusedAsInspector("get the expanded image"))
        return 0;
    return expandedImage;
}

// Must run before the record is deleted, reused or given another object: the set's signal holds a
// delegate bound to this record and would otherwise call into it later. Removal builds the same
// method and instance pair that setObject subscribed.
void TreeViewItem::stopListening()
{
    // The raw pointer: a set that is being deleted still holds the link.
    if (SimSet* set = listenedSet.getPointer())
        set->getSetModificationSignal().removeDelegate(
            SimSet::SetModificationSignal::DelegateSig::fromMethod<&TreeViewItem::onSetChanged>(this));
    listenedSet.release();
}

void TreeViewItem::onSetChanged(SimSet::SetModification, SimSet*, SimObject*)
{
    // Just requests a rebuild. The child records are left alone while the set is still sending its
    // notification, and the next build brings them in line.
    owner->markRebuild();
}

void TreeViewItem::setObject(SimObject* newObject)
{
    if (refusedAsPlain("set the object"))
        return;
    // Drops the subscription to the previous object's set first; listenedSet holds one link, so
    // after it is overwritten the old set could no longer be found.
    stopListening();
    object = newObject;
    // The cast gives null for a null object and for one that is not a set; such items listen to
    // nothing.
    if (auto* set = dynamic_cast<SimSet*>(newObject))
    {
        set->getSetModificationSignal().subscribe(
            SimSet::SetModificationSignal::DelegateSig::fromMethod<&TreeViewItem::onSetChanged>(this), 0.5f);
        listenedSet = set;
    }
    refreshWidth();
}

SimObject* TreeViewItem::getObject() const
{
    if (refusedAsPlain("get the object"))
        return nullptr;
    return object.getPointer();
}

// The number alone does not say which kind of id it is: an item with a live object answers with
// the object's id, the others with their table id.
std::int32_t TreeViewItem::itemOrObjectId() const
{
    if (SimObject* shown = liveObject())
        return static_cast<std::int32_t>(shown->getId());
    return id;
}

bool TreeViewItem::isParent() const
{
    // A virtual parent can count as a parent before it has child records. A plain one does so
    // unconditionally; an inspector one does when its set has members, so an empty set falls
    // through to the child link.
    if (has(VirtualParent))
    {
        if (!isInspector())
            return true;
        auto* set = dynamic_cast<SimSet*>(object.getPointer());
        if (set && !set->empty())
            return true;
    }
    return firstChild != nullptr;
}

// For an inspector item the state lives on the object, so items that show the same object open and
// close together. A plain item keeps it in its own flags. An inspector item whose object is gone
// reads as closed.
bool TreeViewItem::isExpanded() const
{
    if (isInspector())
    {
        SimObject* shown = object.getPointer();
        return shown && shown->isExpanded();
    }
    return has(IsExpanded);
}

void TreeViewItem::setExpandedState(bool expanded)
{
    if (isInspector())
    {
        if (SimObject* shown = object.getPointer())
            shown->setExpanded(expanded);
        return;
    }
    set(IsExpanded, expanded);
}

// Writes the label, cut to size - 1 bytes, and returns the bytes written without the terminator.
// The pieces and their conditions must stay in step with labelLength, which callers use to size
// the buffer.
std::uint32_t TreeViewItem::composeLabel(char* buffer, std::uint32_t size) const
{
    LabelWriter out{buffer, size};
    // Terminated up front, because an item whose object is gone returns below without appending
    // anything.
    if (size > 0)
        buffer[0] = '\0';
    if (!isInspector())
    {
        out.append(textOrEmpty(text));
        return out.length;
    }
    SimObject* shown = object.getPointer();
    if (!shown)
        return 0;
    const InternedString name = shown->getName();
    const InternedString internal = shown->getInternalName();
    const char* className = shown->getClassName();
    // The label bits are compared as a group because a label made of a single name needs a
    // placeholder when that name is missing, whereas a combined label just leaves the part out.
    const std::uint32_t labelBits =
        flags & (LabelObjectId | LabelClassName | LabelObjectName | LabelInternalName);
    if (labelBits == LabelInternalName)
    {
        out.append(hasText(internal) ? internal.c_str() : "(none)");
        return out.length;
    }
    if (labelBits == LabelObjectName)
    {
        if (hasText(name))
            out.append(name.c_str());
        else
            out.append(has(LabelClassForUnnamed) ? className : "(none)");
        return out.length;
    }
    if (has(LabelObjectId))
    {
        char idText[16];
        ScriptNumbers::formatDecimal(static_cast<std::int32_t>(shown->getId()), idText);
        out.append(idText);
        out.append(": ");
    }
    if (has(LabelClassName))
    {
        out.append(className);
        // The separator is written only if a name will follow it. With id, class and object name
        // shown, object 1234 of class SimSet named foo gives "1234: SimSet - foo"; without a name
        // it carries no dangling dash.
        if (hasText(name) && has(LabelObjectName))
            out.append(" - ");
    }
    if (has(LabelObjectName))
    {
        if (hasText(name))
            out.append(name.c_str());
        else if (has(LabelClassForUnnamed))
            out.append(className);
    }
    if (has(LabelInternalName) && hasText(internal))
    {
        out.append(" [");
        out.append(internal.c_str());
        out.append("]");
    }
    return out.length;
}

// Computes what composeLabel would write with unlimited room, without writing it. Too small a
// result here would cut labels, since buffers are sized from it.
std::uint32_t TreeViewItem::labelLength() const
{
    if (!isInspector())
        return static_cast<std::uint32_t>(std::strlen(textOrEmpty(text)));
    SimObject* shown = object.getPointer();
    if (!shown)
        return 0;
    const InternedString name = shown->getName();
    const InternedString internal = shown->getInternalName();
    const auto classLength = static_cast<std::uint32_t>(std::strlen(shown->getClassName()));
    const auto nameLength = hasText(name) ? static_cast<std::uint32_t>(std::strlen(name.c_str())) : 0u;
    const auto internalLength =
        hasText(internal) ? static_cast<std::uint32_t>(std::strlen(internal.c_str())) : 0u;
    const std::uint32_t labelBits =
        flags & (LabelObjectId | LabelClassName | LabelObjectName | LabelInternalName);
    // 6 is the length of "(none)", the placeholder composeLabel writes in this case.
    if (labelBits == LabelInternalName)
        return internalLength ? internalLength : 6;
    if (labelBits == LabelObjectName)
        return nameLength ? nameLength : (has(LabelClassForUnnamed) ? classLength : 6);
    // The constants are the separators: 2 for ": ", 3 for " - " and 3 for " [" plus "]". For
    // "1234: SimSet - foo [bar]" that is 4 + 2, then 6 + 3, then 3, then 3 + 3, which makes 24.
    std::uint32_t length = 0;
    if (has(LabelObjectId))
    {
        char idText[16];
        length += ScriptNumbers::formatDecimal(static_cast<std::int32_t>(shown->getId()), idText) + 2;
    }
    if (has(LabelClassName))
        length += classLength + ((nameLength && has(LabelObjectName)) ? 3 : 0);
    if (has(LabelObjectName))
        length += nameLength ? nameLength : (has(LabelClassForUnnamed) ? classLength : 0);
    if (has(LabelInternalName) && internalLength)
        length += internalLength + 3;
    return length;
}

std::int32_t TreeViewItem::labelWidth(GFont* font) const
{
    if (!font)
        return 0;
    // Caps the label at 2047 bytes, so one huge text cannot claim unbounded scratch space;
    // anything beyond the cut is not measured.
    const std::uint32_t length = std::min(labelLength(), kFilterLabelSize - 1);
    if (length == 0)
        return 0;
    FrameScratchTemp<char> label(length + 1);
    composeLabel(label, length + 1);
    // Converted here, in scratch space: every built row is measured, and the
    // font's own conversion of UTF-8 goes through the heap.
    FrameScratchTemp<char16_t> wide(length + 1);
    std::uint32_t count = 0;
    // Plain ASCII maps byte for byte to UTF-16, so such labels need no decoding. The loop stops at
    // the first byte of 0x80 or above.
    while (count < length && static_cast<unsigned char>(label[count]) < 0x80)
    {
        wide[count] = static_cast<char16_t>(label[count]);
        ++count;
    }
    // A non-ASCII byte was met: the whole label is converted again from its start, overwriting the
    // copied prefix. length + 1 units are enough, since UTF-16 needs no more units than UTF-8
    // needs bytes.
    if (count < length)
        count = utf8ToUtf16(label, wide, length + 1);
    return static_cast<std::int32_t>(font->measureText(wide.get(), count));
}

namespace treeViewItems
{
// The script method is chosen by class: an object of class SimSet is looked up as GetTooltipSimSet
// on the tree control.
String tooltipMethodName(const SimObject& shown)
{
    return String::format("GetTooltip%s", shown.getClassName());
}
} // namespace treeViewItems

bool TreeViewItem::hasTooltipMethod() const
{
    SimObject* shown = liveObject();
    return shown && owner->isMethod(tooltipMethodName(*shown).c_str());
}

// The first line is the item's label; the script method's answer for the object follows on a new
// line. Label and answer share the 2048 bytes, so a long label leaves less of the answer.
void TreeViewItem::composeInspectorTooltip(char (&buffer)[2048]) const
{
    LabelWriter out{buffer, sizeof(buffer)};
    // composeLabel uses a writer of its own, so its length is taken over here; otherwise the
    // appends below would start at the buffer's beginning and overwrite the label.
    out.length = composeLabel(buffer, sizeof(buffer));
    SimObject* shown = liveObject();
    if (!shown)
        return;
    const String method = tooltipMethodName(*shown);
    if (!owner->isMethod(method.c_str()))
        return;
    const String argument(shown->getIdString());
    const String answer =
        EngineAPI::raiseScriptCallback(StringTable::get().insert(method.c_str()), owner, 1, &argument);
    // Checked before the line break is added, so an empty answer leaves a one-line tooltip.
    if (answer.isEmpty())
        return;
    out.append("\n");
    out.append(answer.c_str());
}

// Looks at direct children, ignoring case, and returns the first match, so among equal texts the
// earliest sibling wins. Inspector items are skipped since their text is not stored in the record.
// childText must not be null.
TreeViewItem* TreeViewItem::findChildByText(const char* childText) const
{
    for (TreeViewItem* child = firstChild; child; child = child->nextSibling)
        if (!child->isInspector() && !child->text.isNull() && strcasecmp(child->text.c_str(), childText) == 0)
            return child;
    return nullptr;
}

// Tests for an inspector item before reading the object, so plain siblings are passed over without
// the error getObject would log.
TreeViewItem* TreeViewItem::findChildByObject(const SimObject* shown) const
{
    for (TreeViewItem* child = firstChild; child; child = child->nextSibling)
        if (child->isInspector() && child->object.getPointer() == shown)
            return child;
    return nullptr;
}

// ---- The item table -------------------------------------------------------------------

GuiTreeViewCtrl::GuiTreeViewCtrl()
{
    // One column, with one row per visible item; the row count is set by each build.
    mGridSize.set(1, 0);
    mRenderTooltipDelegate = RenderTooltipDelegate::fromMethod<&GuiTreeViewCtrl::renderRowTooltip>(this);
}

GuiTreeViewCtrl::~GuiTreeViewCtrl()
{
    freeRecords();
}

// Ids start at 1 and index the table at id - 1, which leaves 0 free to mean no item. A released id
// is within range but its slot holds null, so callers must check the result even for an id that
// was once valid.
TreeViewItem* GuiTreeViewCtrl::itemById(std::int32_t id) const
{
    if (id < 1 || id > tableSize())
        return nullptr;
    return mItemTable[static_cast<std::size_t>(id - 1)];
}

// Takes the most recently released record first and grows the table only when none is free. The
// caller gets an unlinked item and must place it in the tree. A recycled record still holds its
// former text, value and images; insertItem overwrites all four.
TreeViewItem* GuiTreeViewCtrl::allocateItem(std::int32_t iconIndex)
{
    TreeViewItem* item = mFreeItems;
    if (item)
    {
        // A recycled record keeps its id, so it goes back into the slot it had. An id held from
        // before the release then names the new item.
        mFreeItems = item->nextSibling;
        mItemTable[static_cast<std::size_t>(item->id - 1)] = item;
    }
    else
    {
        // Ids are 16-bit: a full table refuses rather than wrapping an id.
        if (tableSize() >= MaxRecords)
            return nullptr;
        item = new TreeViewItem;
        item->owner = this;
        item->profileRef = mProfile;
        // Pushed before the id is read from the table's size: the first record gets id 1 and sits
        // at index 0.
        mItemTable.push_back(item);
        item->id = static_cast<std::int16_t>(tableSize());
    }
    item->iconIndex = iconIndex == 0 ? 8 : iconIndex;
    item->flags = TreeViewItem::LabelDefault;
    item->depth = 0;
    item->parent = item->firstChild = item->nextSibling = item->prevSibling = nullptr;
    ++mItemCount;
    return item;
}

TreeViewItem* GuiTreeViewCtrl::itemForObject(const SimObject* shown) const
{
    for (TreeViewItem* item : mItemTable)
        if (item && item->getObject() == shown)
            return item;
    return nullptr;
}

// Takes a single item out of every list that refers to it and puts its record on the free list.
// Children are not followed, so the caller must have released them already; the record's child
// link is simply cleared.
void GuiTreeViewCtrl::releaseItem(TreeViewItem* item, bool deleteObject)
{
    if (item->isInspector())
    {
        SimObject* shown = item->object.getPointer();
        // A script's onDeleteObject that returns true keeps the object alive; the item goes in
        // either case. This runs arbitrary script, which may release other items, hence the checks
        // releaseSubtree and removeItem make around this call.
        if (shown && shown->isProperlyAdded() && deleteObject &&
            !(isMethod("onDeleteObject") && callOnDeleteObject(shown)))
            shown->deleteObject();
    }
    item->stopListening();
    item->object = nullptr;
    if (item->id == mLastSelectedId)
        mLastSelectedId = 0;
    // The input state must not keep a record that is about to be reused.
    for (Item** held : {&mClickedItem, &mRenameCandidate, &mRenamingItem})
        if (*held == item)
            *held = nullptr;
    mSelectedItems.erase(std::remove(mSelectedItems.begin(), mSelectedItems.end(), item),
                         mSelectedItems.end());
    // Unlinks from the sibling chain. A first child has no previous sibling, so there the parent's
    // link is moved on instead; a root item has neither, and mFirstRoot is handled below.
    if (item->prevSibling)
        item->prevSibling->nextSibling = item->nextSibling;
    else if (item->parent && item->parent->firstChild == item)
        item->parent->firstChild = item->nextSibling;
    if (item->nextSibling)
        item->nextSibling->prevSibling = item->prevSibling;
    if (mFirstRoot == item)
        mFirstRoot = item->nextSibling;
    // A row may still list the record until the next build. A build lists a
    // record once, and a subtree goes from its last row up: the search
    // starts at the end.
    const auto listed = std::find(mVisibleItems.rbegin(), mVisibleItems.rend(), item);
    if (listed != mVisibleItems.rend())
        mVisibleItems.erase(std::next(listed).base());
    item->flags = 0;
    item->parent = item->firstChild = item->prevSibling = nullptr;
    // An empty slot marks the id as free for itemById, and it keeps freeRecords from deleting the
    // record twice, as the free list now holds it.
    mItemTable[static_cast<std::size_t>(item->id - 1)] = nullptr;
    // nextSibling doubles as the free list's link, so it may be overwritten only after the sibling
    // chain has been repaired above.
    item->nextSibling = mFreeItems;
    mFreeItems = item;
    --mItemCount;
}

// Steps through root's subtree in display order: first child, else the next sibling, else the next
// sibling of the nearest ancestor that has one. Climbing ends at root, so root's own siblings are
// not visited and null marks the end.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::nextBelow(const Item* at, const Item* root)
{
    if (at->firstChild)
        return at->firstChild;
    for (; at && at != root; at = at->parent)
        if (at->nextSibling)
            return at->nextSibling;
    return nullptr;
}

// Releases item, its later siblings up to stop, and everything below them. To empty a parent, pass
// its first child and the parent itself.
void GuiTreeViewCtrl::releaseSubtree(TreeViewItem* item, TreeViewItem* stop, bool deleteObjects)
{
    // Each item goes after its children and after its later siblings and theirs, which fixes the
    // order in which released ids come back. Walked with a stack of its own rather than the
    // recursion that order suggests, whose depth a long sibling list would set.
    std::vector<TreeViewItem*> doomed;
    std::vector<std::pair<TreeViewItem*, TreeViewItem*>> pending{{item, stop}};
    while (!pending.empty())
    {
        const auto [at, atStop] = pending.back();
        pending.pop_back();
        if (!at || at == atStop)
            continue;
        doomed.push_back(at);
        pending.emplace_back(at->firstChild, at);
        // Pushed last and so popped first: later siblings are collected before children. For A
        // with child a, followed by B with child b, doomed becomes A, B, b, a and is released in
        // reverse as a, b, B, A. A's id is then the first to be reused.
        pending.emplace_back(at->nextSibling, atStop);
    }
    for (auto at = doomed.rbegin(); at != doomed.rend(); ++at)
        // A callback of an earlier release may have taken it already.
        if (itemById((*at)->id) == *at)
            releaseItem(*at, deleteObjects);
}

// A live record is in the table and a released one is on the free list, with its slot null, so the
// two loops together delete each record once. Objects shown by the items are left alone.
void GuiTreeViewCtrl::freeRecords()
{
    for (TreeViewItem* item : mItemTable)
        if (item)
        {
            item->stopListening();
            delete item;
        }
    while (mFreeItems)
    {
        TreeViewItem* next = mFreeItems->nextSibling;
        delete mFreeItems;
        mFreeItems = next;
    }
    mItemTable.clear();
}

// Unlike a release item by item, this calls no script and deletes no shown objects. The table ends
// up empty, so numbering starts again at 1 and old ids must not be kept. Everything that points at
// a record has to be reset here, because the records are deleted and not just recycled.
void GuiTreeViewCtrl::clearAllItems()
{
    freeRecords();
    mVisibleItems.clear();
    mSelectedItems.clear();
    mFirstRoot = nullptr;
    mItemCount = 0;
    mLastSelectedId = 0;
    mClickedItem = mRenameCandidate = mRenamingItem = nullptr;
    mDragging = false;
    mDragMidPoint = DropOnto;
}

// Sorts the list at head and, if recursive, the child lists below it. Pending parents sit in a
// vector rather than on the call stack, so deep trees cost heap and not stack. The order in which
// lists are handled does not matter, as each is sorted on its own.
void GuiTreeViewCtrl::sortSiblings(TreeViewItem*& head, bool caseSensitive, bool recursive, bool parentsFirst)
{
    sortOneList(head, caseSensitive, parentsFirst);
    if (!recursive || !head)
        return;
    std::vector<TreeViewItem*> parents;
    for (TreeViewItem* item = head; item; item = item->nextSibling)
        if (item->firstChild)
            parents.push_back(item);
    while (!parents.empty())
    {
        TreeViewItem* parent = parents.back();
        parents.pop_back();
        sortOneList(parent->firstChild, caseSensitive, parentsFirst);
        for (TreeViewItem* item = parent->firstChild; item; item = item->nextSibling)
            if (item->firstChild)
                parents.push_back(item);
    }
}

// Sorts by labels composed once per item, then relinks the chain. Comparing would otherwise
// compose two labels each time. Items with equal labels may change places, since std::sort is not
// stable.
void GuiTreeViewCtrl::sortOneList(TreeViewItem*& head, bool caseSensitive, bool parentsFirst)
{
    if (!head)
        return;
    struct Entry
    {
        TreeViewItem* item;
        const char* label;
        bool parent;
    };
    // The first pass adds up the room the labels need, so that all of them fit in one scratch
    // block. A label of 3 bytes takes 4 with its terminator, a label of 5000 takes 1024.
    std::uint32_t count = 0;
    std::uint64_t bytes = 0;
    for (TreeViewItem* item = head; item; item = item->nextSibling)
    {
        ++count;
        bytes += std::min(item->labelLength(), kSortLabelSize - 1) + 1;
    }
    std::vector<Entry> entries;
    entries.reserve(count);
    {
        // The entries' label pointers point into this block, so the sort has to finish before the
        // scope closes. Past it only the item pointers may be used.
        FrameScratchTemp<char> labels(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, ~0u)));
        char* at = labels;
        for (TreeViewItem* item = head; item; item = item->nextSibling)
        {
            const std::uint32_t room = std::min(item->labelLength(), kSortLabelSize - 1) + 1;
            item->composeLabel(at, room);
            entries.push_back({item, at, parentsFirst && item->isParent()});
            at += room;
        }
        const bool ignoreCase = !caseSensitive;
        std::sort(entries.begin(), entries.end(),
                  [ignoreCase](const Entry& a, const Entry& b)
                  {
                      // Applies only with parentsFirst: the flag is false for each entry
                      // otherwise, so the labels decide alone.
                      if (a.parent != b.parent)
                          return a.parent;
                      return compareNatural(a.label, b.label, ignoreCase) < 0;
                  });
    }
    // Rebuilds both links from the sorted order. Each nextSibling is cleared first, so the last
    // item ends the chain instead of keeping its old successor.
    TreeViewItem* previous = nullptr;
    for (const Entry& entry : entries)
    {
        entry.item->prevSibling = previous;
        entry.item->nextSibling = nullptr;
        if (previous)
            previous->nextSibling = entry.item;
        previous = entry.item;
    }
    // The list was not empty, so there is a front. Siblings share one parent, so the first item
    // tells whether the new head belongs in the parent or in mFirstRoot.
    head = entries.front().item;
    if (TreeViewItem* parent = head->parent)
        parent->firstChild = head;
    else
        mFirstRoot = head;
}

// ---- Structural edits -----------------------------------------------------------------------

void GuiTreeViewCtrl::appendChild(TreeViewItem* parent, TreeViewItem* item)
{
    item->parent = parent;
    TreeViewItem* last = parent->firstChild;
    if (!last)
    {
        parent->firstChild = item;
        return;
    }
    while (last->nextSibling)
        last = last->nextSibling;
    last->nextSibling = item;
    item->prevSibling = last;
}

// Returns the new item's id, or 0 on failure. Parent id 0 adds a root item at the end of the top
// level. The icon argument is ignored, and both image numbers are narrowed to 8 bits, so they have
// to fit in -128 to 127.
std::int32_t GuiTreeViewCtrl::insertItem(std::int32_t parentId, const char* text, const char* value,
                                         const char* /*icon*/, std::int32_t normalImage,
                                         std::int32_t expandedImage)
{
    if (parentId < 0 || parentId > tableSize())
    {
        Con::errorLine("GuiTreeViewCtrl::insertItem: invalid parent id!");
        return 0;
    }
    TreeViewItem* parent = parentId ? itemById(parentId) : nullptr;
    // The id was within the table, but its item has been released.
    if (parentId && !parent)
    {
        Con::errorLine("GuiTreeViewCtrl::insertItem: parent item invalid!");
        return 0;
    }
    TreeViewItem* item = allocateItem(-1);
    if (!item)
    {
        Con::errorLine("GuiTreeViewCtrl::insertItem: the tree already holds %d items!", MaxRecords);
        return 0;
    }
    StringTable& strings = StringTable::get();
    item->setText(strings.insert(text ? text : "", true));
    item->setValue(strings.insert(value ? value : "", true));
    item->setNormalImage(static_cast<std::int8_t>(normalImage));
    item->setExpandedImage(static_cast<std::int8_t>(expandedImage));
    if (!parent)
    {
        if (!mFirstRoot)
            mFirstRoot = item;
        else
        {
            TreeViewItem* last = mFirstRoot;
            while (last->nextSibling)
                last = last->nextSibling;
            last->nextSibling = item;
            item->prevSibling = last;
        }
        markRebuild();
    }
    else
    {
        appendChild(parent, item);
        if (parent->isExpanded())
            markRebuild();
    }
    return item->id;
}

// Id 0 stands for the whole tree and goes through clearAllItems, where deleteObjects has no
// effect. For other ids the children go first, then the item, and false means there was no such
// item.
bool GuiTreeViewCtrl::removeItem(std::int32_t id, bool deleteObjects)
{
    TreeViewItem* item = itemById(id);
    if (item && item->has(TreeViewItem::IsSelected))
        (void)removeSelection(id);
    if (id == 0)
    {
        clearAllItems();
        return true;
    }
    // Looked up again rather than reusing the pointer from before removeSelection.
    item = itemById(id);
    if (!item)
        return false;
    if (item->firstChild)
        releaseSubtree(item->firstChild, item, deleteObjects);
    // The callbacks of the children's objects may already have taken it.
    if (itemById(id) == item)
        releaseItem(item, deleteObjects);
    markRebuild();
    return true;
}

// Keeps the item itself but deletes the objects its descendants show, unless onDeleteObject
// declines.
void GuiTreeViewCtrl::removeAllChildren(std::int32_t id)
{
    TreeViewItem* item = itemById(id);
    if (!item)
        return;
    if (item->firstChild)
        releaseSubtree(item->firstChild, item, true);
    markRebuild();
}

// Turns before, item, next, after into before, next, item, after. The item must have a next
// sibling. The head link is moved too, in the parent or in mFirstRoot, when the item was first.
void GuiTreeViewCtrl::swapWithNext(TreeViewItem* item)
{
    TreeViewItem* before = item->prevSibling;
    TreeViewItem* next = item->nextSibling;
    TreeViewItem* after = next->nextSibling;
    if (before)
        before->nextSibling = next;
    else if (item->parent)
        item->parent->firstChild = next;
    if (mFirstRoot == item)
        mFirstRoot = next;
    next->prevSibling = before;
    next->nextSibling = item;
    item->prevSibling = next;
    item->nextSibling = after;
    if (after)
        after->prevSibling = item;
}

// Needs a previous sibling and a parent, so root items are refused. The new order is carried over
// to the set the siblings come from, as the rows alone would not change the objects' order.
void GuiTreeViewCtrl::moveItemUp(std::int32_t id)
{
    TreeViewItem* item = itemById(id);
    if (!item)
    {
        Con::errorLine("GuiTreeViewCtrl::moveItemUp: invalid item id!");
        return;
    }
    if (!item->prevSibling || !item->parent)
    {
        Con::errorLine("GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!");
        return;
    }
    // Moving up is the previous sibling moving down, so one swap serves both directions.
    swapWithNext(item->prevSibling);
    if (SimSet* set = nearestInspectorSet(item->parent))
    {
        SimObject* moved = item->liveObject();
        // Plain siblings have no place in the set, so the nearest inspector item after the moved
        // one is taken as the reference.
        TreeViewItem* other = item->nextSibling;
        while (other && !other->isInspector())
            other = other->nextSibling;
        SimObject* target = other ? other->liveObject() : nullptr;
        if (moved && target)
            (void)set->reorder(moved, target);
    }
    markRebuild();
}

void GuiTreeViewCtrl::moveItemDown(std::int32_t id)
{
    TreeViewItem* item = itemById(id);
    if (!item)
    {
        Con::errorLine("GuiTreeViewCtrl::moveItemDown: invalid item id!");
        return;
    }
    if (!item->nextSibling)
    {
        Con::errorLine("GuiTreeViewCtrl::moveItemDown: no next sibling?");
        return;
    }
    // Root items can be moved here; without a parent no set is looked up and just the links
    // change.
    swapWithNext(item);
    SimObject* moved = item->liveObject();
    SimSet* set = item->parent ? nearestInspectorSet(item->parent) : nullptr;
    if (moved && set)
    {
        TreeViewItem* other = item->prevSibling;
        while (other && !other->isInspector())
            other = other->prevSibling;
        // The arguments run the other way from moveItemUp because the neighbour now comes first:
        // in both methods the object shown earlier is the first argument. After A, B becomes B, A,
        // the call is reorder(B, A).
        if (SimObject* passed = other ? other->liveObject() : nullptr)
            (void)set->reorder(passed, moved);
    }
    markRebuild();
}

// Opening an item also opens its ancestors, so that it can be seen. If the item already has the
// requested state nothing more is done, ancestors included, and the call still succeeds.
bool GuiTreeViewCtrl::setItemExpanded(std::int32_t id, bool expand)
{
    TreeViewItem* item = itemById(id);
    if (!item)
    {
        Con::errorLine("GuiTreeViewCtrl::setItemExpanded: invalid item id!");
        return false;
    }
    if (item->isExpanded() == expand)
        return true;
    if (expand)
    {
        // Open before it is asked to load, so a control that loads only open items (the file
        // tree) fills an item expanded from script.
        for (TreeViewItem* at = item; at; at = at->parent)
        {
            at->setExpandedState(true);
            if (at->has(TreeViewItem::VirtualParent))
                (void)onVirtualParentExpand(at);
        }
    }
    else
    {
        // The hook runs while the item is still marked open; the state changes after it.
        if (item->has(TreeViewItem::VirtualParent))
            (void)onVirtualParentClose(item);
        item->setExpandedState(false);
    }
    return true;
}

// Null text or value is stored as empty. Inspector items are refused up front, with one message
// instead of one from each setter.
bool GuiTreeViewCtrl::editItem(std::int32_t id, const char* newText, const char* newValue)
{
    TreeViewItem* item = itemById(id);
    if (!item)
    {
        Con::errorLine("GuiTreeViewCtrl::editItem: invalid item id: %d!", id);
        return false;
    }
    if (item->isInspector())
    {
        Con::errorLine("GuiTreeViewCtrl::editItem: item %d is inspector data and may not be modified!", id);
        return false;
    }
    item->setText(StringTable::get().insert(newText ? newText : "", true));
    item->setValue(StringTable::get().insert(newValue ? newValue : "", true));
    markRebuild();
    return true;
}

bool GuiTreeViewCtrl::markItem(std::int32_t id, bool mark)
{
    TreeViewItem* item = itemById(id);
    if (!item)
    {
        Con::errorLine("GuiTreeViewCtrl::markItem: invalid item id: %d!", id);
        return false;
    }
    // No rebuild is requested: collectVisible does not read this flag, so the list of rows stays
    // as it was.
    item->set(TreeViewItem::IsMarked, mark);
    return true;
}

// Null or an empty pattern turns filtering off. The filter takes effect at the next build, which
// is also where FilteredOut is updated.
void GuiTreeViewCtrl::setFilterText(const char* pattern)
{
    mFilterText = pattern ? pattern : "";
    markRebuild();
}

// Reads a list of paths separated by colons, up to the first tab. An empty entry keeps its
// position and clears its slot: "a::b" fills slots 0 and 2 and empties slot 1. Slots past the end
// of the list are not touched, and a failed load does not change the result.
bool GuiTreeViewCtrl::buildIconTable(const char* icons)
{
    const char* end = icons ? std::strchr(icons, '\t') : nullptr;
    const std::string list =
        icons ? std::string(icons, end ? static_cast<std::size_t>(end - icons) : std::strlen(icons))
              : std::string();
    std::size_t start = 0;
    // The comparison includes the end, so a trailing colon yields one more empty entry. After the
    // last entry start is size + 1, which ends the loop.
    for (std::int32_t index = 0; index < IconCount && start <= list.size(); ++index)
    {
        std::size_t colon = list.find(':', start);
        if (colon == std::string::npos)
            colon = list.size();
        std::string path = list.substr(start, colon - start);
        start = colon + 1;
        mIconTable[index].free();
        if (path.empty())
            continue;
        if (path.size() > 1023)
            path.resize(1023);
        char description[96];
        std::snprintf(description, sizeof(description), "%s() - mIconTable[%d] (line %d)",
                      "GuiTreeViewCtrl::buildIconTable", index, 1845);
        (void)mIconTable[index].setFromFile(String(path.c_str()), &GFXDefaultPersistentProfile,
                                            String(description));
    }
    return true;
}

// ---- Visible rows ------------------------------------------------------------------------------

bool GuiTreeViewCtrl::labelMatchesFilter(const TreeViewItem* item) const
{
    const std::uint32_t length = std::min(item->labelLength(), kFilterLabelSize - 1);
    FrameScratchTemp<char> label(length + 1);
    item->composeLabel(label, length + 1);
    return findNoCase(label, mFilterText.c_str()) != nullptr;
}

// Visits one item during a build: brings its children up to date, applies the filter and adds a
// row if it is to be shown. The result tells buildVisibleTree whether to go into the children,
// which is separate from whether the item got a row. After false the item may have been released
// and must not be touched.
bool GuiTreeViewCtrl::collectVisible(TreeViewItem* item, std::uint32_t depth, bool force)
{
    if (!isVisible() || !isActive() || !mProfile)
        return false;
    if (item->isInspector() && !item->object.getPointer())
    {
        // The object is gone. Its children's objects are only shown here:
        // a set does not own its members, so a vanished set must not take
        // them (or a level's objects) with it.
        (void)removeItem(item->id, false);
        return false;
    }
    if (item->has(TreeViewItem::VirtualParent) && !syncInspectorChildren(item, force))
        return false;
    if (mFilterText.isEmpty())
        item->set(TreeViewItem::FilteredOut, false);
    else
    {
        const bool matches = labelMatchesFilter(item);
        item->set(TreeViewItem::FilteredOut, !matches);
        // A parent that does not match gets no row, yet its children must still be tested. Since
        // force is true under a filter, they are reached even if the parent is closed.
        if (!matches && !item->isParent())
            return false;
    }
    // With the root hidden its children are still walked, whether or not it is open, since there
    // is no row on which to open it.
    const bool hiddenRoot = item == mFirstRoot && !mShowRoot;
    if (!item->has(TreeViewItem::FilteredOut) && !hiddenRoot)
    {
        item->depth = static_cast<std::uint16_t>(depth);
        mVisibleItems.push_back(item);
        GFont* font = mProfile->mFont.getPointer();
        // With a tab of 10, a text offset of 20 and a label 80 wide at depth 2 this is 10 * 2 + 20
        // + 80 = 120, plus the icon strip and, below, the item's image.
        std::int32_t width =
            mTabSize * static_cast<std::int32_t>(depth) + mTextOffset + item->labelWidth(font) + iconStripWidth(item);
        std::int32_t image;
        if (item->isInspector())
            image = item->isExpanded() ? 3 : 7;
        else
            image = item->isExpanded() ? item->expandedImage : item->normalImage;
        const Vector<RectI>& rects = mProfile->getBitmapArrayRects();
        // A negative image or one beyond the profile's bitmaps adds no width, so a plain item may
        // carry no image.
        if (image >= 0 && image < static_cast<std::int32_t>(rects.size()))
            width += rects[static_cast<std::uint32_t>(image)].extent.x;
        mMaxRowWidth = std::max(mMaxRowWidth, width);
    }
    return item->isExpanded() || force || hiddenRoot;
}

// Rebuilds the list of rows from the item links in display order, with a stack of frames in place
// of recursion. Each frame holds the next sibling to visit at one level.
void GuiTreeViewCtrl::buildVisibleTree(bool force)
{
    // Hooks and callbacks run during the walk may ask for a build. A nested one would clear the
    // rows and frames this one is using, so it is turned away.
    if (mTreeFlags & BuildingVisible)
        return;
    mTreeFlags |= BuildingVisible;
    if (mDebugTrace)
        Con::printLine("Rebuilding visible tree");
    mMaxRowWidth = 0;
    mVisibleItems.clear();
    // Cleared before the walk and not after it, so that a request raised while walking stays
    // pending for another build.
    mTreeFlags &= ~RebuildPending;
    // With a filter set closed items are walked too, otherwise matches inside them would be
    // missed.
    const bool visitAll = mFilterText.isEmpty() ? force : true;
    mBuildFrames.clear();
    mBuildFrames.push_back({mFirstRoot, 0, nullptr, 0});
    while (!mBuildFrames.empty())
    {
        BuildFrame& frame = mBuildFrames.back();
        TreeViewItem* item = frame.next;
        // A visit may have released the parent whose children this frame walks. The id is kept in
        // the frame and looked up, so the level is dropped if the slot no longer holds that same
        // record.
        if (!item || (frame.parent && itemById(frame.parentId) != frame.parent))
        {
            mBuildFrames.pop_back();
            continue;
        }
        // Taken before the visit, which may release the item.
        frame.next = item->nextSibling;
        const std::uint32_t depth = frame.depth;
        // The child frame goes on top, so the children's rows directly follow their parent's
        // before the walk returns to its siblings. The frame reference must not be used after this
        // push, which may move the vector's storage.
        if (collectVisible(item, depth, visitAll) && item->firstChild)
            mBuildFrames.push_back({item->firstChild, depth + 1, item, item->id});
    }
    mCellSize.set(mTextOffset + mMaxRowWidth, mItemHeight);
    setGridSize(Point2I(1, static_cast<std::int32_t>(mVisibleItems.size())));
    restoreSelection();
    mTreeFlags &= ~BuildingVisible;
}

// Opens the item's ancestors and scrolls to its row. A false result does not undo the opening:
// that has already happened when the parent turns out not to be a scroll control or the row is
// missing.
bool GuiTreeViewCtrl::scrollVisible(TreeViewItem* item)
{
    if (!item)
        return false;
    if (item->has(TreeViewItem::VirtualParent) && !item->isInspector())
        (void)onVirtualParentExpand(item);
    for (TreeViewItem* at = item->parent; at; at = at->parent)
    {
        at->setExpandedState(true);
        if (at->has(TreeViewItem::VirtualParent) && !at->isInspector())
            (void)onVirtualParentExpand(at);
    }
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    if (!scroll)
    {
        Con::warnLine("GuiTreeViewCtrl::scrollVisible - parent control is not a GuiScrollCtrl!");
        return false;
    }
    // The row number comes from mVisibleItems, so a stale list has to be rebuilt before the
    // search.
    if (isRebuildPending())
        buildVisibleTree(false);
    const auto found = std::find(mVisibleItems.begin(), mVisibleItems.end(), item);
    // Reached, for instance, when the filter leaves the item without a row.
    if (found == mVisibleItems.end())
    {
        Con::errorLine("GuiTreeViewCtrl::scrollVisible - was unable to find specified item in visible list!");
        return false;
    }
    const auto row = static_cast<std::int32_t>(found - mVisibleItems.begin());
    const std::int32_t left = scroll->getScrollOffset().x;
    // The rectangle starts at the current horizontal offset, which asks for a vertical move alone.
    // Row 7 with items 20 high begins at y = 140.
    scroll->scrollToShowRect(
        RectI(Point2I(left, row * mItemHeight), Point2I(mMaxRowWidth - left, mItemHeight)));
    return true;
}

// ---- Life cycle ------------------------------------------------------------------------------------

void GuiTreeViewCtrl::applyPresets()
{
    auto truth = [this](const char* field)
    {
        const char* text = getDataField(StringTable::get().insert(field), nullptr);
        // "TRUE", "1" and "0.5" count as true; a missing or empty field, "0" and words such as
        // "yes" count as false, because atof reads them as 0.
        return text && *text && (strcasecmp(text, "true") == 0 || std::atof(text) != 0.0);
    };
    if (truth("internalNamesOnly"))
    {
        mShowObjectIds = mShowClassNames = mShowObjectNames = false;
        mShowInternalNames = true;
    }
    // Checked second, so it wins when both presets are set.
    if (truth("objectNamesOnly"))
    {
        mShowObjectIds = mShowClassNames = mShowInternalNames = false;
        mShowObjectNames = true;
    }
}

bool GuiTreeViewCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Without a field dictionary neither preset can have been set, and the show flags keep their
    // values.
    if (getFieldDictionary())
        applyPresets();
    return true;
}

bool GuiTreeViewCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // The bitmap array must exist before its rectangles are read here and in collectVisible; a
    // profile without bitmaps makes the wake fail.
    if (mProfile->constructBitmapArray() <= 0)
        return false;
    if (mDestroyOnSleep)
        callOnDefineIcons();
    if (mProfile->mAutoSizeHeight)
    {
        const Vector<RectI>& rects = mProfile->getBitmapArrayRects();
        GFont* font = mProfile->mFont.getPointer();
        const std::int32_t fontHeight = font ? static_cast<std::int32_t>(font->getHeight()) : 0;
        // The taller of the font and the first bitmap decides: a font of 14 and a bitmap of 16
        // give rows of 16.
        mItemHeight = std::max(fontHeight, rects.empty() ? 0 : rects[0].extent.y);
    }
    markRebuild();
    return true;
}

void GuiTreeViewCtrl::onSleep()
{
    Parent::onSleep();
    // Otherwise the items survive the sleep, and the next wake only has to rebuild the rows.
    if (mDestroyOnSleep)
        clearAllItems();
    // A rename left open does not outlive the sleep.
    mRenamingItem = nullptr;
    // mRenamingItem is already null at this point, so code run by the field's deletion finds no
    // rename in progress.
    if (GuiTextEditCtrl* field = mRenameCtrl.getPointer())
        field->deleteObject();
    mRenameCtrl = nullptr;
}

// Edits only mark the tree, and the rows are built here once per render at most, however many
// edits came before. With no root item the build is skipped and the request stays pending.
void GuiTreeViewCtrl::beforeRender()
{
    if (mFirstRoot && isRebuildPending())
        buildVisibleTree(false);
}
