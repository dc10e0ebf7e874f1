// Array elements indexed by locals of every kind: the element's name is the
// base joined with the index's text, so "01" and 1 name different elements,
// negative and fractional indices keep their sign and point, and a float of a
// million or more prints in exponent form. Several indices join with "_".
%one = 1;
%zeroOne = "01";
%minus = -3;
%half = 2.5;
%million = 1000000;
%millionFloat = %million + 0.5 - 0.5;
$ixArr[%one] = "one";
$ixArr[%zeroOne] = "zero-one";
$ixArr[%minus] = "minus";
$ixArr[%half] = "half";
$ixArr[%million] = "million";
$ixArr[%millionFloat] = "million as float";
echo("index texts [", %million, "] [", %millionFloat, "]");
echo("by name [", $ixArr1, "] [", $ixArr01, "] [", getVariable("$ixArr-3"), "] [",
     getVariable("$ixArr2.5"), "] [", getVariable("$ixArr1000000"), "] [", getVariable("$ixArr1e+06"), "]");
echo("by index [", $ixArr[%one], "] [", $ixArr[%zeroOne], "] [", $ixArr[%minus], "] [", $ixArr[%half],
     "] [", $ixArr[%million], "] [", $ixArr[%millionFloat], "]");
// Made, removed and made again while a loop reads them.
for (%i = 0; %i < 4; %i++)
{
   $ixLoop[%i] = %i * 10;
   if (%i == 2)
      deleteVariables("$ixLoop1");
   %seen = "";
   for (%j = 0; %j <= %i; %j++)
      %seen = %seen @ "[" @ $ixLoop[%j] @ "]";
   echo("turn ", %i, " ", %seen);
}
$ixLoop[1] = "back";
echo("back [", $ixLoop1, "]");
// Two and three indices.
for (%i = 0; %i < 2; %i++)
   for (%j = 0; %j < 2; %j++)
      $ixGrid[%i, %j] = %i * 2 + %j;
echo("grid [", $ixGrid0_0, "] [", $ixGrid0_1, "] [", $ixGrid1_0, "] [", $ixGrid1_1, "] [",
     $ixGrid[%one, %minus, %half], "]");
$ixGrid[%one, %minus, %half] = "three";
echo("three [", getVariable("$ixGrid1_-3_2.5"), "]");
