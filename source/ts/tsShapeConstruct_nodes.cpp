// TSShapeConstructor: the script methods on the node hierarchy, the shape's
// material targets and its objects, and the registration of every method of
// the whole-shape and node families. Each registration line names the
// method, its checked entry, its prototype and its defaults.
#include <cmath>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "math/mathTypes.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace
{
// Command arguments are recorded as text. setNodeTransform and addNode write their isWorld flag
// through this, as "1" or "0".
String boolText(bool value)
{
    return value ? "1" : "0";
}
// Gives the script text of a transform for a recorded command. Callers pass the transform as the
// script gave it, before toShapeTransform converts it, so that it stays paired with the isWorld
// flag recorded beside it.
String transformText(const TransformF& txfm)
{
    return String(toScriptText(txfm));
}
} // namespace

// ---- Look-ups ------------------------------------------------------------------------

bool TSShapeConstructor::findNodeOrLog(const char* method, const String& name, std::int32_t& index) const
{
    // The return value tells whether the name was acceptable and index tells which node it means.
    // Callers have to test the return value, because index is -1 both for an empty name, where the
    // result is true, and for an unknown name, where it is false.
    index = -1;
    // An empty name stands for the root level, not for an error. The -1 left in index is the
    // parent index that setNodeParent gives a node without a parent, so getNodeChildCount("")
    // counts the root nodes.
    if (name.isEmpty())
        return true;
    index = mShape->findNode(name);
    if (index >= 0)
        return true;
    // The caller hands in its own name, so that the console line points at the script method that
    // was called and not at this helper.
    Con::errorLine("TSShapeConstructor::%s: Could not find node '%s'", method, name.c_str());
    return false;
}

// Collects direct children by comparing parentIndex over the whole node table, without using the
// shape's child links; p = -1 yields the root nodes. The result is in ascending node order, which
// is the order getNodeChildName counts in. Entries are appended and out is not cleared, so callers
// hand in an empty vector.
void TSShapeConstructor::listChildren(std::int32_t p, std::vector<std::int32_t>& out) const
{
    for (std::size_t i = 0; i < mShape->nodes.size(); ++i)
        if (mShape->nodes[i].parentIndex == p)
            out.push_back(std::int32_t(i));
}

// The object counterpart of listChildren, with the search left to the shape. A p of -1, as
// findNodeOrLog gives for an empty name, is passed on unchanged.
void TSShapeConstructor::listObjects(std::int32_t p, std::vector<std::int32_t>& out) const
{
    mShape->getNodeObjects(p, out);
}

// Turns a script transform, a position with an axis and an angle, into the parent-relative
// position and quaternion that the shape's node edits take. Local input only needs its rotation
// converted; world input under a parent is also moved into that parent's space. Both outputs are
// written on either path.
void TSShapeConstructor::toShapeTransform(const TransformF& txfm, bool isWorld, std::int32_t parent,
                                          Point3F& position, QuaternionF& rotation) const
{
    position = txfm.mPosition;
    // A quaternion holds the half angle: the axis scaled by its sine, and its cosine as the last
    // component. A turn of pi about z gives s = 1 and c = 0, hence (0, 0, 1, 0). The formula
    // expects an axis of unit length.
    const float s = std::sin(txfm.mOrientation.angle * 0.5f);
    const float c = std::cos(txfm.mOrientation.angle * 0.5f);
    rotation.set(txfm.mOrientation.axis.x * s, txfm.mOrientation.axis.y * s, txfm.mOrientation.axis.z * s, c);
    // Without a parent, world space and local space are the same, so the values set above are
    // already the answer. Returning here also keeps the index -1 away from composeNodeTransform.
    if (!isWorld || parent < 0)
        return;
    MatrixF parentMatrix;
    // A node's world transform is its parent's world transform times its local one, so the local
    // one is the inverse of the parent's times the wanted world transform. Under an unrotated
    // parent at (10, 0, 0), a node wanted at (12, 0, 0) gets (2, 0, 0). The inverse has to be the
    // left factor, as matrix products do not commute.
    mShape->composeNodeTransform(parent, parentMatrix);
    parentMatrix.inverse();
    MatrixF local;
    local.mul(parentMatrix, txfm.getMatrix());
    // Replaces the unconverted values written at the top. Column 3 of the matrix is its
    // translation.
    rotation.set(local);
    position = local.getColumn3F(3);
}

