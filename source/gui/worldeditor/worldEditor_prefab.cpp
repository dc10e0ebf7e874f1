// The world editor's commands that turn objects into other kinds of object:
// the selection into a prefab file and a Prefab loading it, prefabs back
// into plain groups, any object's geometry into a polyhedral object, and a
// polyhedral object into a ConvexShape.
#include "gui/worldeditor/worldEditor.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "collision/optimizedPolyList.h"
#include "console/console.h"
#include "console/engine/consoleObject.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gui/worldeditor/meUndoActions.h"
#include "math/mQuat.h"
#include "qnr/level/convexShape.h"
#include "qnr/level/prefab.h"
#include "scene/sceneObject.h"
#include "scene/scenePolyhedralObject.h"

namespace
{

/// Where an object stood before the prefab took it, to put it back when
/// the prefab file cannot be written.
struct PrefabCandidate
{
    // Held weakly: restoreCandidates reads null for an object that has gone in the meantime and
    // passes over it.
    SimObjectPtr<SimObject> object;
    InternedString name;
    // Stays the identity for an object that is not a SceneObject; restoreCandidates makes the same
    // cast before using it, so that identity is never applied.
    MatrixF transform{true};
    SimObjectPtr<SimGroup> group;
    std::uint32_t index = 0;
};

// Linear scan of the group. The result 0 means the first place, but also no group or an object
// that is not a member, so a caller that must tell these apart has to test the group itself.
std::uint32_t indexInGroup(const SimGroup* group, const SimObject* object)
{
    if (group)
        for (std::uint32_t i = 0; i < group->size(); ++i)
            if (group->at(i) == object)
                return i;
    return 0;
}

/// Puts the candidates back into their groups at their old places, with
/// their old names and transforms.
void restoreCandidates(std::vector<PrefabCandidate>& candidates)
{
    std::vector<PrefabCandidate*> byPlace;
    for (PrefabCandidate& candidate : candidates)
        byPlace.push_back(&candidate);
    std::stable_sort(byPlace.begin(), byPlace.end(),
                     [](const PrefabCandidate* a, const PrefabCandidate* b) { return a->index < b->index; });
    for (PrefabCandidate* candidate : byPlace)
    {
        SimObject* object = candidate->object.getPointer();
        if (!object)
            continue;
        // The recorded transform is set back whole instead of adding the centroid again, so no
        // rounding error from the shift remains.
        if (auto* placed = dynamic_cast<SceneObject*>(object))
            placed->setTransform(candidate->transform);
        (void)object->assignName(candidate->name);
        if (SimGroup* group = candidate->group.getPointer())
            group->insertObject(object, static_cast<std::int32_t>(candidate->index));
    }
}
} // namespace

