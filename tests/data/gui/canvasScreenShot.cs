// A canvas on the graphics adapter the program finds, showing opaque,
// bordered controls over the canvas clear colour; what it shows goes to
// "canvas.png" in the user folder.
$pref::Video::displayDevice = "D3D9";
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(ShotPanelProfile)
{
   opaque = true;
   fillColor = "0 128 255 255";
   border = 1;
   borderColor = "255 255 0 255";
};
new GuiControlProfile(ShotButtonProfile)
{
   opaque = true;
   fillColor = "32 160 64 255";
   border = 1;
   borderColor = "255 255 255 255";
};

new GuiCanvas(Canvas);
new GuiControl(ShotRoot)
{
   extent = "640 480";
   new GuiControl(ShotPanel)
   {
      profile = ShotPanelProfile;
      position = "100 100";
      extent = "200 100";
      new GuiControl(ShotButton)
      {
         profile = ShotButtonProfile;
         position = "20 20";
         extent = "80 40";
      };
   };
};
Canvas.setContent(ShotRoot);
echo("canvas extent " @ Canvas.getExtent());

// The canvas paints every frame; the first one takes the screenshot.
screenShot("canvas", "PNG");
schedule(2000, 0, quit);
