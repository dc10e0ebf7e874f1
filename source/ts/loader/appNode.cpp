// The node base: lazy mesh and child lists and the naming conventions.
#include "ts/loader/appNode.h"

#include <strings.h>

#include <cstring>

#include "ts/loader/appMesh.h"

namespace
{
// A null name matches nothing. Only the prefix's length is compared, so "bb_tree" passes for
// "BB_".
bool startsWithNoCase(const char* name, const char* prefix)
{
    return name && strncasecmp(name, prefix, std::strlen(prefix)) == 0;
}
} // namespace

namespace AppNames
{
bool isZBillboardName(const char* name)
{
    return startsWithNoCase(name, "BBZ::") || startsWithNoCase(name, "BBZ_");
}

bool isBillboardName(const char* name)
{
    // "BBZ_" does not begin with "BB_" (its third character is Z), so the Z names need their own
    // test.
    return startsWithNoCase(name, "BB::") || startsWithNoCase(name, "BB_") || isZBillboardName(name);
}
} // namespace AppNames

AppNode::~AppNode()
{
    // Without recursion: a document may nest nodes as deep as it likes.
    std::vector<AppNode*> pending;
    pending.swap(children);
    while (!pending.empty())
    {
        AppNode* node = pending.back();
        pending.pop_back();
        // The grandchildren move to the pending list before their parent goes, so nesting costs
        // heap space, not stack.
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        // Without this the node's own destructor would delete the nodes just queued, and they
        // would be deleted twice.
        node->children.clear();
        delete node;
    }
    for (AppMesh* mesh : meshes)
        delete mesh;
}

bool AppNode::isBillboard()
{
    return AppNames::isBillboardName(getName());
}

bool AppNode::isZBillboard()
{
    return AppNames::isZBillboardName(getName());
}

bool AppNode::isDummy()
{
    return startsWithNoCase(getName(), "dummy");
}

bool AppNode::isBounds()
{
    const char* text = getName();
    // The whole name must match: "bounds2" is an ordinary node.
    return text && strcasecmp(text, "bounds") == 0;
}

bool AppNode::isSequenceMarker()
{
    return startsWithNoCase(getName(), "Sequence");
}

std::int32_t AppNode::getMeshCount()
{
    // A mesh put into the list before the first call keeps collectMeshes from running here.
    if (meshes.empty())
        collectMeshes();
    return static_cast<std::int32_t>(meshes.size());
}

AppMesh* AppNode::getMesh(std::int32_t index)
{
    const std::int32_t count = getMeshCount();
    return index >= 0 && index < count ? meshes[std::size_t(index)] : nullptr;
}

std::int32_t AppNode::getChildCount()
{
    // A leaf runs collectChildren on every call, so an override must bear repetition.
    if (children.empty())
        collectChildren();
    return static_cast<std::int32_t>(children.size());
}

AppNode* AppNode::getChild(std::int32_t index)
{
    // Counting first fills the list, so getChild(0) works without an earlier getChildCount.
    const std::int32_t count = getChildCount();
    return index >= 0 && index < count ? children[std::size_t(index)] : nullptr;
}
