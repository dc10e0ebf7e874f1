// A text past the 2,048-byte unit buffer stored back over itself keeps its length and its tail.
%t = "a"; for (%i = 0; %i < 11; %i++) %t = %t @ %t;
%t = %t SPC "b c";
%t = setWord(%t, 1, "x");
echo("set ", strlen(%t), " ", getWord(%t, 1), " ", getWord(%t, 2));
%t = removeWord(%t, 1);
echo("removed ", strlen(%t), " ", getWordCount(%t), " ", getWord(%t, 1));
%r = getWords(%t, 0);
echo("range ", strlen(%r), " ", %r $= %t);
%f = setField(%t, 2, "z");
echo("field ", strlen(%f), " ", getField(%f, 2), " ", getFieldCount(%f));
echo("word cut ", strlen(getWord(%t, 0)));
