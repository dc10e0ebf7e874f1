// The script methods of scene objects and the container script functions.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "collision/earlyOutPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "math/mTransform.h"
#include "math/mathTypes.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
// The cast is unchecked, so it may be used just where object is known to be a SceneObject, as in
// the methods registered for that class below.
SceneObject* asScene(SimObject* object)
{
    return static_cast<SceneObject*>(object);
}

// Base 0 accepts decimal, hex and octal text: "0x10" is 16 and "010" is 8. The absent value covers
// a missing argument, not a bad one; text without a number gives 0.
std::int32_t sceneArgInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t i, std::int32_t absent)
{
    return i < argc ? static_cast<std::int32_t>(std::strtol(argv[i].getText(), nullptr, 0)) : absent;
}

// Parsed in 64 bits and then cut to 32, so "-1" becomes 0xFFFFFFFF and "4294967295" gives the same
// mask. A 32-bit long would clamp the latter at 2147483647. A missing mask is 0.
std::uint32_t sceneArgMask(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? static_cast<std::uint32_t>(std::strtoll(argv[i].getText(), nullptr, 0)) : 0;
}

// As with the integers, absent is returned for a missing argument, while text without a number
// reads as 0.
float sceneArgFloat(std::int32_t argc, ScriptValueRef* argv, std::int32_t i, float absent)
{
    return i < argc ? static_cast<float>(std::atof(argv[i].getText())) : absent;
}

// A missing argument gives the origin.
Point3F sceneArgPoint(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    Point3F point(0.0f, 0.0f, 0.0f);
    if (i < argc)
        fromScriptText(point, argv[i].getText());
    return point;
}

// A missing argument is false, which picks the server container in the functions below.
bool sceneArgBool(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc && argv[i].getBool();
}

// Gives null for a missing argument, for text that finds no object and for an object that is not a
// scene object, so callers need a single null test.
SceneObject* sceneArgObject(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? dynamic_cast<SceneObject*>(Sim::lookupObject(argv[i].getText())) : nullptr;
}

// A running search belongs to the container it was started on. Script must therefore pass the same
// flag to the init function and to the calls that step through or measure the results.
SceneContainer& sceneContainerFor(bool useClientContainer)
{
    return useClientContainer ? gClientContainer : gServerContainer;
}

// Script sees a transform as a position followed by an axis and angle, so the matrix rotation is
// converted before printing.
const char* transformText(const MatrixF& matrix)
{
    AngAxisF orientation;
    AngAxis::fromMatrix(orientation, matrix);
    return toScriptText(TransformF(matrix.getPosition(), orientation));
}

// These headers describe the exports as text: return type, parameters and default values. The
// defaults are applied by the function bodies through the absent values of the helpers above, so a
// changed default has to be changed in both places.
const ConsoleExportHeader<std::int32_t()> kSceneGetType{"S32", "()", ""};
const ConsoleExportHeader<bool(const char*, std::int32_t, const char*)> kSceneMountObject{
    "bool", "( SceneObject* objB, S32 slot, TransformF txfm )", "( MatrixF::Identity )"};
const ConsoleExportHeader<bool(const char*)> kSceneUnmountObject{"bool", "( SceneObject* target )",
                                                                 ""};
