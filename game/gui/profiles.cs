// The look of the game's screens: the faces, colours and skins their
// controls share, and the mouse cursors. Every screen file names these.

// The engine made an empty default profile; every profile made after this
// copies its face and colours, so the screens only name what differs.
GuiDefaultProfile.fontType = "Liberation Sans";
GuiDefaultProfile.fontSize = 16;
GuiDefaultProfile.fontColor = "230 220 200 255";
GuiDefaultProfile.fontColorHL = "255 240 190 255";
GuiDefaultProfile.fontColorNA = "140 130 120 255";
GuiDefaultProfile.fontColorSEL = "255 255 255 255";
GuiDefaultProfile.fillColor = "40 34 28 255";
GuiDefaultProfile.fillColorHL = "70 60 46 255";
GuiDefaultProfile.fillColorNA = "30 28 26 255";
GuiDefaultProfile.fillColorSEL = "90 70 40 255";
GuiDefaultProfile.borderColor = "120 100 70 255";
GuiDefaultProfile.borderColorHL = "170 140 90 255";
GuiDefaultProfile.borderColorNA = "80 70 60 255";
GuiDefaultProfile.cursorColor = "255 255 255 255";
GuiDefaultProfile.border = 0;
GuiDefaultProfile.opaque = false;
GuiDefaultProfile.modal = true;

// The engine made the tooltips' profile before the defaults above: it gets
// the game's face and colours here, or a tooltip shows as a bare box.
GuiTooltipProfile.fontType = "Liberation Sans";
GuiTooltipProfile.fontSize = 14;
GuiTooltipProfile.fontColor = "230 220 200 255";
GuiTooltipProfile.fillColor = "16 14 12 235";
GuiTooltipProfile.borderColor = "150 126 90 255";
GuiTooltipProfile.border = 1;
GuiTooltipProfile.opaque = true;

// A screen's back: a dark panel.
new GuiControlProfile(QvPanelProfile) { opaque = true; fillColor = "36 30 24 255"; border = 1; };
// Nothing drawn: a layer that only holds other controls.
new GuiControlProfile(QvClearProfile) { opaque = false; border = 0; };
// A layer the mouse passes through to the play view below.
new GuiControlProfile(QvPassProfile) { opaque = false; border = 0; modal = false; };
new GuiControlProfile(QvBlackProfile) { opaque = true; fillColor = "0 0 0 255"; border = 0; };
new GuiControlProfile(QvTextProfile) { modal = false; };
new GuiControlProfile(QvTitleProfile) { modal = false; fontType = "Liberation Serif"; fontSize = 28;
   fontColor = "240 210 150 255"; };
new GuiControlProfile(QvHeadingProfile) { modal = false; fontType = "Liberation Serif"; fontSize = 20;
   fontColor = "240 210 150 255"; };
new GuiControlProfile(QvHintProfile) { modal = false; fontColor = "255 120 90 255"; };
new GuiControlProfile(QvValueProfile) { modal = false; justify = "center"; };
new GuiControlProfile(QvButtonProfile) { opaque = true; border = 1; justify = "center";
   fillColor = "90 74 56 255"; fillColorHL = "130 106 74 255"; fillColorNA = "50 44 40 255"; };
new GuiControlProfile(QvSmallButtonProfile : QvButtonProfile) { fontSize = 14; };
new GuiControlProfile(QvFieldProfile) { opaque = true; border = 1; canKeyFocus = true; tab = true;
   fillColor = "20 18 16 255"; fillColorHL = "30 26 22 255"; };
new GuiControlProfile(QvListProfile) { opaque = true; border = 1; fillColor = "24 20 16 255";
   fontColorSEL = "255 240 190 255"; fillColorSEL = "90 70 40 255"; };
new GuiControlProfile(QvScrollProfile) { opaque = true; border = 1; fillColor = "24 20 16 255"; };
new GuiControlProfile(QvPortraitProfile) { opaque = false; border = 1; };
new GuiControlProfile(QvSlotProfile) { opaque = true; border = 1; fillColor = "28 24 20 255"; };
// The hand slots of the main panel: the attack's name and its cost share
// the top line, in a smaller face.
new GuiControlProfile(QvHandSlotProfile : QvSlotProfile) { fontSize = 12; };
// The hit point and action point bars fill in colours of their own, so a
// full bar reads as full against the panel.
new GuiControlProfile(QvHitPointsBarProfile) { opaque = true; border = 1; fillColor = "170 40 32 255";
   borderColor = "120 100 70 255"; };
new GuiControlProfile(QvActionPointsBarProfile) { opaque = true; border = 1; fillColor = "200 170 60 255";
   borderColor = "120 100 70 255"; };
new GuiControlProfile(QvTooltipProfile) { opaque = true; border = 1; modal = false; fillColor = "16 14 12 230";
   fontSize = 14; };
