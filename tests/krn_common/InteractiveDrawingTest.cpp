// What interactive volumes, teleporters and teleport markers draw: the
// cursor icons in play, the marks the level designer sees, the marker's
// animation in the editor; and the volumes' state as floors are shown and
// hidden and combat starts and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "krn_common/itemContainer.h"
#include "krn_common/mapObjectGame.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/teleportMarker.h"
#include "krn_common/virtualObjectCollision.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "qv/gameSystems.h"
#include "qv/screens/windowTable.h"
#include "testCharacter.h"

namespace
{
/// One pass that binds the buffer it is given, so the recording device
/// keeps the vertices drawn.
class IconInstance : public BaseMatInstance
{
public:
    explicit IconInstance(BaseMaterialDefinition* definition) : mDefinition(definition) {}
    bool init(const MaterialFeatureSet&, const GFXVertexLayout* layout) override
    {
        mLayout = layout;
        return true;
    }
    const GFXVertexLayout* getVertexLayout() const override { return mLayout; }
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }
    // Flips between true and false, so a loop over the passes draws once and the instance is ready
    // for its next draw without a reset.
    bool nextPass(SceneRenderState*, const MaterialSceneData&) override
    {
        mInPass = !mInPass;
        return mInPass;
    }
    void applyTransforms(LazyMatrixSet&, SceneRenderState*) override { ++transforms; }
    void applyBuffers(GFXVertexBufferRef* vertices, GFXPrimitiveBufferRef*) override
    {
        // A null reference unbinds the buffer, so the recording cannot pick up vertices left from
        // an earlier draw.
        GFXDevice::get()->bindVertexBuffer(vertices ? vertices->getPointer() : nullptr);
    }
    std::uint32_t transforms = 0;

private:
    BaseMaterialDefinition* mDefinition;
    const GFXVertexLayout* mLayout = nullptr;
    bool mInPass = false;
};

class IconMaterial : public Material
{
public:
    BaseMatInstance* createMatInstance() override { return new IconInstance(this); }
};

/// The draws of the translucent object instances (the icons) of a frame.
struct Frame
{
    std::vector<test::GFXRecordingDevice::Draw> icons;
};

/// A camera at (0, y, 0) looking along +y with a 90 degree view into a
/// viewport 100 pixels high: a near plane 0.2 high at 0.1, so 50 pixels per
/// unit at distance 1.
SceneCameraView iconCamera(float y)
{
    MatrixF transform(true);
    transform.setPosition(Point3F(0.0f, y, 0.0f));
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 1000.0f, transform);
    MatrixF worldToCamera = transform;
    // The matrix is inverted in place, which is why it starts as a copy: the frustum takes the
    // camera-to-world transform and the view takes its inverse.
    worldToCamera.inverse();
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, worldToCamera, MatrixF(true));
}

/// One frame from iconCamera(cameraY).
Frame iconFrame(SceneObject& object, float cameraY, std::int32_t passType = SPT_Diffuse)
{
    test::GFXRecordingDevice device;
    device.setViewport(RectI(0, 0, 100, 100));
    SceneManager scene(false);
    auto* pass = new RenderPassManager; // owns its bins
    auto* icons = new test::ObjectInstanceBin(RenderPassManager::RIT_ObjectTranslucent);
    pass->addManager(icons);
    SceneRenderState state(&scene, passType, iconCamera(cameraY), pass);
    // The object only queues its instances here. The bin keeps them, and the loop below runs their
    // delegates by hand, since the pass itself is never rendered.
    object.prepareRender(&state);
    for (DelegateRenderInst* inst : icons->kept)
        inst->renderDelegate(inst, &state, nullptr);
    // The draws are copied out because the recording device is local to this function. Afterwards
    // the pass is deleted, and its bins, icons among them, go with it.
    Frame result{device.draws};
    delete pass;
    return result;
}

/// A colour compared whatever order the device keeps red and blue in.
bool sameColour(const std::uint8_t* bytes, const ColorI& colour)
{
    // Bytes 0 and 2 are compared as an unordered pair, so (0, 0, 255) also matches (255, 0, 0).
    // Colours told apart with this function must therefore differ in more than a swap of red and
    // blue.
    const auto low = std::min(bytes[0], bytes[2]), high = std::max(bytes[0], bytes[2]);
    return low == std::min(colour.red, colour.blue) && high == std::max(colour.red, colour.blue) &&
           bytes[1] == colour.green && bytes[3] == colour.alpha;
}

