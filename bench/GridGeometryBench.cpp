// The tactical grid's per-frame rebuild on a 128 x 128 map: the editor's
// square of 65 x 65 tiles (grid distance 32) and the combat diamond of
// radius 12 (313 tiles), each also drawn through the Direct3D 9 layer over
// OpenGL on SDL's offscreen video until the driver has finished; beside
// Dear ImGui's ImDrawList filling and outlining the same squares on the CPU.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "glEngineWorld.h"
#include "krn_common/gameMap.h"
#include "qv/camera/cameraKRN.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/gridEditor.h"
#include "qv/gridObject.h"
#include "scene/sceneManager.h"

namespace
{
// With 128 tiles a side the centre tile is 64, and a reach of 32 around it spans tiles 32 to 96,
// so neither the editor's square nor the combat diamond is cut off by the map's edge.
constexpr std::int32_t kMapSide = 128;
constexpr int kWindow = 512;
// The grid object takes its distance from the $pref::Video::gridDistance string set in GridScene,
// while the ImGui run takes this constant. The two must stay equal, or the two sides draw
// different numbers of tiles.
constexpr std::int32_t kEditorDistance = 32;
constexpr std::int32_t kCombatRadius = 12;

/// Every tenth tile of every seventh row blocked, so both colours occur.
bool gridBenchBlocked(std::int32_t x, std::int32_t y)
{
    // Shared by the map and the ImGui squares, so both sides see the same pattern. The fighter's
    // tile (64, 64) stays free because 64 % 10 is 4, while (70, 63) is blocked inside the combat
    // diamond.
    return x % 10 == 0 && y % 7 == 0;
}

/// The map, the scenes, a game camera over the map's centre, the grid
/// editor, a fighter in combat at the centre tile and the grid object.
class GridScene
{
public:
    // A failed step returns early with mReady still false. The constructor has then still
    // completed, so the destructor runs and has to cope with whatever was not made yet.
    GridScene() : mWorld(kWindow)
    {
        if (!mWorld.ready())
            return;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        // The lines below use gGameMap and CGC::get(), so the systems have to exist before the map
        // is sized or the fighter is entered.
        mSystems = std::make_unique<CGameSystems>();
        gGameMap->setGridSize(kMapSide, kMapSide, 1);
        gGameMap->fillPassable(0, true);
        // Blocks 13 columns by 19 rows, 247 of the 16,384 tiles, after the whole floor was made
        // passable. The mid-floor heights are updated once the pattern is complete.
        for (std::int32_t x = 0; x < kMapSide; ++x)
            for (std::int32_t y = 0; y < kMapSide; ++y)
                if (gridBenchBlocked(x, y))
                    gGameMap->setTilePassable(x, y, 0, false);
        gGameMap->updateMidFloorHeights();

        mCameraData = new CameraKRNData();
        (void)mCameraData->addToSim(SimObjectId(300));
        mCamera = new CameraKRN();
        MatrixF at(true);
        at.setPosition(Point3F(0.0f, 0.0f, 6.0f));
        mCamera->setTransform(at);
        if (!mCamera->setDataBlock(mCameraData) || !mCamera->addToSim())
            return;
        mEditor = new GridEditor();
        if (!mEditor->addToSim(GridEditor::ControlName))
            return;
        mEditor->getSelection().allocate(kMapSide, kMapSide);

        // The id must equal mControlledCharId below, which is how the fighter becomes the
        // controlled character. The list receives the address of a member, so the destructor has
        // to empty it before this object goes away.
        mFighter.setID(7);
        mFighter.setHP(10);
        mFighter.setGridPosRaw(TilePos{kMapSide / 2, kMapSide / 2, 0});
        // Two action points a tile: the walk diamond has the combat radius.
        mFighter.setAP(2 * kCombatRadius);
        CGC::get()->mCharacters.push_back(&mFighter);
        CGC::get()->mControlledCharId = 7;

        mGrid = new GridObject();
        MatrixF centre(true);
        centre.setPosition(Point3F(0.5f, 0.5f, 0.0f));
        mGrid->setTransform(centre);
        if (!mGrid->addToSim())
            return;
        Con::setVariable("$pref::Video::gridDistance", "32");
        Con::setVariable("$pref::Video::gridOpacity", "0.5");
        for (const char* name : {"$grid_clrFillPass", "$grid_clrLinePass", "$grid_clrFillUnpass",
                                 "$grid_clrLineUnpass", "$grid_clrFillAttack", "$grid_clrLineAttack",
                                 "$grid_clrFillAreaAttack", "$grid_clrLineAreaAttack"})
            Con::setVariable(name, "40 90 200");
        mReady = true;
    }
    ~GridScene()
    {
        // CGC::get() can be null here when the GL world was not ready and the systems were not
        // made. Otherwise the list is emptied first, so the systems are torn down without a
        // pointer to mFighter.
        if (CGC::get())
        {
            CGC::get()->mInCombat = false;
            CGC::get()->mCharacters.clear();
            CGC::get()->mControlledCharId = -1;
        }
        // The casts give the braced list a single element type. Pointers left null by an early
        // return are skipped, as are objects that did not get into the simulation; the camera goes
        // before the datablock it uses.
        for (SimObject* object : {static_cast<SimObject*>(mGrid), static_cast<SimObject*>(mEditor),
                                  static_cast<SimObject*>(mCamera), static_cast<SimObject*>(mCameraData)})
            if (object && object->isProperlyAdded())
                object->deleteObject();
        mSystems.reset();
        delete gClientSceneGraph;
        delete gServerSceneGraph;
        gClientSceneGraph = gServerSceneGraph = nullptr;
    }
    GridScene(const GridScene&) = delete;
    GridScene& operator=(const GridScene&) = delete;

