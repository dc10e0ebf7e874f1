// Talks the hermit through the key and the joiner on a screen of the
// dialogue's named controls, reporting what each part shows.
new GuiControl(HermitTalkRoot)
{
   new GuiMLTextCtrl(DS_NPC_Name);
   new GuiMLTextCtrl(DS_NPC_Text) { extent = "400 40"; };
   new GuiControl(DS_answers_content) { extent = "400 200"; };
};
for (%row = 0; %row < 10; %row++)
{
   DS_answers_content.add(new GuiTextCtrl("DS_num_" @ %row));
   DS_answers_content.add(new GuiMLTextCtrl("DS_answ_" @ %row) { extent = "380 20"; });
}
function talkReport(%step)
{
   echo("talk " @ %step @ " | " @ DS_NPC_Name.getText() @ " | " @ DS_NPC_Text.getText() @ " | " @ DS_answ_0.getText());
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