// ---- Nodes ---------------------------------------------------------------------------

std::int32_t TSShapeConstructor::getNodeCount()
{
    return std::int32_t(mShape->nodes.size());
}

// An unknown name gives a negative index and no console line, so a script can use this to test
// whether a node exists.
std::int32_t TSShapeConstructor::getNodeIndex(const String& name)
{
    return mShape->findNode(name);
}

String TSShapeConstructor::getNodeName(std::int32_t index)
{
    const std::int32_t count = std::int32_t(mShape->nodes.size());
    // Valid indices run from 0 to count - 1. The test comes before the table is read, and a
    // refused index is answered with an empty string.
    if (index < 0 || index >= count)
    {
        Con::errorLine("TSShapeConstructor::getNodeName: index out of range (0-%d)", count - 1);
        return String();
    }
    return mShape->getName(mShape->nodes[index].nameIndex);
}

// An empty result has two meanings: the node was not found, which is logged, or it sits at the
// root level and has no parent, which is not logged.
String TSShapeConstructor::getNodeParentName(const String& name)
{
    // This calls findNode directly and not findNodeOrLog, so an empty name is not taken for the
    // root level, which has no parent to report.
    const std::int32_t n = mShape->findNode(name);
    if (n < 0)
    {
        Con::errorLine("TSShapeConstructor::getNodeParentName: Could not find node '%s'", name.c_str());
        return String();
    }
    const std::int32_t p = mShape->nodes[n].parentIndex;
    return p >= 0 ? mShape->getName(mShape->nodes[p].nameIndex) : String();
}

// Moves a node under another parent, or to the root level when parentName is empty. The node's
// default translation and rotation are relative to its parent and are not converted here, so its
// placement in the world follows the new parent.
bool TSShapeConstructor::setNodeParent(const String& name, const String& parentName)
{
    // The command is built first but joins the change set only after the edit succeeded, so a
    // refused call leaves no command behind. The other editing methods here keep the same order.
    ChangeSet::Command cmd("setNodeParent");
    cmd.addArgs(name, parentName);
    const std::int32_t n = mShape->findNode(name);
    if (n < 0)
    {
        Con::errorLine("TSShapeConstructor::setNodeParent: Could not find node '%s'", name.c_str());
        return false;
    }
    // The -1 survives only for an empty parentName and then makes the node a root node. An unknown
    // parent name is refused below, so a misspelt name does not quietly detach the node.
    std::int32_t p = -1;
    if (!parentName.isEmpty())
    {
        p = mShape->findNode(parentName);
        if (p < 0)
        {
            Con::errorLine("TSShapeConstructor::setNodeParent: Could not find node '%s'", parentName.c_str());
            return false;
        }
        // Walking up from the new parent must not meet the node: every
        // parent chain has to end at the root level.
        for (std::int32_t up = p, steps = 0; up >= 0 && steps <= std::int32_t(mShape->nodes.size());
             up = mShape->nodes[up].parentIndex, ++steps)
            if (up == n)
            {
                // With A above B above C, making C the parent of A walks C, B, A and is refused at
                // A. Naming a node as its own parent is caught on the first step. The bound on
                // steps ends the walk even if the stored links already held a loop that leaves
                // this node out.
                Con::errorLine("TSShapeConstructor::setNodeParent: '%s' cannot become the parent of '%s', "
                               "which is itself or one of its parents",
                               parentName.c_str(), name.c_str());
                return false;
            }
    }
    // This is the first write to the shape; the refusals above leave the hierarchy as it was.
    mShape->nodes[n].parentIndex = p;
    // The child links are rebuilt with the parent: left as they were, the old
    // parent would still list the node among its children and the new one not.
    mShape->rebuildTables();
    mChangeSet.add(cmd);
    return true;
}

