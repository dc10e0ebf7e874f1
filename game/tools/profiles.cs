// The level editor's look: its panels, views, menu bar and status line, and
// the profiles the property inspector and the editors' own controls look up
// by name. Light text on dark grey, so the level's colours stand out.

new GuiControlProfile(EditorBackProfile : GuiDefaultProfile) { opaque = true; fillColor = "32 32 34 255";
   border = 0; };
new GuiControlProfile(EditorPanelProfile : GuiDefaultProfile) { opaque = true; fillColor = "44 44 48 255";
   border = 1; borderColor = "70 70 76 255"; };
new GuiControlProfile(EditorTextProfile : GuiDefaultProfile) { modal = false; fontSize = 14;
   fontColor = "220 220 220 255"; };
new GuiControlProfile(EditorHeadingProfile : EditorTextProfile) { fontColor = "160 190 255 255"; };
// A refusal or a failure in the status line: red.
new GuiControlProfile(EditorErrorTextProfile : EditorTextProfile) { fontColor = "255 90 80 255"; };
// The 3D views take the keyboard, so that the right button can steer their
// camera and the editors' keys reach them.
new GuiControlProfile(EditorViewProfile : GuiDefaultProfile) { modal = true; canKeyFocus = true; fontSize = 14;
   fontColor = "255 255 255 255"; };
// Its drop-down lists take the keys while they are open (Escape closes one);
// the choice in force is ticked.
new GuiControlProfile(EditorMenuBarProfile : GuiDefaultProfile) { modal = true; canKeyFocus = true; opaque = true; border = 0;
   fontSize = 14; fillColor = "56 56 62 255"; fillColorHL = "90 110 150 255"; borderColor = "56 56 62 255";
   borderColorHL = "200 200 200 255"; fontColor = "230 230 230 255"; fontColorHL = "255 255 255 255";
   fontColorNA = "120 120 120 255"; bitmap = "tools/gui/images/menuCheck"; };
new GuiControlProfile(EditorScrollProfile : GuiDefaultProfile) { opaque = true; border = 1;
   fillColor = "28 28 30 255"; borderColor = "70 70 76 255"; bitmap = "tools/gui/images/scrollBar"; };
// The creator tree draws its groups and items in dark red and blue: on light
// grey.
new GuiControlProfile(EditorListScrollProfile : EditorScrollProfile) { fillColor = "214 214 218 255"; };
new GuiControlProfile(EditorTreeProfile : GuiDefaultProfile) { modal = true; opaque = false; fontSize = 14;
   fillColor = "240 240 240 255"; fontColor = "30 30 30 255"; fontColorHL = "20 60 200 255";
   fontColorSEL = "255 255 255 255"; fillColorHL = "190 200 230 255"; fillColorSEL = "80 100 150 255"; };
// The creator's rows are 11 pixels high: its names in a font that fits.
new GuiControlProfile(EditorCreatorProfile : EditorTreeProfile) { fontSize = 11; };
// A tree view draws its lines and buttons from its profile's pictures.
new GuiControlProfile(EditorTreeViewProfile : EditorTreeProfile) { bitmap = "tools/gui/images/treeView"; };
// The terrain tools' panel: dark names and the sliders' lines on light grey.
new GuiControlProfile(EditorToolPanelProfile : GuiDefaultProfile) { opaque = true; border = 1;
   fillColor = "214 214 218 255"; borderColor = "70 70 76 255"; };
new GuiControlProfile(EditorToolTextProfile : GuiDefaultProfile) { modal = false; fontSize = 14;
   fontColor = "30 30 30 255"; };
new GuiControlProfile(EditorSliderProfile : GuiDefaultProfile) { modal = true; fontSize = 11;
   fontColor = "30 30 30 255"; fillColor = "170 175 190 255"; fillColorHL = "190 200 230 255";
   borderColor = "90 90 100 255"; };
// The list of the level's objects takes the keys: its arrows walk it, and a
// name is typed over a row's.
new GuiControlProfile(EditorObjectTreeProfile : EditorTreeViewProfile) { canKeyFocus = true; opaque = true;
   cursorColor = "0 0 0 255"; };
