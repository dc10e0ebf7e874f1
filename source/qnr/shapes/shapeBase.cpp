// The shape datablock: its fields, its network record, the shape's parts
// found at preload, and the placement checks of new objects.
#include "qnr/shapes/shapeBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "collision/earlyOutPolyList.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "environment/waterObject.h"
#include "lighting/common/sceneObjectLightingPlugin.h"
#include "lighting/lightManager.h"
#include "math/mPlane.h"
#include "math/mQuat.h"
#include "math/mTransform.h"
#include "math/mathTypes.h"
#include "qnr/fx/explosion.h"
#include "qnr/gamebase/dataBlockId.h"
#include "qnr/gamebase/moveManager.h"
#include "qnr/level/containerQuery.h"
#include "qnr/shapes/debris.h"
#include "scene/cubeReflector.h"
#include "scene/reflectorDesc.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"
#include "sim/netConnection.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kShapeBaseDataDoc =
    "@brief Defines properties for a ShapeBase object.\n\n@see ShapeBase\n"
    "@ingroup gameObjects\n";

/// A float sent only when it differs from its default; a reader that finds
/// the flag clear stores the default.
void writeShapeDataFloat(BitStream* stream, float value, float defaultValue)
{
    // A default costs one bit on the wire. The test is exact: drag 0.0 against the default 0.0
    // sends a clear flag and nothing more, while 0.1 sends a set flag and then the float. The
    // default given here has to equal the one readShapeDataFloat is given for the same field.
    if (stream->writeFlag(value != defaultValue))
        stream->write(value);
}

void readShapeDataFloat(BitStream* stream, float& value, float defaultValue)
{
    // The default goes in before the flag is looked at, so a value left from an earlier record
    // does not survive a clear flag: with a default of 75 an old 90 becomes 75 unless a new number
    // follows.
    value = defaultValue;
    if (stream->readFlag())
        (void)stream->read(&value);
}

InternedString readShapeDataName(BitStream* stream)
{
    // Zeroing the buffer makes a read that stores nothing come out as the empty name rather than
    // as stack contents. The text is then interned, so the caller holds a handle and not a pointer
    // into this buffer.
    char buffer[256] = {};
    (void)stream->readString(buffer);
    return StringTable::get().insert(buffer);
}

// Setter of the guarded mass field. Missing text and text that is not a number parse as 0 and,
// like 0 and negatives, become 0.01; "2.5" stays 2.5. The lower limit matters to updateMass, which
// divides by the total mass.
bool setShapeDataMass(void* object, const char*, const char* data)
{
    const float value = static_cast<float>(std::strtod(data ? data : "", nullptr));
    static_cast<ShapeBaseData*>(object)->mass = value > 0.0f ? value : 0.01f;
    // False reports that the value is already stored, so the generic field store does not put the
    // raw number over the corrected one.
    return false;
}

// Compares as many characters as the prefix has, so "Collision-1" and "COLLISION-2" both match
// "collision-". A text shorter than the prefix does not match, because its terminator already
// differs.
bool startsWithNoCase(const String& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Touching faces count as inside. Low corner is compared with low corner and high with high, so an
// inverted box can pass: min 1 and max -1 both lie within -2 to 2. That is why findShapeParts goes
// on to boxValid after this test.
bool boxInside(const Box3F& outer, const Box3F& inner)
{
    return inner.minExtents.x >= outer.minExtents.x && inner.minExtents.y >= outer.minExtents.y &&
           inner.minExtents.z >= outer.minExtents.z && inner.maxExtents.x <= outer.maxExtents.x &&
           inner.maxExtents.y <= outer.maxExtents.y && inner.maxExtents.z <= outer.maxExtents.z;
}

// A flat box, with min equal to max on an axis, is valid; a min above its max is not.
bool boxValid(const Box3F& box)
{
    return box.minExtents.x <= box.maxExtents.x && box.minExtents.y <= box.maxExtents.y &&
           box.minExtents.z <= box.maxExtents.z;
}

/// The plane through point with the unit normal.
Plane3F shapeDataFace(const Point3F& point, const Point3F& normal)
{
    // The last term is chosen so that the point itself evaluates to 0. For point (2, 3, 4) and
    // normal (0, 1, 0) it is -3, and 3 - 3 = 0; points on the side the normal faces come out
    // positive.
    return Plane3F(normal.x, normal.y, normal.z, -mDot(normal, point));
}

/// The shape at path; a client loads only a file inside the mounted roots,
/// whatever name the server sent.
Resource<TSShape> loadShapeFile(InternedString name, bool server)
{
    const Quenor::Path path(name.c_str());
    // The null resource returned here looks to preload just like a failed load, so a name outside
    // the roots ends in the same error text as a missing file.
    if (!server && Quenor::FS::getFileSystem(path) == nullptr)
        return Resource<TSShape>();
    return ResourceManager::get().load(path);
}

/// The folder of a shape file, where its textures are looked up.
String shapeFolder(const Resource<TSShape>& shape)
{
    return shape.getPath().getRootAndPath();
}
} // namespace