// Counts direct children, not deeper descendants. An unknown name gives 0 after a console line,
// the same number as for a node without children.
std::int32_t TSShapeConstructor::getNodeChildCount(const String& name)
{
    std::int32_t p = -1;
    if (!findNodeOrLog("getNodeChildCount", name, p))
        return 0;
    std::vector<std::int32_t> list;
    listChildren(p, list);
    return std::int32_t(list.size());
}

// index is a position among the children, not a node index. If nodes 1 and 3 have node 0 as parent
// and node 2 has node 1, the children of node 0 are {1, 3}, and index 1 names node 3. The list is
// built anew on each call, so positions can shift once the hierarchy is edited.
String TSShapeConstructor::getNodeChildName(const String& name, std::int32_t index)
{
    std::int32_t p = -1;
    if (!findNodeOrLog("getNodeChildName", name, p))
        return String();
    std::vector<std::int32_t> list;
    listChildren(p, list);
    if (index < 0 || index >= std::int32_t(list.size()))
    {
        Con::errorLine("TSShapeConstructor::getNodeChildName: index out of range (0-%d)",
                       std::int32_t(list.size()) - 1);
        return String();
    }
    // Two steps of translation: list[index] turns the position into a node index, and the node's
    // nameIndex leads to its text.
    return mShape->getName(mShape->nodes[list[index]].nameIndex);
}

// Follows the same path as getNodeChildCount, with listObjects in place of listChildren. An
// unknown node gives 0 after a console line.
std::int32_t TSShapeConstructor::getNodeObjectCount(const String& name)
{
    std::int32_t p = -1;
    if (!findNodeOrLog("getNodeObjectCount", name, p))
        return 0;
    std::vector<std::int32_t> list;
    listObjects(p, list);
    return std::int32_t(list.size());
}

// index counts within the objects of this one node. The list entry converts it into an index of
// the shape's object table, which is what getObjectName takes.
String TSShapeConstructor::getNodeObjectName(const String& name, std::int32_t index)
{
    std::int32_t p = -1;
    if (!findNodeOrLog("getNodeObjectName", name, p))
        return String();
    std::vector<std::int32_t> list;
    listObjects(p, list);
    if (index < 0 || index >= std::int32_t(list.size()))
    {
        Con::errorLine("TSShapeConstructor::getNodeObjectName: index out of range (0-%d)",
                       std::int32_t(list.size()) - 1);
        return String();
    }
    return mShape->getName(mShape->objects[list[index]].nameIndex);
}

// Reads the default pose, either relative to the parent or composed up to world space. An unknown
// node gives the identity, which can also be a real pose, so the console line is what tells the
// two apart.
TransformF TSShapeConstructor::getNodeTransform(const String& name, bool isWorld)
{
    const std::int32_t n = mShape->findNode(name);
    if (n < 0)
    {
        Con::errorLine("TSShapeConstructor::getNodeTransform: Could not find node '%s'", name.c_str());
        return TransformF::Identity;
    }
    TransformF result;
    if (!isWorld)
    {
        AngAxisF rotation;
        // The stored rotation is unpacked with getQuatF and then changed to the axis and angle
        // form that scripts use. The default rotations and translations are indexed by node, in
        // step with the node table.
        AngAxis::fromQuaternion(rotation, mShape->defaultRotations[n].getQuatF());
        result.set(mShape->defaultTranslations[n], rotation);
    }
    else
    {
        MatrixF world;
        // World position and rotation are both read from the one composed matrix. A transform read
        // this way has to be given back to setNodeTransform with isWorld true, or it would be
        // stored as if it were relative to the parent.
        mShape->composeNodeTransform(n, world);
        AngAxisF rotation;
        AngAxis::fromMatrix(rotation, world);
        result.set(world.getColumn3F(3), rotation);
    }
    // Both branches filled in a rotation, so the result is marked as carrying one.
    result.mHasRotation = true;
    return result;
}

