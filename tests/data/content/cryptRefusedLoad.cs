// Changes the game, then asks for the quick save and for the newest save,
// which the test damaged: both are refused, and the game is as it was.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;

new ScriptObject(CryptRefusedTextBox) {};
RootGroup.add(CryptRefusedTextBox);
function CryptRefusedTextBox::addline(%this, %line)
{
   echo("refused textbox" @ %line);
}
$activeTextBox = "CryptRefusedTextBox";

// Hit points, the key, the start door and where every character stands.
function cryptRefusedState()
{
   %state = "hp " @ dlgGetCharacterHP(1) SPC dlgGetCharacterHP(102) @ " key " @ dlgGetItemsCount(2010, 1)
      @ " door " @ CryptStartDoor.doorLocked;
   foreach$ (%id in "1 102 103 104 105 106 107 108")
      %state = %state @ " " @ %id @ "@" @ strreplace(worldToGridCoord(("sc" @ %id).getPosition()), " ", ",");
   return %state;
}

dlgSetCharacterHP(7, 1);
dlgSetCharacterHP(3, 102);
dlgAddItem(2010, 1);
// The party settles round the player first.
schedule(2000, 0, cryptRefusedQuickLoad);

function cryptRefusedQuickLoad()
{
   echo("refused before " @ cryptRefusedState());
   apmsQuickLoad();
   schedule(500, 0, cryptRefusedContinue);
}

function cryptRefusedContinue()
{
   echo("refused after quick load " @ cryptRefusedState());
   continueGame();
   schedule(500, 0, cryptRefusedDone);
}

function cryptRefusedDone()
{
   echo("refused after continue " @ cryptRefusedState());
   echo("refused box " @ MessageBoxOKDlg.isAwake() @ " | " @ MBOK_title.getValue() @ " | " @ MBOK_text.getText());
   quitWithStatus(0);
}
