// Controls take their profile from the creation block, else from their class
// name, else the default; layout fields read back by name.
new GuiControlProfile(GuiDefaultProfile) { fontSize = 12; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GoldenPanelProfile) { border = 3; };

%panel = new GuiControl(GoldenPanel) {
   profile = "GoldenPanelProfile";
   position = "10 20";
   extent = "1 1";
   horizSizing = "center";
   vertSizing = "relative";
   new GuiControl(GoldenInner) { visible = "false"; active = "0"; isContainer = "0"; };
};
echo("panel profile " @ %panel.profile @ " border " @ %panel.profile.border);
echo("panel layout " @ %panel.position @ " / " @ %panel.extent @ " / " @ %panel.horizSizing @ " " @ %panel.vertSizing);
echo("inner profile " @ GoldenInner.profile @ " tooltip " @ GoldenInner.tooltipProfile);
echo("inner state " @ GoldenInner.visible @ " " @ GoldenInner.active @ " " @ GoldenInner.isContainer);
echo("inherited size " @ GoldenPanelProfile.fontSize);
%panel.horizSizing = "nonsense";
echo("unknown sizing " @ %panel.horizSizing);
%panel.profile = "NoSuchGoldenProfile";
echo("kept profile " @ %panel.profile);
%panel.profile = "GoldenInner";
echo("kept for a control " @ %panel.profile);
GoldenPanelProfile.delete();
echo("after delete " @ %panel.profile);
%panel.delete();
echo("inner gone " @ isObject(GoldenInner));
