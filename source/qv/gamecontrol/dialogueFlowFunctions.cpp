// The script functions that start, continue and end dialogues, the fade
// markers a part's scripts name, and the dialogue and portrait folders.
#include <strings.h>

#include <cstdlib>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/dialogueManager.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/units/rtsUnit.h"

namespace dialogue_flow_functions
{
using namespace GameScript;

/// "true" in any case, or a number other than 0.
bool flagArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    // A missing argument reads as "0" and so gives false. Text that is no number gives 0.0 from
    // atof and is false too, while "0.5", "1" and "TRUE" are true.
    const char* text = textArg(argc, argv, index, "0");
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}

// StartDialogue returns without a message when the name is empty or a dialogue is already on
// screen, so a script gets no sign of it here.
ConsoleFunction(apmsStartDialogue, void, 2, 4, "(dialogueName, [speakerName], [unused])")
{
    if (CDialogueManager* dialogue = CDialogueManager::get())
        dialogue->StartDialogue(String(textArg(argc, argv, 1)), nullptr, String(textArg(argc, argv, 2)));
}

ConsoleFunction(apmsStartDialogueObj, void, 3, 3, "(dialogueName, objectId)")
{
    SimObject* object = Sim::lookupObject(textArg(argc, argv, 2));
    // An id that finds no object starts nothing, so the dialogue is not opened without the partner
    // it was asked for.
    if (!object)
    {
        CIO::warning("%s - dialogue obj is not found.", "capmsStartDialogueObj");
        return;
    }
    if (CDialogueManager* dialogue = CDialogueManager::get())
        dialogue->StartDialogue(String(textArg(argc, argv, 1)), object, String());
}

// The number is the answer's index in the part's own list, as layOutAnswers writes it into the
// control's command. The default -1 is refused by ContinueDialogue's range check.
ConsoleFunction(apmsContinueDialogue, void, 2, 2, "(answerNumber)")
{
    if (CDialogueManager* dialogue = CDialogueManager::get())
        dialogue->ContinueDialogue(intArg(argc, argv, 1, -1));
}

// Without an argument the dialogue's script variables are kept.
ConsoleFunction(dlgFinish, void, 1, 2, "([destroyVariables])")
{
    if (CDialogueManager* dialogue = CDialogueManager::get())
        dialogue->FinishDialogue(flagArg(argc, argv, 1));
}

// Markers only: a part's load scripts naming one are shown after a fade.
ConsoleFunction(dlgFadeToThisPart, void, 1, 1, "") {}
// LoadDlgPart searches the script text for these names with their opening parenthesis, so a rename
// here needs the same change in its table.
ConsoleFunction(dlgFadeShortToThisPart, void, 1, 1, "") {}
ConsoleFunction(dlgFadeLongToThisPart, void, 1, 1, "") {}

ConsoleFunction(dlgLoadPartAfterFade, void, 2, 2, "(partId)")
{
    // The true skips the search for markers. Without it the part would meet its own marker again
    // and fade once more instead of being shown.
    if (CDialogueManager* dialogue = CDialogueManager::get())
        dialogue->LoadDlgPart(intArg(argc, argv, 1, -1), true);
}

ConsoleFunction(dlgExecCharStartScript, void, 2, 2, "(unitId)")
{
    const RTSUnit* unit = dynamic_cast<RTSUnit*>(Sim::lookupObject(textArg(argc, argv, 1)));
    const CCharacterCommon* owner = unit ? unit->getCharacter() : nullptr;
    const CGC* controller = CGC::get();
    if (!owner || !controller)
        return;
    // The owner is looked up again by its id among the present characters, because the start
    // script is read from a CCharacter.
    const CCharacter* character =
        dynamic_cast<const CCharacter*>(controller->getCharacter(owner->getID(), CCharacterCommon::Present));
    if (character && !character->getDlgStartScript().isEmpty())
        (void)Con::evaluateText(character->getDlgStartScript().c_str());
}

ConsoleFunction(addDialogueFolder, void, 2, 2, "(folder)")
{
    if (CDialogueManager* dialogue = CDialogueManager::get())
        CDialogueManager::addFolder(dialogue->mDialogueFolders, String(textArg(argc, argv, 1)));
}

ConsoleFunction(addDialoguePortraitsFolder, void, 2, 2, "(folder)")
{
    // addFolder puts the new folder in front, so its portraits win over files of the same name in
    // folders added earlier.
    if (CDialogueManager* dialogue = CDialogueManager::get())
        CDialogueManager::addFolder(dialogue->mPortraitFolders, String(textArg(argc, argv, 1)));
}
} // namespace dialogue_flow_functions
