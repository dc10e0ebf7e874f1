// A render format token and the state bins naming it, as a script sets
// them up, and what their fields and methods answer.
new RenderFormatToken(FormatTokenRun)
{
   enabled = "false";
   format = "GFXFormatR8G8B8A8";
   depthFormat = "GFXFormatD24S8";
   aaLevel = 0;
};
echo("format " @ FormatTokenRun.format @ " " @ FormatTokenRun.depthFormat @ " " @ FormatTokenRun.aaLevel);
echo("enabled " @ FormatTokenRun.enabled);
FormatTokenRun.enable();
echo("enable " @ FormatTokenRun.enabled);
FormatTokenRun.toggle();
echo("toggle " @ FormatTokenRun.enabled);
FormatTokenRun.toggle();
echo("toggle again " @ FormatTokenRun.enabled);
FormatTokenRun.disable();
echo("disable " @ FormatTokenRun.enabled);
FormatTokenRun.enabled = "TRUE";
echo("TRUE " @ FormatTokenRun.enabled);
FormatTokenRun.enabled = "yes";
echo("yes " @ FormatTokenRun.enabled);

%on = new RenderPassStateBin() { renderOrder = 0.5; };
echo("no token " @ %on.stateToken);
%on.stateToken = FormatTokenRun;
echo("token " @ (%on.stateToken == FormatTokenRun.getId()));
%on.stateToken = %on;
echo("not a token " @ %on.stateToken);
%on.stateToken = FormatTokenRun;
FormatTokenRun.delete();
echo("deleted " @ %on.stateToken);
%on.delete();

%base = new RenderPassStateToken();
%base.toggle();
echo("base " @ %base.enabled);
%base.delete();
echo("done");
