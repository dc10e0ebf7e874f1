// The level editor's files: a new level made from nothing, the level saved
// under another name, the dialog that asks for the name, and the files the
// new terrains and forests of a run keep until a saved level names them.

// ---- The name dialog ------------------------------------------------------------

// Asks for a level's name; a name accepted is handed to the function %then
// (the dialog closed first). The line under the title says what is asked,
// then why a name was refused.
function levelEditorAskName(%title, %text, %name, %then)
{
   if (!isObject(LevelEditorNameDlg))
   {
      // The dialog outlives the level shown.
      %group = $instantGroup;
      $instantGroup = "";
      exec("./levelName.gui");
      $instantGroup = %group;
   }
   LevelEditorNameTitle.setText(%title);
   LevelEditorNameText.setText(%text);
   LevelEditorNameEdit.setText(%name);
   LevelEditorNameDlg.then = %then;
   LevelEditorNameDlg.text = %text;
   if (LevelEditorNameDlg.isAwake())
      Canvas.popDialog(LevelEditorNameDlg);
   Canvas.pushDialog(LevelEditorNameDlg, 98);
   LevelEditorNameEdit.makeFirstResponder(true);
}

function levelEditorNameAccepted()
{
   %name = trim(LevelEditorNameEdit.getText());
   %refused = levelEditorNameRefused(%name);
   if (%refused !$= "")
   {
      LevelEditorNameText.setText(%refused);
      LevelEditorNameEdit.makeFirstResponder(true);
      return;
   }
   Canvas.popDialog(LevelEditorNameDlg);
   call(LevelEditorNameDlg.then, %name);
}

function levelEditorNameCancelled()
{
   Canvas.popDialog(LevelEditorNameDlg);
   levelEditorFocusView();
}

// Why a name cannot be a new level's ("" when it can): it is the level's
// file name and folder, and names the objects its setup script makes, so
// it is a plain name of letters, digits and underscores, starting with a
// letter, and names no level there is.
function levelEditorNameRefused(%name)
{
   if (%name $= "")
      return "Type the level's name.";
   if (strlen(%name) > 32)
      return "A level's name is at most 32 characters long.";
   %letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
   if (strstr(%letters, getSubStr(%name, 0, 1)) < 0)
      return "A level's name starts with a letter.";
   for (%i = 1; %i < strlen(%name); %i++)
      if (strstr(%letters @ "0123456789_", getSubStr(%name, %i, 1)) < 0)
         return "A level's name holds only letters, digits and _.";
   if (isFile("levels/" @ %name @ ".mis") || IsDirectory("levels/" @ %name))
      return "There is a level named " @ %name @ " already.";
   return "";
}

// ---- A new level ---------------------------------------------------------------

function levelEditorNewLevel()
{
   %text = "The new level's name:";
   if (EWorldEditor.isDirty)
      %text = "Unsaved changes to " @ fileBase($Server::MissionFile) @ " are lost. " @ %text;
   levelEditorAskName("New Level", %text, "", "levelEditorMakeLevel");
}

// Makes levels/NAME.mis with its folder and setup script: an empty terrain
// of grass (rock to paint), its ground at 0 and its middle at the origin,
// under a scattering sky with its sun, seen from a point south of the
// middle; then opens it in the editor. The level shown before is left,
// with what it did not save.
function levelEditorMakeLevel(%name)
{
   %file = "levels/" @ %name @ ".mis";
   %setup = "levels/" @ %name @ "/" @ %name @ ".cs";
   if (!levelEditorWriteSetupScript(%setup, %name))
   {
      levelEditorSays("Level editor - could not write " @ %setup);
      return false;
   }
   closeLevelEditor();
   levelEditorForgetNewFiles();
   // The steps of the level left are of objects no more.
   if (isObject(EUndoManager))
      EUndoManager.clearAll();
   disconnect();
   exec(%setup);
   new SimGroup(MissionGroup)
   {
      new LevelInfo()
      {
         visibleDistance = 600;
         canvasClearColor = "90 120 160 255";
      };
      new ScatterSky()
      {
         elevation = 50;
         azimuth = 230;
         brightness = 1;
         sunScale = "0.7 0.68 0.62 1";
         ambientScale = "0.45 0.45 0.5 1";
         moonMat = MoonMaterial;
         castShadows = true;
      };
      new WayPoint(LevelCamera)
      {
         dataBlock = %name @ "EyeData";
         position = "0 -40 25";
         rotation = "1 0 0 30";
      };
   };
   $Server::MissionFile = %file;
   $Client::MissionFile = %file;
   // The terrain's file goes into the level's folder.
   %folder = $pref::Directories::Terrain;
   $pref::Directories::Terrain = "levels/" @ %name @ "/";
   %terrain = TerrainBlock::createNew(%name @ "Terrain", 256, "grass", false);
   $pref::Directories::Terrain = %folder;
   %saved = false;
   if (isObject(%terrain))
   {
      // A new terrain's ground lies 512 m over its foot.
      %terrain.position = "-128 -128 -512";
      %saved = MissionGroup.save(%file);
   }
   MissionGroup.delete();
   if (!%saved)
   {
      levelEditorSays("Level editor - could not make the level " @ %file);
      return false;
   }
   $Game::level = %name;
   if (!loadLevel(%name))
      return false;
   echo("Level editor - made the level " @ %file);
   openLevelEditorWhenShown();
   return true;
}

