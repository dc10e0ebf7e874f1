// The profiles of the GUI editor program test's screens.
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GeBackProfile) { modal = true; opaque = true; fillColor = "0 0 0 255"; border = 0; };
new GuiControlProfile(GeEditorProfile) { modal = true; canKeyFocus = true; border = 0; };
new GuiControlProfile(GeRulerProfile) { modal = true; border = 0; };
new GuiControlProfile(GeRedProfile) { modal = true; opaque = true; fillColor = "200 0 0 255"; border = 0; };
new GuiControlProfile(GeBlueProfile) { modal = true; opaque = true; fillColor = "0 0 200 255"; border = 0; };
