// An element indexed by a local whole number, followed by each kind of word
// that can come after its selection: number loads and stores, variable
// copies in both directions, a text value stored into it, and texts read
// from it. Bases alternate inside one statement, and the texts around the
// selections must come out whole.
function elemWords()
{
    for (%i = 1; %i <= 3; %i++)
    {
        $ewNum[%i] = %i * 10;                 // number store
        $ewInt[%i] = %i | 8;                  // int store
        %copy = "c" @ %i;
        $ewCopy[%i] = %copy;                  // copy into the element
        $ewText[%i] = "t" @ $ewNum[%i] @ "-" @ $ewInt[%i];   // text store, text reads
    }
    %sum = 0;
    %bits = 0;
    for (%i = 1; %i <= 3; %i++)
    {
        %sum += $ewNum[%i];                   // number load
        %bits = %bits | $ewInt[%i];           // int load
        %fromElement = $ewCopy[%i];           // copy out of the element
        %mixed = $ewText[%i] @ "/" @ $ewCopy[%i] @ "/" @ ($ewNum[%i] + $ewInt[%i]);
        echo(%i, ": [", %fromElement, "] [", %mixed, "] [", $ewText[%i], "]");
    }
    echo("sum ", %sum, " bits ", %bits);
    // A text value waits on the string stack while the name is built.
    %i = 2;
    $ewText[%i] = $ewCopy[%i] @ "+" @ $ewNum[%i];
    echo("text value [", $ewText2, "]");
    // Missing elements read as empty and as zero, and are not made.
    %i = 7;
    %sum = 5;
    %sum += $ewNum[%i];
    %missing = $ewCopy[%i];
    echo("missing [", %sum, "] [", %missing, "] [", isDefined("$ewNum7"), "] [", isDefined("$ewCopy7"), "]");
    // An element deleted and made again through the same selection.
    %i = 3;
    deleteVariables("$ewNum3");
    %sum = 1;
    %sum += $ewNum[%i];
    $ewNum[%i] = 4;
    %sum += $ewNum[%i];
    echo("deleted and made [", %sum, "] [", $ewNum3, "]");
}

elemWords();
export("$ew*");
