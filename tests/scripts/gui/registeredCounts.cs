// Registered argument counts: methods registered with the counts 0 and 0
// take any number, the others refuse a call outside their bounds and print
// their usage; the markup stripper is a plain function.
%slider = new GuiSliderCtrl(GoldenCountSlider) { range = "0 10"; };
%slider.setValue(4);
echo("slider at " @ %slider.getValue(1, 2));
%slider.setValue(6, false, 1);
echo("slider still at " @ %slider.getValue());

%lines = new MessageVector(GoldenCountLines);
%lines.pushBackLine("first", 1);
%lines.clear("extra", "arguments");
echo("lines after clear " @ %lines.getNumLines());

%tick = new GuiTickCtrl(GoldenCountTick);
%tick.setProcessTicks();
%tick.setProcessTicks(true, 1);

%fade = new GuiIdleCamFadeBitmapCtrl(GoldenCountFade);
%fade.fadeIn("extra");
%fade.fadeOut("extra", "arguments");
echo("fade took its extra arguments");

echo(StripMLControlChars("<font:Arial:24>How Now <color:c43c12>Brown <color:000000>Cow"));
%slider.delete();
%lines.delete();
%tick.delete();
%fade.delete();