// Works in phases: gather the leaf objects, move them into a temporary group with the selection's
// centroid as origin, save that group, then put a Prefab at the centroid in their place. Up to the
// save and the prefab's registration, a failure runs restoreCandidates; after that the originals
// are given up.
void WorldEditor::makeSelectionPrefab(const char* fileName)
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection || selection->empty())
    {
        Con::errorLine("WorldEditor::makeSelectionPrefab - Nothing selected.");
        return;
    }
    auto* missionGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    if (!missionGroup)
    {
        Con::errorLine("WorldEditor::makeSelectionPrefab - Could not find MissionGroup.");
        return;
    }

    // Members of selected groups join in; the groups themselves are emptied.
    // The level's own group is never emptied away. An object selected both
    // itself and through its group is taken once.
    std::vector<SimObject*> stack(selection->begin(), selection->end());
    std::vector<SimObject*> found;
    std::vector<SimObjectPtr<SimGroup>> emptied;
    std::unordered_set<SimObject*> seen;
    // Depth-first walk with an explicit stack. A group reached through its parent is listed in
    // emptied after that parent, which the reverse loop at the end relies on.
    while (!stack.empty())
    {
        SimObject* object = stack.back();
        stack.pop_back();
        if (!seen.insert(object).second)
            continue;
        // Groups are taken apart before Prefab::isValidChild is asked, so it judges only objects
        // that are not groups.
        if (auto* group = dynamic_cast<SimGroup*>(object))
        {
            for (SimObject* member : *group)
                stack.push_back(member);
            if (group != missionGroup)
                emptied.emplace_back(group);
        }
        else if (Prefab::isValidChild(object))
            found.push_back(object);
    }
    // Leaves before anything has been touched, so a selection holding nothing but refused objects
    // keeps its groups as they are.
    if (found.empty())
    {
        Con::warnLine("WorldEditor::makeSelectionPrefab - No valid objects selected.");
        return;
    }

    auto* temporary = new SimGroup();
    if (!temporary->addToSim())
    {
        // An object that failed to register is freed with plain delete; once addToSim has
        // succeeded, the paths below use deleteObject instead. The prefab further down follows the
        // same rule.
        delete temporary;
        Con::errorLine("WorldEditor::makeSelectionPrefab - Could not create the prefab's group.");
        return;
    }

    // The centroid has to be read while the objects still stand in the level, since the loop below
    // moves them. With a centroid of (10, 0, 5), an object at (12, 0, 5) is saved at (2, 0, 0),
    // and the prefab placed at (10, 0, 5) brings it back to where it was.
    selection->refreshCentroid();
    MatrixF toCentroid(true);
    toCentroid.setPosition(selection->getCentroid());
    MatrixF fromCentroid(true);
    fromCentroid.setPosition(-selection->getCentroid());

    std::vector<PrefabCandidate> candidates;
    candidates.reserve(found.size());
    for (SimObject* object : found)
    {
        // The snapshot of name and transform comes before the steps that clear the one and shift
        // the other.
        PrefabCandidate candidate;
        candidate.object = object;
        candidate.name = object->getName();
        candidate.group = object->getGroup();
        candidate.index = indexInGroup(object->getGroup(), object);
        (void)object->assignName("");
        if (auto* placed = dynamic_cast<SceneObject*>(object))
        {
            candidate.transform = placed->getTransform();
            // A pure translation multiplied from the left: the position moves by minus the
            // centroid and the object's rotation stays as it was.
            placed->setTransform(fromCentroid * placed->getTransform());
        }
        candidates.push_back(candidate);
        temporary->addObject(object);
    }

    if (!temporary->save(fileName, false, "$ThisPrefab = "))
    {
        Con::errorLine("WorldEditor::makeSelectionPrefab - Could not write the prefab file %s; nothing changed.",
                       fileName ? fileName : "");
        // The objects must go back to their groups before the temporary group is deleted, because
        // a group takes its members with it.
        restoreCandidates(candidates);
        temporary->deleteObject();
        return;
    }

    // File and transform are set before addToSim, so the prefab has both when it joins the
    // simulation.
    auto* prefab = new Prefab();
    prefab->setFile(String(fileName ? fileName : ""));
    prefab->setTransform(toCentroid);
    if (!prefab->addToSim())
    {
        delete prefab;
        Con::errorLine("WorldEditor::makeSelectionPrefab - Could not register the prefab; nothing changed.");
        restoreCandidates(candidates);
        temporary->deleteObject();
        return;
    }
    missionGroup->addObject(prefab);

    // The selection still lists the originals, which go away with the temporary group below, so it
    // is switched to the prefab first.
    clearSelection();
    selectObject(prefab);
    mIsDirty = true;

    // The prefab holds its own copies now.
    temporary->deleteObject();
    // Refused objects inside an emptied group stay in the level: innermost
    // groups first, each hands what is left to its parent.
    for (auto it = emptied.rbegin(); it != emptied.rend(); ++it)
    {
        SimGroup* group = it->getPointer();
        if (!group)
            continue;
        // A group without a parent hands its members to the level's own group. If G holds H and H
        // holds a refused object X, H is handled first and gives X to G, then G gives X to its own
        // parent.
        SimGroup* parent = group->getGroup() ? group->getGroup() : missionGroup;
        // Adding a member to the parent takes it out of this group, which is what ends the loop.
        // It has to run dry before deleteObject, or the refused objects would be deleted too.
        while (!group->empty())
            parent->addObject(group->at(group->size() - 1));
        group->deleteObject();
    }
}