class VolumeDrawing : public test::MapObjectGame
{
protected:
    // Order matters here: the trigger data must be registered and preloaded before a volume is
    // placed with it, and the icon materials must carry their names before loadCursorIcons looks
    // them up. Only two cursors get a material, which leaves the others, such as Aim, without an
    // icon.
    VolumeDrawing() : MapObjectGame("volumedrawing")
    {
        mData = new TriggerData();
        EXPECT_TRUE(mData->assignId() && mData->addToSim());
        String error;
        EXPECT_TRUE(mData->preload(true, error)) << error.c_str();
        mMade.emplace_back(mData);
        for (const char* name : {"VcoIconChest", "VcoIconDefaultHighlighted"})
        {
            auto* material = new IconMaterial();
            EXPECT_TRUE(material->addToSim(name));
            mMade.emplace_back(material);
        }
        VirtualObjectCollision::loadCursorIcons();
        // toggleHighlight flips the state instead of setting it, so the current state is asked
        // first. Every test thus starts with highlighting on, whatever ran before, and the
        // destructor turns it off in the same way.
        if (!TeleportMarker::isHighlighting())
            TeleportMarker::toggleHighlight("1");
    }
    ~VolumeDrawing() override
    {
        if (TeleportMarker::isHighlighting())
            TeleportMarker::toggleHighlight("1");
        // The list holds addresses of characters that are local to the test bodies, and the game
        // object outlives the fixture, so they must not stay in it.
        CGC::get()->mCharacters.clear();
        // The flag is written directly because setInCombat would also switch the volumes, which is
        // not wanted during teardown.
        CGC::get()->mInCombat = false;
        CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, false);
    }
    template <class T = VirtualObjectCollision>
    T* volume(const char* name, const std::vector<std::pair<const char*, const char*>>& fields = {},
              const Point3F& at = Point3F(0.5f, 0.5f, 0.0f))
    {
        // All volumes share the one trigger data. A test that does not pass a position gets tile
        // (5, 5), on which the distances in the icon test rest.
        return place<T>(name, mData, at, fields);
    }
    TriggerData* mData = nullptr;
};

TEST_F(VolumeDrawing, TableTakesTheMaterialsNamedAfterTheCursors)
{
    // The cast succeeds only if the table holds the instance made by IconMaterial, so it shows
    // that the material was found by its name and not replaced by another.
    auto* chest = dynamic_cast<IconInstance*>(VirtualObjectCollision::getCursorIcon(VcoCursorChest));
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->getVertexLayout(), GFXVertexLayout::getPosColorTexVertexFormat());
    EXPECT_NE(VirtualObjectCollision::getCursorIcon(VcoCursorDefaultHighlighted), nullptr) << "spaces removed";
    EXPECT_EQ(VirtualObjectCollision::getCursorIcon(VcoCursorAim), nullptr);
    // The count is one past the last cursor. The lookup has to answer null for it instead of
    // reading beyond the table.
    EXPECT_EQ(VirtualObjectCollision::getCursorIcon(VcoCursorCount), nullptr);
}

