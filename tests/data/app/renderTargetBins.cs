// The pre-pass, particle, glow and imposter bins in the scene's diffuse pass of a
// program with a canvas on the graphics adapter it finds; after a few
// frames the imposter counters are read and the program quits.
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);

new RenderPassManager(DiffuseRenderPassManager);
DiffuseRenderPassManager.addManager(new RenderPrePassMgr());
DiffuseRenderPassManager.addManager(new RenderParticleMgr());
DiffuseRenderPassManager.addManager(new RenderGlowMgr());
DiffuseRenderPassManager.addManager(new RenderImposterMgr());
for (%i = 0; %i < DiffuseRenderPassManager.getManagerCount(); %i++)
{
   %bin = DiffuseRenderPassManager.getManager(%i);
   echo("bin " @ %bin.getClassName() @ " " @ %bin.binType @ " " @ %bin.renderOrder);
}

new GuiCanvas(Canvas);
new GuiControl(BinsRoot) { extent = "640 480"; };
Canvas.setContent(BinsRoot);

function reportImposters()
{
   echo("imposters rendered " @ $ImposterStats::rendered);
   echo("imposters batches " @ $ImposterStats::batches);
   echo("imposters drawCalls " @ $ImposterStats::drawCalls);
   echo("imposters polyCount " @ $ImposterStats::polyCount);
   echo("imposters rtChanges " @ $ImposterStats::rtChanges);
   DiffuseRenderPassManager.delete();
   echo("done");
   quit();
}
schedule(1000, 0, reportImposters);
