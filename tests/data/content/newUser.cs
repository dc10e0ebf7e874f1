// A new player's first minutes, driven through the screens' own buttons:
// the title screen, making the character and the crypt it starts in. Each
// step reports "newuser ..." lines; screenshots of the screens are written
// to the user data folder.

function newUserSay(%what)
{
   echo("newuser " @ %what);
}

function newUserMenu()
{
   newUserSay("content " @ Canvas.getContent().getName());
   screenShot("newUserMenu", "PNG");
   schedule(1500, 0, newUserNewGame);
}

function newUserNewGame()
{
   MM_newGame.performClick();
   newUserSay("creation " @ apmsGetWindowState("CharCreationScreen") SPC CharCreationScreen.isAwake());
   for (%stat = 0; %stat < 6; %stat++)
   {
      %control = "CCS_" @ getWord("str dex con per int cha", %stat);
      for (%n = 0; %n < 10 && %control.text > 5; %n++)
         apmsCcsLowerStat(%stat);
      for (%n = 0; %n < 10 && %control.text < 5; %n++)
         apmsCcsRaiseStat(%stat);
   }
   newUserSay("stat points " @ CCS_stat_points.text);
   schedule(400, 0, newUserNameless);
}

function newUserNameless()
{
   screenShot("newUserCreation", "PNG");
   CCS_name.setText("");
   CCS_button_finish.performClick();
   newUserSay("asked " @ MessageBoxYesNoDlg.isAwake());
   MBYN_yes.performClick();
   newUserSay("hint " @ CCS_hint.text);
   newUserSay("still " @ apmsGetWindowState("CharCreationScreen"));
   schedule(1500, 0, newUserNamed);
}

function newUserNamed()
{
   newUserSay("chosen " @ fileName(CCS_Portrait.bitmap));
   CCS_name.setText("Arvid");
   CCS_button_finish.performClick();
   MBYN_yes.performClick();
   newUserSay("level " @ fileBase($Server::MissionFile));
   newUserSay("content " @ Canvas.getContent().getName());
   schedule(1500, 0, newUserPlay);
}

function newUserPlay()
{
   %id = getControlledCharID();
   newUserSay("hp " @ HP.text @ " of " @ dlgGetCharacterHP(%id) @ "/" @ dlgGetMaxHP(%id));
   newUserSay("ap " @ AP.text);
   newUserSay("portrait " @ fileName(PG_portrait.bitmap));
   for (%i = 0; %i < 4; %i++)
      if (("PG_btn_ally" @ %i).isVisible())
         newUserSay("ally " @ %i SPC ("PG_btn_ally" @ %i).getText());
   screenShot("newUserPlay", "PNG");
   schedule(1500, 0, newUserLeave);
}

function newUserLeave()
{
   disconnect();
   moveMap.pop();
   Canvas.setContent(MainMenuGui);
   newUserSay("content " @ Canvas.getContent().getName());
   MM_quit.performClick();
}

schedule(600, 0, newUserMenu);