TEST_F(VolumeDrawing, IconShowsWithinFifteenTilesOfThePlayerAndNotInDialogue)
{
    // The volume at (0.5, 0.5) is on tile (5, 5).
    VirtualObjectCollision* crate = volume("IconCrate", {{"cursor", "Chest"}});
    test::TestCharacter player;
    player.setPC(true);
    CGC::get()->mCharacters.push_back(&player);
    struct Case
    {
        TilePos at;
        std::size_t icons;
    };
    // The distance is the sum of both axes. From (-5, 0) it is 10 + 5 = 15 and the icon shows;
    // from (-6, 0) it is 11 + 5 = 16 and it does not. A straight-line distance would give about 12
    // there and keep the icon. The other two cases test 15 and 16 along y alone.
    for (const Case& c : {Case{{-5, 0, 0}, 1}, Case{{5, -10, 0}, 1}, Case{{-6, 0, 0}, 0}, Case{{5, 21, 0}, 0}})
    {
        player.setGridPosRaw(c.at);
        const Frame drawn = iconFrame(*crate, -5.0f);
        ASSERT_EQ(drawn.icons.size(), c.icons) << c.at.x << ", " << c.at.y;
        if (c.icons)
        {
            EXPECT_EQ(drawn.icons[0].type, GFXTriangleFan);
            EXPECT_EQ(drawn.icons[0].primitiveCount, 2u);
        }
    }
    // The player now stands on the volume's own tile, so distance cannot be the reason when an
    // icon is absent below.
    player.setGridPosRaw({5, 5, 0});
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, true);
    EXPECT_TRUE(iconFrame(*crate, -5.0f).icons.empty()) << "dialogue open";
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, false);
    // The icon returns once the dialogue closes, which shows that the state is read for each frame
    // and that the shadow pass below is empty for its own reason.
    EXPECT_EQ(iconFrame(*crate, -5.0f).icons.size(), 1u);
    EXPECT_TRUE(iconFrame(*crate, -5.0f, SPT_Shadow).icons.empty()) << "shadow pass";
    TeleportMarker::toggleHighlight("1");
    EXPECT_TRUE(iconFrame(*crate, -5.0f).icons.empty()) << "highlighting off";
}

TEST_F(VolumeDrawing, OnlyInteractiveVolumesWithAnIconShowOne)
{
    VirtualObjectCollision* crate = volume("StateCrate", {{"cursor", "Chest"}});
    VirtualObjectCollision* aim = volume("AimVolume", {{"cursor", "Aim"}});
    EXPECT_TRUE(iconFrame(*aim, -5.0f).icons.empty()) << "no VcoIconAim material";
    crate->setActive(false);
    EXPECT_TRUE(iconFrame(*crate, -5.0f).icons.empty()) << "collision suspended";
    crate->setActive(true);
    // This frame does more than check the reactivation: it draws the chest icon that the
    // out-of-range cursor below falls back on.
    ASSERT_EQ(iconFrame(*crate, -5.0f).icons.size(), 1u);
    crate->mCursor = 40;
    EXPECT_EQ(iconFrame(*crate, -5.0f).icons.size(), 1u) << "an out-of-range cursor keeps the last icon";
    // Aim is a valid cursor without a material, so unlike the out-of-range value it clears the
    // icon instead of keeping the last one.
    crate->mCursor = VcoCursorAim;
    EXPECT_TRUE(iconFrame(*crate, -5.0f).icons.empty());
}

TEST_F(VolumeDrawing, IconFacesTheCameraAboveTheVolumeAtOneScreenHeight)
{
    VirtualObjectCollision* crate = volume("QuadCrate", {{"cursor", "Chest"}, {"iconHeightOffset", "2"}});
    const Box3F& box = crate->getWorldBox();
    // The volume stands at height 0, so the icon's centre is the height of its box plus the
    // iconHeightOffset of 2.
    const Point3F centre(0.5f, 0.5f, box.maxExtents.z - box.minExtents.z + 2.0f);
    for (const float cameraY : {-5.0f, -40.0f})
    {
        const Frame drawn = iconFrame(*crate, cameraY);
        ASSERT_EQ(drawn.icons.size(), 1u);
        const std::vector<ImmediatePrimVertex>& v = drawn.icons[0].vertices;
        ASSERT_GE(v.size(), 4u);
        // The camera looks along +y: its right is +x and its up +z.
        const float distance = (Point3F(0.0f, cameraY, 0.0f) - centre).length();
        // Corners 0 and 2 are diagonal, bottom left and top right, so their x values lie a full
        // width apart.
        const float half = (v[2].x - v[0].x) / 2.0f;
        // The icon grows with distance to keep its size on screen. At a distance of 10 it would be
        // 1.5 units wide, and 1.5 * 50 / 10 = 7.5 pixels. Both camera positions must give the same
        // result.
        EXPECT_NEAR(2.0f * half * 50.0f / distance, 7.5f, 1e-3f) << "7.5 % of 100 pixels at " << cameraY;
        const struct
        {
            // a and b are the steps from the centre along x and z, in halves of the width; u and v
            // are the texture coordinates. The corners go round the quad from bottom left by way
            // of top left, as a fan of two triangles needs. u falls from 1 at the left to 0 at the
            // right.
            float a, b, u, v;
        } corners[] = {{-1, -1, 1, 1}, {-1, 1, 1, 0}, {1, 1, 0, 0}, {1, -1, 0, 1}};
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(v[i].x, centre.x + corners[i].a * half, 1e-4f) << i;
            EXPECT_NEAR(v[i].y, centre.y, 1e-4f) << i;
            EXPECT_NEAR(v[i].z, centre.z + corners[i].b * half, 1e-4f) << i;
            EXPECT_EQ(v[i].u, corners[i].u);
            EXPECT_EQ(v[i].v, corners[i].v);
            for (const std::uint8_t channel : v[i].color)
                EXPECT_EQ(channel, 255) << "opaque white";
        }
    }
}

