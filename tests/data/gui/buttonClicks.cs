// Shows the buttons of "buttons.gui" on the canvas of the graphics adapter
// the program finds. Each click echoes the button and the bound variables;
// the click on the swatch, the last one, takes a screenshot ("buttons.png"
// in the user folder) and ends the run.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GuiInspectorSwatchButtonProfile) { modal = true; borderColor = "0 0 0 255"; };
new GuiControlProfile(BtnPanelProfile) { modal = true; opaque = true; fillColor = "30 30 60 255"; border = 0; };
new GuiControlProfile(BtnRestProfile) { modal = true; opaque = true; fillColor = "200 200 200 255"; border = 0; };
new GuiControlProfile(BtnProfile)
{
   modal = true; border = 1; borderThickness = 1; fillColor = "0 128 0 255"; fillColorHL = "0 160 0 255";
   borderColor = "255 255 255 255"; fontColorSEL = "255 255 0 255"; fontColorHL = "0 255 255 255";
};
new GuiControlProfile(BtnCheckProfile) { modal = true; bitmap = "checks"; };
new GuiControlProfile(BtnRadioProfile) { modal = true; bitmap = "radios"; };

$tog = 0; $chk = 0; $r1 = 0; $r2 = 0;
function GuiButtonBaseCtrl::onClick(%this)
{
   echo("onClick " @ %this.getName() @ " tog=" @ $tog @ " chk=" @ $chk @ " r1=" @ $r1 @ " r2=" @ $r2);
}
function SwatchBtn::onClick(%this)
{
   echo("onClick SwatchBtn");
   echo("layout " @ BtnPanel.getExtent() @ " " @ BtnRest.getPosition() @ " " @ BtnRest.getExtent());
   schedule(500, 0, shoot);
}
function shoot()
{
   takeShot("buttons", "");
}

new GuiCanvas(Canvas);
exec("buttons.gui");
Canvas.setContent(BtnRoot);
echo("ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
