// Array elements made by a computed index are found by number, by name and by
// engine lookups, and are listed, exported and removed like any variable.
// (A constant index would name the element when the code loads.)
%one = 1;
%two = 2;
$lzArr[%one] = "one";
$LZARR[%two] = 2.5;
echo("by number [", $lzarr[%one], "] [", $lzArr[%two], "]");
echo("by engine [", getVariable("$LZARR1"), "] [", getVariable("lzarr2"), "]");
$lzArr[%two + 1] = "three";
$LzArr[%two + 2] = "four";
echo("interned [", getVariable("$LZARR3"), "]");
export("$lzArr*");
$lzArr[%two + 3] = "five";
deleteVariables("$lzArr4*");
echo("deleted [", $lzArr[%two + 2], "] kept [", $lzArr[%two + 3], "] [", $lzArr[%one + 2], "]");
$lzArr[%two * 3] = "six";
echo("defined ", isDefined("$LZARR6"), " ", isDefined("$lzArr7"));
export("$lzArr*");