// The setup script of a new level: the point it is seen from, and the
// terrain's layers with their surfaces for the shadow and pre-pass draws.
function levelEditorWriteSetupScript(%setup, %name)
{
   %out = new FileObject();
   if (!%out.openForWrite(%setup))
   {
      %out.delete();
      return false;
   }
   %out.writeLine("// The level " @ %name @ "'s datablocks and materials, loaded before its objects.");
   %out.writeLine("");
   %out.writeLine("datablock MissionMarkerData(" @ %name @ "EyeData) {};");
   %out.writeLine("");
   %out.writeLine("// The terrain's layers, named as its file names them (a level shown before may have");
   %out.writeLine("// made them), and their surfaces where it is drawn with materials (the shadow and");
   %out.writeLine("// pre-pass draws).");
   foreach$ (%layer in "grass rock")
   {
      %title = strupr(getSubStr(%layer, 0, 1)) @ getSubStr(%layer, 1, 100);
      %out.writeLine("if (!isObject(TerrainMaterialSet) || !isObject(TerrainMaterialSet.findObjectByInternalName(\"" @
                     %layer @ "\")))");
      %out.writeLine("   new TerrainMaterial(Terrain" @ %title @ "Layer)");
      %out.writeLine("   {");
      %out.writeLine("      internalName = \"" @ %layer @ "\";");
      %out.writeLine("      diffuseMap = \"art/terrain/" @ %layer @ "\";");
      %out.writeLine("      diffuseSize = 16;");
      %out.writeLine("   };");
      %out.writeLine("singleton Material(Terrain" @ %title @ "Material)");
      %out.writeLine("{");
      %out.writeLine("   mapTo = \"" @ %layer @ "\";");
      %out.writeLine("   diffuseMap[0] = \"art/terrain/" @ %layer @ "\";");
      %out.writeLine("};");
   }
   %out.writeLine("");
   %out.writeLine("// Nothing is placed once the level's objects are there (this stands for what a level");
   %out.writeLine("// shown before placed).");
   %out.writeLine("function onLevelLoaded()");
   %out.writeLine("{");
   %out.writeLine("}");
   %out.close();
   %out.delete();
   return isFile(%setup);
}

// ---- Saving under another name ------------------------------------------------------

function levelEditorSaveAs()
{
   levelEditorAskName("Save Level As", "The level's new name:", "", "levelEditorSaveLevelAs");
}

// Saves the level as levels/NAME.mis with a copy of its setup script, its
// terrains and forests written into its own folder (so that editing one
// level never writes over the other's files), and goes on editing it under
// that name.
function levelEditorSaveLevelAs(%name)
{
   %from = $Server::MissionFile;
   %oldName = fileBase(%from);
   %file = "levels/" @ %name @ ".mis";
   %folder = "levels/" @ %name @ "/";
   %oldSetup = "levels/" @ %oldName @ "/" @ %oldName @ ".cs";
   if (isFile(%oldSetup) && !fileCopy(%oldSetup, %folder @ %name @ ".cs"))
   {
      levelEditorSays("Level editor - could not write " @ %folder @ %name @ ".cs");
      return false;
   }
   $LevelEditor::savedAsCount = 0;
   %failed = levelEditorMoveFilesOf(MissionGroup, %folder, %name);
   if (%failed !$= "")
   {
      levelEditorSays("Level editor - could not save " @ %failed);
      return false;
   }
   $Server::MissionFile = %file;
   $Client::MissionFile = %file;
   $Game::level = %name;
   return levelEditorSave(%from);
}

// Writes the terrains and forests of a group (and the groups in it) into
// the folder, each under the level's name (numbered from the second on),
// and points them there; the files that could not be written.
function levelEditorMoveFilesOf(%group, %folder, %name)
{
   %failed = "";
   for (%i = 0; %i < %group.getCount(); %i++)
   {
      %object = %group.getObject(%i);
      if (%object.isMemberOfClass("SimGroup"))
      {
         %failed = trim(%failed SPC levelEditorMoveFilesOf(%object, %folder, %name));
         continue;
      }
      %terrain = %object.isMemberOfClass("TerrainBlock");
      if (!%terrain && !%object.isMemberOfClass("Forest"))
         continue;
      $LevelEditor::savedAsCount++;
      %path = %folder @ %name @ ($LevelEditor::savedAsCount > 1 ? "_" @ $LevelEditor::savedAsCount : "") @
              (%terrain ? ".ter" : ".forest");
      if (%terrain)
      {
         if (%object.save(%path))
            %object.terrainFile = %path;
      }
      else
         %object.saveDataFile(%path);
      if (!isFile(%path) || levelEditorFileOf(%object) !$= %path)
         %failed = trim(%failed SPC %path);
   }
   return %failed;
}

