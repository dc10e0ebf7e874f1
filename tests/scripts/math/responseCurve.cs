// Response curves: sorted samples, clamped ends, duplicates refused.
%curve = new SimResponseCurve();
%curve.addPoint(0, 10);
%curve.addPoint(1, 20);
echo("middle ", %curve.getValue(0.5));
echo("below ", %curve.getValue(-1));
echo("above ", %curve.getValue(2));
%curve.addPoint(0, 10);
echo("still ", %curve.getValue(0));
%curve.addPoint(2, 100);
echo("first argument is the position ", %curve.getValue(2));
%curve.clear(1, 2, 3);
echo("cleared ", %curve.getValue(0));
%single = new SimResponseCurve();
%single.addPoint(5, 7);
echo("single ", %single.getValue(-100), " ", %single.getValue(100));
%curve.delete();
%single.delete();
