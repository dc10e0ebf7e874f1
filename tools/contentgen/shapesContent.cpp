// The game's shapes: each level's walls and floor from its layout, the
// swinging door, the stairs' steps, the chest and trap plate, the combat
// marker tile, the mission markers, the walk order's markers, the
// showcase's crate and pillar, and the human rig whose skin meshes and
// sequences the human recipes list.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "contentParts.h"
#include "shapeBuilder.h"
#include "ts/tsMesh.h"
#include "ts/tsSkinMesh.h"

namespace contentgen
{
namespace
{
constexpr float kWallHeight = 3.0f;

/// A box prop standing on the origin: its visible box and, for props that
/// block, the same box as collision.
void makeBoxShape(ContentOutput& out, const std::string& relative, const std::string& objectName,
                  const Point3F& half, const char* material, bool collides)
{
    ShapeBuilder shape(collides);
    const std::int32_t root = shape.node("Root", -1, Point3F(0, 0, 0));
    MeshGeometry geometry;
    geometry.box(Point3F(0, 0, 0), half);
    const std::uint32_t materialIndex = shape.material(material);
    shape.object(objectName, root, geometry.rigid(materialIndex));
    if (collides)
        shape.object("Colbox", root, nullptr, geometry.rigid(materialIndex));
    shape.write(out, relative);
}

/// The door: a leaf hung on a hinge at its left edge, which "open" swings a
/// quarter turn and "close" swings back. The cursor finds a door only by
/// its hit box "HBa", a little thicker than the leaf so that a ray from
/// above the wall still meets it; its sight node "los_doorA" is the point
/// that lines of sight to the door aim at. Hit box and sight node swing
/// with the leaf.
void makeDoorShape(ContentOutput& out)
{
    const Point3F half(0.5f, 0.08f, 1.1f);
    ShapeBuilder shape(true);
    const std::int32_t root = shape.node("Root", -1, Point3F(0, 0, 0));
    const std::int32_t hinge = shape.node("hinge", root, Point3F(-half.x, 0, 0));
    (void)shape.node("los_doorA", hinge, Point3F(half.x, 0, half.z));
    MeshGeometry leaf;
    leaf.box(Point3F(half.x, 0, 0), half);
    MeshGeometry hitBox;
    hitBox.box(Point3F(half.x, 0, 0), Point3F(half.x, 0.15f, half.z));
    const std::uint32_t wood = shape.material("doorWood");
    shape.object("door", hinge, leaf.rigid(wood));
    shape.object("Colbox", hinge, nullptr, leaf.rigid(wood));
    shape.object("HBa", hinge, nullptr, hitBox.rigid(wood));
    const float quarter = 1.5707964f;
    // Open, the leaf stands a quarter turn about the hinge: the bounds hold
    // both states, so that a ray finds the open door too.
    shape.includeInBounds(Point3F(-half.x - 0.15f, -0.15f, 0), Point3F(half.x, 2.0f * half.x, 2.0f * half.z));
    shape.sequence("open", 0.6f, false, hinge, quarter, {});
    shape.sequence("close", 0.6f, false, hinge, 0.0f, {}, quarter);
    shape.write(out, "art/shapes/door.dts");
}

/// The stairs between a level's floors: three stone steps rising across
/// their tile to knee height, drawn only (the stairs' own volume is what
/// the cursor finds).
void makeStairsShape(ContentOutput& out)
{
    ShapeBuilder shape(false);
    const std::int32_t root = shape.node("Root", -1, Point3F(0, 0, 0));
    MeshGeometry steps;
    constexpr float kStepDepth = 1.0f / 3.0f;
    constexpr float kStepRise = 0.2f;
    for (int i = 0; i < 3; ++i)
    {
        const float height = kStepRise * float(i + 1);
        steps.box(Point3F(0, -0.5f + kStepDepth * (float(i) + 0.5f), 0),
                  Point3F(0.5f, kStepDepth * 0.5f, height * 0.5f));
    }
    shape.object("steps", root, steps.rigid(shape.material("cryptWall")));
    shape.write(out, "art/shapes/stairs.dts");
}

/// A walk order's marker: a flat square over the target tile that turns a
/// quarter while its "start" sequence plays; the marker goes when that
/// ends.
void makeWalkMarkerShape(ContentOutput& out, const std::string& relative, const char* material)
{
    ShapeBuilder shape(false);
    const std::int32_t root = shape.node("Root", -1, Point3F(0, 0, 0));
    const std::int32_t spin = shape.node("spin", root, Point3F(0, 0, 0.02f));
    MeshGeometry square;
    square.box(Point3F(0, 0, 0), Point3F(0.3f, 0.3f, 0.02f));
    shape.object("marker", spin, square.rigid(shape.material(material)));
    shape.sequence("start", 0.8f, false, spin, 1.5707964f, {});
    shape.write(out, relative);
}

/// The walls and floor of a level on the tile grid the map uses: tile (x,
/// y) is centred on (x - w/2 + 0.5, y - h/2 + 0.5), each floor at its own
/// height. The same geometry is the collision mesh.
void makeLevelShape(const LevelLayout& level, ContentOutput& out)
{
    ShapeBuilder shape(true);
    const std::int32_t root = shape.node("Root", -1, Point3F(0, 0, 0));
    MeshGeometry walls;
    MeshGeometry ground;
    for (std::int32_t f = 0; f < level.floorCount(); ++f)
        for (std::int32_t y = 0; y < level.height(); ++y)
            for (std::int32_t x = 0; x < level.width(); ++x)
            {
                const float cx = float(x - level.width() / 2) + 0.5f;
                const float cy = float(y - level.height() / 2) + 0.5f;
                const float z = level.floorHeight(f);
                const char tile = level.tile(x, y, f);
                if (tile == '#')
                    walls.box(Point3F(cx, cy, z), Point3F(0.5f, 0.5f, kWallHeight * 0.5f));
                else if (tile != '_')
                    ground.floor(cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f, z);
            }
    const std::uint32_t wallMaterial = shape.material("cryptWall");
    const std::uint32_t floorMaterial = shape.material("cryptFloor");
    shape.object("walls", root, walls.rigid(wallMaterial));
    shape.object("floor", root, ground.rigid(floorMaterial));
    shape.object("Colmesh", root, nullptr, walls.rigid(wallMaterial));
    shape.object("Colmesh_floor", root, nullptr, ground.rigid(floorMaterial));
    shape.write(out, "levels/" + level.name + ".dts");
}

/// A box of a building's own collision, from one corner to the other.
struct BuildingBox
{
    Point3F start;
    Point3F end;
};

/// One mesh of a building: its boxes, each a base point and half sizes.
struct BuildingPart
{
    std::string name;
    const char* material;
    std::vector<std::pair<Point3F, Point3F>> boxes;
};

/// One storey of a building: its base, interior and exterior meshes, its
/// floor's boxes and its walls' boxes.
struct BuildingStorey
{
    BuildingPart base;
    BuildingPart interior;
    BuildingPart exterior;
    std::vector<BuildingBox> floors;
    std::vector<BuildingBox> walls;
};

/// A building of storeys on the map's floors from firstFloor up, under its
/// roof.
struct BuildingPlan
{
    std::string relative;
    std::int32_t firstFloor = 0;
    BuildingPart roof;
    std::vector<BuildingStorey> storeys;
};

/// The walls of a storey standing from z0 to z1 around the inside from
/// (x0, y0) to (x1, y1), a thickness wide: south, north, west and east. A
/// doorway's width in the south wall, centred on x = 0, splits it in two.
std::vector<BuildingBox> storeyWalls(float x0, float y0, float x1, float y1, float thickness, float z0,
                                     float z1, float doorway = 0.0f)
{
    const float ox0 = x0 - thickness;
    const float oy0 = y0 - thickness;
    const float ox1 = x1 + thickness;
    const float oy1 = y1 + thickness;
    std::vector<BuildingBox> walls;
    if (doorway > 0.0f)
    {
        walls.push_back({Point3F(ox0, oy0, z0), Point3F(-doorway * 0.5f, y0, z1)});
        walls.push_back({Point3F(doorway * 0.5f, oy0, z0), Point3F(ox1, y0, z1)});
    }
    else
        walls.push_back({Point3F(ox0, oy0, z0), Point3F(ox1, y0, z1)});
    walls.push_back({Point3F(ox0, y1, z0), Point3F(ox1, oy1, z1)});
    walls.push_back({Point3F(ox0, oy0, z0), Point3F(x0, oy1, z1)});
    walls.push_back({Point3F(x1, oy0, z0), Point3F(ox1, oy1, z1)});
    return walls;
}

/// A building of storeys, each with its base, interior and exterior meshes;
/// the marker names "FLOOR<n>_BASE1_" say which floors exist, n being the
/// map's floor index plus one. The display counts floors by the map's, so a
/// building standing on a higher floor keeps a bare marker for each floor
/// below it. Floor boxes (VFT nodes) and wall boxes (VWT nodes) are the
/// building's own collision, per storey.
void makeBuildingShape(ContentOutput& out, const BuildingPlan& plan)
{
    ShapeBuilder shape(false);
    const std::int32_t root = shape.node("Root", -1, Point3F(0, 0, 0));
    const auto part = [&](const BuildingPart& made)
    {
        MeshGeometry geometry;
        for (const auto& [base, half] : made.boxes)
            geometry.box(base, half);
        shape.object(made.name, root, geometry.rigid(shape.material(made.material)));
    };
    part(plan.roof);
    for (std::int32_t floor = 0; floor < plan.firstFloor; ++floor)
        shape.object("FLOOR" + std::to_string(floor + 1) + "_BASE1_", root, nullptr);
    for (const BuildingStorey& storey : plan.storeys)
    {
        part(storey.base);
        part(storey.interior);
        part(storey.exterior);
    }
    const auto collisionBoxes =
        [&](const char* kind, std::int32_t floor, const std::vector<BuildingBox>& boxes)
    {
        const std::string key = std::string(kind) + "_FLOOR" + std::to_string(floor + 1) + "_NUM";
        for (std::size_t i = 0; i < boxes.size(); ++i)
        {
            (void)shape.node(key + std::to_string(i + 1) + "_START", root, boxes[i].start);
            (void)shape.node(key + std::to_string(i + 1) + "_END", root, boxes[i].end);
        }
    };
    for (std::size_t i = 0; i < plan.storeys.size(); ++i)
        collisionBoxes("VFT", plan.firstFloor + std::int32_t(i), plan.storeys[i].floors);
    for (std::size_t i = 0; i < plan.storeys.size(); ++i)
        collisionBoxes("VWT", plan.firstFloor + std::int32_t(i), plan.storeys[i].walls);
    shape.write(out, plan.relative);
}

/// The parts of one storey, named for the map's floor it stands on.
BuildingStorey buildingStorey(std::int32_t floor, const char* baseMaterial,
                              std::vector<std::pair<Point3F, Point3F>> base, const char* interiorMaterial,
                              std::vector<std::pair<Point3F, Point3F>> interior, const char* exteriorMaterial,
                              std::vector<std::pair<Point3F, Point3F>> exterior)
{
    const std::string prefix = "FLOOR" + std::to_string(floor + 1);
    BuildingStorey storey;
    storey.base = {prefix + "_BASE1_", baseMaterial, std::move(base)};
    storey.interior = {prefix + "_INTERIOR", interiorMaterial, std::move(interior)};
    storey.exterior = {prefix + "_EXTERIOR", exteriorMaterial, std::move(exterior)};
    return storey;
}

/// The chapel over the crypt on the chapel level's tiles (x - 5.5, y - 3.5):
/// the nave, and a gallery along its north wall at height 3 with its open
/// side over the nave at y = 2.
void makeChapelShape(ContentOutput& out)
{
    BuildingPlan plan;
    plan.relative = "art/shapes/chapel.dts";
    // Over the whole chapel, walls included.
    plan.roof = {"ROOF", "cryptWall", {{Point3F(0, 0.5f, 6.0f), Point3F(6.0f, 4.5f, 0.1f)}}};
    // The nave: the gallery's two pillars stay in view from above, the
    // altar only while the nave is the storey shown, the buttresses outside.
    BuildingStorey nave =
        buildingStorey(0, "cryptWall",
                       {{Point3F(-3.0f, 2.0f, 0), Point3F(0.15f, 0.15f, 1.45f)},
                        {Point3F(3.0f, 2.0f, 0), Point3F(0.15f, 0.15f, 1.45f)}},
                       "doorWood", {{Point3F(3.5f, -2.6f, 0), Point3F(0.9f, 0.3f, 0.5f)}}, "cryptWall",
                       {{Point3F(-6.2f, -4.2f, 0), Point3F(0.2f, 0.2f, 1.5f)},
                        {Point3F(6.2f, -4.2f, 0), Point3F(0.2f, 0.2f, 1.5f)}});
    // The gallery: its boards under the level's floor, its rail over the
    // nave, a cornice outside at its height.
    BuildingStorey gallery =
        buildingStorey(1, "doorWood", {{Point3F(0, 3.0f, 2.8f), Point3F(5.0f, 1.0f, 0.09f)}}, "doorWood",
                       {{Point3F(0, 2.05f, 3.0f), Point3F(5.0f, 0.04f, 0.3f)}}, "cryptWall",
                       {{Point3F(0, 5.1f, 3.0f), Point3F(6.0f, 0.1f, 0.1f)}});
    // The nave's floor, and the gallery's boards from their underside up
    // to the floor they carry.
    nave.floors = {{Point3F(-5.0f, -3.0f, -0.05f), Point3F(5.0f, 4.0f, 0)}};
    gallery.floors = {{Point3F(-5.0f, 2.0f, 2.8f), Point3F(5.0f, 4.0f, 3.0f)}};
    nave.walls = storeyWalls(-5.0f, -3.0f, 5.0f, 4.0f, 1.0f, 0.0f, 3.0f);
    gallery.walls = storeyWalls(-5.0f, -3.0f, 5.0f, 4.0f, 1.0f, 3.0f, 6.0f);
    plan.storeys = {std::move(nave), std::move(gallery)};
    makeBuildingShape(out, plan);
}

/// The ossuary off the crypt's cellar, on its floor (floor 1) with its
/// gallery on floor 2 two units up; placed at the middle of its inside,
/// which runs 5 tiles east-west and 4 north-south. Its storeys are low, so
/// that nothing of it rises over the crypt's floor beyond the crypt's north
/// wall. The cellar's side, the south wall, has a doorway one tile wide;
/// the gallery fills the north half, its open side over the ground storey
/// at y = 0. The level's walls stand three high on the ground storey; the
/// gallery's own walls above them are the building's, which the display
/// takes away with the gallery while the ground storey is shown.
void makeOssuaryShape(ContentOutput& out)
{
    constexpr float kStorey = 2.0f;
    constexpr float kLevelWalls = 3.0f;
    constexpr float kRoof = 3.8f;
    BuildingPlan plan;
    plan.relative = "art/shapes/ossuary.dts";
    plan.firstFloor = 1;
    plan.roof = {"ROOF", "cryptWall", {{Point3F(0, 0, kRoof), Point3F(3.5f, 3.0f, 0.1f)}}};
    // The ground storey: the gallery's two posts stay in view from above,
    // the bone shelves along the west wall only while it is the storey
    // shown, buttresses outside at the north corners.
    BuildingStorey ground =
        buildingStorey(1, "cryptWall",
                       {{Point3F(-1.5f, 0.0f, 0), Point3F(0.15f, 0.15f, 0.9f)},
                        {Point3F(1.5f, 0.0f, 0), Point3F(0.15f, 0.15f, 0.9f)}},
                       "doorWood", {{Point3F(-2.4f, -1.0f, 0), Point3F(0.1f, 0.9f, 0.6f)}}, "cryptWall",
                       {{Point3F(-3.7f, 3.2f, 0), Point3F(0.2f, 0.2f, kLevelWalls * 0.5f)},
                        {Point3F(3.7f, 3.2f, 0), Point3F(0.2f, 0.2f, kLevelWalls * 0.5f)}});
    // The gallery: its boards under the level's floor, its rail over the
    // ground storey, and its walls from the level's up to the roof.
    const float band = (kRoof - kLevelWalls) * 0.5f;
    BuildingStorey gallery =
        buildingStorey(2, "doorWood", {{Point3F(0, 1.0f, kStorey - 0.2f), Point3F(2.5f, 1.0f, 0.09f)}},
                       "doorWood", {{Point3F(0, 0.05f, kStorey), Point3F(2.5f, 0.04f, 0.3f)}}, "cryptWall",
                       {{Point3F(0, -2.5f, kLevelWalls), Point3F(3.5f, 0.5f, band)},
                        {Point3F(0, 2.5f, kLevelWalls), Point3F(3.5f, 0.5f, band)},
                        {Point3F(-3.0f, 0, kLevelWalls), Point3F(0.5f, 2.0f, band)},
                        {Point3F(3.0f, 0, kLevelWalls), Point3F(0.5f, 2.0f, band)}});
    ground.floors = {{Point3F(-2.5f, -2.0f, -0.05f), Point3F(2.5f, 2.0f, 0)}};
    gallery.floors = {{Point3F(-2.5f, 0.0f, kStorey - 0.2f), Point3F(2.5f, 2.0f, kStorey)}};
    ground.walls = storeyWalls(-2.5f, -2.0f, 2.5f, 2.0f, 1.0f, 0.0f, kStorey, 1.0f);
    gallery.walls = storeyWalls(-2.5f, -2.0f, 2.5f, 2.0f, 1.0f, kStorey, kRoof);
    plan.storeys = {std::move(ground), std::move(gallery)};
    makeBuildingShape(out, plan);
}

// ---------------------------------------------------------------------------
// The human rig

struct Bone
{
    const char* name;
    const char* parent;
    Point3F at;
};

// Standing on the origin facing +y, about 1.8 high. The six sight nodes
// are the ones the unit datablock looks up.
const Bone kBones[] = {
    {"Root", nullptr, {0, 0, 0}},
    {"Bip01_Pelvis", "Root", {0, 0, 1.0f}},
    {"Bip01_Spine", "Bip01_Pelvis", {0, 0, 0.3f}},
    {"Bip01_Head", "Bip01_Spine", {0, 0, 0.45f}},
    {"Bip01_L_Hand", "Bip01_Spine", {-0.45f, 0.1f, -0.2f}},
    {"Bip01_R_Hand", "Bip01_Spine", {0.45f, 0.1f, -0.2f}},
    {"Bip01_L_Foot", "Bip01_Pelvis", {-0.15f, 0, -0.9f}},
    {"Bip01_R_Foot", "Bip01_Pelvis", {0.15f, 0, -0.9f}},
    {"los_eyeNode", "Bip01_Head", {0, 0.1f, 0.1f}},
    {"los_headNode", "Bip01_Head", {0, 0, 0.1f}},
    {"los_lhandNode", "Bip01_L_Hand", {0, 0, 0}},
    {"los_rhandNode", "Bip01_R_Hand", {0, 0, 0}},
    {"los_torsoNode", "Bip01_Spine", {0, 0, 0.15f}},
    {"los_groinNode", "Bip01_Pelvis", {0, 0, -0.05f}},
    {"penNode", "Bip01_R_Hand", {0, 0.9f, 0}},
};

std::int32_t boneIndex(const std::string& name)
{
    for (std::size_t i = 0; i < std::size(kBones); ++i)
        if (name == kBones[i].name)
            return std::int32_t(i);
    return -1;
}

/// "3@40 4@60": trigger 3 at 40 % of the sequence, trigger 4 at 60 %.
bool parseTriggers(const std::string& cell, std::vector<ShapeBuilder::Key>& keys)
{
    for (const std::string& word : splitWords(cell))
    {
        const std::size_t at = word.find('@');
        std::int64_t trigger = 0;
        std::int64_t percent = 0;
        if (at == std::string::npos || !parseInteger(word.substr(0, at), 1, 30, trigger) ||
            !parseInteger(word.substr(at + 1), 0, 100, percent))
            return false;
        keys.push_back({float(percent) / 100.0f, std::int32_t(trigger)});
    }
    return true;
}

/// The material a recipe's surface names: "skin" is the body's own, which
/// the unit re-textures by the character's looks.
std::string surfaceMaterial(const std::string& surface)
{
    return surface == "skin" ? "body_male_light_a" : surface;
}

/// One row's box: around its bone moved by the offset (centimetres), its
/// top leaning by (leanX, leanY) from its bottom, so that a limb reaches
/// from one joint to the next.
void addHumanBox(MeshGeometry& geometry, const RecipeRow& row, const Point3F& bone)
{
    const auto cm = [&row](const char* column) { return float(row.integer(column)) / 100.0f; };
    const Point3F centre = bone + Point3F(cm("offX"), cm("offY"), cm("offZ"));
    Point3F along(cm("leanX") * 0.5f, cm("leanY") * 0.5f, cm("halfZ"));
    Point3F alongUnit = along;
    alongUnit.normalize();
    Point3F across = mCross(Point3F(0, 1, 0), alongUnit);
    across.normalize();
    Point3F depth = mCross(alongUnit, across);
    depth.normalize();
    geometry.orientedBox(centre, across * cm("halfX"), depth * cm("halfY"), along);
}

void makeHuman(const Recipes& recipes, ContentOutput& out)
{
    ShapeBuilder shape(false);
    for (const Bone& bone : kBones)
        shape.node(bone.name, bone.parent ? boneIndex(bone.parent) : -1, bone.at);
    // The rows of one mesh follow each other: each row a box bound to its
    // bone, each surface a primitive. The unit re-textures the body, the
    // hair and the beard each by its own look, so no two meshes share a
    // material slot.
    const std::vector<RecipeRow>& rows = recipes.humanMeshes.rows;
    for (std::size_t first = 0; first < rows.size();)
    {
        const std::string mesh = rows[first].text("mesh");
        std::size_t end = first;
        while (end < rows.size() && rows[end].text("mesh") == mesh)
            ++end;
        MeshGeometry geometry;
        std::vector<MeshGeometry::Bone> bones;
        std::vector<std::pair<std::string, std::uint32_t>> slots;
        for (std::size_t r = first; r < end; ++r)
        {
            const std::int32_t node = boneIndex(rows[r].text("bone"));
            std::uint32_t bone = 0;
            while (bone < bones.size() && bones[bone].node != node)
                ++bone;
            if (bone == bones.size())
                bones.push_back({node, shape.nodePosition(node)});
            const std::string material = surfaceMaterial(rows[r].text("surface"));
            std::size_t slot = 0;
            while (slot < slots.size() && slots[slot].first != material)
                ++slot;
            if (slot == slots.size())
                slots.emplace_back(material, shape.separateMaterial(material));
            geometry.part(slots[slot].second, bone);
            addHumanBox(geometry, rows[r], bones[bone].bindAt);
        }
        // A skin hangs on no node: its bones place it, and a node of its
        // own would move it a second time.
        shape.object(mesh, -1, geometry.skin(bones));
        first = end;
    }
    // Every attack strikes from a node of its own in the weapon hand, where
    // the penNode is; the shield forms share their plain form's node.
    for (const RecipeRow& row : recipes.humanSequences.rows)
    {
        const std::string sequence = row.text("sequence");
        const std::string shieldSuffix = "_shield";
        if (sequence.rfind("anim_attack_", 0) == 0 &&
            !(sequence.size() > shieldSuffix.size() &&
              sequence.compare(sequence.size() - shieldSuffix.size(), shieldSuffix.size(), shieldSuffix) ==
                  0))
            shape.node("pen_" + sequence, boneIndex("Bip01_R_Hand"), {0, 0.9f, 0});
    }
    // A shot leaves the bow's own node, "proj_" and the weapon's mesh name,
    // held out before the left hand: without it an arrow starts at the feet
    // and meets the floor of a storey the archer stands on.
    shape.node("proj_w_bow", boneIndex("Bip01_L_Hand"), {0, 0.3f, 0});
    for (const RecipeRow& row : recipes.humanSequences.rows)
    {
        std::vector<ShapeBuilder::Key> keys;
        parseTriggers(row.text("triggers"), keys);
        shape.sequence(row.text("sequence"), float(row.integer("milliseconds")) / 1000.0f,
                       row.integer("cyclic") != 0, boneIndex("Bip01_Spine"), 0.3f, keys);
    }
    shape.write(out, "art/shapes/characters/human.dts");
}
} // namespace

std::vector<Column> humanMeshColumns()
{
    return {
        textColumn("mesh", 64, false),
        textColumn("bone", 32, false),
        rangeColumn("halfX", 1, 200, false),
        rangeColumn("halfY", 1, 200, false),
        rangeColumn("halfZ", 1, 200, false),
        rangeColumn("offX", -200, 200),
        rangeColumn("offY", -200, 200),
        rangeColumn("offZ", -200, 200),
        rangeColumn("leanX", -200, 200),
        rangeColumn("leanY", -200, 200),
        Column{"surface", Column::Text, 1, 63, true, "skin"},
    };
}

std::vector<Column> humanSequenceColumns()
{
    return {
        textColumn("sequence", 128, false),
        rangeColumn("milliseconds", 100, 10000, false),
        rangeColumn("cyclic", 0, 1),
        Column{"triggers", Column::Text, 0, 200, true, ""},
    };
}

void checkHuman(const Recipes& recipes, RecipeErrors& errors)
{
    const std::vector<RecipeRow>& meshes = recipes.humanMeshes.rows;
    for (std::size_t r = 0; r < meshes.size(); ++r)
    {
        const RecipeRow& row = meshes[r];
        if (boneIndex(row.text("bone")) < 0)
            errors.report(recipes.humanMeshes.file, row.line, "unknown bone \"" + row.text("bone") + "\"");
        // A mesh's rows follow each other: a name coming back later is a
        // second mesh of the same name.
        for (std::size_t earlier = 0; r > 0 && earlier + 1 < r; ++earlier)
            if (meshes[earlier].text("mesh") == row.text("mesh") &&
                meshes[r - 1].text("mesh") != row.text("mesh"))
            {
                errors.report(recipes.humanMeshes.file, row.line,
                              "mesh \"" + row.text("mesh") + "\" is already made above");
                break;
            }
    }
    for (const RecipeRow& row : recipes.humanSequences.rows)
    {
        std::vector<ShapeBuilder::Key> keys;
        if (!parseTriggers(row.text("triggers"), keys))
            errors.report(recipes.humanSequences.file, row.line,
                          "triggers \"" + row.text("triggers") + "\" are not number@percent words");
    }
}

void makeShapes(const Recipes& recipes, ContentOutput& out)
{
    makeBoxShape(out, "art/shapes/crate.dts", "Box", Point3F(0.5f, 0.5f, 0.5f), "crate", false);
    makeBoxShape(out, "art/shapes/pillar.dts", "Box", Point3F(0.4f, 0.4f, 2.0f), "stone", false);
    for (const LevelLayout& level : recipes.levels)
        makeLevelShape(level, out);
    makeDoorShape(out);
    makeStairsShape(out);
    makeChapelShape(out);
    makeOssuaryShape(out);
    makeBoxShape(out, "art/shapes/chest.dts", "chest", Point3F(0.45f, 0.3f, 0.3f), "chestWood", true);
    makeBoxShape(out, "art/shapes/trapPlate.dts", "plate", Point3F(0.45f, 0.45f, 0.02f), "trapIron", false);
    // The combat marker re-textures its mesh "obj_" by the marker's kind.
    makeBoxShape(out, "art/shapes/markerTile.dts", "obj_", Point3F(0.48f, 0.48f, 0.01f), "tile_active_DIF",
                 false);
    makeBoxShape(out, "art/shapes/markers/spawnMarker.dts", "marker", Point3F(0.25f, 0.25f, 0.5f),
                 "markerSpawn", false);
    makeBoxShape(out, "art/shapes/markers/exitMarker.dts", "marker", Point3F(0.25f, 0.25f, 0.5f),
                 "markerExit", false);
    makeWalkMarkerShape(out, "art/shapes/markers/walkOk.dts", "markerSpawn");
    makeWalkMarkerShape(out, "art/shapes/markers/walkNo.dts", "tile_enemy_DIF");
    makeHuman(recipes, out);
}
} // namespace contentgen
