// Global arrays: "$name" @ index names one variable, whatever the case of the
// base, and a number with a leading zero is another name.
for (%i = 0; %i < 1100; %i++) $numArr[%i] = %i * 2;
%sum = 0;
for (%i = 0; %i < 1100; %i++) %sum += $NUMARR[%i];
echo("sum ", %sum);
echo("direct ", $numarr7, " ", $numArr[1099], " ", $numArr1099);
$numArr[05] = "five";
echo("leading zero [", $numArr5, "] [", $numArr["05"], "] [", $numArr["5"], "]");
$numArr["x3"] = "x";
echo("letters [", $numArrx3, "] [", $numArr["x"], "]");
echo("missing [", $numArr[5000], "] [", $numArr[4194304], "]");
$numArr[4194304] = "big";
echo("big [", $numArr4194304, "]");
deleteVariables("$numArr1*");
echo("deleted [", $numArr[10], "] [", $numArr[1], "] kept [", $numArr[2], "]");
$numArr[10] = "again";
echo("again [", $numArr[10], "]");
$numArr[2, 3] = "pair";
echo("pair [", $numArr2_3, "]");
$num2Arr[7] = "n";
echo("digit base [", $num2Arr7, "] [", $num2Arr["7"], "]");