// What a failed file operation says: the status line, and the log.
function levelEditorSays(%line)
{
   error(%line);
   if (isObject(EWorldEditorStatusBarInfo))
      EWorldEditorStatusBarInfo.setText(%line);
}

// ---- Files of new terrains and forests -------------------------------------------------
// A new terrain or forest keeps its heights or trees in a file the engine
// writes when the object is made (its ghost reads it from there). Until a
// saved level names it, the file is the editor's: set aside (into the user
// data folder) while its object is out of the level (its making undone, or
// the object deleted), put back before an undo or a redo that may bring the
// object back, and removed at the end of the run when no saved level names
// it. The game folder so holds only what saved levels name.

$LevelEditor::newFileCount = 0;

// The file a terrain or forest keeps its data in; "" for other objects.
function levelEditorFileOf(%object)
{
   if (!isObject(%object))
      return "";
   if (%object.isMemberOfClass("TerrainBlock"))
      return %object.terrainFile;
   if (%object.isMemberOfClass("Forest"))
      return %object.dataFile;
   return "";
}

// A new terrain or forest was made: its file is the editor's.
function levelEditorMadeNewFile(%object)
{
   %path = levelEditorFileOf(%object);
   if (%path $= "" || !isFile(%path))
      return;
   %i = $LevelEditor::newFileCount;
   $LevelEditor::newFileCount++;
   $LevelEditor::newFile[%i] = %path;
   $LevelEditor::newFileOwner[%i] = %object.getId();
   $LevelEditor::newFileAside[%i] = false;
}

function levelEditorAsidePath(%i)
{
   return getUserPath() @ "levelEditor/aside/" @ %i @ "_" @ fileName($LevelEditor::newFile[%i]);
}

// Whether the object is in the level (in the mission group or a group in it).
function levelEditorInLevel(%object)
{
   if (!isObject(%object) || !isObject(MissionGroup))
      return false;
   for (%group = %object.getGroup(); isObject(%group); %group = %group.getGroup())
      if (%group == MissionGroup.getId())
         return true;
   return false;
}

// The files whose objects are out of the level go aside.
function levelEditorTidyNewFiles()
{
   for (%i = 0; %i < $LevelEditor::newFileCount; %i++)
   {
      if ($LevelEditor::newFile[%i] $= "" || $LevelEditor::newFileAside[%i] ||
          levelEditorInLevel($LevelEditor::newFileOwner[%i]))
         continue;
      %path = $LevelEditor::newFile[%i];
      if (fileCopy(%path, levelEditorAsidePath(%i)) && fileDelete(%path))
         $LevelEditor::newFileAside[%i] = true;
   }
}

// Every file set aside goes back, for an undo or redo that may bring its
// object back.
function levelEditorPutBackNewFiles()
{
   for (%i = 0; %i < $LevelEditor::newFileCount; %i++)
      if ($LevelEditor::newFileAside[%i] && fileCopy(levelEditorAsidePath(%i), $LevelEditor::newFile[%i]))
      {
         fileDelete(levelEditorAsidePath(%i));
         $LevelEditor::newFileAside[%i] = false;
      }
}

// The level was saved: the files it names are its own from now on; a file
// its object no longer names (the level saved under another name) goes.
function levelEditorNewFilesSaved()
{
   for (%i = 0; %i < $LevelEditor::newFileCount; %i++)
   {
      %path = $LevelEditor::newFile[%i];
      %owner = $LevelEditor::newFileOwner[%i];
      if (%path $= "" || $LevelEditor::newFileAside[%i] || !levelEditorInLevel(%owner))
         continue;
      if (levelEditorFileOf(%owner) !$= %path)
         fileDelete(%path);
      $LevelEditor::newFile[%i] = "";
   }
}

// The end of the run, or another level: the files no saved level names go.
function levelEditorForgetNewFiles()
{
   for (%i = 0; %i < $LevelEditor::newFileCount; %i++)
   {
      if ($LevelEditor::newFile[%i] $= "")
         continue;
      if ($LevelEditor::newFileAside[%i])
         fileDelete(levelEditorAsidePath(%i));
      else
         fileDelete($LevelEditor::newFile[%i]);
      $LevelEditor::newFile[%i] = "";
   }
   $LevelEditor::newFileCount = 0;
}
