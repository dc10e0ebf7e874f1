// The GUI editor, reached from the level editor's Window menu: the game's
// title screen laid out in place, its controls moved and sized with the
// mouse, and saved back to its file. File > Back returns to the level.

$GuiEditorScreen::screen = "MainMenuGui";
$GuiEditorScreen::file = "gui/mainMenu.gui";

new GuiControlProfile(GuiEditorScreenProfile : EditorViewProfile) { opaque = false; border = 0; };

function openGuiEditorScreen()
{
   %screen = $GuiEditorScreen::screen;
   if (!isObject(%screen))
   {
      error("GUI editor - no screen \"" @ %screen @ "\" to edit");
      return false;
   }
   if (!isObject(GuiEditorScreenGui))
   {
      new GuiControl(GuiEditorScreenGui)
      {
         profile = EditorBackProfile; position = "0 0"; extent = "800 600";
         horizSizing = "width"; vertSizing = "height";
         new GuiMenuBar(GuiEditorScreenMenuBar)
         {
            internalName = "menubar"; profile = EditorMenuBarProfile; position = "0 0"; extent = "800 20"; horizSizing = "width"; padding = 8;
         };
         new GuiControl(GuiEditorScreenContent)
         {
            profile = GuiTransparentProfile; position = "0 20"; extent = "800 580";
            horizSizing = "width"; vertSizing = "height";
         };
         new GuiEditCtrl(GuiEditorScreenEditor)
         {
            profile = GuiEditorScreenProfile; position = "0 20"; extent = "800 580";
            horizSizing = "width"; vertSizing = "height"; snapToControls = true; snapToGuides = false;
         };
      };
      %bar = GuiEditorScreenMenuBar;
      %bar.addMenu("File", 1);
      editorMenuItem(%bar, "File", "Save GUI", 1, "ctrl s", "guiEditorScreenSave");
      editorMenuItem(%bar, "File", "Back", 2, "", "closeGuiEditorScreen");
   }
   $GuiEditorScreen::wasEditing = isLevelEditorOpen();
   if ($GuiEditorScreen::wasEditing)
      LevelEditorKeys.pop();
   $GuiEditorScreen::home = %screen.getGroup();
   GuiEditorScreenContent.add(%screen);
   %screen.setPosition(0, 0);
   Canvas.setContent(GuiEditorScreenGui);
   GuiEditorScreenEditor.setContentControl(GuiEditorScreenContent);
   GuiEditorScreenEditor.makeFirstResponder(true);
   echo("GUI editor - editing " @ %screen);
   return true;
}

function GuiEditorScreenMenuBar::onMenuItemSelect(%this, %menuId, %menuText, %itemId, %itemText)
{
   editorMenuChosen(%this, %menuText, %itemText);
}

function guiEditorScreenSave()
{
   %screen = $GuiEditorScreen::screen;
   if (%screen.save($GuiEditorScreen::file))
      echo("GUI editor - saved " @ $GuiEditorScreen::file);
   else
      error("GUI editor - could not save " @ $GuiEditorScreen::file);
}

function closeGuiEditorScreen()
{
   GuiEditorScreenEditor.clearSelection();
   // The screen leaves the editor's content and stands alone again, as the
   // game shows it.
   %screen = $GuiEditorScreen::screen;
   if (isObject(%screen) && isObject($GuiEditorScreen::home))
      $GuiEditorScreen::home.add(%screen);
   if ($GuiEditorScreen::wasEditing)
   {
      Canvas.setContent(LevelEditorGui);
      LevelEditorKeys.push();
   }
   else
      Canvas.setContent(MainMenuGui);
}
