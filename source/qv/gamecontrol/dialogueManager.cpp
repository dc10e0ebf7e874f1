// The dialogue screen's opening and closing as the conversations of the
// game's scripts ask for them.
#include "console/sim/simObject.h"
#include "qv/gameSystems.h"

void CDialogueManager::StartDialogue(const String& name, SimObject* target, const String& /*speakerName*/)
{
    CWindowManager* windows = CWindowManager::get();
    if (name.isEmpty() || !windows || windows->isInDialogue())
        return;
    mTextboxLines.clear();
    mDialogueName = name;
    mDialogueTarget = target ? target->getId() : 0;
    windows->setWindowState(WindowTable::DialogueScreen, true);
}

void CDialogueManager::FinishDialogue(bool /*destroyVariables*/)
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows || !windows->isInDialogue())
        return;
    windows->setWindowState(WindowTable::DialogueScreen, false);
    mDialogueName = String();
    mDialogueTarget = 0;
}
