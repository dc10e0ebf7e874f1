// Talks the hermit through the key and the joiner on the game's dialogue
// screen, reporting what each part shows.
function talkReport(%step)
{
   echo("talk " @ %step @ " | " @ DS_NPC_Name.text @ " | " @ DS_NPC_Text.getText() @ " | " @ DS_answ_0.getText());
}
apmsStartDialogueObj("hermit", sc105);
talkReport("start");
apmsContinueDialogue(0);
talkReport("stairs");
apmsContinueDialogue(0);
talkReport("key");
apmsContinueDialogue(0);
talkReport("joined");
echo("talk party " @ getPcPartyCharIDs());
echo("talk met " @ $Crypt::hermitMet);
echo("talk key " @ dlgGetItemsCount(2010, 1));
// The farewell ends the conversation.
apmsContinueDialogue(0);
echo("talk open " @ apmsGetWindowState("DialogueScreen"));
quitWithStatus(0);
