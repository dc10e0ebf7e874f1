// An element indexed by a local variable names the variable the index's text
// names, whatever the kind of value the index holds: whole floats, ints,
// fractions, -0, a million and more (printed "1e+06"), negatives and texts.
// The selections after the first of a run reuse the local they found.
function idxKinds()
{
    %zero = 0;
    %values = "7 0 999999 1000000 1.5 -3 4194303 4194304 12345678 01 x 5";
    for (%k = 0; %k < 17; %k++)
    {
        %i = getWord(%values, %k);
        if (%k < 9)
            %i = %i + 0;
        else if (%k == 12)
            %i = -%zero;
        else if (%k == 13)
            %i = 6 | 0;
        else if (%k == 14)
            %i = 1 << 31;
        else if (%k == 15)
            %i = 4194303 | 0;
        else if (%k == 16)
            %i = 4194304 | 0;
        $idxArr[%i] = "t" @ %k;
        $idxArr[%i] = $idxArr[%i] @ "!";
        $IDXCNT[%i] += 1;
        $idxCnt[%i] += 1;
        echo(%i, " -> [", $idxArr[%i], "] [", $idxCnt[%i], "] [", getVariable("$idxArr" @ %i), "]");
    }
    echo("minus zero [", $idxArr["-0"], "] [", $idxArr0, "]");
    %i = 3;
    for (%n = 0; %n < 3; %n++)
        $idxArr2[%i] = $idxArr2[%i] @ %n;
    echo("digit base [", $idxArr23, "] [", $idxArr2[3], "]");
    $idxArr[%i] = "three";
    deleteVariables("$idxArr3");
    echo("deleted [", $idxArr[%i], "] [", $idxArr[%i], "]");
    $idxArr[%i] = "again";
    echo("again [", $idxArr[%i], "] [", $idxArr3, "]");
    // A text value waits on the string stack while the name is built.
    %i = 8;
    %text = "eight";
    $idxArr[%i] = %text @ "!";
    $idxArr[%i] = %text;
    echo("text value [", $idxArr8, "]");
}

idxKinds();
export("$idxArr*");
export("$idxCnt*");
