// TSShapeConstructor: the script methods on meshes, the bounds, detail
// levels and the imposter level, and their registration. Each registration
// line names the method, its checked entry, its prototype and its defaults;
// methods of other files join the same class the same way.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consolePaths.h"
#include "core/resourceManager.h"
#include "math/mathTypes.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace
{
// Command arguments are stored as text, so a flag is written as "1" or "0"; addImposter uses this
// for includePoles.
String meshBoolText(bool value)
{
    return value ? "1" : "0";
}
// Gives integer arguments their decimal text for a recorded command, so a size of -1 becomes "-1".
String meshIntText(std::int32_t value)
{
    return String::format("%d", value);
}
} // namespace

// The caller passes its own script name so that the log line points at the method the script
// called. A null result has already been logged, so callers just return their failure value. The
// mesh returned is the shape's own, not a copy: setMeshType and setMeshMaterial edit the shape by
// writing through it.
TSMesh* TSShapeConstructor::findMeshOrLog(const char* method, const String& name) const
{
    TSMesh* mesh = mShape->findMesh(name);
    if (!mesh)
        Con::errorLine("TSShapeConstructor::%s: Could not find mesh '%s'", method, name.c_str());
    return mesh;
}

// ---- Meshes ------------------------------------------------------------------------------

std::int32_t TSShapeConstructor::getMeshCount(const String& name)
{
    // A negative index means the object is unknown. The 0 returned for that also stands for an
    // object with no detail levels; the log line tells the two apart.
    const std::int32_t obj = mShape->findObject(name);
    if (obj < 0)
    {
        Con::errorLine("TSShapeConstructor::getMeshCount: Could not find object '%s'", name.c_str());
        return 0;
    }
    std::vector<std::int32_t> list;
    // The list receives positions in mShape->details, and its length is the count. getMeshName and
    // getMeshSize index this same list, so their valid range is 0 to this count minus one.
    mShape->getObjectDetails(obj, list);
    return std::int32_t(list.size());
}

// The result is the object name, a space and the detail size: "Body" in a level of size 128 gives
// "Body 128". An unknown object or a bad index logs an error and gives an empty string.
String TSShapeConstructor::getMeshName(const String& name, std::int32_t index)
{
    const std::int32_t obj = mShape->findObject(name);
    if (obj < 0)
    {
        Con::errorLine("TSShapeConstructor::getMeshName: Could not find object '%s'", name.c_str());
        return String();
    }
    std::vector<std::int32_t> list;
    mShape->getObjectDetails(obj, list);
    // Checked before the casts to size_t below, where a negative index would turn into a huge one.
    // With an empty list no index passes.
    if (index < 0 || index >= std::int32_t(list.size()))
    {
        Con::errorLine("TSShapeConstructor::getMeshName: index out of range (0-%d)", std::int32_t(list.size()) - 1);
        return String();
    }
    char text[256];
    // Two lookups are chained here: index picks an entry of the list, and that entry picks the
    // detail. With a list of 0 and 2, index 1 reads details[2], not details[1]. The size is a
    // float cut to a whole number, and snprintf shortens a name too long for the buffer instead of
    // overrunning it.
    std::snprintf(text, sizeof(text), "%s %d", name.c_str(),
                  std::int32_t(mShape->details[std::size_t(list[std::size_t(index)])].size));
    return String(text);
}

// Follows the same path as getMeshName but returns the bare size. Failure gives -1, unlike
// getDetailLevelSize, which gives 0.
std::int32_t TSShapeConstructor::getMeshSize(const String& name, std::int32_t index)
{
    const std::int32_t obj = mShape->findObject(name);
    if (obj < 0)
    {
        Con::errorLine("TSShapeConstructor::getMeshSize: Could not find object '%s'", name.c_str());
        return -1;
    }
    std::vector<std::int32_t> list;
    mShape->getObjectDetails(obj, list);
    if (index < 0 || index >= std::int32_t(list.size()))
    {
        Con::errorLine("TSShapeConstructor::getMeshSize: index out of range (0-%d)", std::int32_t(list.size()) - 1);
        return -1;
    }
    // The cast drops any fraction, so a level of size 12.5 is reported as 12.
    return std::int32_t(mShape->details[std::size_t(list[std::size_t(index)])].size);
}

