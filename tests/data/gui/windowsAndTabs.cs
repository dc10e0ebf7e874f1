// Two skinned windows, a tab book of three coloured pages and a swatch that
// a press picks up in a drag-and-drop carrier, on the canvas of the
// graphics adapter the program finds. The callbacks echo what happened;
// "touching.png" is taken after the second tab was chosen and
// "minimised.png" after the minimise, which ends the run.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
$pref::Video::mode = "800 600 false 32 60 0";
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(WtRootProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(WtWindowProfile)
{
   modal = true; bitmap = "window"; hasBitmapArray = true; textOffset = "6 2"; justify = "left";
   fillColor = "220 220 220 255"; fontColor = "0 0 0 255"; border = 0;
};
new GuiControlProfile(WtBookProfile) { modal = true; opaque = false; border = 0; fillColor = "90 90 90 255"; };
new GuiControlProfile(WtRedPage) { modal = true; opaque = true; fillColor = "200 0 0 255"; border = 0; };
new GuiControlProfile(WtGreenPage) { modal = true; opaque = true; fillColor = "0 160 0 255"; border = 0; };
new GuiControlProfile(WtBluePage) { modal = true; opaque = true; fillColor = "0 0 200 255"; border = 0; };
new GuiControlProfile(GuiInspectorSwatchButtonProfile) { modal = true; borderColor = "0 0 0 255"; };

$wtReady = 0;
function GuiWindowCtrl::onWindowPosChanged(%this)
{
   echo("onWindowPosChanged " @ %this.getName() @ " " @ %this.position);
}
function GuiWindowCtrl::onMinimize(%this)
{
   echo("onMinimize " @ %this.getName() @ " " @ %this.position @ " " @ %this.extent);
   schedule(500, 0, shoot, "minimised", true);
}
function GuiWindowCtrl::onControlDropped(%this, %payload, %point)
{
   echo("onControlDropped " @ %this.getName() @ " " @ %payload.getName());
   echo("extent WinB " @ WinB.extent);
}
function WtBook::onTabSelected(%this, %text, %index)
{
   if (!$wtReady)
      return;
   echo("onTabSelected " @ %index);
   schedule(500, 0, shoot, "touching", false);
}
function SwatchGrab::onMouseDown(%this, %modifier, %point, %clicks)
{
   %carrier = new GuiDragAndDropControl(WtCarrier)
   {
      position = SwatchBtn.position; extent = "40 40"; deleteOnMouseUp = true;
      new GuiSwatchButtonCtrl(CarriedSwatch) { extent = "40 40"; color = "1 0.5 0 1"; };
   };
   WinRoot.add(%carrier);
   %carrier.startDragging(getWord(%point, 0) - getWord(SwatchBtn.position, 0),
                          getWord(%point, 1) - getWord(SwatchBtn.position, 1));
   echo("picked up");
}
function shoot(%name, %last)
{
   if (%last)
      return takeShot(%name, "");
   screenShot(%name, "PNG");
   echo("shot " @ %name);
}

new GuiCanvas(Canvas);
new GuiControl(WinRoot)
{
   profile = WtRootProfile; extent = "800 600";
   new GuiTabBookCtrl(WtBook)
   {
      profile = WtBookProfile; position = "50 300"; extent = "400 250";
      new GuiTabPageCtrl() { profile = WtRedPage; text = ""; fitBook = true; };
      new GuiTabPageCtrl() { profile = WtGreenPage; text = ""; fitBook = true; };
      new GuiTabPageCtrl() { profile = WtBluePage; text = ""; fitBook = true; };
   };
   new GuiSwatchButtonCtrl(SwatchBtn) { position = "500 350"; extent = "40 40"; color = "1 0.5 0 1"; };
   new GuiMouseEventCtrl(SwatchGrab) { position = "500 350"; extent = "40 40"; };
   new GuiWindowCtrl(WinA) { profile = WtWindowProfile; text = "A"; position = "50 50"; extent = "200 150"; };
   new GuiWindowCtrl(WinB) { profile = WtWindowProfile; text = "B"; position = "400 50"; extent = "200 150"; };
};
Canvas.setContent(WinRoot);
$wtReady = 1;
echo("ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
