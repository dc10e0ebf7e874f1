// The script functions through which dialogues and level scripts let
// characters speak, narrate, lose tags, and the party follow its leader.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"

// Takes the text to speak itself, while sayPhraseVar takes the name of an array of phrases.
ConsoleFunction(sayPhrase, void, 3, 3, "( characterId, text )")
{
    const auto id = std::int32_t(argv[1].getInt());
    CCharacter* character = findCharacter(id, CCharacterCommon::Present);
    if (!character)
    {
        CIO::warning("sayPhrase() - character %d not found.", id);
        return;
    }
    character->sayLine(argv[2].getText());
}

ConsoleFunction(sayPhraseVar, void, 3, 3, "( characterId, phraseArrayName )")
{
    const auto id = std::int32_t(argv[1].getInt());
    CCharacter* character = findCharacter(id, CCharacterCommon::Present);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "csayPhraseVar", id);
        return;
    }
    // The name is passed on as it is; no element of the array is read here.
    character->SayPhrase(argv[2].getText());
}

ConsoleFunction(narratePhrase, void, 2, 2, "( text )")
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    const String text(argv[1].getText());
    // The bark needs a player character with a client unit. The text box gets the message either
    // way, so narration still appears when there is nobody to show it above.
    if (CCharacter* pc = findPlayerCharacter(); pc && pc->getClientUnit(false))
        windows->showBark(*pc, text, false);
    windows->addTextboxMessage(text);
}

// The tag comes first and the id second, the reverse of the speech functions. An unknown id is
// ignored without a warning.
ConsoleFunction(delCharTag, void, 3, 3, "( tag, characterId )")
{
    if (CCharacter* character = findCharacter(std::int32_t(argv[2].getInt()), CCharacterCommon::Removed))
        character->removeCharTag(argv[1].getText());
}

ConsoleFunction(togglePartyFollowingPC, void, 1, 1, "")
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    // Flipped before the script call, so the button update already runs with the new mode.
    controller->mPartyFollowMode = !controller->mPartyFollowMode;
    (void)Con::evaluateText("updateGroupPathButton();");
}
