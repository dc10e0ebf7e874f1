// The GUI editor, reached from the level editor's Window menu: the game's
// title screen laid out in place, its controls moved and sized with the
// mouse (each move and resize one step of undo, Edit > Undo and Redo), and
// saved back to its file. File > Back returns to the level. The line at
// the bar's right says what is selected and what was last done.

$GuiEditorScreen::screen = "MainMenuGui";
$GuiEditorScreen::file = "gui/mainMenu.gui";

new GuiControlProfile(GuiEditorScreenProfile : EditorViewProfile) { opaque = false; border = 0; };
new GuiControlProfile(GuiEditorScreenStatusProfile : EditorTextProfile) { justify = "right"; };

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
            new GuiTextCtrl(GuiEditorScreenStatus)
            {
               profile = GuiEditorScreenStatusProfile; position = "300 2"; extent = "492 16"; horizSizing = "left";
               text = "";
            };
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
      %bar.addMenu("Edit", 2);
      editorMenuItem(%bar, "Edit", "Undo", 1, "ctrl z", "guiEditorScreenUndo");
      editorMenuItem(%bar, "Edit", "Redo", 2, "ctrl y", "guiEditorScreenRedo");
      new UndoManager(GuiEditorScreenUndoManager) { numLevels = 200; };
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
   GuiEditorScreenUndoManager.clearAll();
   guiEditorScreenSay("Editing " @ %screen);
   echo("GUI editor - editing " @ %screen);
   return true;
}

// ---- Undo of moves and resizes ------------------------------------------------

// Where each control of a selection is: "id x y width height parent" per
// control, one to a record.
function guiEditorScreenPlaces(%selection)
{
   %places = "";
   for (%i = 0; %i < %selection.getCount(); %i++)
   {
      %control = %selection.getObject(%i);
      %place = %control.getId() SPC %control.getPosition() SPC %control.getExtent() SPC
               %control.getParent().getId();
      %places = %places $= "" ? %place : %places NL %place;
   }
   return %places;
}

// A drag (or an arrow key's nudge) is about to move or size the selection.
function GuiEditorScreenEditor::onPreEdit(%this, %selection)
{
   $GuiEditorScreen::before = guiEditorScreenPlaces(%selection);
}

function GuiEditorScreenEditor::onPreSelectionNudged(%this, %selection)
{
   %this.onPreEdit(%selection);
}

// The drag is through: when it changed anything it is one step of undo.
function GuiEditorScreenEditor::onPostEdit(%this, %selection)
{
   %before = $GuiEditorScreen::before;
   %after = guiEditorScreenPlaces(%selection);
   $GuiEditorScreen::before = "";
   if (%before $= %after || %before $= "")
      return;
   %resized = false;
   for (%i = 0; %i < getRecordCount(%before); %i++)
      if (getWords(getRecord(%before, %i), 3, 4) !$= getWords(getRecord(%after, %i), 3, 4))
         %resized = true;
   %count = %selection.getCount();
   %name = (%resized ? "Resize " : "Move ") @ (%count == 1 ? guiEditorScreenLabel(%selection.getObject(0)) :
                                               %count @ " controls");
   %action = new UndoScriptAction()
   {
      class = GuiEditorScreenPlaceUndo;
      actionName = %name;
      before = %before;
      after = %after;
   };
   %action.addToManager(GuiEditorScreenUndoManager);
   guiEditorScreenSay(%name);
}

function GuiEditorScreenEditor::onPostSelectionNudged(%this, %selection)
{
   %this.onPostEdit(%selection);
}

function GuiEditorScreenPlaceUndo::undo(%this)
{
   guiEditorScreenPlace(%this.before);
}

function GuiEditorScreenPlaceUndo::redo(%this)
{
   guiEditorScreenPlace(%this.after);
}

// Puts each control of the records back in its parent, at its place and
// size; a control deleted meanwhile is passed over.
function guiEditorScreenPlace(%places)
{
   for (%i = 0; %i < getRecordCount(%places); %i++)
   {
      %place = getRecord(%places, %i);
      %control = getWord(%place, 0);
      %parent = getWord(%place, 5);
      if (!isObject(%control))
         continue;
      if (isObject(%parent) && %control.getParent().getId() != %parent)
         %parent.add(%control);
      %control.resize(getWord(%place, 1), getWord(%place, 2), getWord(%place, 3), getWord(%place, 4));
   }
}

function guiEditorScreenUndo()
{
   if (GuiEditorScreenUndoManager.getUndoCount() == 0)
      return guiEditorScreenSay("Nothing to undo");
   %name = GuiEditorScreenUndoManager.getNextUndoName();
   GuiEditorScreenUndoManager.undo();
   guiEditorScreenSay("Undone: " @ %name);
}

function guiEditorScreenRedo()
{
   if (GuiEditorScreenUndoManager.getRedoCount() == 0)
      return guiEditorScreenSay("Nothing to redo");
   %name = GuiEditorScreenUndoManager.getNextRedoName();
   GuiEditorScreenUndoManager.redo();
   guiEditorScreenSay("Redone: " @ %name);
}

// ---- The status line ------------------------------------------------------------

// The status line: what is selected, then what was last done.
function guiEditorScreenSay(%text)
{
   $GuiEditorScreen::said = %text;
   %count = GuiEditorScreenEditor.getNumSelected();
   if (%count == 0)
      %selected = "";
   else if (%count == 1)
      %selected = guiEditorScreenLabel(GuiEditorScreenEditor.getSelection().getObject(0)) @ " selected";
   else
      %selected = %count @ " selected";
   if (%selected !$= "" && %text !$= "")
      %selected = %selected @ " - ";
   GuiEditorScreenStatus.setText(%selected @ %text);
}

function guiEditorScreenLabel(%control)
{
   %name = %control.getName();
   return %name $= "" ? %control.getClassName() SPC %control.getId() : %name;
}

function GuiEditorScreenEditor::onSelect(%this, %control) { guiEditorScreenSay(""); }
function GuiEditorScreenEditor::onAddSelected(%this, %control) { guiEditorScreenSay(""); }
function GuiEditorScreenEditor::onRemoveSelected(%this, %control) { guiEditorScreenSay(""); }
function GuiEditorScreenEditor::onClearSelected(%this) { guiEditorScreenSay(""); }
function GuiEditorScreenEditor::onDelete(%this) { guiEditorScreenSay("Deleted"); }

function GuiEditorScreenMenuBar::onMenuItemSelect(%this, %menuId, %menuText, %itemId, %itemText)
{
   editorMenuChosen(%this, %menuText, %itemText);
}

function guiEditorScreenSave()
{
   %screen = $GuiEditorScreen::screen;
   if (%screen.save($GuiEditorScreen::file))
   {
      echo("GUI editor - saved " @ $GuiEditorScreen::file);
      guiEditorScreenSay("Saved " @ $GuiEditorScreen::file);
   }
   else
   {
      error("GUI editor - could not save " @ $GuiEditorScreen::file);
      guiEditorScreenSay("Could not save " @ $GuiEditorScreen::file);
      MessageBoxOK("GUI not saved", "Could not save " @ $GuiEditorScreen::file @ ".");
   }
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
