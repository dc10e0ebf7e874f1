// Goes through the camp's ways into the screens: the sellsword's and the
// mender's answers, the workbench's and the alchemy table's scripts, the
// rusty dagger's menu function and the character sheet's key, reporting
// which screen each leaves open.
function campReport(%step, %window)
{
   echo("camp " @ %step @ " " @ apmsGetWindowState(%window));
}
$Game::frames = 1000000000;
$Game::frameMs = 32;

// Once the party's units stand in the level.
function campWays()
{
   apmsStartDialogueObj("sellsword", CryptSellsword);
   echo("camp brand | " @ DS_NPC_Name.text @ " | " @ DS_answ_0.getText());
   apmsContinueDialogue(0);
   campReport("replace", "ReplacePartyMemberScreen");
   apmsGuiEscape();
   apmsStartDialogueObj("mender", CryptMender);
   echo("camp elda | " @ DS_NPC_Name.text @ " | " @ DS_answ_0.getText() @ " | " @ DS_answ_1.getText());
   apmsContinueDialogue(0);
   campReport("heal", "HealingScreen");
   apmsGuiEscape();
   apmsStartDialogueObj("mender", CryptMender);
   apmsContinueDialogue(1);
   campReport("repair", "RepairDlg");
   apmsGuiEscape();
   eval(CryptWorkbenchUse.script);
   campReport("craft", "CraftScreen");
   apmsGuiEscape();
   eval(CryptAlchemyTableUse.script);
   campReport("alchemy", "AlchemyScreen");
   apmsGuiEscape();
   apmsToggleInventory();
   inventoryDecompose();
   campReport("decompose", "DecomposeDlg");
   campReport("inventory", "InventoryScreen");
   apmsGuiEscape();
   // The key runs its command when it is let go.
   eval(getField(moveMap.getCommand(keyboard, "c"), 1));
   campReport("sheet", "CharScreen");
   apmsGuiEscape();
   quitWithStatus(0);
}
schedule(1000, 0, campWays);