// This is the pattern of the editing methods below: build the command from the arguments as given,
// make the edit on the shape, and add the command to the change set once the edit has succeeded. A
// failed edit returns before the add, so it is not replayed later.
bool TSShapeConstructor::setMeshSize(const String& name, std::int32_t size)
{
    ChangeSet::Command cmd("setMeshSize");
    cmd.addArgs(name, meshIntText(size));
    if (!mShape->setMeshSize(name, size))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// An unknown mesh is logged and still reported as "normal", so the text alone does not prove that
// the mesh exists.
String TSShapeConstructor::getMeshType(const String& name)
{
    const TSMesh* mesh = findMeshOrLog("getMeshType", name);
    if (!mesh)
        return "normal";
    // The Z-axis flag has to be tested first. setMeshType sets both flags for "billboardzaxis", so
    // testing Billboard first would report such a mesh as "billboard".
    if (mesh->typeAndFlags & TSMesh::BillboardZAxis)
        return "billboardzaxis";
    if (mesh->typeAndFlags & TSMesh::Billboard)
        return "billboard";
    return "normal";
}

// Edits the flag word of the mesh in place; bits other than the two billboard flags keep their
// values. The names accepted are the ones getMeshType returns, so a type read from one mesh can be
// passed straight to another.
bool TSShapeConstructor::setMeshType(const String& name, const String& type)
{
    ChangeSet::Command cmd("setMeshType");
    cmd.addArgs(name, type);
    TSMesh* mesh = findMeshOrLog("setMeshType", name);
    if (!mesh)
        return false;
    // The flags are cleared first: an unknown type leaves a plain mesh.
    mesh->typeAndFlags &= ~(TSMesh::Billboard | TSMesh::BillboardZAxis);
    if (type == String("billboard"))
        mesh->typeAndFlags |= TSMesh::Billboard;
    else if (type == String("billboardzaxis"))
        mesh->typeAndFlags |= TSMesh::Billboard | TSMesh::BillboardZAxis;
    else if (!(type == String("normal")))
    {
        Con::printLine("setMeshType: Unknown mesh type '%s'", type.c_str());
        return false;
    }
    mChangeSet.add(cmd);
    return true;
}

// Reads the material of the first primitive alone; a mesh whose primitives use several materials
// shows just that one. The result is empty when the mesh is unknown, has no primitives, or the
// shape has no material list.
String TSShapeConstructor::getMeshMaterial(const String& name)
{
    const TSMesh* mesh = findMeshOrLog("getMeshMaterial", name);
    if (!mesh || mesh->primitives.empty() || !mShape->materialList)
        return String();
    // The low 28 bits of the word hold the material index and the top four hold other data, so
    // 0x40000005 yields index 5. The index is then checked against the list, and one past its end
    // gives an empty name.
    const std::uint32_t index = mesh->primitives.front().materialWord & 0x0fffffffu;
    return index < mShape->materialList->size() ? mShape->materialList->getMaterialName(index) : String();
}

// Finds the material by name, appending it to the shape's list if it is not there, then points all
// primitives of the mesh at it. Other meshes keep their indices, because entries are added at the
// end and none is moved or removed.
bool TSShapeConstructor::setMeshMaterial(const String& meshName, const String& matName)
{
    ChangeSet::Command cmd("setMeshMaterial");
    cmd.addArgs(meshName, matName);
    TSMesh* mesh = findMeshOrLog("setMeshMaterial", meshName);
    if (!mesh)
        return false;
    // A shape may have no material list yet, and the code below dereferences it, so an empty one
    // is made first.
    if (!mShape->materialList)
        mShape->materialList = std::make_unique<TSMaterialList>();
    TSMaterialList& materials = *mShape->materialList;
    // Starting at the list size serves two ends: it marks "not found", and it is the slot that
    // push_back will fill. With three materials and no match, index stays 3 and the new entry
    // becomes number 3.
    std::uint32_t index = materials.size();
    for (std::uint32_t m = 0; m < materials.size(); ++m)
        if (materials.getMaterialName(m) == matName)
        {
            // The first match wins, so with duplicate names the lowest index is used.
            index = m;
            break;
        }
    // Must run before the primitives are rewritten, so that the index they receive refers to an
    // existing entry.
    if (index == materials.size())
        materials.push_back(matName, 3, 1.0f, 1.0f);
    // Replaces the index and keeps the top three bits of the old word. Bit 28 is in neither part
    // and ends up clear: 0x50000002 with a new index of 5 becomes 0x40000005.
    for (MeshPrimitive& prim : mesh->primitives)
        prim.materialWord = index | (prim.materialWord & 0xe0000000u);
    mChangeSet.add(cmd);
    return true;
}

// Loads another shape through the resource manager and has this shape take one mesh from it under
// a new name. The edit can fail at the load, which is logged here, or inside the shape's own
// addMesh.
bool TSShapeConstructor::addMesh(const String& meshName, const String& srcShape, const String& srcMesh)
{
    ChangeSet::Command cmd("addMesh");
    // The path is recorded as the script wrote it, not in its expanded form, so a replay expands
    // it afresh.
    cmd.addArgs(meshName, srcShape, srcMesh);
    char expanded[1024];
    // When the expansion fails, the path is used as given, cut to the buffer size if need be.
    if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), srcShape.c_str()))
        std::snprintf(expanded, sizeof(expanded), "%s", srcShape.c_str());
    // The resource is held in a local for the rest of the method, so the source shape stays loaded
    // while the mesh is taken from it.
    Resource<TSShape> source = ResourceManager::get().load(Quenor::Path(expanded));
    if (!source.getPointer())
    {
        Con::errorLine("addMesh failed: Could not load source shape: '%s'", expanded);
        return false;
    }
    // The argument order differs from this method's own: here the source mesh comes before the new
    // name. Swapping them would look for the new name in the source shape.
    if (!mShape->addMesh(source.getPointer(), srcMesh, meshName))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// Leaves the search and the removal to the shape; a false result changes nothing in the change