    bool ready() const { return mReady; }

    void setMode(std::int32_t mode)
    {
        // The combat flag and the grid's mode have to change together: the game grid is shown for
        // a fighter in combat, the editor grid outside it.
        CGC::get()->mInCombat = mode == GridObject::DisplayGameGrid;
        mGrid->setGridMode(mode);
    }

    std::int32_t rebuild()
    {
        mGrid->updateGeometry();
        return mGrid->getTileCount();
    }

    /// The rebuild and its draw, waiting for the driver.
    std::int32_t frame()
    {
        // The rebuild comes before renderGrid, which draws the geometry just made. finish() is
        // inside the measured time on purpose: without it the driver could put off the work and
        // the frame would look cheaper than it is.
        GFXPCD3D9Device* device = mWorld.device();
        device->getDevice()->BeginScene();
        device->clear(7, ColorI(0, 0, 0, 255), 1.0f, 0);
        const std::int32_t tiles = rebuild();
        mGrid->renderGrid(nullptr);
        device->getDevice()->EndScene();
        mWorld.finish();
        return tiles;
    }

private:
    // Declared first and so destroyed last: the grid, the systems and the scene managers are all
    // released while the GL world still exists.
    bench::GLEngineWorld mWorld;
    std::unique_ptr<CGameSystems> mSystems;
    CameraKRNData* mCameraData = nullptr;
    CameraKRN* mCamera = nullptr;
    GridEditor* mEditor = nullptr;
    CCharacter mFighter;
    GridObject* mGrid = nullptr;
    bool mReady = false;
};

void runGrid(benchmark::State& state, std::int32_t mode, bool draw)
{
    GridScene scene;
    // Leaves before the state loop, since a skipped benchmark must not run it. Building the scene
    // and setting the mode also stay outside the measured time.
    if (!scene.ready())
    {
        state.SkipWithError("no OpenGL 3.3 core context or no grid scene");
        return;
    }
    scene.setMode(mode);
    std::int32_t tiles = 0;
    for (auto _ : state)
        tiles = draw ? scene.frame() : scene.rebuild();
    state.counters["tiles"] = double(tiles);
}

void BM_GridEditorRebuild(benchmark::State& state)
{
    runGrid(state, GridObject::DisplayEditorGrid, false);
}
BENCHMARK(BM_GridEditorRebuild)->Unit(benchmark::kMicrosecond);

void BM_GridEditorRebuildAndDraw(benchmark::State& state)
{
    runGrid(state, GridObject::DisplayEditorGrid, true);
}
BENCHMARK(BM_GridEditorRebuildAndDraw)->Unit(benchmark::kMicrosecond);

void BM_GridCombatRebuild(benchmark::State& state)
{
    runGrid(state, GridObject::DisplayGameGrid, false);
}
BENCHMARK(BM_GridCombatRebuild)->Unit(benchmark::kMicrosecond);

void BM_GridCombatRebuildAndDraw(benchmark::State& state)
{
    runGrid(state, GridObject::DisplayGameGrid, true);
}
BENCHMARK(BM_GridCombatRebuildAndDraw)->Unit(benchmark::kMicrosecond);

/// The same squares as ImGui rectangles: a filled one and a one-pixel
/// outline per tile, 8 pixels a tile on screen.
void runImGui(benchmark::State& state, bool square, std::int32_t reach)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui needs a display size and a built font atlas before NewFrame. Fetching the texture data
    // builds the atlas; the pixels themselves are not used.
    io.DisplaySize = ImVec2(float(kWindow), float(kWindow));
    io.IniFilename = nullptr; // no settings file left in the working folder
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    ImGui::NewFrame();
    ImDrawList list(ImGui::GetDrawListSharedData());
    std::int32_t tiles = 0;
    for (auto _ : state)
    {
        // Empties the list but keeps its buffers' capacity, so after the first pass the loop
        // measures filling the list rather than growing it.
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        tiles = 0;
        for (std::int32_t dx = -reach; dx <= reach; ++dx)
            for (std::int32_t dy = -reach; dy <= reach; ++dy)
            {
                // Keeps the diamond by the sum of both distances: with reach 12, (12, 0) stays and
                // (12, 1) is dropped, which leaves 2 * 12 * 13 + 1 = 313 tiles. The square keeps
                // all 65 * 65 = 4,225.
                if (!square && std::abs(dx) + std::abs(dy) > reach)
                    continue;
                const std::int32_t x = kMapSide / 2 + dx;
                const std::int32_t y = kMapSide / 2 + dy;
                const ImU32 fill =
                    gridBenchBlocked(x, y) ? IM_COL32(155, 0, 0, 128) : IM_COL32(0, 0, 155, 128);
                const ImU32 line =
                    gridBenchBlocked(x, y) ? IM_COL32(255, 0, 0, 255) : IM_COL32(0, 0, 255, 255);
                // Tiles step by 7 pixels from the window's middle at 256. At reach 32 they run
                // from 32 to 487, inside the 512-pixel window.
                const ImVec2 low(float(256 + 7 * dx), float(256 + 7 * dy));
                const ImVec2 high(low.x + 7.0f, low.y + 7.0f);
                list.AddRectFilled(low, high, fill);
                list.AddRect(low, high, line);
                ++tiles;
            }
        list.PopClipRect();
        benchmark::DoNotOptimize(list.VtxBuffer.Data);
    }
    // Both counters describe the last pass, because the list is reset at the start of a pass and
    // not at its end.
    state.counters["tiles"] = double(tiles);
    state.counters["vertices"] = double(list.VtxBuffer.Size);
    ImGui::EndFrame();
    ImGui::DestroyContext();
}

void BM_ImGuiEditorSquares(benchmark::State& state)
{
    runImGui(state, true, kEditorDistance);
}
BENCHMARK(BM_ImGuiEditorSquares)->Unit(benchmark::kMicrosecond);

void BM_ImGuiCombatSquares(benchmark::State& state)
{
    runImGui(state, false, kCombatRadius);
}
BENCHMARK(BM_ImGuiCombatSquares)->Unit(benchmark::kMicrosecond);
} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