// Converts the transform into the parent's space and leaves the storing to the shape. The command
// keeps the values in the form the script gave them.
bool TSShapeConstructor::setNodeTransform(const String& name, const TransformF& txfm, bool isWorld)
{
    ChangeSet::Command cmd("setNodeTransform");
    cmd.addArgs(name, transformText(txfm), boolText(isWorld));
    const std::int32_t n = mShape->findNode(name);
    if (n < 0)
    {
        Con::errorLine("TSShapeConstructor::setNodeTransform: Could not find node '%s'", name.c_str());
        return false;
    }
    Point3F position;
    QuaternionF rotation;
    // The node's parent at this moment decides the conversion. To keep a wanted world placement, a
    // script therefore calls setNodeParent first and sets the world transform afterwards.
    toShapeTransform(txfm, isWorld, mShape->nodes[n].parentIndex, position, rotation);
    if (!mShape->setNodeTransform(name, position, rotation))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// The old name is checked here so that a wrong one is logged under this method's name. Whether the
// new name is acceptable is left to the shape, and its refusal comes back as false.
bool TSShapeConstructor::renameNode(const String& oldName, const String& newName)
{
    ChangeSet::Command cmd("renameNode");
    cmd.addArgs(oldName, newName);
    if (mShape->findNode(oldName) < 0)
    {
        Con::errorLine("TSShapeConstructor::renameNode: Could not find node '%s'", oldName.c_str());
        return false;
    }
    if (!mShape->renameNode(oldName, newName))
        return false;
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::addNode(const String& name, const String& parentName, const TransformF& txfm,
                                 bool isWorld)
{
    ChangeSet::Command cmd("addNode");
    cmd.addArgs(name, parentName, transformText(txfm), boolText(isWorld));
    Point3F position;
    QuaternionF rotation;
    // The parent is looked up only for a world transform with a parent named, the one case where
    // its placement matters. An unknown parent gives -1, so the transform passes unconverted and
    // mShape->addNode gets to judge the name.
    toShapeTransform(txfm, isWorld, isWorld && !parentName.isEmpty() ? mShape->findNode(parentName) : -1,
                     position, rotation);
    if (!mShape->addNode(name, parentName, position, rotation))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// The check gives a wrong name its console line. The shape can still refuse to remove an existing
// node, and then the command is not recorded.
bool TSShapeConstructor::removeNode(const String& name)
{
    ChangeSet::Command cmd("removeNode");
    cmd.addArgs(name);
    if (mShape->findNode(name) < 0)
    {
        Con::errorLine("TSShapeConstructor::removeNode: Could not find node '%s'", name.c_str());
        return false;
    }
    if (!mShape->removeNode(name))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// ---- Targets and objects ------------------------------------------------------------------

std::int32_t TSShapeConstructor::getTargetCount()
{
    // A shape may have no material list. It then counts as having no targets, which in turn makes
    // getTargetName turn down whatever index it is given.
    return mShape->materialList ? std::int32_t(mShape->materialList->size()) : 0;
}

String TSShapeConstructor::getTargetName(std::int32_t index)
{
    // A bad index gives an empty string without a console line, unlike getNodeName and
    // getObjectName, which log it.
    if (index < 0 || index >= getTargetCount())
        return String();
    return mShape->getMaterialName(index);
}

std::int32_t TSShapeConstructor::getObjectCount()
{
    return std::int32_t(mShape->objects.size());
}

String TSShapeConstructor::getObjectName(std::int32_t index)
{
    const std::int32_t count = std::int32_t(mShape->objects.size());
    if (index < 0 || index >= count)
    {
        Con::errorLine("TSShapeConstructor::getObjectName: index out of range (0-%d)", count - 1);
        return String();
    }
    return mShape->getName(mShape->objects[index].nameIndex);
}

// A missing object gives a negative index without a console line, as getNodeIndex does for nodes.
std::int32_t TSShapeConstructor::getObjectIndex(const String& name)
{
    return mShape->findObject(name);
}

// As with getNodeParentName, an empty result means either an unknown object, which is logged, or
// an object attached to no node, which is not.
String TSShapeConstructor::getObjectNode(const String& name)
{
    const std::int32_t obj = mShape->findObject(name);
    if (obj < 0)
    {
        Con::errorLine("TSShapeConstructor::getObjectNode: Could not find object '%s'", name.c_str());
        return String();
    }
    const std::int32_t node = mShape->objects[obj].nodeIndex;
    return node >= 0 ? mShape->getName(mShape->nodes[node].nameIndex) : String();
}

// Neither name is looked up here. The shape checks both, and a refusal is passed on as false with
// no console line from this method.
bool TSShapeConstructor::setObjectNode(const String& objName, const String& nodeName)
{
    ChangeSet::Command cmd("setObjectNode");
    cmd.addArgs(objName, nodeName);
    if (!mShape->setObjectNode(objName, nodeName))
        return false;
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::renameObject(const String& oldName, const String& newName)
{
    ChangeSet::Command cmd("renameObject");
    cmd.addArgs(oldName, newName);
    if (!mShape->renameObject(oldName, newName))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// Relies on the shape for the look-up, as setObjectNode and renameObject do, so the return value
// is what tells the script that the name was refused.
bool TSShapeConstructor::removeObject(const String& name)
{
    ChangeSet::Command cmd("removeObject");
    cmd.addArgs(name);
    if (!mShape->removeObject(name))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// ---- Registration ----------------------------------------------------------------------
// Each entry refuses, with the method's not-loaded result, while no shape is
// attached, then runs the method.

namespace
{
// The text given to checkShape repeats the method name by hand, here and in the entries below.
// Nothing ties it to the registered name, so a renamed method needs both changed.
void tsc_dumpShape(TSShapeConstructor* self, String filename)
{
    if (self->checkShape("dumpShape"))
        self->dumpShape(filename);
}
void tsc_saveShape(TSShapeConstructor* self, String filename)
{
    if (self->checkShape("saveShape"))
        self->saveShape(filename);
}
void tsc_writeChangeSet(TSShapeConstructor* self)
{
    if (self->checkShape("writeChangeSet"))
        self->writeChangeSet();
}
void tsc_notifyShapeChanged(TSShapeConstructor* self)
{
    if (self->checkShape("notifyShapeChanged"))
        self->notifyShapeChanged();
}
std::int32_t tsc_getNodeCount(TSShapeConstructor* self)
{
    return self->checkShape("getNodeCount") ? self->getNodeCount() : 0;
}
// The fallback is negative like the result for an unknown name, so a script that tests for a
// negative index also covers a missing shape.
std::int32_t tsc_getNodeIndex(TSShapeConstructor* self, String name)
{
    return self->checkShape("getNodeIndex") ? self->getNodeIndex(name) : -1;
}
String tsc_getNodeName(TSShapeConstructor* self, std::int32_t index)
{
    return self->checkShape("getNodeName") ? self->getNodeName(index) : String();
}
String tsc_getNodeParentName(TSShapeConstructor* self, String name)
{
    return self->checkShape("getNodeParentName") ? self->getNodeParentName(name) : String();
}
// The && stops before the method when checkShape refuses, so the method does not run without a
// shape and the script gets false.
bool tsc_setNodeParent(TSShapeConstructor* self, String name, String parentName)
{
    return self->checkShape("setNodeParent") && self->setNodeParent(name, parentName);
}
std::int32_t tsc_getNodeChildCount(TSShapeConstructor* self, String name)
{
    return self->checkShape("getNodeChildCount") ? self->getNodeChildCount(name) : 0;
}
String tsc_getNodeChildName(TSShapeConstructor* self, String name, std::int32_t index)
{
    return self->checkShape("getNodeChildName") ? self->getNodeChildName(name, index) : String();
}
std::int32_t tsc_getNodeObjectCount(TSShapeConstructor* self, String name)
{
    return self->checkShape("getNodeObjectCount") ? self->getNodeObjectCount(name) : 0;
}
String tsc_getNodeObjectName(TSShapeConstructor* self, String name, std::int32_t index)
{
    return self->checkShape("getNodeObjectName") ? self->getNodeObjectName(name, index) : String();
}
// The fallback is the identity, the same answer getNodeTransform gives for an unknown node.
TransformF tsc_getNodeTransform(TSShapeConstructor* self, String name, bool isWorld)
{
    return self->checkShape("getNodeTransform") ? self->getNodeTransform(name, isWorld) : TransformF::Identity;
}
bool tsc_setNodeTransform(TSShapeConstructor* self, String name, const TransformF& txfm, bool isWorld)
{
    return self->checkShape("setNodeTransform") && self->setNodeTransform(name, txfm, isWorld);
}
bool tsc_renameNode(TSShapeConstructor* self, String oldName, String newName)
{
    return self->checkShape("renameNode") && self->renameNode(oldName, newName);
}
bool tsc_addNode(TSShapeConstructor* self, String name, String parentName, const TransformF& txfm,
                 bool isWorld)
{
    return self->checkShape("addNode") && self->addNode(name, parentName, txfm, isWorld);
}
bool tsc_removeNode(TSShapeConstructor* self, String name)
{
    return self->checkShape("removeNode") && self->removeNode(name);
}
std::int32_t tsc_getTargetCount(TSShapeConstructor* self)
{
    return self->checkShape("getTargetCount") ? self->getTargetCount() : 0;
}
String tsc_getTargetName(TSShapeConstructor* self, std::int32_t index)
{
    return self->checkShape("getTargetName") ? self->getTargetName(index) : String();
}
std::int32_t tsc_getObjectCount(TSShapeConstructor* self)
{
    return self->checkShape("getObjectCount") ? self->getObjectCount() : 0;
}
String tsc_getObjectName(TSShapeConstructor* self, std::int32_t index)
{
    return self->checkShape("getObjectName") ? self->getObjectName(index) : String();
}
std::int32_t tsc_getObjectIndex(TSShapeConstructor* self, String name)
{
    return self->checkShape("getObjectIndex") ? self->getObjectIndex(name) : -1;
}
String tsc_getObjectNode(TSShapeConstructor* self, String name)
{
    return self->checkShape("getObjectNode") ? self->getObjectNode(name) : String();
}
bool tsc_setObjectNode(TSShapeConstructor* self, String objName, String nodeName)
{
    return self->checkShape("setObjectNode") && self->setObjectNode(objName, nodeName);
}
bool tsc_renameObject(TSShapeConstructor* self, String oldName, String newName)
{
    return self->checkShape("renameObject") && self->renameObject(oldName, newName);
}
bool tsc_removeObject(TSShapeConstructor* self, String name)
{
    return self->checkShape("removeObject") && self->removeObject(name);
}
} // namespace

ENGINE_EXPORT_CREATE(TSShapeConstructor);
ENGINE_EXPORT_STATIC_GET_TYPE(TSShapeConstructor);

// The trailing "" is the default for filename, so dumpShape can be called without an argument.
// saveShape below lists no default and needs its file name.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, dumpShape, tsc_dumpShape,
                            "virtual void dumpShape( const char* filename )",
                            "Dump the shape hierarchy to the console or to a file.", "");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, saveShape, tsc_saveShape,
                            "virtual void saveShape( const char* filename )",
                            "Save the shape (with all current changes) to a new DTS file.");
// The METHOD0 form registers a method that takes no script arguments; those with arguments use the
// other form.
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, writeChangeSet, tsc_writeChangeSet,
                             "virtual void writeChangeSet()",
                             "Write the current change set to a TSShapeConstructor script file.");
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, notifyShapeChanged, tsc_notifyShapeChanged,
                             "virtual void notifyShapeChanged()",
                             "Notify game objects that this shape file has changed, allowing them to update "
                             "internal data if needed.");
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, getNodeCount, tsc_getNodeCount, "virtual S32 getNodeCount()",
                             "Get the total number of nodes in the shape.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getNodeIndex, tsc_getNodeIndex,
                            "virtual S32 getNodeIndex( const char* name )", "Get the index of the node.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getNodeName, tsc_getNodeName,
                            "virtual const char* getNodeName( S32 index )",
                            "Get the name of the indexed node.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getNodeParentName, tsc_getNodeParentName,
                            "virtual const char* getNodeParentName( const char* name )",
                            "Get the name of the node's parent.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setNodeParent, tsc_setNodeParent,
                            "virtual bool setNodeParent( const char* name, const char* parentName )",
                            "Set the parent of a node.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getNodeChildCount, tsc_getNodeChildCount,
                            "virtual S32 getNodeChildCount( const char* name )",
                            "Get the number of children of this node.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getNodeChildName, tsc_getNodeChildName,
                            "virtual const char* getNodeChildName( const char* name, S32 index )",
                            "Get the name of the indexed child node.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getNodeObjectCount, tsc_getNodeObjectCount,
                            "virtual S32 getNodeObjectCount( const char* name )",
                            "Get the number of geometry objects attached to this node.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getNodeObjectName, tsc_getNodeObjectName,
                            "virtual const char* getNodeObjectName( const char* name, S32 index )",
                            "Get the name of the indexed object.");
// The default belongs to the last parameter: when isWorld is left out, the transform is read
// relative to the parent.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getNodeTransform, tsc_getNodeTransform,
                            "virtual TransformF getNodeTransform( const char* name, bool isWorld )",
                            "Get the base (ie. not animated) transform of a node.", false);
ENGINE_SCRIPT_METHOD_HEADED(
    TSShapeConstructor, setNodeTransform, tsc_setNodeTransform,
    "virtual bool setNodeTransform( const char* name, TransformF txfm, bool isWorld )",
    "Set the base transform of a node.", false);
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, renameNode, tsc_renameNode,
                            "virtual bool renameNode( const char* oldName, const char* newName )",
                            "Rename a node.");
