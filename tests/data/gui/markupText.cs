// A markup text with a bitmap and a link, a markup edit field under it.
// The link click and the typed text are echoed; once the edit holds "hi"
// the clipboard and the edit's text are echoed, a screenshot is taken
// ("markup.png" in the user folder) and the run ends.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(MLRootProfile) { modal = true; opaque = true; fillColor = "200 200 200 255"; border = 0; };
new GuiControlProfile(MLProfile)
{
   modal = true; opaque = true; fillColor = "255 255 255 255"; border = 0; canKeyFocus = true;
   fontType = "DejaVu Sans"; fontSize = 16; fontColor = "0 0 0 255"; fontColorLink = "255 0 0 255";
   fillColorHL = "0 0 255 255"; fontColorHL = "255 255 255 255"; cursorColor = "0 0 0 255";
};

function GuiMLTextCtrl::onURL(%this, %url)
{
   echo("onURL " @ %url);
}

new GuiCanvas(Canvas);
new GuiControl(MLRoot)
{
   profile = MLRootProfile; extent = "640 480";
   new GuiMLTextCtrl(MLView)
   {
      profile = MLProfile; position = "20 20"; extent = "400 40"; lineSpacing = 0;
      text = "<bitmap:pic.png>Press <a:help:intro>HELPLINKHELPLINK</a> now, and select these words.";
   };
   new GuiMLTextEditCtrl(MLEdit) { profile = MLProfile; position = "20 300"; extent = "400 40"; };
};
Canvas.setContent(MLRoot);

function waitForEdit()
{
   if (MLEdit.getText() $= "hi")
   {
      echo("clipboard " @ getClipboard());
      echo("edit " @ MLEdit.getText());
      echo("selection " @ MLView.getSelectionStart() SPC MLView.getSelectionEnd());
      schedule(500, 0, shoot);
      return;
   }
   schedule(200, 0, waitForEdit);
}
function shoot()
{
   takeShot("markup", "");
}
waitForEdit();
echo("ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
