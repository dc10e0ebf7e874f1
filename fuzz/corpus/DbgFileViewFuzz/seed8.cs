// The languages the game ships and what a switch to one of them sets up.

$localizationLanguages[0] = "english";

// The item texts load with every switch of language.
addLocalizableItemText("scripts/data/text/items.*.xml");

// Runs after the engine made the language current: its string tables.
function execLocalizationManifest(%language)
{
   execLocalized("scripts/text/strings.*.cs");
}

// One font family serves every shipped language.
function installFonts()
{
   $Game::fontFamily = "Arial";
}
