// A small stand-in for the game's own character database editor dialogs
// (game/scripts/gui/chargen*.gui) for the unit tests: the list
// "Chargen_Main", the edit form "Chargen_CharEdit" and the item form
// "Chargen_ItemProps" with the same control names in one file, laid out so
// that a person (or xdotool) can click the list, the edit button, the name
// field and the update and save buttons.
#pragma once

#include <string>

namespace test
{
/// Each dialog fills an 800 x 600 canvas; the form and the item dialog are
/// see-through, so the list stays in view under them. The list at (20, 20)
/// 300 x 400 with 24-pixel rows; Edit at (340, 20), Save at (340, 80); the
/// form's name field at (420, 20) 300 x 30 and its Update button at
/// (420, 500).
inline std::string chargenDialogsGui()
{
    // The controls a test reads and writes but nobody clicks sit in a corner.
    const auto corner = [](const std::string& type, const std::string& name)
    { return "   new " + type + "(" + name + ") { position = \"790 590\"; extent = \"10 10\"; };\n"; };
    std::string gui = R"(
if (!isObject(GuiDefaultProfile))
   new GuiControlProfile(GuiDefaultProfile);
if (!isObject(GuiTooltipProfile))
   new GuiControlProfile(GuiTooltipProfile);
if (!isObject(ChargenListProfile))
   new GuiControlProfile(ChargenListProfile) { modal = true; opaque = true; fillColor = "20 20 60 255";
      fillColorHL = "200 40 40 255"; fontColor = "255 255 0 255"; fontColorHL = "255 255 0 255";
      fontColorSEL = "255 255 0 255"; fontSize = 20; border = 0; canKeyFocus = true; };
if (!isObject(ChargenFormProfile))
   new GuiControlProfile(ChargenFormProfile) { modal = true; opaque = true; fillColor = "40 40 40 255";
      fillColorHL = "40 40 40 255"; fontColor = "255 255 255 255"; fontColorHL = "255 255 255 255";
      fontSize = 20; border = 0; canKeyFocus = true; cursorColor = "255 255 255 255"; };
if (!isObject(ChargenClearProfile))
   new GuiControlProfile(ChargenClearProfile) { modal = true; opaque = false; border = 0; };
new GuiControl(Chargen_Main) {
   profile = ChargenFormProfile; position = "0 0"; extent = "800 600";
   new GuiListBoxCtrl(CG_CharList) { profile = ChargenListProfile; position = "20 20"; extent = "300 400";
      itemSize = "300 24"; };
   new GuiButtonCtrl(CG_EditButton) { profile = ChargenFormProfile; position = "340 20"; extent = "50 40";
      command = "echo(\"editing \" @ CG_CharList.getItemText(CG_CharList.getSelectedItem())); CG_StartCharEdit();"; };
   new GuiButtonCtrl(CG_SaveButton) { profile = ChargenFormProfile; position = "340 80"; extent = "50 40";
      command = "CG_SaveCharDB(); echo(\"saved\");"; };
};
new GuiControl(Chargen_CharEdit) {
   profile = ChargenClearProfile; position = "0 0"; extent = "800 600";
   new GuiTextEditCtrl(CG_CharName) { profile = ChargenFormProfile; position = "420 20"; extent = "300 30";
      command = "echo(\"typed=\" @ CG_CharName.getText());"; };
   new GuiTextEditCtrl(CG_CharID) { profile = ChargenFormProfile; position = "420 60"; extent = "60 30"; };
   new GuiButtonCtrl(CG_UpdateButton) { profile = ChargenFormProfile; position = "420 500"; extent = "80 40";
      command = "CG_CloseCharEdit(true); echo(\"updated \" @ CG_CharList.getItemText(1));"; };
)";
    for (const char* field :
         {"CG_CharHP", "CG_CharAP", "CG_CharSP", "CG_CharMaxHPmod", "CG_CharMaxAPmod", "CG_CharRegenHP",
          "CG_PortraitName", "CG_NewItemsQuantity", "CG_StatsInfo", "CG_CharStatsTotal"})
        gui += corner("GuiTextEditCtrl", field);
    for (int i = 0; i < 6; ++i)
        gui += corner("GuiTextEditCtrl", "CG_CharStats" + std::to_string(i));
    for (int i = 0; i < 13; ++i)
        gui += corner("GuiTextEditCtrl", "CG_CharSkills" + std::to_string(i)) +
               corner("GuiTextEditCtrl", "CG_CharSkillsOut" + std::to_string(i));
    for (const char* combo :
         {"CG_CharGender", "CG_CharSkinTypesCombo", "CG_CharFaceTypesCombo", "CG_CharHairTypesCombo",
          "CG_CharHairColorsCombo", "CG_CharBeardTypesCombo", "CG_CharBeardColorsCombo",
          "CG_CharDecorTypesCombo", "CG_CreatureTypeCombo", "CG_NewItemsCombo"})
        gui += corner("GuiPopUpMenuCtrl", combo);
    for (int i = 0; i < 10; ++i)
        gui += corner("GuiPopUpMenuCtrl", "CG_CharEqItem" + std::to_string(i));
    gui += corner("GuiListBoxCtrl", "CG_CharInventoryList") +
           corner("GuiCheckBoxCtrl", "CG_ApplyChangesCheck") + corner("GuiRadioCtrl", "AllRadio") +
           corner("GuiBitmapCtrl", "CG_portrait") + "};\n";
    gui += "new GuiControl(Chargen_ItemProps) {\n"
           "   profile = ChargenClearProfile; position = \"0 0\"; extent = \"800 600\";\n";
    gui += corner("GuiPopUpMenuCtrl", "CG_ItemPropsColorsCombo") +
           corner("GuiPopUpMenuCtrl", "CG_ItemPropsMetalsCombo");
    for (const char* field :
         {"Masterwork", "Hardened", "Lightened", "PoisonDmg", "PotionLvl", "PotionModType", "PotionModLvl",
          "PotionStrikes", "PoisonDuration", "Reinforced", "DRPenalty", "Tag", "AmmoCount", "AmmoID",
          "AmmoMetal", "Custom", "SerratedEdge", "SharpenedDmg", "SharpenedStrikes"})
        gui += corner("GuiTextEditCtrl", std::string("CG_ItemProps") + field);
    gui += "};\n";
    return gui;
}
} // namespace test
