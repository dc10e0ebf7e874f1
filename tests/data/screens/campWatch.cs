// What a run through the crypt's camp reports besides the screens (with
// watch.cs): where the camp's people and things lie on the screen, the
// party, what it carries of the camp's items, the hit points of the
// sellsword and the values the screens show, each when it changes.

if (strstr(" " @ $watchScreens @ " ", " SaveLoadScreen ") < 0)
   $watchScreens = $watchScreens SPC "SaveLoadScreen";

// The screen point of a thing's top on its side away from the camera,
// where a click reaches past whoever stands in front of it; "none" while
// the play view has no camera.
function campPoint(%object, %height, %across)
{
   if (!isObject(%object) || !isObject(LocalClient) || !isObject(LocalClient.getControlObject()))
      return "none";
   %camera = LocalClient.getControlObject().getPosition();
   %at = %object.getPosition();
   %away = VectorNormalize(getWord(%at, 0) - getWord(%camera, 0) SPC getWord(%at, 1) - getWord(%camera, 1) SPC 0);
   %side = -getWord(%away, 1) SPC getWord(%away, 0) SPC 0;
   %point = VectorAdd(%at, VectorScale(%away, 0.2));
   %point = VectorAdd(%point, VectorScale(%side, %across));
   %on = PlayGui.project(VectorAdd(%point, "0 0 " @ %height));
   return mFloor(getWord(%on, 0) + 0.5) SPC mFloor(getWord(%on, 1) + 0.5);
}

function campTilePoint(%world)
{
   if (!isObject(LocalClient) || !isObject(LocalClient.getControlObject()))
      return "none";
   %on = PlayGui.project(%world);
   return mFloor(getWord(%on, 0) + 0.5) SPC mFloor(getWord(%on, 1) + 0.5);
}

// The icons of a list's entries, "NAME_0 icon NAME_1 icon ...", by the
// pictures they show.
function campListIcons(%stem)
{
   %text = "";
   for (%i = 0; isObject(%stem @ %i); %i++)
      %text = %text SPC fileBase((%stem @ %i).bitmap);
   return trim(%text);
}

// A hint's text on one line, "none" while it is empty.
function campHintText(%control)
{
   %text = trim(strreplace(%control.getText(), "\n", " "));
   return %text $= "" ? "none" : getSubStr(%text, 0, 200);
}

// A screen's hint as the value KEY, pictured each time it changes, and
// "box of KEY": whether its box shows, with the text's extent.
function campHintWatch(%key, %box, %hint, %stem)
{
   watchValue("box of " @ %key, %box.isVisible() SPC %hint.getExtent());
   %text = campHintText(%hint);
   if (%text !$= $watchValue[%key] || !$watchValueSet[%key])
   {
      watchValue(%key, %text);
      watchShot(%stem);
   }
}

