// The shape preview, reached from the level editor's Window menu: the shape
// of the object selected in the world editor (the crate when none has one),
// lit by the preview's own sun on the window's grey. The right button turns
// the camera, the wheel zooms; Close returns to the level.

new GuiControlProfile(ShapePreviewBackProfile : EditorPanelProfile) { opaque = true; fillColor = "72 76 84 255";
   border = 0; };
new GizmoProfile(ShapePreviewGizmos);

$ShapePreview::defaultShape = "art/shapes/crate.dts";

// The shape file of an object: a static shape's own or its datablock's.
function shapePreviewFileOf(%object)
{
   if (!isObject(%object))
      return "";
   if (%object.shapeName !$= "")
      return %object.shapeName;
   %data = %object.getDataBlock();
   if (isObject(%data) && %data.shapeFile !$= "")
      return %data.shapeFile;
   return "";
}

function openShapePreview(%file)
{
   if (%file $= "" && isObject(EWorldEditor) && EWorldEditor.getSelectionSize() > 0)
      %file = shapePreviewFileOf(EWorldEditor.getSelectedObject(0));
   if (%file $= "")
      %file = $ShapePreview::defaultShape;
   if (!isObject(ShapePreviewGui))
   {
      new GuiControl(ShapePreviewGui)
      {
         profile = ShapePreviewBackProfile; position = "0 0"; extent = "800 600";
         horizSizing = "width"; vertSizing = "height";
         new GuiMenuBar(ShapePreviewMenuBar)
         {
            internalName = "menubar"; profile = EditorMenuBarProfile; position = "0 0"; extent = "800 20"; horizSizing = "width"; padding = 8;
         };
         new GuiShapeEdPreview(ShapePreviewView)
         {
            profile = EditorViewProfile; gizmoProfile = ShapePreviewGizmos; position = "0 20"; extent = "800 580";
            horizSizing = "width"; vertSizing = "height"; renderGrid = true;
         };
      };
      ShapePreviewMenuBar.addMenu("File", 1);
      editorMenuItem(ShapePreviewMenuBar, "File", "Close", 1, "", "closeShapePreview");
   }
   if (!ShapePreviewView.setModel(%file))
   {
      error("Shape preview - no shape \"" @ %file @ "\"");
      return false;
   }
   $ShapePreview::wasEditing = isLevelEditorOpen();
   if ($ShapePreview::wasEditing)
      LevelEditorKeys.pop();
   Canvas.setContent(ShapePreviewGui);
   // Fitted with a little room round the shape.
   ShapePreviewView.fitToShape();
   ShapePreviewView.orbitDist = ShapePreviewView.orbitDist * 2;
   echo("Shape preview - " @ %file);
   return true;
}

function ShapePreviewMenuBar::onMenuItemSelect(%this, %menuId, %menuText, %itemId, %itemText)
{
   editorMenuChosen(%this, %menuText, %itemText);
}

function closeShapePreview()
{
   if ($ShapePreview::wasEditing && isObject(LevelEditorGui))
   {
      Canvas.setContent(LevelEditorGui);
      LevelEditorKeys.push();
   }
   else if (isObject($LevelEditor::lastContent))
      Canvas.setContent($LevelEditor::lastContent);
}