new GuiControlProfile(QvMenuItemProfile) { opaque = true; border = 0; fontSize = 14;
   fillColor = "30 26 22 240"; fillColorHL = "90 70 40 255"; };
// The box of the pop-up list menu, lighter than the panels it opens over.
new GuiControlProfile(QvMenuProfile) { opaque = true; border = 1; fillColor = "58 48 36 248";
   borderColor = "150 126 90 255"; };
// The pop-up list menu's entries (a face of their own: the menu is sized
// by their text) and their action-point costs.
new GuiControlProfile(QvMenuEntryProfile) { modal = true; border = 0; fontType = "Liberation Sans"; fontSize = 15;
   fontColors[0] = "230 220 200 255"; fontColors[1] = "255 220 120 255"; };
new GuiControlProfile(QvMenuCostProfile) { modal = false; border = 0; fontSize = 15; justify = "right";
   fontColors[0] = "255 220 120 255"; };

// The denser rows of the character sheet and the workshops: labels, centred
// values and the small square buttons beside them.
new GuiControlProfile(QvSmallTextProfile) { modal = false; fontSize = 14; };
// A label the mouse explains: it takes the mouse and lights up under it.
new GuiControlProfile(QvHoverLabelProfile) { modal = true; fontColorHL = "255 240 190 255"; };
new GuiControlProfile(QvSmallValueProfile) { modal = true; fontSize = 14; justify = "center"; };
new GuiControlProfile(QvTinyButtonProfile : QvButtonProfile) { fontSize = 13; };
new GuiControlProfile(QvTabProfile) { opaque = true; border = 1; fontSize = 13; fillColor = "44 36 28 255";
   fillColorHL = "70 60 46 255"; fillColorNA = "30 28 26 255"; fontColorNA = "100 92 84 255"; };
new GuiControlProfile(QvTabPageProfile) { opaque = false; border = 0; };
// The text inside a hint box, which draws the frame itself.
new GuiControlProfile(QvHintTextProfile) { opaque = false; border = 0; modal = false; fontSize = 14; };
// The engine's tooltips take the hint boxes' look.
GuiTooltipProfile.opaque = true;
GuiTooltipProfile.border = 1;
GuiTooltipProfile.fillColor = "16 14 12 230";
GuiTooltipProfile.borderColor = "120 100 70 255";
GuiTooltipProfile.fontType = "Liberation Sans";
GuiTooltipProfile.fontSize = 14;
GuiTooltipProfile.fontColor = "230 220 200 255";
// A bar of what is left: hit points, the AI panel's measures.
new GuiControlProfile(QvHealthBarProfile) { opaque = true; border = 1; fillColor = "170 40 30 255"; };
// Texts whose first character picks their colour: 1 enough, 2 too much
// (what a rest heals), 7 short (a material the party lacks).
new GuiControlProfile(QvHealedProfile) { modal = false; justify = "center"; fontColors[0] = "120 220 120 255";
   fontColors[1] = "240 80 60 255"; };
new GuiControlProfile(QvCostProfile) { modal = false; fontColors[0] = "120 220 120 255";
   fontColors[6] = "240 80 60 255"; };
// The crafting bench's material buttons show the material's picture and
// the amounts needed and held.
new GuiControlProfile(QvMaterialButtonProfile : QvSmallButtonProfile) { fontSize = 13; justify = "right"; };

// The play view draws names and hints over the world in its text colours:
// 4 the party, 5 the others, 6 a foe.
new GuiControlProfile(QvPlayViewProfile) { opaque = false; border = 0; fontSize = 14;
   fontColors[4] = "120 220 120 255"; fontColors[5] = "230 220 200 255"; fontColors[6] = "240 80 60 255"; };

// The item lists of the inventory, loot and save/load screens, and the
// save list's groups, as the screens' code looks them up.
new GuiControlProfile(QvItemListProfile) { opaque = true; border = 1; fontSize = 14; fillColor = "24 20 16 255";
   fillColorHL = "60 50 36 255"; fillColorSEL = "90 70 40 255"; };
// A save group's name stands clear of the list's edge.
new GuiControlProfile(QvRolloutProfile) { opaque = true; border = 1; fontType = "Liberation Serif";
   fillColor = "44 36 28 255"; textOffset = "10 2"; };
$IS_items_profile = "QvItemListProfile";
$LS_items_profile = "QvItemListProfile";
$SL_items_profile = "QvItemListProfile";
$SL_rollouts_profile = "QvRolloutProfile";

// The cursor of an item being dragged; the kinds' cursors are made first.
new GuiCursor(QelInvCursor) { bitmapName = "art/gui/cursors/interact.png"; hotSpot = "16 16"; };
// The window manager takes it for every drag from here on.
apmsInitInvCursor();
loadCursors();