function watchValues()
{
   if (PlayGui.isAwake())
   {
      // Three aims a thing: its far top, and a little to either side.
      foreach$ (%aim in "0 -0.25 0.25")
      {
         %tag = %aim == 0 ? "" : (%aim < 0 ? "_l" : "_r");
         watchValue("pt Elda" @ %tag, campPoint(sc109, 1.5, %aim));
         watchValue("pt Brand" @ %tag, campPoint(sc110, 1.5, %aim));
         watchValue("pt chest" @ %tag, campPoint(CryptCampChest, 0.28, %aim));
         watchValue("pt workbench" @ %tag, campPoint(CryptWorkbench, 0.78, %aim));
         watchValue("pt alchemy" @ %tag, campPoint(CryptAlchemyTable, 0.58, %aim));
      }
      // The free tile before the alchemy table, in the room's middle, and
      // the one west of Elda: a member sent there turns the party's sight
      // onto her corner.
      watchValue("pt middle", campTilePoint("-4.5 -1.5 0"));
      watchValue("pt byElda", campTilePoint("-3.5 -2.5 0"));
   }
   if (isObject(LocalClient))
   {
      watchValue("party", getPcPartyCharIDs());
      %carried = "";
      foreach$ (%id in "1400 1401 2009 2011 2012 2013 2014 2015 2016")
         %carried = %carried SPC %id @ ":" @ dlgGetItemsCount(%id, 1);
      watchValue("carried", trim(%carried));
      if (isObject(sc110))
         watchValue("brand hp", dlgGetCharacterHP(110) @ "/" @ dlgGetMaxHP(110));
   }
   // The creation screen's value hint, pictured each time it changes, and
   // whether its box shows with the text's extent.
   if (isObject(CharCreationScreen) && CharCreationScreen.isAwake())
   {
      // Which gender's button can be pressed, the looks each offers and
      // the portrait shown.
      watchValue("gender", "male " @ CCS_button_gender1.isActive() SPC "female " @ CCS_button_gender0.isActive()
                 SPC "beard " @ CCS_label_beard.isVisible() SPC "circlet " @ CCS_label_circlet.isVisible()
                 SPC "portrait " @ getSubStr(fileBase(CCS_Portrait.bitmap), 0, 1));
      watchValue("creation attack", CCS_attack.text);
      watchValue("hint box", CCS_value_hintbox.isVisible() SPC CCS_value_hint.getExtent());
      %hint = campHintText(CCS_value_hint);
      if (%hint !$= $watchValue["hint creation"] || !$watchValueSet["hint creation"])
      {
         watchValue("hint creation", %hint);
         watchShot("CcsHint");
      }
   }
   if (isObject(CharScreen) && CharScreen.isAwake())
   {
      watchValue("sheet", CS_SP_Char0.text SPC CS_skill_0_Char0.text);
      campHintWatch("hint sheet", CS_hintbox, CS_hint, "CsHint");
   }
   if (isObject(OptionsDlg) && OptionsDlg.isAwake())
   {
      watchValue("volume", mFloor(OPT_volume.getValue() * 100 + 0.5) @ "%");
      watchValue("lighting", OPT_lighting.getText());
   }
   if (isObject(CraftScreen) && CraftScreen.isAwake())
   {
      watchValue("craft icons", campListIcons("CRS_item_"));
      watchValue("craft forge", CRS_btn_forge.isActive());
   }
   if (isObject(AlchemyScreen) && AlchemyScreen.isAwake())
   {
      watchValue("alchemy icons", campListIcons("AS_item_"));
      watchValue("alchemy create", AS_btn_create.isActive());
   }
   if (isObject(InventoryScreen) && InventoryScreen.isAwake())
   {
      watchValue("inventory icons", campListIcons("IS_item_"));
      campHintWatch("hint inventory", IS_hintbox, IS_hint, "IsHint");
   }
   if (isObject(DecomposeDlg) && DecomposeDlg.isAwake())
   {
      watchValue("decompose icons", campListIcons("DD_item_"));
      watchValue("decompose button", DD_decomposeBtn.isActive());
   }
   // The pop-up menu's entries, by their words.
   if (isObject(RightclickMenu) && RightclickMenu.isAwake())
   {
      %entries = "";
      for (%i = 1; %i <= 10; %i++)
         if (isObject("RM_item" @ %i) && ("RM_item" @ %i).isVisible())
            %entries = %entries @ "|" @ %i @ "=" @ ("RM_item" @ %i).getText();
      watchValue("menu", %entries);
   }
   if (isObject(HealingScreen) && HealingScreen.isAwake())
   {
      watchValue("healing", HS_total_rations.text);
      // The slot that shows the sellsword.
      for (%k = 0; %k < 4; %k++)
         if (("HS_char" @ %k).isVisible() && ("HS_char" @ %k).findObjectByInternalName("char_name").text $= "Brand")
            watchValue("brand slot", %k);
   }
   if (isObject(RepairDlg) && RepairDlg.isAwake())
   {
      watchValue("repair icons", campListIcons("RD_item_"));
      watchValue("repair button", RD_repairBtn.isActive());
   }
   watchValue("prefVolume", $pref::SFX::masterVolume);
   // The title screen, or the in-game menu it is while a game runs.
   %menu = isObject(MainMenuGui) && MainMenuGui.isAwake();
   watchValue("title", %menu && !$Qel::GameRunning ? 1 : 0);
   watchValue("in-game menu", %menu && $Qel::GameRunning ? 1 : 0);
   // The leader's portrait and the weapons in hand; the text box's height
   // between its borders and its rows' pitch.
   if (isObject(PlayGui) && PlayGui.isAwake())
   {
      watchValue("hero", getSubStr(fileBase(PG_portrait.bitmap), 0, 1) SPC "sword " @ dlgIsEquippedItem(2001) SPC "dagger "
                 @ dlgIsEquippedItem(2002));
      if (PG_TextBox.rowCount() > 0)
         watchValue("textbox", (getWord(PG_TextBoxScroll.getExtent(), 1) - 2) SPC
                    getWord(PG_TextBox.getExtent(), 1) / PG_TextBox.rowCount() SPC PG_TextBox.rowCount());
   }
   // The save screen's line, whether Delete and Load can be pressed, and
   // whether the list holds a save; the question box, by its text.
   if (isObject(SaveLoadScreen) && SaveLoadScreen.isAwake())
      watchValue("saves", trim(SL_button_delete.isActive() SPC SL_button_load.isActive() SPC isObject(SL_item_0)
                               SPC SL_status.getText()));
   watchValue("question", isObject(MessageBoxYesNoDlg) && MessageBoxYesNoDlg.isAwake() ? MBYN_text.getText()
                                                                                   : "none");
   // The designers' tools: the markers the character placer put into the
   // level, the meshes the inspector lists and the character the AI panel
   // shows.
   if (isObject(MissionGroup))
   {
      %placed = 0;
      for (%i = 0; %i < MissionGroup.getCount(); %i++)
         %placed += strstr(MissionGroup.getObject(%i).getName(), "CM_") == 0;
      watchValue("placed markers", %placed);
   }
   if (isObject(MeshInspector) && MeshInspector.isAwake())
      watchValue("meshes", MI_list.rowCount() SPC MI_list.getRowText(0));
   if (isObject(AI_Analyzer) && AI_Analyzer.isAwake())
      watchValue("ai", AI_charname.text);
}