void WorldEditor::explodeSelectedPrefab()
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection)
        return;
    // The prefabs are copied out first because clearSelection empties the list being walked; the
    // weak pointers let the loop below skip one that has gone.
    std::vector<SimObjectPtr<Prefab>> prefabs;
    for (SimObject* member : *selection)
        if (auto* prefab = dynamic_cast<Prefab*>(member))
            prefabs.emplace_back(prefab);
    if (prefabs.empty())
        return;
    auto* manager = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
    if (!manager)
    {
        Con::errorLine("WorldEditor::explodeSelectedPrefab() - EUndoManager not found!");
        return;
    }

    // One compound action covers every exploded prefab, so a single undo reverts the whole
    // command. It is created after the early returns, so none of them has to free it.
    auto* compound = new CompoundUndoAction("Explode Prefab");
    clearSelection();
    for (const SimObjectPtr<Prefab>& held : prefabs)
    {
        Prefab* prefab = held.getPointer();
        if (!prefab)
            continue;
        // Built while the prefab still exists, and its group is read right after construction. The
        // delete action has to follow it, both here and inside the compound.
        auto* explode = new ExplodePrefabUndoAction(prefab);
        compound->addAction(explode);
        if (SimGroup* group = explode->getGroup())
            selectObject(group);
        auto* remove = new MEDeleteUndoAction("Delete Object");
        remove->deleteObject(prefab);
        compound->addAction(remove);
    }
    compound->addToManager(manager);
    mIsDirty = true;
}

// Each failure logs an error and returns null. The object returned is registered but put into no
// group here; that is left to the caller.
SceneObject* WorldEditor::createPolyhedralObject(const char* className, SceneObject* geometryProvider)
{
    if (!geometryProvider)
    {
        Con::errorLine("WorldEditor::createPolyhedralObject - Invalid geometry provider!");
        return nullptr;
    }
    if (!className || !*className)
    {
        Con::errorLine("WorldEditor::createPolyhedralObject - Invalid class name");
        return nullptr;
    }
    if (!AbstractClassRep::lookupClass(className))
    {
        Con::errorLine("WorldEditor::createPolyhedralObject - No such class: %s", className);
        return nullptr;
    }

    // The geometry in the provider's own unscaled frame.
    const MatrixF savedTransform = geometryProvider->getTransform();
    const Point3F savedScale = geometryProvider->getScale();
    // The provider is moved to the origin for the extraction and put back before any return below.
    // A unit cube at (100, 0, 0) with scale 2 gives points at plus and minus 0.5, and the new
    // object gets the same transform and scale, so the two coincide.
    geometryProvider->setTransform(MatrixF(true));
    geometryProvider->setScale(Point3F(1.0f, 1.0f, 1.0f));
    OptimizedPolyList polyList;
    // With the identity transform and unit scale in place, the object box can serve directly as
    // the world-space query box.
    const bool gotGeometry =
        geometryProvider->addToPolyList(WorldEditor::EditorPolyContext, &polyList, geometryProvider->getObjBox(),
                                         geometryProvider->getObjBox().getBoundingSphere());
    geometryProvider->setTransform(savedTransform);
    geometryProvider->setScale(savedScale);
    if (!gotGeometry || polyList.isEmpty())
    {
        Con::errorLine("WorldEditor::createPolyhedralObject - Failed to extract geometry!");
        return nullptr;
    }

    ConsoleObject* created = ConsoleObject::createByName(className);
    auto* object = dynamic_cast<SceneObject*>(created);
    if (!object)
    {
        Con::errorLine("WorldEditor::createPolyhedralObject - Could not create SceneObject with class '%s'",
                       className);
        // Covers both outcomes: created is null, where delete does nothing, or it is an object of
        // a class that is not a SceneObject.
        delete created;
        return nullptr;
    }

    PolyhedronImpl polyhedron;
    polyList.toPolyhedron(polyhedron);
    // The fields take their planes in the level text's form, facing inward.
    char text[1024];
    // Points and planes are written in list order because the edges below refer to them by index.
    for (const Point3F& point : polyhedron.mPointList)
    {
        std::snprintf(text, sizeof text, "%g %g %g", point.x, point.y, point.z);
        object->setDataField(StringTable::get().insert("point"), nullptr, text);
    }
    for (const Plane3F& plane : polyhedron.mPlaneList)
    {
        // All four numbers are negated, which keeps the plane and turns its side. A top face at z
        // = 0.5, (0, 0, 1, -0.5), is written as "-0 -0 -1 0.5".
        std::snprintf(text, sizeof text, "%g %g %g %g", -plane.x, -plane.y, -plane.z, -plane.d);
        object->setDataField(StringTable::get().insert("plane"), nullptr, text);
    }
    for (const PolyhedronEdge& edge : polyhedron.mEdgeList)
    {
        // Two face indices, then two point indices: an edge between faces 2 and 4 that joins
        // points 0 and 3 becomes "2 4 0 3 ".
        std::snprintf(text, sizeof text, "%i %i %i %i ", static_cast<int>(edge.face[0]),
                      static_cast<int>(edge.face[1]), static_cast<int>(edge.vertex[0]),
                      static_cast<int>(edge.vertex[1]));
        object->setDataField(StringTable::get().insert("edge"), nullptr, text);
    }
    object->setTransform(savedTransform);
    object->setScale(savedScale);
    if (!object->addToSim())
    {
        Con::errorLine("WorldEditor::createPolyhedralObject - Failed to register object!");
        delete object;
        return nullptr;
    }
    return object;
}