// One header serves several exports where their signatures agree, so editing its text changes the
// description of each of them.
const ConsoleExportHeader<void()> kSceneVoid{"void", "()", ""};
const ConsoleExportHeader<bool()> kSceneBool{"bool", "()", ""};
const ConsoleExportHeader<std::int32_t()> kSceneInt{"S32", "()", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kSceneIntSlot{"S32", "( S32 slot )", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kSceneIntNode{"S32", "( S32 node )", ""};
const ConsoleExportHeader<const char*()> kSceneTransform{"TransformF", "()", ""};
const ConsoleExportHeader<const char*()> kScenePoint{"Point3F", "()", ""};
const ConsoleExportHeader<const char*()> kSceneVector{"VectorF", "()", ""};
const ConsoleExportHeader<const char*()> kSceneBox{"Box3F", "()", ""};
const ConsoleExportHeader<void(const char*)> kSceneSetPosition{"void", "(Point3F pos)", ""};
const ConsoleExportHeader<void(const char*)> kSceneSetTransform{"void", "( TransformF txfm )", ""};
const ConsoleExportHeader<void(const char*)> kSceneSetScale{"void", "( Point3F scale )", ""};

// The -1 defaults match the body of containerBoxEmpty, where a negative radius means the same as
// xRadius.
const ConsoleExportHeader<bool(std::uint32_t, const char*, float, float, float, bool)> kContainerBoxEmpty{
    "bool", "( U32 mask, Point3F center, F32 xRadius, F32 yRadius, F32 zRadius, bool useClientContainer )",
    "( -1, -1, false )"};
const ConsoleExportHeader<void(const char*, float, std::uint32_t, bool)> kInitRadiusSearch{
    "void", "( Point3F pos, F32 radius, U32 mask, bool useClientContainer )", "( false )"};
const ConsoleExportHeader<void(std::uint32_t, bool)> kInitTypeSearch{
    "void", "( U32 mask, bool useClientContainer )", "( false )"};
// The text names an object while the C++ type is a string, because the function returns the
// object's id as text.
const ConsoleExportHeader<const char*(bool)> kSearchNext{"SceneObject*", "( bool useClientContainer )",
                                                         "( false )"};
const ConsoleExportHeader<float(bool)> kSearchDist{"F32", "( bool useClientContainer )", "( false )"};
const ConsoleExportHeader<const char*(const char*, const char*, std::uint32_t, const char*, bool)> kRayCast{
    "const char*", "( Point3F start, Point3F end, U32 mask, SceneObject *pExempt, bool useClientContainer )",
    "( NULL, false )"};
} // namespace

ENGINE_EXPORT_CREATE(SceneObject);
ENGINE_EXPORT_STATIC_GET_TYPE(SceneObject);

// ---- SceneObject methods ---------------------------------------------------------

ConsoleMethod(SceneObject, getType, std::int32_t, 2, 2, "Return the type mask for this object.", Exported,
              &kSceneGetType)
{
    // The unsigned mask is returned as a signed number, so a mask with the top bit set appears
    // negative in script. sceneArgMask turns such a number back into the same bits.
    return static_cast<std::int32_t>(asScene(object)->getTypeMask());
}

// The argument limits count the method name and the object too, so script's own arguments start at
// argv[2]; 4 to 5 means two or three of them.
ConsoleMethod(SceneObject, mountObject, bool, 4, 5,
              "@brief Mount objB to this object at the desired slot with optional transform.", Exported,
              &kSceneMountObject)
{
    SceneObject* child = sceneArgObject(argc, argv, 2);
    if (!child)
        return false;
    // Identity, which leaves the child at the mount's own transform when script gives no offset.
    MatrixF offset(true);
    if (argc > 4)
    {
        TransformF transform;
        fromScriptText(transform, argv[4].getText());
        offset = transform.getMatrix();
    }
    // The result is that of SceneObject::mountObject, so script also gets false for a cycle or a
    // node out of range.
    return asScene(object)->mountObject(child, sceneArgInt(argc, argv, 3, -1), offset);
}

ConsoleMethod(SceneObject, unmountObject, bool, 3, 3, "@brief Unmount an object from ourselves.", Exported,
              &kSceneUnmountObject)
{
    // True means that the argument named a scene object. It is also returned when that object was
    // not mounted here, in which case unmountObject does nothing.
    SceneObject* target = sceneArgObject(argc, argv, 2);
    if (!target)
        return false;
    asScene(object)->unmountObject(target);
    return true;
}

ConsoleMethod(SceneObject, unmount, void, 2, 2, "Unmount us from the currently mounted object if any.",
              Exported, &kSceneVoid)
{
    asScene(object)->unmount();
}

ConsoleMethod(SceneObject, isMounted, bool, 2, 2, "@brief Check if we are mounted to another object.",
              Exported, &kSceneBool)
{
    return asScene(object)->isMounted();
}

ConsoleMethod(SceneObject, getObjectMount, std::int32_t, 2, 2, "@brief Get the object we are mounted to.",
              Exported, &kSceneInt)
{
    SceneObject* self = asScene(object);
    // isMounted must come first: it may complete a mount waiting on its persistent id, and it
    // ensures that getMountObject has an object to ask. Script gets 0 when there is no mount.
    return self->isMounted() ? static_cast<std::int32_t>(self->getMountObject()->getId()) : 0;
}

ConsoleMethod(SceneObject, getMountedObjectCount, std::int32_t, 2, 2,
              "Get the number of objects mounted to us.", Exported, &kSceneInt)
{
    // Counts the children already linked; one still waiting on its persistent id is not included
    // until it resolves its mount.
    return asScene(object)->getMountedObjectCount();
}

ConsoleMethod(SceneObject, getMountedObject, std::int32_t, 3, 3,
              "Get the object mounted at a particular slot.", Exported, &kSceneIntSlot)
{
    // The slot is a position in the mount list, with 0 the newest, and not a mount node.
    // getMountNodeObject is the lookup by node.
    SceneObject* child = asScene(object)->getMountedObject(sceneArgInt(argc, argv, 2, -1));
    return child ? static_cast<std::int32_t>(child->getId()) : 0;
}

ConsoleMethod(SceneObject, getMountedObjectNode, std::int32_t, 3, 3,
              "@brief Get the mount node index of the object mounted at our given slot.", Exported,
              &kSceneIntSlot)
{
    return asScene(object)->getMountedObjectNode(sceneArgInt(argc, argv, 2, -1));
}

ConsoleMethod(SceneObject, getMountNodeObject, std::int32_t, 3, 3,
              "@brief Get the object mounted at our given node index.", Exported, &kSceneIntNode)
{
    // When several children share the node, the one mounted last is returned; 0 means none.
    SceneObject* child = asScene(object)->getMountNodeObject(sceneArgInt(argc, argv, 2, -1));
    return child ? static_cast<std::int32_t>(child->getId()) : 0;
}

ConsoleMethod(SceneObject, getTransform, const char*, 2, 2, "Get the object's transform.", Exported,
              &kSceneTransform)
{
    return transformText(asScene(object)->getTransform());
}

ConsoleMethod(SceneObject, getInverseTransform, const char*, 2, 2, "Get the object's inverse transform.",
              Exported, &kSceneTransform)
{
    // getWorldTransform maps world space into object space, the opposite direction of
    // getTransform.
    return transformText(asScene(object)->getWorldTransform());
}

ConsoleMethod(SceneObject, getPosition, const char*, 2, 2, "Get the object's world position.", Exported,
              &kScenePoint)
{
    return toScriptText(asScene(object)->getPosition());
}

ConsoleMethod(SceneObject, setPosition, void, 3, 3, "Set the object's world position.", Exported,
              &kSceneSetPosition)
{
    asScene(object)->setPosition(sceneArgPoint(argc, argv, 2));
}

ConsoleMethod(SceneObject, getEulerRotation, const char*, 2, 2, "Get Euler rotation of this object.",
              Exported, &kScenePoint)
{
    Point3F euler = asScene(object)->getTransform().toEuler();
    // toEuler works in radians while script expects degrees: 1.5707964 comes out as about 90.
    euler *= 180.0f / 3.1415927f;
    // Adding zero turns a negative zero into zero, so no "-0" is printed.
    euler += Point3F(0.0f, 0.0f, 0.0f);
    return toScriptText(euler);
}

ConsoleMethod(SceneObject, getForwardVector, const char*, 2, 2, "Get the direction this object is facing.",
              Exported, &kSceneVector)
{
    // The matrix columns are the object's axes in world space: 0 is right, 1 is forward and 2 is
    // up. An unrotated object therefore faces along positive y.
    return toScriptText(asScene(object)->getTransform().getColumn3F(1));
}

ConsoleMethod(SceneObject, getRightVector, const char*, 2, 2, "Get the right vector of the object.", Exported,
              &kSceneVector)
{
    return toScriptText(asScene(object)->getTransform().getColumn3F(0));
}

ConsoleMethod(SceneObject, getUpVector, const char*, 2, 2, "Get the up vector of the object.", Exported,
              &kSceneVector)
{
    return toScriptText(asScene(object)->getTransform().getColumn3F(2));
}

ConsoleMethod(SceneObject, setTransform, void, 3, 3, "Set the object's transform (orientation and position).",
              Exported, &kSceneSetTransform)
{
    TransformF transform;
    fromScriptText(transform, argv[2].getText());
    // Text that carries no rotation moves the object and keeps its present orientation; building a
    // matrix from it would replace that orientation.
    if (transform.hasRotation())
        asScene(object)->setTransform(transform.getMatrix());
    else
        asScene(object)->setPosition(transform.mPosition);
}

ConsoleMethod(SceneObject, getScale, const char*, 2, 2, "Get the object's scale.", Exported, &kScenePoint)
{
    return toScriptText(asScene(object)->getScale());
}

ConsoleMethod(SceneObject, setScale, void, 3, 3, "Set the object's scale.", Exported, &kSceneSetScale)
{
    asScene(object)->setScale(sceneArgPoint(argc, argv, 2));
}

ConsoleMethod(SceneObject, getWorldBox, const char*, 2, 2, "Get the object's world bounding box.", Exported,
              &kSceneBox)
{
    return toScriptText(asScene(object)->getWorldBox());
}

ConsoleMethod(SceneObject, getWorldBoxCenter, const char*, 2, 2,
              "Get the center of the object's world bounding box.", Exported, &kScenePoint)
{
    // The middle of the axis-aligned world box, which need not coincide with the object's position
    // when its object box is off centre.
    return toScriptText(asScene(object)->getWorldBox().getCenter());
}

ConsoleMethod(SceneObject, getObjectBox, const char*, 2, 2,
              "Get the object's bounding box (relative to the object's origin).", Exported, &kSceneBox)
{
    return toScriptText(asScene(object)->getObjBox());
}

ConsoleMethod(SceneObject, isGlobalBounds, bool, 2, 2, "Check if this object has a global bounds set.",
              Exported, &kSceneBool)
{
    return asScene(object)->isGlobalBounds();
}

// ---- Container functions ---------------------------------------------------------

ConsoleFunction(containerBoxEmpty, bool, 4, 7,
                "@brief See if any objects of the given types are present in box of given extent.", Exported,
                &kContainerBoxEmpty)
{
    // Plain functions have no object argument, so script's own arguments start at argv[1] here,
    // not at argv[2].
    const std::uint32_t mask = sceneArgMask(argc, argv, 1);
    const Point3F center = sceneArgPoint(argc, argv, 2);
    // The radii are half extents, measured from the centre to each side.
    const float xRadius = sceneArgFloat(argc, argv, 3, 0.0f);
    float yRadius = sceneArgFloat(argc, argv, 4, -1.0f);
    float zRadius = sceneArgFloat(argc, argv, 5, -1.0f);
    // Written as a negated comparison so that NaN falls back to xRadius along with the -1 default.
    // Centre "0 0 5" with the single radius 2 gives a box from (-2, -2, 3) to (2, 2, 7).
    if (!(yRadius >= 0.0f))
        yRadius = xRadius;
    if (!(zRadius >= 0.0f))
        zRadius = xRadius;
    const Box3F box(center - Point3F(xRadius, yRadius, zRadius), center + Point3F(xRadius, yRadius, zRadius));
    // The six planes are the box faces with normals pointing outward, so a positive distance is
    // outside. With a lower x of -2 the first plane gives -x - 2: 1 at x = -3, which is outside,
    // and -2 at x = 0, which is inside.
    EarlyOutPolyList polyList;
    polyList.mNormal.set(0.0f, 0.0f, 0.0f);
    (void)polyList.addClipPlane(Plane3F(-1.0f, 0.0f, 0.0f, box.minExtents.x));
    (void)polyList.addClipPlane(Plane3F(0.0f, -1.0f, 0.0f, box.minExtents.y));
    (void)polyList.addClipPlane(Plane3F(0.0f, 0.0f, -1.0f, box.minExtents.z));
    (void)polyList.addClipPlane(Plane3F(1.0f, 0.0f, 0.0f, -box.maxExtents.x));
    (void)polyList.addClipPlane(Plane3F(0.0f, 1.0f, 0.0f, -box.maxExtents.y));
    (void)polyList.addClipPlane(Plane3F(0.0f, 0.0f, 1.0f, -box.maxExtents.z));
    // buildPolyList reports whether it found anything, so the answer is negated to mean empty.
    return !sceneContainerFor(sceneArgBool(argc, argv, 6)).buildPolyList(0, box, mask, &polyList);
}

ConsoleFunction(
    initContainerRadiusSearch, void, 4, 5,
    "@brief Start a search for items at the given position and within the given radius, filtering by "
    "mask.",
    Exported, &kInitRadiusSearch)
{
    // Sets up the search without returning a result; script then calls containerSearchNext for the
    // items, the first one included.
    sceneContainerFor(sceneArgBool(argc, argv, 4))
        .initRadiusSearch(sceneArgPoint(argc, argv, 1), sceneArgFloat(argc, argv, 2, 0.0f),
                          sceneArgMask(argc, argv, 3));
}

ConsoleFunction(initContainerTypeSearch, void, 2, 3,
                "@brief Start a search for all items of the types specified by the bitset mask.", Exported,
                &kInitTypeSearch)
{
    // Uses the same stepping as the radius search but has no centre or radius, so items are chosen
    // by type mask.
    sceneContainerFor(sceneArgBool(argc, argv, 2)).initTypeSearch(sceneArgMask(argc, argv, 1));
}

ConsoleFunction(containerSearchNext, const char*, 1, 2,
                "@brief Get next item from a search started with initContainerRadiusSearch() or "
                "initContainerTypeSearch().",
                Exported, &kSearchNext)
{
    // Each call moves the container's current search forward, and the two distance functions below
    // refer to the item reached here. Starting another search on the same container in the middle
    // of a loop disturbs the outer one.
    SceneObject* object = sceneContainerFor(sceneArgBool(argc, argv, 1)).searchNext();
    // The empty string marks the end, so script loops until it gets one.
    return object ? object->getIdString() : "";
}

ConsoleFunction(containerSearchCurrDist, float, 1, 2,
                "@brief Get distance of the center of the current item from the center of the current "
                "initContainerRadiusSearch.",
                Exported, &kSearchDist)
{
    // Measures to the item's centre, so it has a meaning after a radius search has been started
    // and containerSearchNext has returned an item.
    return sceneContainerFor(sceneArgBool(argc, argv, 1)).getCurrSearchDist();
}

ConsoleFunction(
    containerSearchCurrRadiusDist, float, 1, 2,
    "@brief Get the distance of the closest point of the current item from the center of the current "
    "initContainerRadiusSearch.",
    Exported, &kSearchDist)
{
    // Measures to the item's nearest point rather than its centre, so a large item can be close
    // here while its centre is far away.
    return sceneContainerFor(sceneArgBool(argc, argv, 1)).getCurrSearchRadiusDist();
}

ConsoleFunction(containerRayCast, const char*, 4, 6,
                "@brief Cast a ray from start to end, checking for collision against items matching mask.",
                Exported, &kRayCast)
{
    const Point3F start = sceneArgPoint(argc, argv, 1);
    const Point3F end = sceneArgPoint(argc, argv, 2);
    const std::uint32_t mask = sceneArgMask(argc, argv, 3);
    SceneObject* exempt = sceneArgObject(argc, argv, 4);
    // The ray must not hit the exempt object, so its collision is switched off during the cast.
    // Any return added between here and resumeCollision would leave it off.
    if (exempt)
        exempt->suspendCollision();
    RayHitInfo info;
    const bool hit = sceneContainerFor(sceneArgBool(argc, argv, 5)).castRay(start, end, mask, &info);
    if (exempt)
        exempt->resumeCollision();
    // A hit without an object has no id to report and counts as a miss. Script can test the first
    // word of the result: 0 is a miss, otherwise it is the id of the object hit.
    if (!hit || !info.object)
        return "0";
    // The result is eight words: id, hit point, surface normal and distance. An id of up to 11
    // characters and seven %g floats of up to 12 each, plus spaces, stay well within 256.
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%d %g %g %g %g %g %g %g",
                  static_cast<std::int32_t>(info.object->getId()), static_cast<double>(info.point.x),
                  static_cast<double>(info.point.y), static_cast<double>(info.point.z),
                  static_cast<double>(info.normal.x), static_cast<double>(info.normal.y),
                  static_cast<double>(info.normal.z), static_cast<double>(info.distance));
    // buffer ends with this call, so the text is copied into the console's return storage first.
    return Con::copyStringToReturnText(String(buffer));
}
