// Loads "curveEditors.gui". It says "ready" once drawn, "filter=<values>"
// when a drag on the filter curve ends, and for the particle graph's new
// point "onPlotPointAdded=<plot> <x y> <index>"; then it adds ten bars to
// the graph, takes "curves.png" a moment later and quits.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; fontColor = "0 0 0 255"; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(CurvePlainProfile) { modal = true; opaque = false; border = 0; };
new GuiControlProfile(CurveGraphProfile) { modal = true; opaque = true; border = 0;
   fillColor = "0 0 0 255"; };

new GuiCanvas(Canvas);
initRenderManager();
exec("curveEditors.gui");
Canvas.setContent(CurveRoot);

function reportFilter() { echo("filter=" @ CurveFilter.getValue()); }
function CurveParticles::onPlotPointAdded(%this, %plot, %point, %index)
{
   echo("onPlotPointAdded=" @ %plot @ " " @ %point @ " " @ %index);
   CurveGraph.setGraphType(0, "bar");
   for (%i = 0; %i < 10; %i++)
      CurveGraph.addDatum(0, 50);
   schedule(1000, 0, shootCurves);
}
function shootCurves()
{
   takeShot("curves", "");
}
function sayReady() { echo("ready"); }
schedule(800, 0, sayReady);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