// Works from the planes alone: each becomes one surface of the new shape, and the polyhedron's
// points and edges are not used. As above, the result is registered but put into no group.
ConvexShape* WorldEditor::createConvexShapeFrom(SceneObject* polyObject)
{
    if (!polyObject)
    {
        Con::errorLine("WorldEditor::createConvexShapeFrom - Invalid object");
        return nullptr;
    }
    auto* polyhedral = dynamic_cast<IScenePolyhedralObject*>(polyObject);
    if (!polyhedral)
    {
        Con::errorLine("WorldEditor::createConvexShapeFrom - Not a polyhedral object!");
        return nullptr;
    }
    const PolyhedronView view = polyhedral->getPolyhedronView();
    const std::vector<Plane3F> planes(view.planes, view.planes + view.numPlanes);
    if (planes.empty())
    {
        Con::errorLine("WorldEditor::createConvexShapeFrom - Object returned no valid polyhedron");
        return nullptr;
    }

    auto* shape = new ConvexShape();
    char text[1024];
    for (const Plane3F& plane : planes)
    {
        // The polyhedron's planes face inward; a surface's up axis faces out.
        const Point3F normal(-plane.x, -plane.y, -plane.z);
        MatrixF orientation(true);
        normal.toMatrixAsUp(orientation);
        QuaternionF rotation(orientation);
        rotation.normalize();
        // The point of the plane nearest the origin. For an inward top plane (0, 0, -1, 0.5) the
        // outward normal is (0, 0, 1) and the position (0, 0, 0.5), which lies on the face.
        const Point3F position = normal * plane.d;
        std::snprintf(text, sizeof text, "%g %g %g %g %g %g %g", rotation.x, rotation.y, rotation.z, rotation.w,
                      position.x, position.y, position.z);
        shape->setDataField(StringTable::get().insert("surface"), nullptr, text);
    }
    // The surfaces are in the object's own unscaled frame, so its transform and scale carry over
    // unchanged.
    shape->setTransform(polyObject->getTransform());
    shape->setScale(polyObject->getScale());
    if (!shape->addToSim())
    {
        Con::errorLine("WorldEditor::createConvexShapeFrom - Could not register ConvexShape!");
        delete shape;
        return nullptr;
    }
    return shape;
}
