// A player's post effect: the screen, one opaque colour, inverted at the end
// of every frame; a screenshot after a few frames shows the inverted colour.
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GuiModelessDialogProfile);
new GuiControlProfile(InvertFillProfile) { opaque = true; fillColor = "200 40 10 255"; };
new GuiCanvas(Canvas);
new GuiControl(InvertScreen) { profile = InvertFillProfile; position = "0 0"; extent = Canvas.getExtent(); };
Canvas.setContent(InvertScreen);
Canvas.showWindow();

new ShaderData(InvertShader)
{
   DXVertexShaderFile = "invertV.hlsl";
   DXPixelShaderFile = "invertP.hlsl";
   pixVersion = 2.0;
   samplerNames[0] = "$backBuffer";
};

function InvertFx::onEnabled(%this)
{
   return true;
}

new PostEffect(InvertFx)
{
   shader = InvertShader;
   renderTime = "PFXEndOfFrame";
   texture[0] = "$backBuffer";
   isEnabled = true;
};
new PostEffect(SilentFx)
{
   shader = InvertShader;
   renderTime = "PFXEndOfFrame";
   texture[0] = "$backBuffer";
   isEnabled = true;
};
new PostEffect(BogusTimeFx) { renderTime = "Bogus"; };
new PostEffect(NumberTimeFx) { renderTime = 7; };
new PostEffect(MissingTexFx) { texture[0] = "nowhere.png"; };
new PostEffect(NoTargetFx) { shader = InvertShader; texture[0] = "#noSuchTarget"; };

echo("InvertFx enabled " @ InvertFx.isEnabled());
echo("SilentFx enabled " @ SilentFx.isEnabled());
echo("PFXSet holds " @ PFXSet.getCount());
echo("toggle " @ SilentFx.toggle());
InvertFx.setShaderConst("$notInTheShader", "1 2 3 4");
InvertFx.setShaderMacro("UNUSED_MACRO", "1");
InvertFx.removeShaderMacro("UNUSED_MACRO");
dumpRandomNormalMap();
PfxVis::open(InvertFx);
echo("visualised windows " @ PfxVisContent.getCount());
PfxVis::open(PFXSet);


// The screenshot is asked for until it is there: the first frames may come
// late. It lands in the user folder, run here as "user/".
$invertShotFile = "user/inverted.png";
$invertTries = 0;
function takeShot()
{
   if (isFile($invertShotFile) || $invertTries > 40)
   {
      echo("disassembly " @ InvertFx.dumpShaderDisassembly());
      quit();
      return;
   }
   $invertTries++;
   screenShot("inverted", "PNG");
   schedule(250, 0, takeShot);
}
schedule(500, 0, takeShot);
