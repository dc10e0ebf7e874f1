// A tooltip, a control framed by a bitmap array with transparent
// separators and a red opaque panel drawn after both, on the canvas of the
// graphics adapter the program finds. Three frames go to "frame1.png" to
// "frame3.png" in the user folder: the panel follows the tooltip of the
// frame before and the frame's texture in its own.
$pref::Video::displayDevice = "D3D9";
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile)
{
   opaque = true;
   fillColor = "255 255 160 255";
   border = 1;
   borderColor = "0 0 0 255";
   fontColor = "0 0 0 255";
};
new GuiControlProfile(FramedProfile) { bitmap = "frame"; hasBitmapArray = true; border = -1; };
new GuiControlProfile(RedPanelProfile) { opaque = true; fillColor = "255 0 0 255"; border = 0; };

new GuiCanvas(Canvas);
new GuiControl(FillsRoot)
{
   extent = "800 600";
   new GuiControl(Tipped) { position = "20 20"; extent = "200 100"; tooltip = "A tooltip over the text"; hovertime = 0; };
   new GuiControl(Framed) { profile = FramedProfile; position = "250 20"; extent = "200 100"; };
   new GuiControl(RedPanel) { profile = RedPanelProfile; position = "100 300"; extent = "300 200"; };
};
Canvas.setContent(FillsRoot);
// The mouse comes to rest over the tipped control.
Canvas.cursorOn();
Canvas.cursorNudge(60, 60);
echo("mouse over " @ Canvas.getMouseControl().getName());
// A frame drawn now starts the tooltip's hover: the loop's own frames draw
// after each time step, and the first step may reach the first shot.
Canvas.repaint();

// One step of the frame loop advances time by at most 1024 ms, so shots
// further apart than that are taken in frames of their own, however slowly
// a loaded machine renders (a second request before the frame would replace
// the first).
function shoot(%n)
{
   screenShot("frame" @ %n, "PNG");
   if (%n < 3)
      schedule(1100, 0, shoot, %n + 1);
   else
      schedule(1100, 0, quit);
}
schedule(500, 0, shoot, 1);
