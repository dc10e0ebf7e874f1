// The decal road editor as a level designer meets it, over a flat 64 x 64
// terrain python3 wrote (its pick asks for a terrain).
#include <gtest/gtest.h>

#include "RoadEditorProgram.h"

namespace
{
constexpr const char* kTerrainLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(ReLight) { azimuth = 0; elevation = 90; color = "1 1 1 1"; ambient = "1 1 1 1"; castShadows = false; };
   new TerrainBlock(Flat) { terrainFile = "levels/flat.ter"; squareSize = 1; position = "-32 -32 0"; };
};
)";

constexpr const char* kTerrainSetUp = R"($Qel::NoAutoSave = 1;
new TerrainMaterial() { internalName = "reFlatGround"; };
new GizmoProfile(ESeGizmos);
new UndoManager(EUndoManager);
new GuiControlProfile(SeEditorProfile) { modal = true; canKeyFocus = true; };
)";

} // namespace

TEST(RoadEditorXdisplayProgram, ThreeClicksAndReturnLayARoadThatSavesAndUndoesOnAVirtualDisplay)
{
    road_editor_program::layThreeNodes({"GuiRoadEditorCtrl", "RoadEditorAddRoadMode", "DecalRoad", "", kTerrainLevel,
                                        kTerrainSetUp, "Flat", "new TerrainBlock(Flat)",
                                        test::flatTerrainPython("reFlatGround")});
}
