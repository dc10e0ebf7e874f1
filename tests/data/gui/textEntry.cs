// A text edit, a numeric edit and a slider on the canvas of the adapter the
// program finds. It says "ready" once a frame has been drawn, "focused" when
// the edit takes the focus, "typed=<text>" at every edit and "stepped=<text>"
// at every arrow release of the number. The slider's release (its command)
// reports the edit's text, the clipboard, the number and the slider's
// value, takes "entry.png" and quits.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(EntryProfile)
{
   canKeyFocus = true; modal = true; opaque = true; border = 0; fontSize = 24;
   fillColor = "0 0 80 255"; fillColorHL = "0 0 80 255";
   fontColor = "255 255 0 255"; fontColorHL = "255 255 0 255"; fontColorSEL = "0 0 80 255";
   cursorColor = "0 0 80 255";
};
new GuiControlProfile(ThumbProfile) { modal = true; fillColor = "255 0 0 255"; borderColor = "255 0 0 255"; };

new GuiCanvas(Canvas);
initRenderManager();
new GuiControl(EntryRoot)
{
   extent = "800 600";
   new GuiTextEditCtrl(Entry) { profile = EntryProfile; position = "20 20"; extent = "400 40";
      command = "echo(\"typed=\" @ Entry.getText());"; };
   new GuiTextEditSliderCtrl(Number) { profile = EntryProfile; position = "20 100"; extent = "140 40";
      range = "0 10"; increment = 1; text = "3"; altCommand = "echo(\"stepped=\" @ Number.getText());"; };
   new GuiSliderCtrl(Slider) { profile = ThumbProfile; position = "20 200"; extent = "400 30"; range = "0 1";
      value = 0; ticks = 0; command = "schedule(300, 0, report);"; };
};
Canvas.setContent(EntryRoot);

function Entry::onGainFirstResponder(%this) { echo("focused"); }

function report()
{
   echo("text=" @ Entry.getText());
   echo("clipboard=" @ getClipboard());
   echo("number=" @ Number.getText());
   echo("slider=" @ Slider.getValue());
   takeShot("entry", "");
}
function sayReady() { echo("ready"); }
schedule(800, 0, sayReady);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
