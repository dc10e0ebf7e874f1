// A label bound to $score, a progress bar bound to $load, a tab page with a
// button, a mouse relay region and the preview of a one-colour material, on
// the canvas of the adapter the program finds. Once both globals are set
// and a frame has been drawn it takes "controls.png" and says "ready"; the
// button's click and the region's press are echoed, and the press pushes
// a dialog that captures input and echoes each report.
// It runs in the game folder, whose core scripts make the render pass and
// the shaders the preview draws with.
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(ScoreProfile) { fontSize = 48; fontColor = "255 255 0 255"; border = 0; };
new GuiControlProfile(LoadProfile) { fillColor = "0 200 0 255"; border = 0; };
new GuiControlProfile(RegionProfile) { modal = true; opaque = true; fillColor = "90 90 90 255"; };
new GuiControlProfile(CaptureProfile) { modal = true; canKeyFocus = true; };
new Material(PreviewBlue) { diffuseColor[0] = "0 0 1 1"; emissive[0] = true; };

new GuiCanvas(Canvas);
initRenderManager();
new GuiControl(ControlsRoot)
{
   extent = "800 600";
   new GuiTextCtrl(ScoreLabel) { profile = ScoreProfile; position = "20 20"; extent = "400 60"; variable = "$score"; };
   new GuiProgressCtrl(LoadBar) { profile = LoadProfile; position = "20 100"; extent = "400 40"; variable = "$load"; };
   new GuiTabPageCtrl(ButtonPage)
   {
      position = "20 200";
      extent = "300 150";
      new GuiButtonCtrl(PageButton) { position = "20 20"; extent = "100 40"; text = "Go"; command = "echo(\"button clicked\");"; };
   };
   new GuiMouseEventCtrl(Region) { profile = RegionProfile; position = "400 200"; extent = "150 150"; };
   new GuiMaterialCtrl(Preview) { position = "600 400"; extent = "150 150"; materialName = "PreviewBlue"; };
};
Canvas.setContent(ControlsRoot);
$score = "WWW";
$load = 0.5;

function Region::onMouseDown(%this, %modifier, %point, %count)
{
   echo("onMouseDown " @ %point);
   if (!isObject(Capture))
   {
      Canvas.pushDialog(new GuiInputCtrl(Capture) { profile = CaptureProfile; extent = "800 600"; });
      echo("capturing");
   }
}

function Capture::onInputEvent(%this, %device, %action, %state)
{
   echo("onInputEvent " @ %device @ " [" @ %action @ "] " @ %state);
   if (%action $= "lshift")
      schedule(200, 0, quit);
}

function takeShot()
{
   screenShot("controls", "PNG");
   schedule(1100, 0, sayReady);
}
function sayReady() { echo("ready"); }
schedule(500, 0, takeShot);
// Never waits longer than this for the test.
schedule(60000, 0, quit);
