// Custom nodes and their caches.
#include "persistence/vrix/vrixCustomNodes.h"

#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/sim/simObject.h"

namespace VrixCaches
{
// Builds and recycles the trees of custom nodes and fields that objects fill while being written
// and receive while being read. An add method takes an object from one of two process-wide caches
// and appends it to its owner. Resetting an owner gives its nodes and fields back, and because a
// cache resets what it is given, the release runs down the whole subtree. Pointers from the add
// and find methods are therefore good only until the owner is reset.
FactoryCache<VrixCustomNode>& nodes()
{
    static FactoryCache<VrixCustomNode> cache;
    return cache;
}

FactoryCache<VrixCustomField>& fields()
{
    static FactoryCache<VrixCustomField> cache;
    return cache;
}
} // namespace VrixCaches

namespace
{
/// Names keep their spelling: the bytes a file gets are the ones given.
InternedString internExact(const char* name)
{
    return StringTable::get().insert(name ? name : "", true);
}

// An empty interned name is handled apart and matches null or empty text. Other names compare
// without case, so "Frames" finds "frames".
bool sameName(InternedString a, const char* b)
{
    return a == InternedString() ? !b || !*b : strcasecmp(a.c_str(), b ? b : "") == 0;
}
} // namespace

// ---- VrixCustomField -------------------------------------------------------

void VrixCustomField::resetState()
{
    mFieldName = StringTable::get().getEmptyName();
    // Clearing the first byte is enough, as the value is read as terminated text; older bytes stay
    // behind it until overwritten.
    mFieldValue[0] = 0;
}

bool VrixCustomField::setValue(const char* value)
{
    if (!value)
        value = "";
    const std::size_t length = std::strlen(value);
    if (length > MaxValueLength)
    {
        Con::warnLine(
            "VrixCustomField::set() - A value of %zu characters does not fit a custom field of at most %u; "
            "it was refused.",
            length, MaxValueLength);
        return false;
    }
    // Copies the terminator too: the longest accepted value, 2047 characters, fills all 2048 bytes
    // of the buffer.
    std::memcpy(mFieldValue, value, length + 1);
    return true;
}

bool VrixCustomField::set(const char* name, const char* value)
{
    // The value goes first because it can be refused; the name is then still the old one and the
    // field stays consistent.
    if (!setValue(value))
        return false;
    mFieldName = internExact(name);
    return true;
}

// ---- VrixCustomNode --------------------------------------------------------

VrixCustomNode::~VrixCustomNode()
{
    // Only spares die (at the end of the run), and spares are reset; anything
    // still held is freed here rather than handed to a cache that may be gone.
    for (VrixCustomNode* child : mChildren)
        delete child;
    for (VrixCustomField* field : mFields)
        delete field;
}

void VrixCustomNode::resetState()
{
    // The object and its write node are merely referred to, so they are forgotten here and not
    // deleted.
    mNodeObject = nullptr;
    mObjectWriteNode = nullptr;
    while (!mChildren.empty())
    {
        // Giving the child back calls its resetState, which empties the levels below before the
        // child becomes a spare. Spares thus hold no nodes or fields of their own, which the
        // destructor counts on.
        VrixCaches::nodes().give(mChildren.last());
        mChildren.pop_back();
    }
    while (!mFields.empty())
    {
        VrixCaches::fields().give(mFields.last());
        mFields.pop_back();
    }
    mNodeName = StringTable::get().getEmptyName();
    mNodeText.resetState();
    mIgnoreEmpty = false;
}

VrixCustomNode* VrixCustomNode::addNode(const char* name)
{
    VrixCustomNode* child = VrixCaches::nodes().take();
    child->mNodeName = internExact(name);
    child->mIgnoreEmpty = true;
    mChildren.push_back(child);
    return child;
}

VrixCustomNode* VrixCustomNode::addNode(SimObject* object)
{
    VrixCustomNode* child = VrixCaches::nodes().take();
    // A null object yields a node with an empty name.
    child->mNodeName = internExact(object ? object->getClassName() : "");
    child->mIgnoreEmpty = true;
    child->mNodeObject = object;
    mChildren.push_back(child);
    return child;
}

VrixCustomField* VrixCustomNode::addField(const char* name, const char* value)
{
    VrixCustomField* field = VrixCaches::fields().take();
    if (!field->set(name, value))
    {
        // The refused field was not appended yet, so it goes straight back to the cache and the
        // node's list is unchanged.
        VrixCaches::fields().give(field);
        return nullptr;
    }
    mFields.push_back(field);
    return field;
}

bool VrixCustomNode::setNodeText(const char* text)
{
    return mNodeText.setValue(text);
}

void VrixCustomNode::setNodeName(const char* name)
{
    mNodeName = internExact(name);
}

const VrixCustomNode* VrixCustomNode::findNode(const char* name) const
{
    for (const VrixCustomNode* child : mChildren)
        if (sameName(child->mNodeName, name))
            return child;
    return nullptr;
}

const VrixCustomField* VrixCustomNode::findField(const char* name) const
{
    for (const VrixCustomField* field : mFields)
        if (sameName(field->getFieldName(), name))
            return field;
    return nullptr;
}

// ---- VrixCustomNodes -------------------------------------------------------

VrixCustomNodes::~VrixCustomNodes()
{
    resetState();
}

void VrixCustomNodes::resetState()
{
    while (!mNodes.empty())
    {
        VrixCaches::nodes().give(mNodes.last());
        mNodes.pop_back();
    }
}

VrixCustomNode* VrixCustomNodes::addNode(const char* name)
{
    VrixCustomNode* node = VrixCaches::nodes().take();
    node->setNodeName(name);
    node->setIgnoreEmpty(true);
    mNodes.push_back(node);
    return node;
}

const VrixCustomNode* VrixCustomNodes::findNode(const char* name) const
{
    for (const VrixCustomNode* node : mNodes)
        if (sameName(node->getNodeName(), name))
            return node;
    return nullptr;
}