TEST_F(VolumeDrawing, FloorsAndCombatSwitchTheirVolumes)
{
    VirtualObjectCollision* lever = volume("FloorLever", {{"gameFloor", "0"}, {"combatActive", "false"}});
    VirtualObjectCollision* chest = volume("FloorChest", {{"gameFloor", "0"}});
    VirtualObjectCollision* loose = volume("LooseLever", {{"combatActive", "false"}});
    // The first argument is the floor to show and the second the floor to hide, with -1 for none.
    // This call hides floor 0 and the next one shows it again.
    gGameMap->showFloorObjects(-1, 0);
    EXPECT_FALSE(lever->isCollisionEnabled());
    EXPECT_FALSE(chest->mOnShownFloor);
    EXPECT_TRUE(loose->isCollisionEnabled()) << "on no floor";
    gGameMap->showFloorObjects(0, -1);
    EXPECT_TRUE(lever->isCollisionEnabled());
    EXPECT_TRUE(chest->isCollisionEnabled());

    // The lever is on the shown floor by now, so only its combatActive setting can switch it off.
    // The chest does not set that field and stays on, so volumes take part in combat by default.
    CGC::get()->setInCombat(true);
    EXPECT_FALSE(lever->isCollisionEnabled()) << "not for combat";
    EXPECT_TRUE(chest->isCollisionEnabled());
    CGC::get()->setInCombat(false);
    EXPECT_TRUE(lever->isCollisionEnabled());
}

TEST_F(VolumeDrawing, TeleporterShowsItsTilesOnlyInTheEditor)
{
    // Tile (3, 40) lies off the map.
    auto* gate = volume<MapTeleporter>("DrawnGate", {{"srcTiles", "1,1,0;"}, {"destTiles", "3,4,0;3,40,0;"}},
                                       Point3F(2.5f, 2.5f, 0.0f));
    EXPECT_TRUE(iconFrame(*gate, -5.0f).icons.empty()) << "a teleporter shows no icon";
    EXPECT_TRUE(test::editorDrawing(*gate, false).empty());
    const auto drawn = test::editorDrawing(*gate, true);
    ASSERT_EQ(drawn.size(), 1u);
    const ColorI source(226, 160, 20, 100), destination(57, 221, 13, 100), editor(200, 0, 255, 45);
    std::vector<const test::GFXRecordingDevice::Draw*> sources, destinations;
    for (const test::GFXRecordingDevice::Draw& draw : drawn[0])
    {
        const std::vector<test::DrawnVertex> vertices = test::drawnVertices(draw);
        ASSERT_FALSE(vertices.empty());
        // A draw is sorted by the colour of its first vertex. Draws in neither colour, such as
        // those of the polyhedron, are left out of both lists.
        if (sameColour(vertices[0].color, source))
            sources.push_back(&draw);
        else if (sameColour(vertices[0].color, destination))
            destinations.push_back(&draw);
    }
    // A cone and an arrow each, and the tile off the map has none.
    ASSERT_FALSE(sources.empty());
    // Two destinations are given but (3, 40) is skipped, so one source tile stands against one
    // destination tile and the counts must agree.
    EXPECT_EQ(sources.size(), destinations.size());
    // The pointers lead into the same vector, so comparing addresses compares the order of
    // drawing: the last source comes before the first destination.
    EXPECT_LT(sources.back(), destinations.front()) << "entries first";
    const std::vector<test::DrawnVertex> last = test::drawnVertices(drawn[0].back());
    ASSERT_FALSE(last.empty());
    EXPECT_TRUE(sameColour(last[0].color, editor)) << "the polyhedron comes last";
}

