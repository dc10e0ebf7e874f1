// GameBuildingData: the building's per-floor collision, read at preload from
// the names of its shape's nodes (collision meshes, or marker points that
// pair into floor and wall boxes).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameIO.h"
#include "ts/tsShape.h"

namespace
{
constexpr const char* kPreloadOrigin = "GameBuildingData::preload";

/// The node's name, "" for a name index the table lacks (the shape file
/// is outside data).
const char* buildingNodeName(const TSShape& shape, std::size_t node)
{
    const std::int32_t index = shape.nodes[node].nameIndex;
    return index >= 0 && std::size_t(index) < shape.names.size() ? shape.names[std::size_t(index)].c_str()
                                                                 : "";
}

/// The first mesh object named as the node (the name compared without
/// case), or -1.
std::int32_t meshOfNodeName(const TSShape& shape, const char* name)
{
    const std::int32_t nameIndex = shape.findNameIndex(String(name));
    if (nameIndex < 0)
        return -1;
    for (std::size_t i = 0; i < shape.objects.size(); ++i)
        if (shape.objects[i].nameIndex == nameIndex)
            return std::int32_t(i);
    return -1;
}

/// The marker point kinds: floor boxes take one digit after the key, wall
/// boxes up to two.
struct SegmentKind
{
    const char* keyName;
    const char* countMismatch;
    const char* slotMismatch;
    std::int32_t maxPoints;
    bool twoDigits;
};

constexpr SegmentKind kFloorSegmentKind{"VFT", "VFT starts/ends count mismatch!", "VFT starts/ends mismatch!",
                                        GameBuildingData::MaxFloorPoints, false};
constexpr SegmentKind kWallSegmentKind{"VWT", "VWT starts/ends count mismatch!", "VWT starts/ends mismatch!",
                                       GameBuildingData::MaxWallPoints, true};

/// The point number written right after the key in a marker node's name.
/// A floor marker reads one character (a non-digit reads as 0); a wall
/// marker reads one or two, a trailing underscore dropped, as a decimal
/// number that stops at the first non-digit.
std::int32_t segmentPointNumber(const char* afterKey, bool twoDigits)
{
    if (!twoDigits)
        return afterKey[0] >= '0' && afterKey[0] <= '9' ? afterKey[0] - '0' : 0;
    char digits[3] = {afterKey[0], afterKey[0] ? afterKey[1] : '\0', '\0'};
    if (digits[1] == '_')
        digits[1] = '\0';
    return std::atoi(digits);
}

struct PointSlot
{
    bool hasStart = false;
    bool hasEnd = false;
    Point3F start;
    Point3F end;
};

/// One floor's segments of one kind, in point-number order; false, with
/// the reason in errorText, for unpaired points.
bool readFloorSegments(const TSShape& shape, const SegmentKind& kind, std::int32_t floorNumber,
                       std::vector<BuildingSegment>& segments, String& errorText)
{
    char key[32];
    std::snprintf(key, sizeof(key), "%s_FLOOR%d_NUM", kind.keyName, floorNumber);
    const std::size_t keyLength = std::strlen(key);
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
    for (std::size_t node = 0; node < shape.nodes.size(); ++node)
    {
        const char* name = buildingNodeName(shape, node);
        if (!std::strstr(name, key))
            continue;
        if (std::strstr(name, "START"))
            starts.push_back(node);
        else if (std::strstr(name, "END"))
            ends.push_back(node);
    }
    if (starts.size() != ends.size())
    {
        errorText = kind.countMismatch;
        return false;
    }
    if (starts.empty())
        return true;

    PointSlot slots[GameBuildingData::MaxWallPoints];
    const auto fill = [&](std::size_t node, bool isStart)
    {
        const char* name = buildingNodeName(shape, node);
        const std::int32_t number = segmentPointNumber(std::strstr(name, key) + keyLength, kind.twoDigits);
        // A number without a slot (50 or more, or written negative) is
        // dropped; the rest of the shape is still read.
        if (number < 0 || number >= kind.maxPoints)
        {
            CIO::warning("%s - idx >= max_points!", kPreloadOrigin);
            return;
        }
        const Point3F position =
            node < shape.defaultTranslations.size() ? shape.defaultTranslations[node] : Point3F(0, 0, 0);
        PointSlot& slot = slots[number];
        (isStart ? slot.hasStart : slot.hasEnd) = true;
        (isStart ? slot.start : slot.end) = position;
    };
    for (std::size_t i = 0; i < starts.size(); ++i)
    {
        fill(starts[i], true);
        fill(ends[i], false);
    }
    for (std::int32_t number = 0; number < kind.maxPoints; ++number)
    {
        const PointSlot& slot = slots[number];
        if (slot.hasStart != slot.hasEnd)
        {
            errorText = kind.slotMismatch;
            return false;
        }
        if (slot.hasStart)
            segments.push_back({slot.start, slot.end});
    }
    return true;
}
} // namespace

