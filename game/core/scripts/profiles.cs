// The GUI profiles the canvas and the game view need.

new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GuiModelessDialogProfile);
