// The console (its log in a scroll control beside the input line, and an
// expression text of $count), a decoy over a button, a colour picker in
// HorizColor and a gradient, on the canvas of the adapter the program finds.
// It says "ready" once a frame has been drawn, "focused" when the input line
// takes the focus, "entered=<line>" for each line entered, "onClick" when
// the button clicks, "pick=<x> <y> <colour>" after each read-back of the
// picker and, a moment after the gradient's press, "stops=<count>" and
// "stop=<colour>" of the new stop; then it takes "editors.png" and quits.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GuiInspectorSwatchButtonProfile) { modal = true; border = 0; };
new GuiControlProfile(EdProfile)
{
   canKeyFocus = true; modal = true; opaque = true; border = 0; fontSize = 20;
   fillColor = "0 0 80 255"; fillColorHL = "0 0 80 255";
   fontColor = "255 255 0 255"; fontColorHL = "255 255 0 255"; fontColorSEL = "0 0 80 255";
   cursorColor = "0 0 80 255";
};
new GuiControlProfile(EdPlainProfile) { modal = true; opaque = false; border = 0; fontSize = 20;
   fontColor = "255 255 0 255"; };
new GuiControlProfile(EdButtonProfile) { modal = true; opaque = true; border = 0; fillColor = "0 120 0 255";
   fillColorHL = "0 120 0 255"; fontColor = "255 255 255 255"; };

$count = 42;
new GuiCanvas(Canvas);
initRenderManager();
new GuiControl(EdRoot)
{
   profile = EdPlainProfile; extent = "800 600";
   new GuiScrollCtrl(EdScroll) { profile = EdProfile; position = "20 20"; extent = "400 220";
      hScrollBar = "alwaysOff"; vScrollBar = "alwaysOn";
      new GuiConsole(EdLog) { profile = EdProfile; position = "0 0"; extent = "380 220"; }; };
   new GuiConsoleEditCtrl(ConsoleEntry) { profile = EdProfile; position = "20 250"; extent = "400 30";
      altCommand = "ConsoleEntry::eval();"; maxLength = 255; historySize = 40; sinkAllKeyEvents = 1;
      useSiblingScroller = 1; };
   new GuiConsoleTextCtrl(EdCount) { profile = EdPlainProfile; position = "20 300"; extent = "10 10";
      expression = "$count"; };
   new GuiButtonCtrl(EdButton) { profile = EdButtonProfile; position = "450 20"; extent = "150 40";
      text = "Button"; };
   new GuiDecoyCtrl(EdDecoy) { profile = EdPlainProfile; position = "450 20"; extent = "150 40"; };
   new GuiColorPickerCtrl(EdPicker) { profile = EdPlainProfile; position = "450 100"; extent = "140 30";
      displayMode = "HorizColor"; actionOnMove = true; command = "reportPick();"; };
   new GuiControl(EdGradientFrame) { profile = EdPlainProfile; position = "450 180"; extent = "140 30";
      new GuiGradientCtrl(EdGradient) { profile = EdPlainProfile; position = "0 0"; extent = "140 30";
         command = "schedule(500, 0, reportStop);"; }; };
};
Canvas.setContent(EdRoot);

function ConsoleEntry::eval()
{
   %line = ConsoleEntry.getValue();
   echo("entered=" @ %line);
   eval(%line);
   ConsoleEntry.setValue("");
}
function ConsoleEntry::onGainFirstResponder(%this) { echo("focused"); }
function EdButton::onClick(%this) { echo("onClick"); }
function reportPick() { echo("pick=" @ EdPicker.getSelectorPos() @ " " @ EdPicker.getValue()); }
function reportStop()
{
   echo("stops=" @ EdGradient.getColorCount());
   echo("stop=" @ EdGradient.getColor(1));
   takeShot("editors", "");
}
function sayReady() { echo("ready"); }
schedule(800, 0, sayReady);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