ConcreteClassRep<GameBuildingData> GameBuildingData::sClassRep("GameBuildingData", "TypeGameBuildingData",
                                                               &StaticShapeData::sClassRep, "", "",
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::DataBlockKind);

const EngineTypeInfo* GameBuildingData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GameBuildingData, _Private::_ConcreteClassBase<GameBuildingData>>>
        sType("GameBuildingData", &EngineExportScope::root(), "", StaticShapeData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GameBuildingData::getType() const
{
    return staticGetType();
}

bool GameBuildingData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    mCollisionType = CollisionNone;
    if (shapeResource.isNull())
    {
        CIO::warning("%s - no valid collision data for GameBuilding %s was loaded.", kPreloadOrigin,
                     shapeName.isNull() || !*shapeName.c_str() ? "?" : shapeName.c_str());
        return true;
    }
    return readCollisionData(*shapeResource, errorText);
}

bool GameBuildingData::readCollisionData(const TSShape& shape, String& errorText)
{
    mCollisionType = CollisionNone;
    mFloorMeshes.clear();
    mWallMeshes.clear();
    mFloorSegments.clear();
    mWallSegments.clear();
    const char* shapeFile = shapeName.isNull() || !*shapeName.c_str() ? "?" : shapeName.c_str();
    for (std::int32_t n = 1; n <= MaxCollisionFloors; ++n)
    {
        const String floorKey = String::format("HBF_FLOOR%d_NUM", n);
        const String wallKey = String::format("HBW_FLOOR%d_NUM", n);
        std::vector<std::uint32_t> floors;
        std::vector<std::uint32_t> walls;
        for (std::size_t node = 0; node < shape.nodes.size(); ++node)
        {
            const char* name = buildingNodeName(shape, node);
            const bool isFloor = std::strstr(name, floorKey.c_str()) != nullptr;
            if (!isFloor && !std::strstr(name, wallKey.c_str()))
                continue;
            const std::int32_t mesh = meshOfNodeName(shape, name);
            if (mesh < 0)
            {
                CIO::warning("%s - mesh index not found for shape %s, node %s.", kPreloadOrigin, shapeFile,
                             name);
                continue;
            }
            (isFloor ? floors : walls).push_back(std::uint32_t(mesh));
        }
        if (!floors.empty())
            mFloorMeshes[n - 1] = std::move(floors);
        if (!walls.empty())
            mWallMeshes[n - 1] = std::move(walls);
    }
    if (!mFloorMeshes.empty() || !mWallMeshes.empty())
    {
        mCollisionType = CollisionMeshes;
        return true;
    }

    for (const SegmentKind* kind : {&kFloorSegmentKind, &kWallSegmentKind})
    {
        SegmentLists& lists = kind == &kFloorSegmentKind ? mFloorSegments : mWallSegments;
        for (std::int32_t n = 1; n <= MaxCollisionFloors; ++n)
        {
            std::vector<BuildingSegment> segments;
            if (!readFloorSegments(shape, *kind, n, segments, errorText))
                return false;
            if (!segments.empty())
                lists[n - 1] = std::move(segments);
        }
    }
    if (!mFloorSegments.empty() || !mWallSegments.empty())
        mCollisionType = CollisionSegments;
    else
        CIO::warning("%s - no valid collision data for GameBuilding %s was loaded.", kPreloadOrigin,
                     shapeFile);
    return true;
}

ENGINE_EXPORT_CREATE(GameBuildingData);
ENGINE_EXPORT_STATIC_GET_TYPE(GameBuildingData);
