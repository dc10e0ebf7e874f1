// The inventory screen's working copies of the shown party member and the
// party inventory, and the script functions that drive its journal.
#include "qv/screens/invManager.h"

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"

CInvManager::CInvManager() = default;
// Defined here, where CCharacter is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete the copy.
CInvManager::~CInvManager()
{
    dropWorkingCharacter();
}

bool CInvManager::inCombat()
{
    const CGC* controller = CGC::get();
    // Without a controller this reads as no combat. During placement it is false as well, so
    // actions then run at once and cost no action points.
    return controller && controller->mInCombat && !controller->mCombatPlacement;
}

void CInvManager::dropWorkingCharacter()
{
    // The copy's script object is its own (a fresh one per copy); left to
    // the level it would pile up with every opening of the screen.
    if (mWorkingChar)
        if (SimObject* proxy = mWorkingChar->getScriptObject())
            proxy->deleteObject();
    mWorkingChar.reset();
}

void CInvManager::copyWorkingCharacter(CCharacter& source)
{
    dropWorkingCharacter();
    mWorkingChar = std::make_unique<CCharacter>();
    mWorkingChar->copyFrom(source);
    // Both lookups report a missing unit; the screen works without them.
    mWorkingChar->setServerUnit(source.getServerUnit(true));
    mWorkingChar->setClientUnit(source.getClientUnit(true));
}

bool CInvManager::beginWorkingCopy(const std::vector<CCharacter*>& party, std::int32_t activeIndex)
{
    // Checked before anything is touched, so a refused call leaves the previous copies and journal
    // as they were. With a party of 4, index 4 fails, and so does an index whose entry is null.
    if (activeIndex < 0 || std::size_t(activeIndex) >= party.size() || !party[std::size_t(activeIndex)])
        return false;
    // Pending entries hold indices and snapshots taken from the old copies, so they can't outlive
    // them.
    clearJournal();
    mParty = party;
    mActiveIndex = activeIndex;
    copyWorkingCharacter(*party[std::size_t(activeIndex)]);
    // The list comes from the player character whichever member is shown. Without one it is
    // emptied, so that no items from an earlier opening stay behind.
    if (const CCharacter* pc = findPlayerCharacter())
        mWorkingInventory = pc->getInventory();
    else
        mWorkingInventory = ItemList();
    return true;
}

void CInvManager::endWorkingCopy()
{
    clearJournal();
    mParty.clear();
    mActiveIndex = -1;
    dropWorkingCharacter();
    mWorkingInventory = ItemList();
}

CCharacterCommon* CInvManager::getCharViewCharacter(std::int32_t charId) const
{
    if (mCharViewFlag && mWorkingChar && mWorkingChar->getID() == charId)
        return mWorkingChar.get();
    return nullptr;
}

CCharacter* CInvManager::getInvScreenActiveChar() const
{
    if (mActiveIndex < 0 || std::size_t(mActiveIndex) >= mParty.size())
    {
        CIO::warning("%s - wrong active char index.", "CInvManager::getInvScreenActiveChar");
        return nullptr;
    }
    return mParty[std::size_t(mActiveIndex)];
}

void CInvManager::applyJournal()
{
    CCharacter* character = getInvScreenActiveChar();
    if (!character)
        return;
    // Too few points leave the journal pending and unchanged: 5 points against a cost of 6 stop
    // here, while exactly 6 go through. Outside combat the cost isn't looked at.
    if (inCombat() && character->getAP() < getJournalCost())
        return;
    executeJournal(*character);
    const CCharacter* pc = findPlayerCharacter();
    // Copied only after the journal has run, so the working character shows its results. This
    // happens even when no player character is found; only the inventory and the refreshes are
    // then left out.
    copyWorkingCharacter(*character);
    if (!pc)
    {
        CIO::warning("%s - can't find PC.", "capmsExecuteInvJournal");
        return;
    }
    mWorkingInventory = pc->getInventory();
    InvScreenRefreshItems(true, true, CWindowManager::currentItemFilter());
    InvScreenRefreshStats();
    InvScreenRefreshJournal();
}

ConsoleFunction(apmsRemoveInvAction, void, 2, 2, "(journalIndex)")
{
    if (CInvManager* manager = CInvManager::get())
        manager->removeAction(static_cast<std::int32_t>(argv[1].getInt()));
}

ConsoleFunction(apmsExecuteInvJournal, void, 1, 1, "")
{
    if (CInvManager* manager = CInvManager::get())
        manager->applyJournal();
}
