// The replacement screen: a character wants to join a full party, and the
// player turns one away, the candidate or a member.
#include "console/compiler/scriptText.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/partySystem.h"
#include "qv/screens/charScreenValues.h"
#include "qv/screens/windowManager.h"

namespace
{
// Shows the joining candidate beside the party in up to four columns and acts on the player's
// choice of whom to turn away. Opening fills mCsMembers and mRpmsCandidateId, which refreshing and
// dismissal then read and closing resets. The console functions at the end are the script's way
// in; RPMS_DismissChar is also the handler name passed along with each column header.
constexpr const char* kOpening = "CWindowManager::ReplacePartyMemberScreenOpen";

// A null content or a missing canvas leaves the current content in place, so callers can pass a
// failed lookup straight in.
void setContent(CWindowManager& windows, GuiControl* content)
{
    if (!content)
        return;
    if (GuiCanvas* canvas = windows.getCanvas())
        canvas->setContent(content);
}
} // namespace

void CWindowManager::ReplacePartyMemberScreenOpen(std::int32_t candidateId)
{
    // The cast gives null for a missing object and for one that is no GuiControl; checking before
    // closeAllScreens keeps the other screens open on failure.
    auto* screen = dynamic_cast<GuiControl*>(Sim::lookupObject("ReplacePartyMemberScreen"));
    if (!screen)
    {
        CIO::warning("%s - couldn't find essential GUIs.", kOpening);
        return;
    }
    closeAllScreens();
    setContent(*this, screen);
    // Must precede the refresh below, which refuses to fill the columns while this state is false.
    setWindowState(WindowTable::ReplacePartyMemberScreen, true);
    resetGameCursor();

    const CCharacter* pc = findPlayerCharacter();
    if (!pc)
    {
        CIO::warning("%s - can't find PC.", kOpening);
        return;
    }
    mCsMembers = char_screens::partyCharacters(pc->getPartyID(), CCharacterCommon::Alive, true);
    CCharacter* candidate = findCharacter(candidateId, CCharacterCommon::Alive);
    if (!candidate)
    {
        CIO::warning("%s - can't find candidate.", kOpening);
        return;
    }
    // In front, the candidate gets column 0 and survives the cut to four: with four members
    // listed, the candidate and the first three stay.
    mCsMembers.insert(mCsMembers.begin(), candidate);
    // Four columns show; members past them have no column to stand in.
    if (mCsMembers.size() > std::size_t(CsColumns))
        mCsMembers.resize(std::size_t(CsColumns));
    mRpmsCandidateId = candidateId;
    ReplacePartyMemberScreenRefresh();
}

void CWindowManager::ReplacePartyMemberScreenRefresh()
{
    for (std::size_t k = 0; k < mCsMembers.size(); ++k)
        char_screens::fillHeader("RPMS_", std::int32_t(k), *mCsMembers[k], "RPMS_DismissChar");
    // Runs over all four columns, not just the filled ones, so columns left from a longer list are
    // hidden: three characters show 0 to 2 and hide 3.
    for (std::int32_t k = 0; k < CsColumns; ++k)
        (void)Con::evaluateFormatted("RPMS_CharInfo%d.visible = %d;", k, std::size_t(k) < mCsMembers.size() ? 1 : 0);
    ReplacePartyMemberScreenRefreshData();
}

void CWindowManager::ReplacePartyMemberScreenRefreshData()
{
    if (!getWindowState(WindowTable::ReplacePartyMemberScreen))
    {
        CIO::warning("%s - the screen is closed.", "CWindowManager::ReplacePartyMemberScreenRefreshData");
        return;
    }
    char_screens::ColumnStyle style;
    style.prefix = "RPMS_";
    style.penaltyColours = true;
    style.intAsPercent = true;
    style.withWeapon = true;
    char_screens::fillColumns(mCsMembers, style);
}

void CWindowManager::ReplacePartyMemberScreenClose()
{
    // The pointers are not owned, so clearing drops the references without deleting any character.
    mCsMembers.clear();
    setContent(*this, dynamic_cast<GuiControl*>(Sim::lookupObject("PlayGui")));
    setWindowState(WindowTable::ReplacePartyMemberScreen, false);
    mRpmsCandidateId = -1;
}

void CWindowManager::ReplacePartyMemberScreenDismissChar(std::int32_t characterId)
{
    CCharacter* character = findCharacter(characterId, CCharacterCommon::Removed);
    // A living character in no party (-1) only gets the callback; anyone else, including an id not
    // found, goes through the script's leave function.
    if (character && character->isAlive() && character->getPartyID() == -1)
        character->callCharCallback("onLeaveParty", Con::quoteScriptString(GameScript::PcPartyName).c_str());
    else
        (void)Con::evaluateFormatted("dlgLeavePcParty(%d);", characterId);
    // With candidate 57, dismissing 12 lets 57 join, while dismissing 57 joins nobody.
    if (characterId != mRpmsCandidateId)
        (void)Con::evaluateFormatted("confirmJoinPcParty(%d);", mRpmsCandidateId);
    // Closing comes last because it resets the candidate id to -1, which the join above still
    // needs.
    ReplacePartyMemberScreenClose();
}

ConsoleFunction(ReplacePcPartyMember, void, 1, 2, "([candidateId]) Asks the player whom the candidate replaces.")
{
    const CGC* controller = CGC::get();
    if (controller && controller->mInputState == CGC::InputBlocked)
        return;
    // argc counts the function name, so a call without an argument has argc 1 and passes id 0.
    if (CWindowManager* windows = CWindowManager::get())
        windows->ReplacePartyMemberScreenOpen(argc > 1 ? std::int32_t(argv[1].getInt()) : 0);
}

ConsoleFunction(ReplacePartyMemberScreenClose, void, 1, 1, "() Closes the replacement screen.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->ReplacePartyMemberScreenClose();
}

ConsoleFunction(RPMS_DismissChar, void, 2, 2, "(characterId) Turns the character away and closes the screen.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->ReplacePartyMemberScreenDismissChar(std::int32_t(argv[1].getInt()));
}
