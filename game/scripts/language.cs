// The languages the game ships and what a switch to one of them sets up.

$localizationLanguages[0] = "english";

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
