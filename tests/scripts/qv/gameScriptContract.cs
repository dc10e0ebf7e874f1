// A game script providing everything the game's code relies on the scripts
// for: its functions, objects, methods, string collection and variables.
function createProjectile(%start, %target, %shooter, %datablock)
{
    echo("createProjectile " @ %start @ " / " @ %target @ " / " @ %shooter @ " / " @ %datablock);
    return 0;
}
function execLocalizationManifest(%language)
{
    echo("manifest " @ %language);
}
function installFonts()
{
    echo("fonts");
}
function updateButtons(%inCombat)
{
    echo("buttons " @ %inCombat);
}
function CameraKRN::updateSunSettings(%this)
{
}
function ProjectileData::onCollision(%this, %projectile, %object, %fade, %position, %normal)
{
}

new PostEffect(SelectionPostFx)
{
    texture[0] = "#selection";
    isEnabled = false;
};

$CursorHint0 = "Move";
$CursorHint1 = "Attack";
loadStringCollection("Cursor Hints", "CursorHint");

$localizationLanguages[0] = "english";
$localizationLanguages[1] = "german";
$REALTIME_MS_PER_COMBAT_TURN = 6000;
$Qel::NewGame = 1;
$Qel::LoadedGame = 0;
$Qel::MissionSwitch = 0;
for (%i = 0; %i < 19; %i++)
    $krnCursor[%i] = "DefaultCursor";
$pref::Video::gridOpacity = 0.166;
$pref::Video::gridDistance = 32;
$grid_clrFillPass = "0 255 0";
$grid_clrLinePass = "0 200 0";
$grid_clrFillUnpass = "255 0 0";
$grid_clrLineUnpass = "200 0 0";
$grid_clrFillAttack = "255 255 0";
$grid_clrLineAttack = "200 200 0";
$grid_clrFillAreaAttack = "255 128 0";
$grid_clrLineAreaAttack = "200 100 0";
$gridFireCentralPrefab = "art/prefabs/fireCentral.prefab";
$gridFireSidePrefab = "art/prefabs/fireSide.prefab";
$combat_napalm_duration = 3;

execLocalizationManifest("english");
installFonts();
updateButtons(0);
echo(isObject(SelectionPostFx));