// set.
bool TSShapeConstructor::removeMesh(const String& name)
{
    ChangeSet::Command cmd("removeMesh");
    cmd.addArgs(name);
    if (!mShape->removeMesh(name))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// ---- Bounds and detail levels --------------------------------------------------------------

Box3F TSShapeConstructor::getBounds()
{
    return mShape->bounds;
}

// Sets the box and rederives the centre and both radii from it, so that the four stay in step.
// Code that wrote mShape->bounds alone would leave the others describing the old box.
bool TSShapeConstructor::setBounds(const Box3F& bbox)
{
    ChangeSet::Command cmd("setBounds");
    // The box is recorded as script text, the form in which the script method receives it.
    cmd.addArgs(String(toScriptText(bbox)));
    mShape->bounds = bbox;
    // The centre is the midpoint of the two corners. It has to be set before the half extents
    // below, which are measured from it.
    mShape->center.set((bbox.minExtents.x + bbox.maxExtents.x) * 0.5f, (bbox.minExtents.y + bbox.maxExtents.y) * 0.5f,
                       (bbox.minExtents.z + bbox.maxExtents.z) * 0.5f);
    const Point3F half(bbox.maxExtents.x - mShape->center.x, bbox.maxExtents.y - mShape->center.y,
                       bbox.maxExtents.z - mShape->center.z);
    // The radius is half the box's diagonal, the smallest sphere around the centre that holds all
    // corners. Corners (-1,-2,-2) and (1,2,2) give half extents (1,2,2) and a radius of 3.
    mShape->radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    // The tube radius gets the full sphere radius, height included, rather than one measured in
    // the XY plane.
    mShape->tubeRadius = mShape->radius;
    mChangeSet.add(cmd);
    return true;
}

// Counts all entries of the details list, imposter levels among them. The index checks in the
// methods below rely on this count.
std::int32_t TSShapeConstructor::getDetailLevelCount()
{
    return std::int32_t(mShape->details.size());
}

// The index is a position in mShape->details, not a detail size. The detail stores an index into
// the shape's names, which getName turns into text.
String TSShapeConstructor::getDetailLevelName(std::int32_t index)
{
    const std::int32_t count = getDetailLevelCount();
    if (index < 0 || index >= count)
    {
        Con::errorLine("TSShapeConstructor::getDetailLevelName: index out of range (0-%d)", count - 1);
        return String();
    }
    return mShape->getName(mShape->details[std::size_t(index)].nameIndex);
}

// Out of range gives 0 after a log line. A level can itself have a size that is cut to 0, so the
// result alone does not show an error.
std::int32_t TSShapeConstructor::getDetailLevelSize(std::int32_t index)
{
    const std::int32_t count = getDetailLevelCount();
    if (index < 0 || index >= count)
    {
        Con::errorLine("TSShapeConstructor::getDetailLevelSize: index out of range (0-%d)", count - 1);
        return 0;
    }
    return std::int32_t(mShape->details[std::size_t(index)].size);
}

// Returns the first level whose size equals the given number, or -1 without logging, which lets a
// script use it to test whether a level exists.
std::int32_t TSShapeConstructor::getDetailLevelIndex(std::int32_t size)
{
    for (std::size_t d = 0; d < mShape->details.size(); ++d)
        if (mShape->details[d].size == float(size))
            return std::int32_t(d);
    return -1;
}

// Levels are named here by text, while removeDetailLevel and setDetailLevelSize pick them by size.
bool TSShapeConstructor::renameDetailLevel(const String& oldName, const String& newName)
{
    ChangeSet::Command cmd("renameDetailLevel");
    cmd.addArgs(oldName, newName);
    if (!mShape->renameDetailLevel(oldName, newName))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// The number is the size of the level, not its position: with levels of size 200 and 100, passing
// 100 removes the second.
bool TSShapeConstructor::removeDetailLevel(std::int32_t size)
{
    ChangeSet::Command cmd("removeDetailLevel");
    cmd.addArgs(meshIntText(size));
    if (!mShape->removeDetail(size))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// Finds the level by its current size and returns the index the shape reports, or a negative value
// on failure. Use the returned index afterwards, as an index held from before the call may no
// longer fit.
std::int32_t TSShapeConstructor::setDetailLevelSize(std::int32_t size, std::int32_t newSize)
{
    ChangeSet::Command cmd("setDetailLevelSize");
    cmd.addArgs(meshIntText(size), meshIntText(newSize));
    const std::int32_t index = mShape->setDetailSize(size, newSize);
    // Index 0 is a success, so the test is for zero or above and not for a nonzero value.
    if (index >= 0)
        mChangeSet.add(cmd);
    return index;
}

// ---- Imposters -------------------------------------------------------------------------------

std::int32_t TSShapeConstructor::getImposterDetailLevel()
{
    // A negative subShapeNum marks an imposter level, one with no sub-shape of its own to draw.
    // The first such level is returned, or -1 if there is none.
    for (std::size_t d = 0; d < mShape->details.size(); ++d)
        if (mShape->details[d].subShapeNum < 0)
            return std::int32_t(d);
    return -1;
}

// Returns seven fields separated by tabs: 1 for an imposter or 0 for another level, followed by
// the values in the order addImposter takes them after size. Scripts split this by position, so
// the order must not change. A level that is not an imposter is no error; its fields are listed
// behind a leading 0.
String TSShapeConstructor::getImposterSettings(std::int32_t index)
{
    const std::int32_t count = getDetailLevelCount();
    if (index < 0 || index >= count)
    {
        Con::errorLine("TSShapeConstructor::getImposterSettings: index out of range (0-%d)", count - 1);
        return String();
    }
    const TSShape::Detail& d = mShape->details[std::size_t(index)];
    char text[512];
    std::snprintf(text, sizeof(text), "%d\t%d\t%d\t%d\t%d\t%d\t%g", d.subShapeNum < 0 ? 1 : 0, d.equatorSteps,
                  d.polarSteps, d.dl, d.dim, d.includePoles, double(d.polarAngle));
    return String(text);
}

// Passes mBaseShape to the shape along with the settings and returns the index of the level, or -1
// on failure, in which case no command is recorded.
std::int32_t TSShapeConstructor::addImposter(std::int32_t size, std::int32_t equatorSteps, std::int32_t polarSteps,
                                             std::int32_t dl, std::int32_t dim, bool includePoles, float polarAngle)
{
    ChangeSet::Command cmd("addImposter");
    // The arguments must keep the order of the script method's parameters, since a replay matches
    // them by position. The angle is written with %g, which keeps six significant digits: 22.5
    // stays "22.5".
    cmd.addArgs(meshIntText(size), meshIntText(equatorSteps), meshIntText(polarSteps), meshIntText(dl),
                meshIntText(dim), meshBoolText(includePoles), String::format("%g", double(polarAngle)));
    const std::int32_t index = mShape->addImposter(mBaseShape, size, equatorSteps, polarSteps, dl, dim, includePoles,
                                                   polarAngle);
    if (index != -1)
        mChangeSet.add(cmd);
    return index;
}

// The command has no arguments, as the shape finds the imposter level itself. When it reports
// false, nothing is recorded.
bool TSShapeConstructor::removeImposter()
{
    ChangeSet::Command cmd("removeImposter");
    if (!mShape->removeImposter())
        return false;
    mChangeSet.add(cmd);
    return true;
}

// ---- Registration ----------------------------------------------------------------------------

namespace
{
// The tsc_ functions are the entries that scripts reach. Each calls checkShape with its own method
// name before anything else, because the methods above dereference mShape without testing it. When
// the check fails, a neutral value is returned and the method is not run.
std::int32_t tsc_getMeshCount(TSShapeConstructor* self, String name)
{
    return self->checkShape("getMeshCount") ? self->getMeshCount(name) : 0;
}
String tsc_getMeshName(TSShapeConstructor* self, String name, std::int32_t index)
{
    return self->checkShape("getMeshName") ? self->getMeshName(name, index) : String();
}
// The fallback of -1 matches the method's own failure value, so a script needs one test for both
// cases.
std::int32_t tsc_getMeshSize(TSShapeConstructor* self, String name, std::int32_t index)
{
    return self->checkShape("getMeshSize") ? self->getMeshSize(name, index) : -1;
}
// The && stops at a failed check, so the edit is neither tried nor recorded; the other entries
// returning bool work the same way.
bool tsc_setMeshSize(TSShapeConstructor* self, String name, std::int32_t size)
{
    return self->checkShape("setMeshSize") && self->setMeshSize(name, size);
}
// A failed check gives an empty string here, whereas an unknown mesh gives "normal".
String tsc_getMeshType(TSShapeConstructor* self, String name)
{
    return self->checkShape("getMeshType") ? self->getMeshType(name) : String();
}
bool tsc_setMeshType(TSShapeConstructor* self, String name, String type)
{
    return self->checkShape("setMeshType") && self->setMeshType(name, type);
}
String tsc_getMeshMaterial(TSShapeConstructor* self, String name)
{
    return self->checkShape("getMeshMaterial") ? self->getMeshMaterial(name) : String();
}
bool tsc_setMeshMaterial(TSShapeConstructor* self, String meshName, String matName)
{
    return self->checkShape("setMeshMaterial") && self->setMeshMaterial(meshName, matName);
}
bool tsc_addMesh(TSShapeConstructor* self, String meshName, String srcShape, String srcMesh)
{
    return self->checkShape("addMesh") && self->addMesh(meshName, srcShape, srcMesh);
}
bool tsc_removeMesh(TSShapeConstructor* self, String name)
{
    return self->checkShape("removeMesh") && self->removeMesh(name);
}
// The fallback box is inverted, with its minimum above its maximum on each axis. It therefore
// holds no point and cannot be taken for a real box, as one of all zeros could.
Box3F tsc_getBounds(TSShapeConstructor* self)
{
    return self->checkShape("getBounds") ? self->getBounds()
                                         : Box3F(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
}
bool tsc_setBounds(TSShapeConstructor* self, const Box3F& bbox)
{
    return self->checkShape("setBounds") && self->setBounds(bbox);
}
std::int32_t tsc_getDetailLevelCount(TSShapeConstructor* self)
{
    return self->checkShape("getDetailLevelCount") ? self->getDetailLevelCount() : 0;
}
String tsc_getDetailLevelName(TSShapeConstructor* self, std::int32_t index)
{
    return self->checkShape("getDetailLevelName") ? self->getDetailLevelName(index) : String();
}
std::int32_t tsc_getDetailLevelSize(TSShapeConstructor* self, std::int32_t index)
{
    return self->checkShape("getDetailLevelSize") ? self->getDetailLevelSize(index) : 0;
}
// Here -1 can mean a failed check as well as a size that no level has.
std::int32_t tsc_getDetailLevelIndex(TSShapeConstructor* self, std::int32_t size)
{
    return self->checkShape("getDetailLevelIndex") ? self->getDetailLevelIndex(size) : -1;
}
bool tsc_renameDetailLevel(TSShapeConstructor* self, String oldName, String newName)
{
    return self->checkShape("renameDetailLevel") && self->renameDetailLevel(oldName, newName);
}
// The parameter is called index, but it is handed on as the detail size that removeDetailLevel
// looks up.
bool tsc_removeDetailLevel(TSShapeConstructor* self, std::int32_t index)
{
    return self->checkShape("removeDetailLevel") && self->removeDetailLevel(index);
}
// As with removal, index is the current size of the level. If the check fails, the number passed
// in is returned unchanged, not -1.
std::int32_t tsc_setDetailLevelSize(TSShapeConstructor* self, std::int32_t index, std::int32_t newSize)
{
    return self->checkShape("setDetailLevelSize") ? self->setDetailLevelSize(index, newSize) : index;
}
std::int32_t tsc_getImposterDetailLevel(TSShapeConstructor* self)
{
    return self->checkShape("getImposterDetailLevel") ? self->getImposterDetailLevel() : -1;
}
String tsc_getImposterSettings(TSShapeConstructor* self, std::int32_t index)
{
    return self->checkShape("getImposterSettings") ? self->getImposterSettings(index) : String();
}
std::int32_t tsc_addImposter(TSShapeConstructor* self, std::int32_t size, std::int32_t equatorSteps,
                             std::int32_t polarSteps, std::int32_t dl, std::int32_t dim, bool includePoles,
                             float polarAngle)
{
    return self->checkShape("addImposter")
               ? self->addImposter(size, equatorSteps, polarSteps, dl, dim, includePoles, polarAngle)
               : -1;
}
bool tsc_removeImposter(TSShapeConstructor* self)
{
    return self->checkShape("removeImposter") && self->removeImposter();
}
} // namespace

// The prototype text has to agree with the parameter list of the tsc_ function it sits beside: a
// parameter added to one must be added to the other. The lines below pass no trailing default
// values, unlike the one for addCollisionDetail.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getMeshCount, tsc_getMeshCount,
                            "virtual S32 getMeshCount( const char* name )",
                            "Get the number of meshes (detail levels) for the specified object.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getMeshName, tsc_getMeshName,
                            "virtual const char* getMeshName( const char* name, S32 index )",
                            "Get the name of the indexed mesh (detail level) for the specified object.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getMeshSize, tsc_getMeshSize,
                            "virtual S32 getMeshSize( const char* name, S32 index )",
                            "Get the detail level size of the indexed mesh for the specified object.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setMeshSize, tsc_setMeshSize,
                            "virtual bool setMeshSize( const char* name, S32 size )",
                            "Change the detail level size of the named mesh.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getMeshType, tsc_getMeshType,
                            "virtual const char* getMeshType( const char* name )",
                            "Get the display type of the mesh: normal, billboard or billboardzaxis.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setMeshType, tsc_setMeshType,
                            "virtual bool setMeshType( const char* name, const char* type )",
                            "Set the display type for the mesh: normal, billboard or billboardzaxis.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getMeshMaterial, tsc_getMeshMaterial,
                            "virtual const char* getMeshMaterial( const char* name )",
                            "Get the name of the material attached to a mesh.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setMeshMaterial, tsc_setMeshMaterial,
                            "virtual bool setMeshMaterial( const char* meshName, const char* matName )",
                            "Set the name of the material attached to the mesh.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, addMesh, tsc_addMesh,
                            "virtual bool addMesh( const char* meshName, const char* srcShape, const char* srcMesh )",
                            "Add geometry from another DTS or DAE shape file into this shape.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, removeMesh, tsc_removeMesh,
                            "virtual bool removeMesh( const char* name )", "Remove a mesh from the shape.");
// The METHOD0 form is used for the methods that take no script arguments: this one,
// getDetailLevelCount, getImposterDetailLevel and removeImposter.
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, getBounds, tsc_getBounds, "virtual Box3F getBounds()",
                             "Get the bounding box for the shape.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setBounds, tsc_setBounds,
                            "virtual bool setBounds( Box3F bbox )", "Set the shape bounds to the given bounding box.");
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, getDetailLevelCount, tsc_getDetailLevelCount,
                             "virtual S32 getDetailLevelCount()", "Get the total number of detail levels in the shape.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getDetailLevelName, tsc_getDetailLevelName,
                            "virtual const char* getDetailLevelName( S32 index )",
                            "Get the name of the indexed detail level.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getDetailLevelSize, tsc_getDetailLevelSize,
                            "virtual S32 getDetailLevelSize( S32 index )",
                            "Get the size of the indexed detail level.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getDetailLevelIndex, tsc_getDetailLevelIndex,
                            "virtual S32 getDetailLevelIndex( S32 size )",
                            "Get the index of the detail level with a given size.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, renameDetailLevel, tsc_renameDetailLevel,
                            "virtual bool renameDetailLevel( const char* oldName, const char* newName )",
                            "Rename a detail level.");
// The prototype says index, but callers must pass the size of the level, as the description
// states.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, removeDetailLevel, tsc_removeDetailLevel,
                            "virtual bool removeDetailLevel( S32 index )",
                            "Remove the detail level (including all meshes in the detail level) of the given size.");
// The first argument is again the current size of the level, while the result is a position in the
// details list; the two are not interchangeable.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setDetailLevelSize, tsc_setDetailLevelSize,
                            "virtual S32 setDetailLevelSize( S32 index, S32 newSize )",
                            "Change the size of a detail level; the level's new index, or -1.");
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, getImposterDetailLevel, tsc_getImposterDetailLevel,
                             "virtual S32 getImposterDetailLevel()",
                             "Get the index of the imposter (auto-billboard) detail level (if any).");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getImposterSettings, tsc_getImposterSettings,
                            "virtual const char* getImposterSettings( S32 index )",
                            "Get the settings used to generate imposters for the indexed detail level.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, addImposter, tsc_addImposter,
                            "virtual S32 addImposter( S32 size, S32 equatorSteps, S32 polarSteps, S32 dl, S32 dim, "
                            "bool includePoles, F32 polarAngle )",
                            "Add (or edit) an imposter detail level to the shape.");
ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, removeImposter, tsc_removeImposter,
                             "virtual bool removeImposter()", "Remove the imposter detail level (if any) from the shape.");
