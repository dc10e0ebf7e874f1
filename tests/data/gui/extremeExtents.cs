// A GUI file of controls at the ends of the 32-bit range, shown on the
// canvas of the graphics adapter the program finds for a few frames.
$pref::Video::displayDevice = "D3D9";
new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = "0 0 255 255"; border = 4; };
new GuiControlProfile(GuiTooltipProfile);
new GuiCanvas(Canvas);
exec("extreme.gui");
Canvas.setContent(ExtremeRoot);
echo("root extent " @ ExtremeRoot.getExtent());
echo("far position " @ ExtremeFar.getPosition());
screenShot("extreme", "PNG");
schedule(1000, 0, quit);
