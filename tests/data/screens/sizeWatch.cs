// The values a run that changes the screen size by hand reads beside the
// watch's reports: the canvas's size and video mode, and in the options
// the chosen size, the full screen button and which of a few sizes the
// size list offers.

$sizeWatchProbes = "800 x 600\t1024 x 768\t1280 x 1024\t1600 x 1200\t1920 x 1080";

function watchValues()
{
   watchValue("canvas", Canvas.getExtent());
   watchValue("mode", Canvas.getVideoMode());
   if (isObject(OptionsDlg) && OptionsDlg.isAwake())
   {
      watchValue("size", OPT_resolution.getText());
      watchValue("fullscreen", OPT_fullscreen.getValue());
      %offered = "";
      for (%i = 0; %i < getFieldCount($sizeWatchProbes); %i++)
      {
         %size = getField($sizeWatchProbes, %i);
         if (OPT_resolution.findText(%size) != -1)
            %offered = %offered @ (%offered $= "" ? "" : ", ") @ %size;
      }
      watchValue("offered", %offered);
   }
}
