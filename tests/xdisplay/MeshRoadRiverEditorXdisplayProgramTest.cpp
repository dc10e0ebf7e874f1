// The mesh road and river editors as a level designer meets them, over a
// ground plane (their picks ask for a static shape); the river editor's
// "createRiver" makes the river.
#include <gtest/gtest.h>

#include "RoadEditorProgram.h"

namespace
{
constexpr const char* kGroundLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(SeLight) { azimuth = 0; elevation = 90; color = "1 1 1 1"; ambient = "1 1 1 1"; castShadows = false; };
   new GroundPlane(Ground) { squareSize = 128; };
};
)";

constexpr const char* kGroundSetUp = R"($Qel::NoAutoSave = 1;
new GizmoProfile(ESeGizmos);
new UndoManager(EUndoManager);
new GuiControlProfile(SeEditorProfile) { modal = true; canKeyFocus = true; };
)";
} // namespace

TEST(MeshRoadRiverEditorXdisplayProgram, ThreeClicksAndReturnLayAMeshRoadThatSavesAndUndoes)
{
    road_editor_program::layThreeNodes({"GuiMeshRoadEditorCtrl", "MeshRoadEditorAddRoadMode", "MeshRoad", "",
                                        kGroundLevel, kGroundSetUp, "Ground", "new GroundPlane(Ground)", ""});
}

TEST(MeshRoadRiverEditorXdisplayProgram, ThreeClicksAndReturnLayARiverThatSavesAndUndoes)
{
    road_editor_program::layThreeNodes({"GuiRiverEditorCtrl", "RiverEditorAddRiverMode", "River",
                                        "function ESeEditor::createRiver(%this) { return new River(); }\n",
                                        kGroundLevel, kGroundSetUp, "Ground", "new GroundPlane(Ground)", ""});
}