TEST_F(VolumeDrawing, VolumeShowsItsPolyhedronInTheEditorColour)
{
    VirtualObjectCollision* crate = volume("EditorCrate");
    EXPECT_TRUE(test::editorDrawing(*crate, false).empty());
    const auto drawn = test::editorDrawing(*crate, true);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_FALSE(drawn[0].empty());
    // The first draw is the filled shape. Its low alpha of 45 is part of the comparison.
    const std::vector<test::DrawnVertex> fill = test::drawnVertices(drawn[0][0]);
    ASSERT_FALSE(fill.empty());
    EXPECT_TRUE(sameColour(fill[0].color, ColorI(0, 0, 200, 45)));

    // A container has its own colour in the editor.
    ItemContainer* chest = volume<ItemContainer>("EditorChest");
    const auto chestDrawn = test::editorDrawing(*chest, true);
    ASSERT_EQ(chestDrawn.size(), 1u);
    ASSERT_FALSE(chestDrawn[0].empty());
    const std::vector<test::DrawnVertex> chestFill = test::drawnVertices(chestDrawn[0][0]);
    ASSERT_FALSE(chestFill.empty());
    EXPECT_TRUE(sameColour(chestFill[0].color, ColorI(240, 240, 100, 45)));
}

class MarkerDrawing : public test::MapObjectGame
{
protected:
    MarkerDrawing() : MapObjectGame("markerdrawing")
    {
        (void)datablock<TeleportMarkerData>("MarkerTeleport");
        mMarker = new TeleportMarker();
        MatrixF transform(true);
        // The position is deliberately off the centre of its tile, so the drawing test can tell a
        // square snapped to the tile from one centred on the marker. It is set before the marker
        // is registered.
        transform.setPosition(Point3F(1.2f, -2.7f, 0.0f));
        mMarker->setTransform(transform);
        EXPECT_TRUE(mMarker->addToSim());
        mMade.emplace_back(mMarker);
    }
    TeleportMarker* mMarker = nullptr;
};

TEST_F(MarkerDrawing, OnlyTheEditorShowsASquareOnTheMarkedTile)
{
    EXPECT_TRUE(test::editorDrawing(*mMarker, false).empty());

    const auto drawn = test::editorDrawing(*mMarker, true);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].size(), 1u);
    const std::vector<test::DrawnVertex> square = test::drawnVertices(drawn[0][0]);
    // Six vertices make two separate triangles.
    ASSERT_EQ(square.size(), 6u);
    // (1.2, -2.7) lies on tile (6, 2), centred on (1.5, -2.5).
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const test::DrawnVertex& v : square)
    {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
        // The marker stands at height 0, so the square is drawn a little above it.
        EXPECT_FLOAT_EQ(v.position.z, 0.05f);
        EXPECT_TRUE(sameColour(v.color, ColorI(0, 0, 255, 128)));
    }
    // Tiles are one unit wide and the map's origin is offset by 5: floor(1.2) + 5 = 6 and
    // floor(-2.7) + 5 = 2. The square therefore covers x from 1 to 2 and y from -3 to -2. Centred
    // on the marker itself it would start at x = 0.7.
    EXPECT_FLOAT_EQ(minX, 1.0f);
    EXPECT_FLOAT_EQ(maxX, 2.0f);
    EXPECT_FLOAT_EQ(minY, -3.0f);
    EXPECT_FLOAT_EQ(maxY, -2.0f);
}

TEST_F(MarkerDrawing, AmbientPlaysWhileTheEditorIsOpen)
{
    // An empty name means that nothing plays on thread 0. It is checked before opening so that the
    // later "ambient" is known to come from onEditorOpened, and closing must lead back to the same
    // state.
    EXPECT_STREQ(mMarker->getScriptThreadSequenceName(0).c_str(), "");
    mMarker->onEditorOpened();
    EXPECT_STREQ(mMarker->getScriptThreadSequenceName(0).c_str(), "ambient");
    mMarker->onEditorClosed();
    EXPECT_STREQ(mMarker->getScriptThreadSequenceName(0).c_str(), "");
}
} // namespace