// Registered as a datablock, where ShapeBase further down registers as a net object. The parent
// record is passed by address, which is valid even before that record has been constructed.
ConcreteClassRep<ShapeBaseData> ShapeBaseData::sClassRep("ShapeBaseData", "TypeShapeBaseData",
                                                         &GameBaseData::sClassRep, "", kShapeBaseDataDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ShapeBaseData::staticGetType()
{
    // Calling the parent's function while building this record creates the chain of types from the
    // base down, independent of static start-up order.
    static EngineAPI::Lasting<EngineClassTypeInfo<ShapeBaseData, _Private::_ConcreteClassBase<ShapeBaseData>>>
        sType("ShapeBaseData", &EngineExportScope::root(), kShapeBaseDataDoc, GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ShapeBaseData::getType() const
{
    return staticGetType();
}

ShapeBaseData::ShapeBaseData()
{
    const InternedString empty = StringTable::get().getEmptyName();
    // The names start as the interned empty string, so preload and packData can take c_str() and
    // look at its first character without testing for a missing name.
    startAnim = shapeName = debrisShapeName = spareName = empty;
    // -1 stands for "the shape has no such part"; 0 would be a real index. Without a shape file
    // findShapeParts does not run and these values stay, which shapeMountNode turns down.
    std::fill(std::begin(hitBoxObjects), std::end(hitBoxObjects), -1);
    std::fill(std::begin(mountPointNode), std::end(mountPointNode), -1);
}

void ShapeBaseData::initPersistFields()
{
    beginFieldGroup("Qel");
    addTypedField("startAnim", TypeString, fieldOffset(&ShapeBaseData::startAnim),
                  "Sequence played on a client copy of the object when it is added.");
    addTypedField("startAnimRand", TypeBool, fieldOffset(&ShapeBaseData::startAnimRand),
                  "Start that sequence at a random position.");
    endFieldGroup("Qel");

    beginFieldGroup("Shadows");
    addTypedField("shadowEnable", TypeBool, fieldOffset(&ShapeBaseData::shadowEnable),
                  "Shadow switch; kept and sent with the datablock.");
    addTypedField("shadowSize", TypeS32, fieldOffset(&ShapeBaseData::shadowSize),
                  "Side of the projected shadow texture in pixels, a power of two.");
    addTypedField("shadowMaxVisibleDistance", TypeF32, fieldOffset(&ShapeBaseData::shadowMaxVisibleDistance),
                  "Farthest distance at which the shadow shows.");
    addTypedField("shadowProjectionDistance", TypeF32, fieldOffset(&ShapeBaseData::shadowProjectionDistance),
                  "Greatest height above the ground at which a shadow is projected.");
    addTypedField("shadowSphereAdjust", TypeF32, fieldOffset(&ShapeBaseData::shadowSphereAdjust),
                  "Scale of the radius of spot shadows.");
    endFieldGroup("Shadows");

    beginFieldGroup("Render");
    addTypedField("shapeFile", TypeShapeFilename, fieldOffset(&ShapeBaseData::shapeName),
                  "Shape file of the object.");
    endFieldGroup("Render");

    beginFieldGroup("Destruction", "Parameters related to the destruction effects of this object.");
    addTypedField("explosion", ConcreteClassRep<ExplosionData>::getTypeId(),
                  fieldOffset(&ShapeBaseData::explosion), "Explosion used when the shape is blown up.");
    addTypedField("debris", ConcreteClassRep<DebrisData>::getTypeId(), fieldOffset(&ShapeBaseData::debris),
                  "Debris used when the shape is blown up.");
    addTypedField("debrisShapeName", TypeShapeFilename, fieldOffset(&ShapeBaseData::debrisShapeName),
                  "Shape file for generated breakups.");
    endFieldGroup("Destruction");

    beginFieldGroup("Physics");
    addGuardedField("mass", TypeF32, fieldOffset(&ShapeBaseData::mass), &setShapeDataMass, nullptr,
                    "Mass of moving objects; at or below 0 it is stored as 0.01.");
    addTypedField("drag", TypeF32, fieldOffset(&ShapeBaseData::drag), "Drag outside water.");
    addTypedField("density", TypeF32, fieldOffset(&ShapeBaseData::density),
                  "Density, for buoyancy in water.");
    endFieldGroup("Physics");

    beginFieldGroup("Camera", "The settings used by the shape when it is the camera.");
    addTypedField("cameraMaxDist", TypeF32, fieldOffset(&ShapeBaseData::cameraMaxDist),
                  "Greatest camera distance from the object; raised to half the shape's depth.");
    addTypedField("cameraMinDist", TypeF32, fieldOffset(&ShapeBaseData::cameraMinDist),
                  "Smallest camera distance from the object.");
    addTypedField("cameraDefaultFov", TypeF32, fieldOffset(&ShapeBaseData::cameraDefaultFov),
                  "Vertical field of view in degrees the camera starts with.");
    addTypedField("cameraMinFov", TypeF32, fieldOffset(&ShapeBaseData::cameraMinFov),
                  "Smallest field of view allowed, in degrees.");
    addTypedField("cameraMaxFov", TypeF32, fieldOffset(&ShapeBaseData::cameraMaxFov),
                  "Largest field of view allowed, in degrees.");
    addTypedField("firstPersonOnly", TypeBool, fieldOffset(&ShapeBaseData::firstPersonOnly),
                  "The view from this object is first person only.");
    addTypedField("useEyePoint", TypeBool, fieldOffset(&ShapeBaseData::useEyePoint),
                  "The client views from the object's eye point.");
    addTypedField("observeThroughObject", TypeBool, fieldOffset(&ShapeBaseData::observeThroughObject),
                  "When this object is the camera it gives its own camera transform and field of view.");
    endFieldGroup("Camera");

    beginFieldGroup("Misc");
    addTypedField("computeCRC", TypeBool, fieldOffset(&ShapeBaseData::computeCRC),
                  "Compare the checksum of the client's shape file with the server's.");
    endFieldGroup("Misc");

    beginFieldGroup("Reflection");
    addTypedField("cubeReflectorDesc", TypeRealString, fieldOffset(&ShapeBaseData::cubeReflectorDesc),
                  "Name of the ReflectorDesc datablock for dynamic cube reflections.");
    endFieldGroup("Reflection");

    Parent::registerFields();
}

// ---- Preload -----------------------------------------------------------------

bool ShapeBaseData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;

    // unpackData stores explosionId and debrisId as plain numbers, and this step turns them into
    // pointers on the client. A pointer that is already set is left alone, and an id of 0 means
    // there is nothing to look up.
    if (!server)
    {
        if (!explosion && explosionId != 0)
        {
            // The cast gives null for an object of another class as well as for an unknown id, so
            // a wrong id from the network ends in the error line and not in a mistyped pointer.
            // The load carries on without an explosion.
            explosion = dynamic_cast<ExplosionData*>(Sim::lookupObjectById(SimObjectId(explosionId)));
            if (!explosion)
                Con::errorLine("ShapeBaseData::preload: Invalid packet, bad datablockId(explosion): 0x%x",
                               static_cast<unsigned>(explosionId));
        }
        if (!debris && debrisId != 0)
            debris = dynamic_cast<DebrisData*>(Sim::lookupObjectById(SimObjectId(debrisId)));

        // The null test keeps a debris shape that an earlier preload loaded. Since the block runs
        // on clients alone, a missing debris file fails a client's preload but not the server's.
        if (debrisShapeName.c_str()[0] && debrisShape.isNull())
        {
            debrisShape = loadShapeFile(debrisShapeName, server);
            if (debrisShape.isNull())
            {
                errorText = String::format("ShapeBaseData::load: Couldn't load shape \"%s\"",
                                           debrisShapeName.c_str());
                return false;
            }
            // The folder has to be set before the instance below asks for materials, as that is
            // where their textures are looked up.
            if (debrisShape->materialList)
                debrisShape->materialList->setLookupPath(shapeFolder(debrisShape));
            // Loads the debris shape's materials now rather than when it first shows.
            TSShapeInstance materials(debrisShape, true);
        }
    }

    if (shapeName.c_str()[0])
    {
        // Both sides need this shape: its bounds, nodes and collision details are used on the
        // server, and a client draws it as well. A datablock with an empty name skips the block
        // and still loads.
        shapeResource = loadShapeFile(shapeName, server);
        if (shapeResource.isNull())
        {
            errorText = String::format("ShapeBaseData: Couldn't load shape \"%s\"", shapeName.c_str());
            return false;
        }
        if (!server && shapeResource->materialList)
            shapeResource->materialList->setLookupPath(shapeFolder(shapeResource));

        if (computeCRC)
        {
            // The file is found by the path the resource reports, not by the name in the
            // datablock, so the checksum is that of the file the resource manager settled on.
            Quenor::FS::FileNodeRef node = Quenor::FS::getMountSystem().getFileNode(shapeResource.getPath());
            if (node.isNull())
            {
                errorText = String::format("ShapeBaseData: Couldn't load shape \"%s\"", shapeName.c_str());
                return false;
            }
            const std::uint32_t crc = node->getChecksum();
            // The server keeps its checksum for packData, so its preload has to come before the
            // record is packed. On a client unpackData has already put the server's value in
            // shapeCrc, and a difference is printed without failing the load.
            if (server)
                shapeCrc = crc;
            else if (crc != shapeCrc)
                Con::printLine("Shape \"%s\" does not match version on server.",
                               NetConnection::printablePeerText(shapeName.c_str()).c_str());
        }

        findShapeParts(*shapeResource);
    }

    // A name is used where there is one. packData sends the id of the object and not this name, so
    // a client with an empty name goes by cubeDescId; an id of 0 leaves reflectorDesc as it is.
    if (cubeReflectorDesc.isEmpty())
    {
        if (cubeDescId != 0)
            reflectorDesc = dynamic_cast<ReflectorDesc*>(Sim::lookupObjectById(SimObjectId(cubeDescId)));
    }
    else
        reflectorDesc = dynamic_cast<ReflectorDesc*>(Sim::lookupObject(cubeReflectorDesc.c_str()));
    return true;
}

// Turns part names in the shape into index tables once, so later code need not search by name.
// Entry k of collisionDetails, collisionBounds and losDetails describes the same collision detail:
// whoever adds a way out of the first loop must keep the three pushes together.
void ShapeBaseData::findShapeParts(TSShape& shape)
{
    // A reload fills the lists again from the start rather than doubling them.
    collisionDetails.clear();
    collisionBounds.clear();
    losDetails.clear();

    const std::int32_t detailCount = static_cast<std::int32_t>(shape.details.size());
    for (std::int32_t i = 0; i < detailCount; ++i)
    {
        if (!startsWithNoCase(shape.getName(shape.details[std::size_t(i)].nameIndex), "collision-"))
            continue;
        collisionDetails.push_back(i);
        Box3F box;
        shape.computeDetailBounds(i, box);
        shape.computeConvexHullAccelerator(i);
        // The place in the list differs from the detail index. If details 2 and 5 are the
        // collision ones, the second has position 1 and i 5; the messages below print both.
        const auto position = static_cast<std::int32_t>(collisionDetails.size() - 1);
        if (!boxInside(shape.bounds, box))
        {
            Con::warnLine("Warning: shape %s collision detail %d (Collision-%d) bounds exceed that of shape.",
                          shapeName.c_str(), position, i);
            // The shape's own bounds stand in for the rejected box, so an entry is still pushed
            // and collisionBounds keeps step with collisionDetails.
            box = shape.bounds;
        }
        else if (!boxValid(box))
        {
            Con::errorLine("Error: shape %s-collision detail %d (Collision-%d) bounds box invalid!",
                           shapeName.c_str(), position, i);
            box = shape.bounds;
        }
        collisionBounds.push_back(box);

        char losName[32];
        // The suffix follows the detail index and not the list position: detail 0 looks for
        // "LOS-9" and detail 3 for "LOS-12". If the shape has no detail of that name, the
        // collision detail itself is used for sight lines.
        std::snprintf(losName, sizeof(losName), "LOS-%d", i + 9);
        const std::int32_t los = shape.findDetail(String(losName));
        losDetails.push_back(los != -1 ? los : i);
    }
    // A second pass gathers the sight details that no collision detail claimed above, and the
    // search keeps one from being listed twice. They go behind the paired entries, so losDetails
    // may be longer than collisionDetails.
    for (std::int32_t i = 0; i < detailCount; ++i)
        if (startsWithNoCase(shape.getName(shape.details[std::size_t(i)].nameIndex), "LOS-") &&
            std::find(losDetails.begin(), losDetails.end(), i) == losDetails.end())
            losDetails.push_back(i);

    for (std::int32_t letter = 0; letter < NumHitBoxes; ++letter)
    {
        char name[16];
        // Slot 0 is "HBa", slot 1 "HBb" and so on. A missing box leaves -1 in its own slot instead
        // of closing the gap, so a slot means the same letter in any shape.
        std::snprintf(name, sizeof(name), "HB%c", 'a' + letter);
        hitBoxObjects[letter] = shape.findObject(String(name));
        if (hitBoxObjects[letter] != -1)
            hasHitBoxes = true;
    }

    debrisDetail = shape.findDetail(String("Debris-17"));
    eyeNode = shape.findNode(String("eye"));
    earNode = shape.findNode(String("ear"));
    // Ear and camera fall back on the eye, which is why the eye is looked up first. With no eye
    // node either, they stay -1.
    if (earNode == -1)
        earNode = eyeNode;
    cameraNode = shape.findNode(String("cam"));
    if (cameraNode == -1)
        cameraNode = eyeNode;
    for (std::int32_t k = 0; k < NumMountPoints; ++k)
    {
        char name[24];
        // The slot number is part of the name, so entry 2 is the node "mount2". Numbers may have
        // gaps in the shape; the entries for those hold -1.
        std::snprintf(name, sizeof(name), "mount%d", k);
        mountPointNode[k] = shape.findNode(String(name));
    }

    // Depth is the extent along y. A shape 8 units deep gives 4, so a cameraMaxDist of 3 is raised
    // to 4 and one of 10 stays. This keeps the camera from being held inside the shape at its
    // farthest.
    const float halfDepth = shape.bounds.getExtents().y * 0.5f;
    if (cameraMaxDist < halfDepth)
        cameraMaxDist = halfDepth;
}

// ---- Network record ------------------------------------------------------------

void ShapeBaseData::packData(BitStream* stream)
{
    // Nothing in the stream names a field, so order, widths and defaults are a contract with
    // unpackData. A value added or moved here must be added or moved at the same place there, or
    // what follows it is misread.
    Parent::packData(stream);
    // The flag is the computeCRC setting itself, so the checksum takes up room in the record just
    // when the client is going to compare it.
    if (stream->writeFlag(computeCRC))
        stream->write(shapeCrc);
    stream->writeFlag(shadowEnable);
    stream->write(static_cast<std::uint32_t>(shadowSize));
    stream->write(shadowMaxVisibleDistance);
    stream->write(shadowProjectionDistance);
    stream->write(shadowSphereAdjust);
    stream->writeString(shapeName.c_str());
    stream->writeString(spareName.c_str());
    writeShapeDataFloat(stream, mass, 1.0f);
    writeShapeDataFloat(stream, drag, 0.0f);
    writeShapeDataFloat(stream, density, 1.0f);
    writeShapeDataFloat(stream, cameraMaxDist, 0.0f);
    writeShapeDataFloat(stream, cameraMinDist, 0.2f);
    // The sender keeps the clamped value too.
    cameraDefaultFov = std::max(std::min(cameraDefaultFov, cameraMaxFov), cameraMinFov);
    // With limits of 5 and 60, a starting view of 75 has just been cut to 60, and 60 differs from
    // the default and is sent. The lower limit is applied last, so it wins if the two limits
    // cross.
    writeShapeDataFloat(stream, cameraDefaultFov, 75.0f);
    writeShapeDataFloat(stream, cameraMinFov, 5.0f);
    writeShapeDataFloat(stream, cameraMaxFov, 120.0f);
    stream->writeString(debrisShapeName.c_str());
    stream->writeFlag(observeThroughObject);
    // Datablocks travel as ids and not as contents. The client keeps the three ids in debrisId,
    // explosionId and cubeDescId until its preload looks the objects up.
    writeDataBlockId(stream, debris);
    writeDataBlockId(stream, explosion);
    stream->writeFlag(firstPersonOnly);
    stream->writeFlag(useEyePoint);
    writeDataBlockId(stream, reflectorDesc);
}

void ShapeBaseData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    computeCRC = stream->readFlag();
    // When the flag is clear shapeCrc keeps what it held, which does no harm because preload reads
    // it under the same computeCRC test.
    if (computeCRC)
        (void)stream->read(&shapeCrc);
    shadowEnable = stream->readFlag();
    std::uint32_t size = 0;
    // The wire carries the size as an unsigned number, so it is read into a local of that type.
    // shadowSize changes only after a successful read and otherwise keeps its earlier value.
    if (stream->read(&size))
        shadowSize = static_cast<std::int32_t>(size);
    (void)stream->read(&shadowMaxVisibleDistance);
    (void)stream->read(&shadowProjectionDistance);
    (void)stream->read(&shadowSphereAdjust);
    shapeName = readShapeDataName(stream);
    spareName = readShapeDataName(stream);
    readShapeDataFloat(stream, mass, 1.0f);
    readShapeDataFloat(stream, drag, 0.0f);
    readShapeDataFloat(stream, density, 1.0f);
    readShapeDataFloat(stream, cameraMaxDist, 0.0f);
    readShapeDataFloat(stream, cameraMinDist, 0.2f);
    readShapeDataFloat(stream, cameraDefaultFov, 75.0f);
    readShapeDataFloat(stream, cameraMinFov, 5.0f);
    readShapeDataFloat(stream, cameraMaxFov, 120.0f);
    debrisShapeName = readShapeDataName(stream);
    observeThroughObject = stream->readFlag();
    (void)readDataBlockId(stream, debrisId);
    (void)readDataBlockId(stream, explosionId);
    firstPersonOnly = stream->readFlag();
    useEyePoint = stream->readFlag();
    // readDataBlockId works on a signed id while cubeDescId is unsigned, hence the local. Starting
    // it from the present id means that a read which stores nothing leaves cubeDescId unchanged.
    std::int32_t cubeId = static_cast<std::int32_t>(cubeDescId);
    (void)readDataBlockId(stream, cubeId);
    cubeDescId = static_cast<std::uint32_t>(cubeId);
}

// ---- Placement -------------------------------------------------------------------

bool ShapeBaseData::checkDeployPos(const MatrixF& txfm) const
{
    // Without a shape there are no bounds to test, and the answer is no rather than an unchecked
    // yes.
    if (shapeResource.isNull())
        return false;
    const Box3F& bounds = shapeResource->bounds;
    const Point3F centre = bounds.getCenter();
    // The box shrinks about its own centre and not about the origin: x from -1 to 3 has centre 1
    // and becomes -0.8 to 2.8. The margin lets a shape stand right against its neighbours without
    // counting as blocked.
    Box3F shrunk(centre + (bounds.minExtents - centre) * 0.9f, centre + (bounds.maxExtents - centre) * 0.9f);
    Box3F worldBox = shrunk;
    // The result is aligned to the world axes and encloses the turned box, so for a rotated
    // transform it is larger than the shape. It serves to gather candidates; the six planes below
    // cut them down to the turned box itself.
    txfm.mul(worldBox);

    EarlyOutPolyList list;
    const Point3F& mn = shrunk.minExtents;
    const Point3F& mx = shrunk.maxExtents;
    // Each outward normal is paired with a corner that lies on its face: the low corner is on the
    // three negative faces and the high corner on the three positive ones.
    const Plane3F faces[6] = {
        shapeDataFace(mn, Point3F(-1.0f, 0.0f, 0.0f)), shapeDataFace(mx, Point3F(0.0f, 1.0f, 0.0f)),
        shapeDataFace(mx, Point3F(1.0f, 0.0f, 0.0f)),  shapeDataFace(mn, Point3F(0.0f, -1.0f, 0.0f)),
        shapeDataFace(mn, Point3F(0.0f, 0.0f, -1.0f)), shapeDataFace(mx, Point3F(0.0f, 0.0f, 1.0f)),
    };
    PlaneTransformer transformer;
    // A scale of 1 on each axis tests the shape at the size it has in its file.
    transformer.set(txfm, Point3F(1.0f, 1.0f, 1.0f));
    for (const Plane3F& face : faces)
    {
        Plane3F world;
        transformer.transform(face, world);
        (void)list.addClipPlane(world);
    }
    // The search goes to the server's container whichever side calls, and objects without the
    // static shape type bit do not block the place. The list is asked just whether anything was
    // left after clipping, so it need not gather full geometry.
    gServerContainer.buildPolyList(0, worldBox, StaticShapeObjectType, &list);
    return list.isEmpty();
}

// Builds the axes from cross products: z follows the normal, and x and y are perpendicular to it
// and to each other. It uses no datablock state. A normal of (0, 0, 1) gives x (1, 0, 0) and y (0,
// 1, 0), the unturned orientation.
MatrixF ShapeBaseData::getDeployTransform(const Point3F& pos, const Point3F& normalIn)
{
    Point3F normal = normalIn;
    normal.normalize();
    Point3F xAxis;
    // The helper axis must not be parallel to the normal, or the cross product would be zero. A
    // mostly vertical normal is crossed with y, any other with z: (1, 0, 0) gives x (0, 1, 0) and
    // then y (0, 0, 1).
    if (std::fabs(normal.z) > std::fabs(normal.x) && std::fabs(normal.z) > std::fabs(normal.y))
        xAxis = mCross(Point3F(0.0f, 1.0f, 0.0f), normal);
    else
        xAxis = mCross(Point3F(0.0f, 0.0f, 1.0f), normal);
    const Point3F yAxis = mCross(normal, xAxis);
    MatrixF m(true);
    m.setColumn(0, xAxis);
    m.setColumn(1, yAxis);
    m.setColumn(2, normal);
    m.setPosition(pos);
    return m;
}

// ---- Script methods --------------------------------------------------------------

namespace
{
bool shapeBaseDataCheckDeployPos(ShapeBaseData* data, TransformF txfm)
{
    return data->checkDeployPos(txfm.getMatrix());
}

// TransformF is built from a position and an axis with an angle, so the rotation part of the
// matrix goes through a quaternion to get there. The console method below reuses this function so
// that both ways in give the same result.
TransformF shapeBaseDataGetDeployTransform(ShapeBaseData*, Point3F pos, Point3F normal)
{
    const MatrixF m = ShapeBaseData::getDeployTransform(pos, normal);
    QuaternionF rotation;
    rotation.set(m);
    AngAxisF orientation;
    AngAxis::fromQuaternion(orientation, rotation);
    return TransformF(m.getPosition(), orientation);
}
} // namespace

// The two methods are registered here for the engine API and again below for the console. Both
// routes end in the same member functions, so a change of behaviour belongs there and not in the
// wrappers.
ENGINE_EXPORT_METHOD(ShapeBaseData, checkDeployPos, shapeBaseDataCheckDeployPos,
                     "virtual bool checkDeployPos( TransformF txfm )",
                     "Whether the shape fits at txfm: no static shape meets its bounds shrunk to 90%.\n");
ENGINE_EXPORT_METHOD(ShapeBaseData, getDeployTransform, shapeBaseDataGetDeployTransform,
                     "virtual TransformF getDeployTransform( Point3F pos, Point3F normal )",
                     "A transform at pos whose z axis is the normal.\n");

ConsoleMethod(ShapeBaseData, checkDeployPos, bool, 3, 3, "(TransformF txfm)")
{
    TransformF txfm;
    // The first two arguments are the method name and the object, so the transform is argv[2] and
    // the argument count is 3. Text that does not parse answers false without testing any place.
    if (!fromScriptText(txfm, argv[2].getText()))
        return false;
    return static_cast<ShapeBaseData*>(object)->checkDeployPos(txfm.getMatrix());
}

ConsoleMethod(ShapeBaseData, getDeployTransform, const char*, 4, 4, "(Point3F pos, Point3F normal)")
{
    // These starting values count because the results of both parses are ignored: a vector that a
    // failed parse leaves untouched means the origin for the position and straight up for the
    // normal.
    Point3F pos(0.0f, 0.0f, 0.0f);
    Point3F normal(0.0f, 0.0f, 1.0f);
    (void)fromScriptText(pos, argv[2].getText());
    (void)fromScriptText(normal, argv[3].getText());
    return toScriptText(shapeBaseDataGetDeployTransform(static_cast<ShapeBaseData*>(object), pos, normal));
}

// ---- Script callbacks ------------------------------------------------------------

/// A vector argument of a callback as script text ("x y z"); found by
/// argument-dependent lookup from the callback raisers below.
static String callbackArgText(const Point3F& value)
{
    return String(toScriptText(value));
}

// The macro defines ShapeBaseData_onEnabled_callback, which onEnabled raises further down. The
// types at its end must agree with the arguments passed to raise after the datablock, here a shape
// and a state name. The callbacks that follow are built the same way.
ENGINE_CALLBACK(ShapeBaseData, onEnabled, void,
                "virtual void onEnabled( ShapeBase* obj, const char* lastState )",
                "@brief Called when the object damage state changes to Enabled.\n\n@param obj The ShapeBase object\n@param lastState The previous damage state\n", ShapeBase*,
                const char*);
ENGINE_CALLBACK(ShapeBaseData, onDisabled, void,
                "virtual void onDisabled( ShapeBase* obj, const char* lastState )",
                "@brief Called when the object damage state changes to Disabled.\n\n@param obj The ShapeBase object\n@param lastState The previous damage state\n", ShapeBase*,
                const char*);
ENGINE_CALLBACK(ShapeBaseData, onDestroyed, void,
                "virtual void onDestroyed( ShapeBase* obj, const char* lastState )",
                "@brief Called when the object damage state changes to Destroyed.\n\n@param obj The ShapeBase object\n@param lastState The previous damage state\n", ShapeBase*,
                const char*);
// This callback and onCollision carry a vector, which callbackArgText turns into one script
// argument such as "0 0 -5". The script therefore gets four arguments, with the length already
// worked out by the caller.
ENGINE_CALLBACK(
    ShapeBaseData, onImpact, void,
    "virtual void onImpact( ShapeBase* obj, SceneObject *collObj, VectorF vec, F32 len )",
    "@brief Called when we collide with another object beyond some impact speed.\n\nThe Player class makes use of this callback when a collision speed is more than PlayerData::minImpactSpeed.\n@param obj The ShapeBase object\n@param collObj The object we collided with\n@param vec Collision impact vector\n@param len Length of the impact vector\n",
    ShapeBase*, SceneObject*, Point3F, float);
ENGINE_CALLBACK(
    ShapeBaseData, onCollision, void,
    "virtual void onCollision( ShapeBase* obj, SceneObject *collObj, VectorF vec, F32 len )",
    "@brief Called when we collide with another object.\n\n@param obj The ShapeBase object\n@param collObj The object we collided with\n@param vec Collision impact vector\n@param len Length of the impact vector\n",
    ShapeBase*, SceneObject*, Point3F, float);
ENGINE_CALLBACK(ShapeBaseData, onDamage, void, "virtual void onDamage( ShapeBase* obj, F32 delta )",
                "@brief Called when the object is damaged.\n\n@param obj The ShapeBase object\n@param obj The ShapeBase object\n@param delta The amount of damage received.", ShapeBase*, float);
ENGINE_CALLBACK(
    ShapeBaseData, onTrigger, void, "virtual void onTrigger( ShapeBase* obj, S32 index, bool state )",
    "@brief Called when a move trigger input changes state.\n\n@param obj The ShapeBase object\n@param index Index of the trigger that changed\n@param state New state of the trigger\n",
    ShapeBase*, std::int32_t, bool);
ENGINE_CALLBACK(ShapeBaseData, onEndSequence, void,
                "virtual void onEndSequence(ShapeBase* obj, S32 slot, const char* name)",
                "@brief Called when a thread playing a non-cyclic sequence reaches the end of the sequence.\n\n@param obj The ShapeBase object\n@param slot Thread slot that finished playing\n@param name Thread name that finished playing\n",
                ShapeBase*, std::int32_t, const char*);
ENGINE_CALLBACK(ShapeBaseData, onForceUncloak, void,
                "virtual void onForceUncloak( ShapeBase* obj, const char* reason )",
                "@brief Called when the object is forced to uncloak.\n\n@param obj The ShapeBase object\n@param reason String describing why the object was uncloaked\n", ShapeBase*, const char*);

// This method and the ones after it raise their callback on the datablock and pass the shape as
// the first argument, so one script handler serves the shapes that share a datablock. Script may
// delete either object during the call; a caller that goes on afterwards has to check, as
// raiseTriggers and advanceThreads do.
void ShapeBaseData::onEnabled(ShapeBase* obj, const char* lastState)
{
    ShapeBaseData_onEnabled_callback.raise(this, obj, lastState);
}

void ShapeBaseData::onDisabled(ShapeBase* obj, const char* lastState)
{
    ShapeBaseData_onDisabled_callback.raise(this, obj, lastState);
}

void ShapeBaseData::onDestroyed(ShapeBase* obj, const char* lastState)
{
    ShapeBaseData_onDestroyed_callback.raise(this, obj, lastState);
}

void ShapeBaseData::onImpact(ShapeBase* obj, SceneObject* collObj, const Point3F& vec, float len)
{
    ShapeBaseData_onImpact_callback.raise(this, obj, collObj, vec, len);
}

void ShapeBaseData::onCollision(ShapeBase* obj, SceneObject* collObj, const Point3F& vec, float len)
{
    ShapeBaseData_onCollision_callback.raise(this, obj, collObj, vec, len);
}

void ShapeBaseData::onDamage(ShapeBase* obj, float delta)
{
    ShapeBaseData_onDamage_callback.raise(this, obj, delta);
}

// raiseTriggers calls this for a key whose state differs from the one of the tick before, so a
// held key does not repeat it.
void ShapeBaseData::onTrigger(ShapeBase* obj, std::int32_t index, bool state)
{
    ShapeBaseData_onTrigger_callback.raise(this, obj, index, state);
}

// Raised by advanceThreads for server objects. The name is valid for the length of the call,
// because the caller holds the text in a local String.
void ShapeBaseData::onEndSequence(ShapeBase* obj, std::int32_t slot, const char* name)
{
    ShapeBaseData_onEndSequence_callback.raise(this, obj, slot, name);
}

void ShapeBaseData::onForceUncloak(ShapeBase* obj, const char* reason)
{
    ShapeBaseData_onForceUncloak_callback.raise(this, obj, reason);
}

ENGINE_EXPORT_CREATE(ShapeBaseData);
ENGINE_EXPORT_STATIC_GET_TYPE(ShapeBaseData);

// ---- ShapeBase ---------------------------------------------------------------------

std::int32_t TypeShapeBaseRef = -1;
// The value -1 is in place before the registering objects below are constructed, so an id they
// store is not reset by this line.
std::int32_t TypeShapeBaseDataRef = -1;

namespace
{
constexpr const char* kShapeBaseDoc = "@ingroup gameObjects";

/// The simulation tick in seconds.
constexpr float kShapeTickSeconds = 0.032f;

SimObjectRefConsoleBaseType<ShapeBase> gTypeShapeBaseRef(&TypeShapeBaseRef, "TypeShapeBaseRef");
SimObjectRefConsoleBaseType<ShapeBaseData> gTypeShapeBaseDataRef(&TypeShapeBaseDataRef,
                                                                 "TypeShapeBaseDataRef");
} // namespace

ConcreteClassRep<ShapeBase> ShapeBase::sClassRep("ShapeBase", "TypeShapeBase", &GameBase::sClassRep, "",
                                                 kShapeBaseDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* ShapeBase::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ShapeBase, _Private::_ConcreteClassBase<ShapeBase>>> sType(
        "ShapeBase", &EngineExportScope::root(), kShapeBaseDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ShapeBase::getType() const
{
    return staticGetType();
}

// Taken off once per tick. The strongest whiteout setWhiteOut allows, 1.5, takes 215 ticks to
// reach 0 at this rate, or about 6.9 seconds with ticks of 0.032 seconds.
float ShapeBase::smWhiteOutDec = 0.007f;
std::uint32_t ShapeBase::smRenderFrameKey = 0;
float ShapeBase::smCloakSpeed = 0.5f;
float ShapeBase::smDamageFlashDec = 0.02f;
float ShapeBase::smFullCorrectionDistance = 0.5f;

void ShapeBase::consoleInit()
{
    // The variables are bound to the addresses of static members, so a script that changes one
    // changes it for every shape at once and no call is needed to apply it.
    Con::addVariable("$SB::DFDec", TypeF32, &smDamageFlashDec, "Speed to reduce the damage flash effect per tick.");
    Con::addVariable("$SB::WODec", TypeF32, &smWhiteOutDec, "Speed to reduce the whiteout effect per tick.");
    Con::addVariable("$SB::FullCorrectionDistance", TypeF32, &smFullCorrectionDistance,
                     "Distance at which a weapon's muzzle vector is fully corrected to match where the player is "
                     "looking.");
    Con::addVariable("$SB::CloakSpeed", TypeF32, &smCloakSpeed, "Time to cloak, in seconds.");
}

void ShapeBase::initPersistFields()
{
    // The offset names mAppliedSkinName, but the setter and getter work on mSkinNameHandle.
    // mAppliedSkinName is left to applySkin, which uses it to know what the instance is wearing,
    // so a direct store into it would mislead that method.
    addGuardedField("skin", TypeRealString, fieldOffset(&ShapeBase::mAppliedSkinName), &setSkinField,
                    &getSkinField, "The skin: \"old=new\" material tag replacements separated by \";\".");
    addTypedField("isAiControlled", TypeBool, fieldOffset(&ShapeBase::mIsAiControlled),
                  "The object is driven by the game's AI rather than by a player.");
    Parent::registerFields();
}

ShapeBase::ShapeBase()
{
    // The new bits join the parents' bits, so a search for a parent type still finds shapes.
    setTypeMask(getTypeMask() | ShapeBaseObjectType | LightObjectType);
}

ShapeBase::~ShapeBase() = default;

bool ShapeBase::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Shape, mass, camera limits and script callbacks come from the datablock, so an object
    // without one is reported and refused here.
    if (!mShapeData)
    {
        const char* name = getName();
        Con::errorLine("ShapeBase::onAdd - no datablock on shape %i:%s (%s)", static_cast<int>(getId()),
                       getClassName(), name ? name : "");
        return false;
    }
    // A sound or a thread can be set before the object is added. These loops bring sources and
    // threads in line with the stored state, on the server as well as on clients.
    for (SoundSlot& slot : mSoundThread)
        updateSlotAudio(slot);
    for (ScriptThread& thread : mScriptThread)
        if (thread.thread)
            updateScriptThread(thread);
    if (isServerObject())
        return true;

    // The tests are chained: the random start is applied only if the datablock names a sequence,
    // the shape has it and slot 0 took it. Slot 0 is thus the one a starting animation occupies.
    if (!mShapeData->startAnim.isNull() && *mShapeData->startAnim.c_str() &&
        setScriptThreadSequenceByName(0, mShapeData->startAnim.c_str()) && mShapeData->startAnimRand)
    {
        // Gives steps of a thousandth from 0 to 0.999, so 437 becomes 0.437. That lies within the
        // range setStartThreadPosition accepts.
        const float r = static_cast<float>(std::rand() % 1000) / 1000.0f;
        setStartThreadPosition(r);
    }
    return true;
}

void ShapeBase::onRemove()
{
    Parent::onRemove();
    if (isServerObject())
        return;
    for (std::int32_t i = 0; i < MaxSoundThreads; ++i)
    {
        SoundSlot& slot = mSoundThread[i];
        if (!slot.play)
            continue;
        // The flag has to drop before updateSlotAudio runs: that method deletes the source, but
        // would create a new one for a slot still marked as playing.
        slot.play = false;
        markDirtyBits(SoundBit << i);
        updateSlotAudio(slot);
    }
    // The reflector was registered with this object, so it has to be taken off before the object
    // goes away.
    if (mCubeReflector)
        mCubeReflector->unregisterReflector();
}

bool ShapeBase::onNewDataBlock(GameBaseData* data, bool reload)
{
    // Saved because mShapeData is overwritten below, while the thread rebinding still needs the
    // sequence names of the old shape and the lighting reset depends on whether there was an old
    // datablock.
    ShapeBaseData* previous = mShapeData;
    if (!Parent::onNewDataBlock(data, reload))
        return false;
    // A datablock of another class casts to null, and the change is refused.
    mShapeData = dynamic_cast<ShapeBaseData*>(data);
    if (!mShapeData)
        return false;

    if (!mShapeData->shapeResource.isNull())
    {
        // Materials are for drawing, which only clients do.
        const bool client = !isServerObject();
        // Replacing the instance destroys the old one, to which the thread pointers in
        // mScriptThread belong. rebindScriptThreads therefore has to run before anything uses
        // those pointers again.
        mShapeInstance = std::make_unique<TSShapeInstance>(mShapeData->shapeResource, client);
        // With a material list of its own, the instance can take a skin without changing other
        // objects that use the same shape resource.
        if (client)
            mShapeInstance->cloneMaterialList();
        // Places the world box too.
        setObjBox(mShapeData->shapeResource->bounds);
        // A new shape starts with every mesh shown.
        const auto meshCount = static_cast<std::uint32_t>(mShapeData->shapeResource->objects.size());
        // Sizing alone is not relied on to clear bits left from the old shape, so the loop resets
        // each of them.
        mMeshHidden.setSize(meshCount);
        for (std::uint32_t i = 0; i < meshCount; ++i)
            mMeshHidden.set(i, false);
        rebindScriptThreads(previous);
        if (client)
        {
            // The new instance wears the shape's own materials, so the record of the applied skin
            // must be emptied before applySkin hands it on.
            mAppliedSkinName = String();
            applySkin();
        }
    }

    updateMass();
    mDrag = mShapeData->drag;
    mCameraFov = mShapeData->cameraDefaultFov;
    // What the lighting built belongs to the old shape.
    if (previous)
        if (SceneObjectLightingPlugin* plugin = getLightingPlugin())
            plugin->resetLighting();
    if (isClientObject())
    {
        if (mShapeData->reflectorDesc)
        {
            if (!mCubeReflector)
                mCubeReflector = std::make_unique<CubeReflector>();
            // Taking the reflector off first keeps one that is already registered from being
            // entered twice, and lets a changed description take effect.
            mCubeReflector->unregisterReflector();
            mCubeReflector->registerReflector(this, mShapeData->reflectorDesc);
        }
        else
            mCubeReflector.reset();
    }
    return true;
}

void ShapeBase::setHidden(bool hidden)
{
    if (hidden == isHidden())
        return;
    Parent::setHidden(hidden);
    // A hidden object gets no ticks, so on the server its threads, fade and image states stand
    // still until it is shown again.
    enableTicking(!hidden);
}

void ShapeBase::processTick(const Move* move)
{
    // The server does its timed work here in fixed steps. A client leaves this block out and does
    // the matching work per frame in advanceTime, so its tick serves just the whiteout at the end.
    if (isServerObject())
    {
        advanceThreads(kShapeTickSeconds);
        const std::uint32_t now = Sim::getCurrentTime();
        for (std::int32_t i = 0; i < MaxSoundThreads; ++i)
        {
            // Clients are not told: their copy ends by itself.
            SoundSlot& slot = mSoundThread[i];
            // A timeout of 0 marks a looping sound, which has no end of its own. A one-shot
            // started at time 1000 has timeout 1500 and is released on the first tick after that;
            // until then playSlotSound ignores a request for the same track.
            if (slot.play && slot.timeout != 0 && slot.timeout < now)
            {
                clearDirtyBits(SoundBit << i);
                slot.play = false;
            }
        }
        MountedImage* first = mMountedImageList.find(0);
        // Slot 0 alone follows the water, which is why ImageBit is marked without a shift. The bit
        // is set when coverage crosses 0.4 and not while it stays on one side: 0.3 to 0.5 marks it
        // once, 0.5 to 0.6 does not.
        if (first && first->dataBlock && first->wet != (mWaterCoverage > 0.4f))
        {
            first->wet = mWaterCoverage > 0.4f;
            markDirtyBits(ImageBit);
        }
        // A null move counts as standing still, and so does turning on the spot, since just the
        // three translation values are looked at.
        mMoveMotion = move && (move->x != 0.0f || move->y != 0.0f || move->z != 0.0f);
        for (MountedImage& image : mMountedImageList)
        {
            if (image.dataBlock && image.motion != mMoveMotion)
            {
                image.motion = mMoveMotion;
                markDirtyBits(ImageBit << mMountedImageList.indexOf(image));
            }
        }
        if (mFading)
        {
            // The old and the new clock are both needed to find the one tick that crosses the
            // delay: for a delay of 1 second that is the step from 0.992 to 1.024. A fade without
            // delay is not marked here, as startFade has marked it already.
            const float elapsed = mFadeElapsed + kShapeTickSeconds;
            // The clients learn of a delayed fade once its delay has passed.
            if (mFadeDelay > mFadeElapsed && elapsed >= mFadeDelay)
                markDirtyBits(CloakBit);
            mFadeElapsed = elapsed;
            // The server's clock includes the delay, so a delay of 1 second and a fade of 2 end
            // once the clock is past 3.
            if (mFadeElapsed > mFadeDelay + mFadeTime)
                endFade();
        }
        // The images are stepped after the wet and motion flags are up to date, so their states
        // are judged on this tick's values.
        for (std::int32_t i = 0; i < MaxMountedImages; ++i)
            if (mMountedImageList[i].dataBlock)
                tickImageState(i, kShapeTickSeconds);
        // False means that the shape or its datablock went away during a callback, so the method
        // leaves without touching another member.
        if (move && mShapeData && !raiseTriggers(*move))
            return;
    }
    if (mWhiteOut > 0.0f)
        mWhiteOut = std::max(0.0f, mWhiteOut - smWhiteOutDec);
}

bool ShapeBase::raiseTriggers(const Move& move)
{
    for (std::int32_t i = 0; i < MaxTriggerKeys; ++i)
    {
        if (move.trigger[i] == mTriggerState[i])
            continue;
        // Stored before the callback, so the change counts as handled if script brings control
        // back here during the call.
        mTriggerState[i] = move.trigger[i];
        // The script may delete this object or its datablock.
        SimObjectPtr<ShapeBase> self(this);
        mShapeData->onTrigger(this, i, move.trigger[i]);
        // The pointer turns null when the object is deleted. It has to be tested first, because
        // reading mShapeData from a deleted object would already be an error.
        if (!self || !mShapeData)
            return false;
    }
    return true;
}

void ShapeBase::advanceTime(float seconds)
{
    advanceThreads(seconds);
    for (SoundSlot& slot : mSoundThread)
        if (slot.source)
            slot.source->setTransform(getTransform());
    // A client never ticks its images, so their states time out and their threads, sounds and
    // emitters run on frames alone.
    for (std::int32_t i = 0; i < MaxMountedImages; ++i)
    {
        if (!mMountedImageList[i].dataBlock)
            continue;
        tickImageState(i, seconds);
        advanceImageFrame(i, seconds);
    }

    // The level moves evenly towards its end. With a cloak time of 0.5 a frame of 0.1 seconds
    // moves it by 0.2, so five such frames complete it. A time of 0 or less jumps to the end and
    // so keeps clear of the division.
    if (mCloaked && mCloakLevel != 1.0f)
        mCloakLevel = smCloakSpeed <= 0.0f ? 1.0f : std::min(1.0f, mCloakLevel + seconds / smCloakSpeed);
    else if (!mCloaked && mCloakLevel != 0.0f)
        mCloakLevel = smCloakSpeed <= 0.0f ? 0.0f : std::max(0.0f, mCloakLevel - seconds / smCloakSpeed);

    // The server counts its fade in processTick; going on here would add the same time twice. The
    // client's clock leaves mFadeDelay out of the sum.
    if (!mFading || isServerObject())
        return;
    mFadeElapsed += seconds;
    // The end is tested before the value is worked out, so the fraction does not pass 1. A fade
    // out of 2 seconds stands at 1 - 0.5 / 2 = 0.75 after half a second, a fade in at 0.25.
    if (mFadeElapsed > mFadeTime)
        endFade();
    else
        mFadeVal = mFadeOut ? 1.0f - mFadeElapsed / mFadeTime : mFadeElapsed / mFadeTime;
}

void ShapeBase::endFade()
{
    // The flag drops before onFadeComplete, so a new fade started from inside that call is not
    // switched off on return.
    mFading = false;
    mFadeVal = mFadeOut ? 0.0f : 1.0f;
    onFadeComplete();
}

void ShapeBase::setCloakedState(bool cloaked)
{
    if (cloaked == mCloaked)
        return;
    if (isServerObject())
        markDirtyBits(CloakBit);
    mCloaked = cloaked;
    // Before the object is added there is no change to show, so the level goes straight to its
    // end. Later changes are left to advanceTime, which moves the level over time.
    if (!isProperlyAdded())
        mCloakLevel = cloaked ? 1.0f : 0.0f;
}

void ShapeBase::startFade(float fadeTime, float fadeDelay, bool fadeOut)
{
    markDirtyBits(CloakBit);
    // A new fade replaces a running one from the start: the value begins at 1 for a fade out and
    // at 0 for a fade in, whatever it was before. Negative times below are taken as 0.
    mFadeElapsed = 0.0f;
    mFading = true;
    mFadeOut = fadeOut;
    mFadeTime = std::max(0.0f, fadeTime);
    mFadeDelay = std::max(0.0f, fadeDelay);
    mFadeVal = fadeOut ? 1.0f : 0.0f;
}

void ShapeBase::setWhiteOut(float level)
{
    mWhiteOut = std::clamp(level, 0.0f, 1.5f);
}

// The total is rebuilt from the datablock and the mounted images instead of being adjusted, so
// repeated calls do not drift. A shape of mass 1 with one image of mass 0.5 gives 1.5 and an
// inverse of about 0.667. It has to run again whenever an image comes or goes.
void ShapeBase::updateMass()
{
    mMass = mShapeData ? mShapeData->mass : 1.0f;
    for (const MountedImage& image : mMountedImageList)
        if (image.dataBlock)
            mMass += image.dataBlock->mass;
    mOneOverMass = 1.0f / mMass;
}

void ShapeBase::updateContainer()
{
    const float dataDrag = mShapeData ? mShapeData->drag : 0.0f;
    // The effects are put back to their plain values first, so a shape that has left the water or
    // a zone does not keep the old drag, lift or force.
    mDrag = dataDrag;
    mBuoyancy = 0.0f;
    mGravityMod = 1.0f;
    mAppliedForce = Point3F(0.0f, 0.0f, 0.0f);

    ContainerQueryInfo info;
    info.box = getWorldBox();
    info.mass = getObjectMass();
    if (SceneContainer* container = getContainer())
        container->findObjects(info.box, WaterObjectType | PhysicalZoneObjectType, findWaterAndPhysicalZones,
                               &info);

    mWaterCoverage = info.waterCoverage;
    mLiquidType = info.liquidType;
    mLiquidHeight = info.waterHeight;
    SceneObject* water = info.waterObject;
    // The deletion notice moves along with the pointer: it is cancelled for the old water and
    // asked for the new. onDeleteNotify can then clear mWaterObject before it points at a deleted
    // object.
    if (water != mWaterObject)
    {
        if (mWaterObject)
            cancelDeletionNotice(mWaterObject);
        mWaterObject = water;
        if (water)
            notifyOnDeletionOf(water);
    }

    // Below a quarter of coverage the plain drag stays and there is no lift. Above that, drag is a
    // blend by coverage: coverage 0.5, drag 0.2 and viscosity 4 give 0.1 + 2 = 2.1. Lift grows
    // with coverage and with the ratio of water density to the shape's.
    if (mWaterCoverage >= 0.25f)
    {
        mDrag = (1.0f - mWaterCoverage) * dataDrag + mWaterCoverage * info.waterViscosity;
        const float density = mShapeData ? mShapeData->density : 1.0f;
        mBuoyancy = (info.waterDensity / density) * mWaterCoverage;
    }
    mAppliedForce = info.appliedForce;
    mGravityMod = info.gravityScale;
}

SceneObject* ShapeBase::getCurrentWaterObject()
{
    // A mounted shape answers with the water of its carrier, and the call repeats up a chain of
    // mounts until it reaches a shape that is not mounted on another one.
    if (mShapeBaseMount && getMountObject())
        return mShapeBaseMount->getCurrentWaterObject();
    return mWaterObject;
}

void ShapeBase::onDeleteNotify(SimObject* object)
{
    if (object == mWaterObject)
        mWaterObject = nullptr;
    // The scene object forgets the tick-after object and unmounts.
    Parent::onDeleteNotify(object);
}

// ---- Camera ----------------------------------------------------------------------

ENGINE_CALLBACK(ShapeBase, validateCameraFov, float, "virtual F32 validateCameraFov(F32 fov)",
                "@brief Called on the server when the client has requested a FOV change.\n\nWhen the client requests that its field of view should be changed (because they want to use a sniper scope, for example) this new FOV needs to be validated by the server.  This method is called if it exists (it is optional) to validate the requested FOV, and modify it if necessary.  This could be as simple as checking that the FOV falls within a correct range, to making sure that the FOV matches the capabilities of the current weapon.\n\nFollowing this method, ShapeBase ensures that the given FOV still falls within the datablock's cameraMinFov and cameraMaxFov.  If that is good enough for your purposes, then you do not need to define the validateCameraFov() callback for your ShapeBase.\n\n@param fov The FOV that has been requested by the client.\n@return The FOV as validated by the server.\n\n@see ShapeBaseData\n",
                float);

float ShapeBase::validateCameraFov(float fov)
{
    return ShapeBase_validateCameraFov_callback.raise(this, fov);
}

void ShapeBase::setCameraFov(float fov)
{
    // The callback is raised only if script defines it; otherwise the empty answer of a missing
    // handler would replace the requested angle. Clients skip it and take the limits alone.
    if (isServerObject() && isMethod("validateCameraFov"))
        fov = validateCameraFov(fov);
    // The limits come after the script's answer, so script cannot go beyond them: an answer of 200
    // with a maximum of 120 is stored as 120.
    if (mShapeData)
        fov = std::max(std::min(fov, mShapeData->cameraMaxFov), mShapeData->cameraMinFov);
    mCameraFov = fov;
}

// ---- Mounting --------------------------------------------------------------------

void ShapeBase::onMount(SceneObject* mountParent, std::int32_t node)
{
    // Collision working lists are built afresh while mounted.
    mConvexList.deleteAll();
    // Null when the parent is not a ShapeBase, in which case getCurrentWaterObject uses this
    // object's own water. It is set before the parent call so that it is in place when the
    // datablock is told.
    mShapeBaseMount = dynamic_cast<ShapeBase*>(mountParent);
    // Watches the parent, ticks after it and tells the datablock.
    Parent::onMount(mountParent, node);
}

void ShapeBase::onUnmount(SceneObject* mountParent, std::int32_t node)
{
    // The reverse order of onMount: the carrier is still known while the parent classes undo the
    // mount, and is forgotten afterwards.
    Parent::onUnmount(mountParent, node);
    mShapeBaseMount = nullptr;
}

namespace
{
/// The shape's mount node of that index, or -1.
std::int32_t shapeMountNode(const ShapeBaseData* data, const TSShapeInstance* instance, std::int32_t node)
{
    // The range test guards the table in the datablock, and the later one guards the instance's
    // node list. Mount index 2 is first looked up as the shape's "mount2" node, and -1 comes back
    // if there is none.
    if (!data || !instance || node < 0 || node >= ShapeBaseData::NumMountPoints)
        return -1;
    const std::int32_t index = data->mountPointNode[node];
    if (index < 0 || index >= static_cast<std::int32_t>(instance->getNodeTransforms().size()))
        return -1;
    return index;
}
} // namespace

void ShapeBase::computeMountTransform(std::int32_t node, const MatrixF& offset, MatrixF* out) const
{
    if (!out)
        return;
    const std::int32_t index = shapeMountNode(mShapeData, mShapeInstance.get(), node);
    if (index < 0)
    {
        // Without a usable node the offset is passed on unchanged, and the parent class decides
        // where the mounted object goes.
        Parent::computeMountTransform(node, offset, out);
        return;
    }
    // The scene object scales the translation and puts it on the object.
    MatrixF m;
    // The node stands on the left, so the offset is taken in the node's own space and then carried
    // to the node's place in the shape. Swapping the two would turn the node's position by the
    // offset's rotation.
    m.mul(mShapeInstance->getNodeTransforms()[index], offset);
    Parent::computeMountTransform(node, m, out);
}

void ShapeBase::computeRenderMountTransform(float delta, std::int32_t node, const MatrixF& offset,
                                            MatrixF* out) const
{
    if (!out)
        return;
    const std::int32_t index = shapeMountNode(mShapeData, mShapeInstance.get(), node);
    if (index < 0)
    {
        Parent::computeRenderMountTransform(delta, node, offset, out);
        return;
    }
    MatrixF m;
    m.mul(mShapeInstance->getNodeTransforms()[index], offset);
    // Only the translation takes the carrier's scale: the mounted object keeps its own size.
    Parent::computeRenderMountTransform(delta, node, m, out);
}

// ---- Mounted images --------------------------------------------------------------

ShapeBaseImageData* ShapeBase::getMountedImage(std::int32_t slot) const
{
    // The range is checked before the list is indexed, so any slot number may be asked for; an
    // unknown slot and an empty one both give null.
    return slot >= 0 && slot < MaxMountedImages ? mMountedImageList[slot].dataBlock : nullptr;
}

void ShapeBase::setControllingClient(GameConnection* connection)
{
    updateListener(connection);
    Parent::setControllingClient(connection);
    for (MountedImage& image : mMountedImageList)
    {
        // Cleared first, so a flag from an earlier controller does not linger. The forced setting
        // applies on either side, while the datablock's setting needs a client object that has a
        // controlling connection.
        image.doAnimateAllShapes = false;
        if (!image.dataBlock)
            continue;
        if (image.forceAnimateAllShapes)
            image.doAnimateAllShapes = true;
        else if (!isServerObject() && connection)
            image.doAnimateAllShapes = image.dataBlock->animateAllShapes;
    }
}

void ShapeBase::submitLights(LightManager* manager, bool staticLighting)
{
    if (staticLighting || !manager)
        return;
    const std::uint32_t now = Sim::getCurrentTime();
    for (MountedImage& image : mMountedImageList)
    {
        const ShapeBaseImageData* data = image.dataBlock;
        if (!data || data->lightType == ShapeBaseImageData::NoLight)
            continue;
        if (data->lightType < 0 || data->lightType >= ShapeBaseImageData::NumLightTypes)
            return;
        float brightness = 0.0f;
        // When the datablock reports no brightness for this moment the light is left out of the
        // frame, but its LightInfo is kept for the next time it shines.
        if (!data->getLightBrightness(now, image.lightStart, &brightness))
            continue;
        // Created when first needed and then reused, while the settings below are written anew for
        // each submission so that a changed datablock shows at once.
        if (!image.light)
            image.light.reset(LightManager::newLightInfo());
        LightInfo* light = image.light.get();
        light->setColor(data->lightColor);
        light->setBrightness(brightness);
        light->setRange(data->lightRadius);
        if (data->lightType == ShapeBaseImageData::SpotLight)
        {
            light->setType(LightInfo::Spot);
            light->setInnerConeAngle(15.0f);
            light->setOuterConeAngle(40.0f);
        }
        else
            light->setType(LightInfo::Point);
        // The light sits at the image.
        MatrixF transform;
        getRenderImageTransform(mMountedImageList.indexOf(image), &transform);
        light->setTransform(transform);
        manager->addFrameLight(light, this);
    }
}

// ---- Script threads --------------------------------------------------------------

bool ShapeBase::setScriptThreadSequence(std::int32_t slot, std::int32_t sequence, bool reset)
{
    if (slot < 0 || slot >= MaxScriptThreads)
        return false;
    ScriptThread& st = mScriptThread[slot];
    // Asking for what is already playing changes nothing, so the sequence does not start over and
    // nothing is sent. A slot whose thread does not exist yet goes on, so that it gets one. A
    // sequence of -1 counts as success and leaves the slot as it is.
    if ((st.thread && st.sequence == sequence && st.state == ScriptThread::Play) || sequence == -1)
        return true;
    if (sequence >= 2147483646 || sequence < -1)
        return false;
    // An index the shape does not have would reach past its sequences.
    if (mShapeInstance && sequence >= static_cast<std::int32_t>(mShapeInstance->getShape()->sequences.size()))
        return false;
    markDirtyBits(ThreadBit << slot);
    st.sequence = sequence;
    // Without a reset the stored state, speed and position survive, which rebindScriptThreads uses
    // for a slot that held a sequence but no thread yet.
    if (reset)
    {
        st.state = ScriptThread::Play;
        st.timeScale = 1.0f;
        st.atEnd = false;
        st.position = 0.0f;
    }
    if (!mShapeInstance)
        return true;
    if (!st.thread)
        st.thread = mShapeInstance->createThread();
    // A stored position can be -1, which updateScriptThread treats as "none given", so it is
    // raised to 0 before it reaches the thread.
    mShapeInstance->setThreadSequence(st.thread, sequence, std::max(st.position, 0.0f));
    updateScriptThread(st);
    return true;
}

bool ShapeBase::setScriptThreadSequenceByName(std::int32_t slot, const char* name)
{
    if (!mShapeInstance || !name)
        return false;
    const std::int32_t sequence = mShapeInstance->getShape()->getSequenceIndex(String(name));
    if (sequence < 0)
        return false;
    return setScriptThreadSequence(slot, sequence, true);
}

void ShapeBase::updateScriptThread(ScriptThread& st)
{
    if (!st.thread || !mShapeInstance)
        return;
    // Brings the thread in line with the slot's stored state. The setters change the slot first
    // and then call this, so the state lives in one place and a thread can be made again from it.
    switch (st.state)
    {
    case ScriptThread::Play:
        // A finished sequence is held at its last frame in the playing direction, 1 for forward
        // and 0 for backward, and the slot's state changes from Play to Stop.
        if (st.atEnd)
        {
            st.thread->setTimeScale(1.0f);
            st.thread->setPos(st.timeScale > 0.0f ? 1.0f : 0.0f);
            st.thread->setTimeScale(0.0f);
            st.state = ScriptThread::Stop;
            break;
        }
        // A position of -1 leaves the thread where it is, so just the speed changes.
        if (st.position != -1.0f)
        {
            st.thread->setTimeScale(1.0f);
            st.thread->setPos(st.position);
        }
        st.thread->setTimeScale(st.timeScale);
        break;
    case ScriptThread::Stop:
        // To its end in the playing direction, then held.
        st.thread->setTimeScale(1.0f);
        st.thread->setPos(st.timeScale > 0.0f ? 1.0f : 0.0f);
        st.thread->setTimeScale(0.0f);
        break;
    case ScriptThread::Pause:
        st.thread->setTimeScale(0.0f);
        break;
    case ScriptThread::Destroy:
        // The sequence of -1 is what marks a slot as empty to the other methods. It is set
        // together with the null thread, because advanceThreads uses the sequence as an index
        // wherever a thread exists.
        st.atEnd = true;
        st.sequence = -1;
        mShapeInstance->destroyThread(st.thread);
        st.thread = nullptr;
        break;
    }
}

bool ShapeBase::setScriptThreadState(std::int32_t slot, ScriptThread::State state)
{
    if (slot < 0 || slot >= MaxScriptThreads)
        return false;
    ScriptThread& st = mScriptThread[slot];
    // An empty slot and a state that is already set both give false, so false does not always mean
    // that the slot number was wrong.
    if (st.sequence == -1 || st.state == state)
        return false;
    markDirtyBits(ThreadBit << slot);
    st.state = state;
    updateScriptThread(st);
    return true;
}

bool ShapeBase::playScriptThread(std::int32_t slot)
{
    return setScriptThreadState(slot, ScriptThread::Play);
}

bool ShapeBase::stopScriptThread(std::int32_t slot)
{
    return setScriptThreadState(slot, ScriptThread::Stop);
}

bool ShapeBase::pauseScriptThread(std::int32_t slot)
{
    return setScriptThreadState(slot, ScriptThread::Pause);
}

bool ShapeBase::destroyScriptThread(std::int32_t slot)
{
    return setScriptThreadState(slot, ScriptThread::Destroy);
}

bool ShapeBase::setScriptThreadPosition(std::int32_t slot, float pos)
{
    if (slot < 0 || slot >= MaxScriptThreads || mScriptThread[slot].sequence == -1)
        return false;
    ScriptThread& st = mScriptThread[slot];
    markDirtyBits(ThreadBit << slot);
    st.position = pos;
    // Clearing the mark lets a finished sequence that was moved back reach its end again and
    // report it again.
    st.atEnd = false;
    updateScriptThread(st);
    return true;
}

bool ShapeBase::setScriptThreadDir(std::int32_t slot, bool forward)
{
    if (slot < 0 || slot >= MaxScriptThreads || mScriptThread[slot].sequence == -1)
        return false;
    ScriptThread& st = mScriptThread[slot];
    // The direction is the sign of the speed, so turning round keeps the pace: a scale of 2
    // becomes -2. A request for the present direction succeeds without marking anything.
    if (forward == (st.timeScale >= 0.0f))
        return true;
    markDirtyBits(ThreadBit << slot);
    st.atEnd = false;
    st.timeScale = -st.timeScale;
    updateScriptThread(st);
    return true;
}

bool ShapeBase::setScriptThreadTimeScale(std::int32_t slot, float scale)
{
    if (slot < 0 || slot >= MaxScriptThreads || mScriptThread[slot].sequence == -1)
        return false;
    ScriptThread& st = mScriptThread[slot];
    if (scale != st.timeScale)
    {
        markDirtyBits(ThreadBit << slot);
        st.timeScale = scale;
        updateScriptThread(st);
    }
    return true;
}

String ShapeBase::getScriptThreadSequenceName(std::int32_t slot) const
{
    if (slot < 0 || slot >= MaxScriptThreads || mScriptThread[slot].sequence == -1 || !mShapeInstance)
        return String();
    const TSShape* shape = mShapeInstance->getShape();
    const std::int32_t sequence = mScriptThread[slot].sequence;
    if (sequence >= static_cast<std::int32_t>(shape->sequences.size()))
        return String();
    return shape->getName(shape->sequences[sequence].nameIndex);
}

void ShapeBase::setStartThreadPosition(float pos)
{
    // Moves the thread alone and marks nothing for the network, so the position stays local. The
    // slot's own position follows when advanceThreads next copies it back.
    if (pos >= 0.0f && pos <= 1.0f && mShapeInstance && mScriptThread[0].thread)
        mScriptThread[0].thread->setPos(pos);
}

void ShapeBase::advanceThreads(float dt)
{
    for (std::int32_t i = 0; i < MaxScriptThreads; ++i)
    {
        ScriptThread& st = mScriptThread[i];
        if (!st.thread)
            continue;
        const TSShape* shape = mShapeInstance->getShape();
        const bool cyclic = shape->sequences[st.sequence].flags & TSShape::Cyclic;
        // The end is tested before the thread moves, so a sequence that reaches 1 in one step is
        // reported in the next. Played backwards, the end is 0. Cyclic sequences have no end and
        // are not reported.
        if (!cyclic && !st.atEnd)
        {
            const float pos = st.thread->getPos();
            if (st.timeScale > 0.0f ? pos >= 1.0f : pos <= 0.0f)
            {
                // Set before the callback, so the end is reported once and not in each later step.
                st.atEnd = true;
                updateScriptThread(st);
                if (isServerObject() && mShapeData)
                {
                    // Script may delete the shape in the callback, and the loop reads members
                    // afterwards; the guard ends the method in that case.
                    SimObjectPtr<ShapeBase> self(this);
                    const String name = shape->getName(shape->sequences[st.sequence].nameIndex);
                    mShapeData->onEndSequence(this, i, name.c_str());
                    if (!self)
                        return;
                }
            }
        }
        // The callback may have destroyed the thread.
        if (st.thread)
        {
            st.thread->advanceTime(dt);
            st.position = st.thread->getPos();
        }
    }
}

// Sequence numbers belong to one shape, so slots are carried over by name: "run" may be number 3
// in the old shape and 5 in the new. A slot whose sequence has no counterpart, or for which there
// is no old shape to take the name from, ends empty.
void ShapeBase::rebindScriptThreads(ShapeBaseData* previous)
{
    const TSShape* oldShape =
        previous && !previous->shapeResource.isNull() ? &*previous->shapeResource : nullptr;
    const TSShape* newShape = mShapeInstance->getShape();
    for (std::int32_t i = 0; i < MaxScriptThreads; ++i)
    {
        ScriptThread& st = mScriptThread[i];
        if (st.sequence == -1)
            continue;
        // A slot that had a thread starts its sequence afresh on the new shape, while one that had
        // none keeps its stored state and position.
        const bool reset = st.thread != nullptr;
        // The thread belonged to the old instance.
        st.thread = nullptr;
        const std::int32_t old = st.sequence;
        st.sequence = -1;
        if (!oldShape || old >= static_cast<std::int32_t>(oldShape->sequences.size()))
            continue;
        const std::int32_t found =
            newShape->getSequenceIndex(oldShape->getName(oldShape->sequences[old].nameIndex));
        if (found >= 0)
            (void)setScriptThreadSequence(i, found, reset);
    }
}

// ---- Sound slots -----------------------------------------------------------------

void ShapeBase::playSlotSound(std::int32_t slot, SFXTrack* track)
{
    if (slot < 0 || slot >= MaxSoundThreads || !track)
        return;
    SoundSlot& st = mSoundThread[slot];
    // A repeated request for the running track is ignored, so the sound does not stutter and
    // nothing is sent. Another track in the same slot replaces it.
    if (st.play && st.track == track)
        return;
    markDirtyBits(SoundBit << slot);
    st.play = true;
    st.track = track;
    updateSlotAudio(st);
}

void ShapeBase::stopSlotSound(std::int32_t slot)
{
    if (slot < 0 || slot >= MaxSoundThreads || !mSoundThread[slot].play)
        return;
    SoundSlot& st = mSoundThread[slot];
    st.play = false;
    markDirtyBits(SoundBit << slot);
    updateSlotAudio(st);
}

void ShapeBase::updateSlotAudio(SoundSlot& slot)
{
    // The old source goes first in all cases, so a slot does not hold two sources at once and a
    // stopped slot falls silent.
    if (slot.source)
    {
        slot.source->deleteObject();
        slot.source = nullptr;
    }
    if (!slot.play || !slot.track)
    {
        slot.play = false;
        return;
    }
    // The server plays nothing and keeps just a deadline for processTick. A looping track gets 0,
    // meaning none; any other track, or one without a description, gets 500 milliseconds from now.
    if (isServerObject())
    {
        slot.timeout = 0;
        SFXDescription* description = slot.track->getDescription();
        if (!description || !description->mIsLooping)
            slot.timeout = Sim::getCurrentTime() + 500;
        return;
    }
    if (SFXSystem* system = SFXSystem::getSingleton())
    {
        // The source starts at the shape's place; advanceTime moves it along from then on.
        const MatrixF& transform = getTransform();
        slot.source = system->createSource(slot.track, &transform);
        if (slot.source)
            slot.source->play(-1.0f);
    }
}

// ---- Skin ------------------------------------------------------------------------

void ShapeBase::setSkinName(const char* name)
{
    // The server owns the skin. A client's call changes nothing, so its copy cannot drift from
    // what the server has set.
    if (!isServerObject())
        return;
    mSkinNameHandle = handleFromText(name);
    markDirtyBits(SkinBit);
}

NetStringRef ShapeBase::handleFromText(const char* name)
{
    if (!name || !*name)
        return NetStringRef();
    // Text that begins with the tag marker already refers to an entry of the string table: the
    // marker followed by 12 gives the handle of entry 12. Other text is turned into a handle from
    // its own characters.
    if (name[0] == NetStringTable::TagMarker)
        return NetStringRef(static_cast<std::uint32_t>(std::strtoul(name + 1, nullptr, 10)));
    return NetStringRef(name);
}

const char* ShapeBase::getSkinName() const
{
    // An unresolved handle gives the empty string, so callers need not test for null.
    const char* text = mSkinNameHandle.getString();
    return text ? text : "";
}

void ShapeBase::applySkin()
{
    // The server has no materials to change, and an unset handle leaves the shape's own look. The
    // instance test allows a skin to be named before the shape exists; onNewDataBlock calls this
    // method again once it does.
    if (isServerObject() || !mShapeInstance || mSkinNameHandle.isNull())
        return;
    mShapeInstance->applySkinText(String(getSkinName()), mAppliedSkinName);
}

bool ShapeBase::setSkinField(void* object, const char*, const char* data)
{
    static_cast<ShapeBase*>(object)->setSkinName(data);
    // False keeps the generic store from writing to the field's offset, since the value has gone
    // into mSkinNameHandle.
    return false;
}

const char* ShapeBase::getSkinField(void* object, const char*)
{
    return static_cast<ShapeBase*>(object)->getSkinName();
}

ENGINE_EXPORT_CREATE(ShapeBase);
ENGINE_EXPORT_STATIC_GET_TYPE(ShapeBase);