new GuiControlProfile(EditorButtonProfile : GuiDefaultProfile) { opaque = true; border = 1; fontSize = 14;
   justify = "center"; fillColor = "70 70 78 255"; fillColorHL = "95 100 120 255"; fillColorNA = "50 50 54 255";
   fontColor = "230 230 230 255"; borderColor = "100 100 110 255"; };
// Under a dialog the editor takes no clicks.
new GuiControlProfile(EditorDialogBackProfile : GuiDefaultProfile) { opaque = false; border = 0; modal = true; };
new GuiControlProfile(EditorWindowProfile : EditorPanelProfile) { fontSize = 14; fontColor = "230 230 230 255";
   border = 1; borderColor = "120 120 130 255"; };

// Looked up by name by the controls the editors and the inspector make.
new GuiControlProfile(GuiTransparentProfile : GuiDefaultProfile) { opaque = false; border = 0; modal = false; };
new GuiControlProfile(GuiScrollProfile : EditorScrollProfile) {};
new GuiControlProfile(GuiButtonProfile : EditorButtonProfile) {};
new GuiControlProfile(GuiPopUpMenuProfile : GuiDefaultProfile) { modal = true; canKeyFocus = true; opaque = true;
   border = 1; fontSize = 14; textOffset = "4 2"; fillColor = "60 60 66 255"; fillColorHL = "90 110 150 255";
   fillColorSEL = "80 100 150 255"; fontColor = "230 230 230 255"; fontColorHL = "255 255 255 255";
   fontColorSEL = "255 255 255 255"; borderColor = "100 100 110 255"; };

// The property inspector: its groups roll out under a caption, each row a
// field name and its editor, the value text in warm yellow.
new GuiControlProfile(GuiInspectorStackProfile : GuiDefaultProfile) { modal = true; opaque = false; border = 0; };
new GuiControlProfile(GuiInspectorGroupProfile : GuiDefaultProfile) { modal = true; opaque = false; border = 0;
   fontSize = 14; fontColor = "160 190 255 255"; };
new GuiControlProfile(GuiInspectorRolloutProfile0 : GuiInspectorGroupProfile) { opaque = true;
   fillColor = "54 56 66 255"; };
new GuiControlProfile(GuiInspectorFieldProfile : GuiDefaultProfile) { modal = true; opaque = false; border = 0;
   fontSize = 14; fontColor = "200 200 200 255"; fontColorHL = "255 255 255 255"; fillColorHL = "60 70 100 255";
   borderColor = "70 70 76 255"; borderColorHL = "90 90 100 255"; };
new GuiControlProfile(GuiInspectorDynamicFieldProfile : GuiInspectorFieldProfile) {};
new GuiControlProfile(GuiInspectorTextEditProfile : GuiDefaultProfile) { modal = true; opaque = true; border = 0;
   fontSize = 14; canKeyFocus = true; fillColor = "28 28 30 255"; fillColorHL = "36 36 40 255";
   fontColor = "255 210 120 255"; fontColorHL = "255 230 160 255"; fontColorSEL = "20 20 20 255";
   fillColorSEL = "255 210 120 255"; cursorColor = "255 255 255 255"; };
new GuiControlProfile(GuiInspectorTextEditRightProfile : GuiInspectorTextEditProfile) { justify = "right"; };
new GuiControlProfile(GuiInspectorMultiFieldProfile : GuiInspectorTextEditProfile) {};
new GuiControlProfile(GuiInspectorMultiFieldDifferentProfile : GuiInspectorTextEditProfile) {
   fontColor = "255 140 120 255"; };
new GuiControlProfile(GuiInspectorButtonProfile : EditorButtonProfile) {};
new GuiControlProfile(GuiInspectorSwatchButtonProfile : GuiDefaultProfile) { modal = true; border = 1;
   borderColor = "120 120 130 255"; };
new GuiControlProfile(GuiInspectorBitMaskArrayProfile : EditorButtonProfile) {};
// The check box of a true-or-false row: its six states side by side.
new GuiControlProfile(InspectorTypeCheckboxProfile : GuiDefaultProfile) { modal = true; fontSize = 14;
   fontColor = "220 220 220 255"; bitmap = "tools/gui/images/checkBox"; };
