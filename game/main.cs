// Vorlith: the main script the program runs at start-up.
//
// Until the game's screens exist, this script shows that the script engine,
// its library and the frame loop work: it prints what the program was
// started with, takes a text apart, looks at the game folder, runs a second
// script, prints a line some frames later and then ends the program.

echo("Vorlith - started as" SPC $Game::argv0 SPC "with" SPC ($Game::argc - 1) SPC "argument(s)");

// Text, word and field functions.
%party = "Arvid Brenna Cato";
echo("Party of" SPC getWordCount(%party) @ ":" SPC strupr(%party));
%record = "Brenna" TAB "ranger" TAB "level 3";
echo("Second member:" SPC getField(%record, 0) @ "," SPC getField(%record, 1) @ "," SPC getField(%record, 2));
echo("Padded number:" SPC strformat("%05d", 42));

// The game folder through the virtual file system.
%count = 0;
for (%file = findFirstFile("*.cs"); %file !$= ""; %file = findNextFile("*.cs"))
   %count++;
echo("Scripts in the game folder:" SPC %count);

// A second script, compiled to a .dso beside it on first use.
exec("scripts/greeting.cs");
echo(greeting("traveller"));

// The frame loop runs the scheduled call; the program ends with quit().
function onExit()
{
   echo("Vorlith - goodbye.");
}

function vorlithLater(%startTime)
{
   echo("Vorlith - a scheduled line," SPC getSimTime() - %startTime SPC "ms later.");
   quit();
}

schedule(100, 0, "vorlithLater", getSimTime());