// The defaults fill the last two parameters in order, txfm and then isWorld. A call with just the
// two names therefore places the new node at its parent's origin, unrotated. setNodeTransform
// above has no default for txfm.
ENGINE_SCRIPT_METHOD_HEADED(
    TSShapeConstructor, addNode, tsc_addNode,
    "virtual bool addNode( const char* name, const char* parentName, TransformF txfm, bool isWorld )",
    "Add a new node.", TransformF::Identity, false);
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, removeNode, tsc_removeNode,
                            "virtual bool removeNode( const char* name )", "Remove a node from the shape.");
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, getTargetCount, tsc_getTargetCount,
                             "virtual S32 getTargetCount()", "Get the number of materials in the shape.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getTargetName, tsc_getTargetName,
                            "virtual const char* getTargetName( S32 index )",
                            "Get the name of the indexed shape material.");
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, getObjectCount, tsc_getObjectCount,
                             "virtual S32 getObjectCount()", "Get the total number of objects in the shape.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getObjectName, tsc_getObjectName,
                            "virtual const char* getObjectName( S32 index )",
                            "Get the name of the indexed object.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getObjectIndex, tsc_getObjectIndex,
                            "virtual S32 getObjectIndex( const char* name )",
                            "Get the index of the first object with the given name.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getObjectNode, tsc_getObjectNode,
                            "virtual const char* getObjectNode( const char* name )",
                            "Get the name of the node this object is attached to.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setObjectNode, tsc_setObjectNode,
                            "virtual bool setObjectNode( const char* objName, const char* nodeName )",
                            "Set the node an object is attached to.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, renameObject, tsc_renameObject,
                            "virtual bool renameObject( const char* oldName, const char* newName )",
                            "Rename an object.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, removeObject, tsc_removeObject,
                            "virtual bool removeObject( const char* name )",
                            "Remove an object (including all meshes for that object) from the shape.");
