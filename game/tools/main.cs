// The level editor: its scripts load with the game, its screens are made
// the first time it opens (its views load their images through the
// graphics device, which the canvas makes).
//
//    vorlith main.cs -editor [-level NAME]
//
// opens the level (the showcase without -level) in the editor; in play F11
// opens and closes it. Its pictures are made by the content generator into
// tools/*/images.

exec("./profiles.cs");
exec("./levelEditor.cs");
exec("./levelEditorTools.cs");
exec("./levelFiles.cs");
exec("./creator.cs");
exec("./guiEditor.cs");
exec("./shapePreview.cs");

// The free camera the editor's views look through: it flies by the moves
// the editor's keys and mouse give it. Made with the game's datablocks, so
// that the level's client has it before the editor first opens.
datablock CameraData(LevelEditorCameraData) {};

// The tree type the forest editor paints when the game defines none of its
// own (a shape of the forest): a small stone pillar.
if (!isObject(LevelEditorStandInTree))
   datablock TSForestItemData(LevelEditorStandInTree) { shapeFile = "art/shapes/pillar.dts"; radius = 0.5; };

VorlithKeys.bindCmd(keyboard, "f11", "", "toggleLevelEditor();");
