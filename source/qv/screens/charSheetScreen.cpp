// The character sheet: the party side by side, skill spending per column,
// the breakdown hints and dismissing members outside combat.
#include "console/compiler/scriptText.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/partySystem.h"
#include "qv/screens/charScreenValues.h"
#include "qv/screens/windowManager.h"

namespace
{
// Runs the character sheet from script calls: opening it collects the party into mCsMembers, and a
// column number then indexes that list, the script controls and the pending raises alike. A full
// refresh rebuilds the list and zeroes the raises, while a skill change redraws values and buttons
// but keeps both. Closing empties the list, so column lookups find nobody until the next refresh.
// The console functions at the end only convert arguments and forward to the window manager.
String columnSuffix(std::size_t column)
{
    return String::format("_Char%d", std::int32_t(column));
}

bool inCombat()
{
    // No controller counts as not being in combat, which leaves the dismiss buttons active.
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat;
}

bool inputBlocked()
{
    const CGC* controller = CGC::get();
    return controller && controller->mInputState == CGC::InputBlocked;
}

/// Sets the canvas content to the named control; false when it is missing.
bool showAsContent(CWindowManager& windows, const char* name)
{
    // A missing object and one that isn't a GuiControl both end up null. A missing canvas, by
    // contrast, still returns true with nothing shown.
    auto* content = dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    if (!content)
        return false;
    if (GuiCanvas* canvas = windows.getCanvas())
        canvas->setContent(content);
    return true;
}
} // namespace

void CWindowManager::ToggleCharScreen()
{
    if (getWindowState(WindowTable::CharScreen))
    {
        // The list holds plain pointers to characters, so it is dropped on closing and
        // hintCharacter can't hand out an old one.
        mCsMembers.clear();
        (void)showAsContent(*this, "PlayGui");
        setWindowState(WindowTable::CharScreen, false);
        return;
    }
    // Checked before closeAllScreens, so a missing control leaves the current screens as they are.
    if (!Sim::lookupObject("CharScreen"))
    {
        CIO::warning("%s - couldn't find essential GUIs.", "CWindowManager::ToggleCharScreen");
        return;
    }
    if (isInDialogue())
        return;
    closeAllScreens();
    (void)showAsContent(*this, "CharScreen");
    // Must precede CharScreenRefresh, because CharScreenRefreshData refuses to run while the state
    // says closed.
    setWindowState(WindowTable::CharScreen, true);
    resetGameCursor();
    CharScreenRefresh();
}

void CWindowManager::CharScreenRefresh()
{
    const CCharacter* pc = findPlayerCharacter();
    if (!pc)
    {
        CIO::warning("%s - can't find PC.", "CWindowManager::CharScreenRefresh");
        return;
    }
    mCsMembers = char_screens::partyCharacters(pc->getPartyID(), CCharacterCommon::Present, false);
    // Members past CsColumns have no column on the sheet, so they are left out.
    if (mCsMembers.size() > std::size_t(CsColumns))
        mCsMembers.resize(std::size_t(CsColumns));

    const bool combat = inCombat();
    for (std::size_t k = 0; k < mCsMembers.size(); ++k)
    {
        CCharacter& member = *mCsMembers[k];
        // Zeroing makes earlier raises final: they can no longer be taken back with the minus
        // button.
        for (std::int32_t& raises : mPendingSkillRaises[k])
            raises = 0;
        const std::int32_t column = std::int32_t(k);
        char_screens::fillHeader("CS_", column, member, "apmsCharScreenDismiss");
        (void)Con::evaluateFormatted("CS_DismissBtn_Char%d.setVisible(%d);", column, member.isPC() ? 0 : 1);
        (void)Con::evaluateFormatted("CS_DismissBtn_Char%d.setActive(%d);", column, combat ? 0 : 1);
    }
    // Runs over all columns, not just the members, so those left over from a larger party are
    // hidden.
    for (std::int32_t k = 0; k < CsColumns; ++k)
        (void)Con::evaluateFormatted("CS_CharInfo%d.visible = %d;", k, std::size_t(k) < mCsMembers.size() ? 1 : 0);
    CharScreenRefreshData();
    CharScreenRefreshButtons();
}

void CWindowManager::CharScreenRefreshData()
{
    if (!getWindowState(WindowTable::CharScreen))
    {
        CIO::warning("%s - the screen is closed.", "CWindowManager::CharScreenRefreshData");
        return;
    }
    // The suffix and skillPoints are not set here because fillColumns sets both itself.
    char_screens::ColumnStyle style;
    style.prefix = "CS_";
    style.penaltyColours = true;
    style.withWeapon = true;
    char_screens::fillColumns(mCsMembers, style);
}

void CWindowManager::CharScreenRefreshButtons()
{
    for (std::size_t k = 0; k < mCsMembers.size(); ++k)
    {
        const CCharacter& member = *mCsMembers[k];
        const String suffix = columnSuffix(k);
        for (std::int32_t j = 0; j < char_screens::SkillCount; ++j)
        {
            const std::int32_t level = member.getSkill(j);
            // The level test comes first, so no cost is looked up beyond the top level. At level 4
            // with 3 points, plus shows only if levelUpCost(5) is 3 or less.
            const bool plus = level < char_screens::TopSkillLevel &&
                              member.getSkillPoints() >= char_screens::levelUpCost(level + 1);
            (void)Con::evaluateFormatted("CS_button_plus_%d%s.visible = %d;", j, suffix.c_str(), plus ? 1 : 0);
            (void)Con::evaluateFormatted("CS_button_minus_%d%s.visible = %d;", j, suffix.c_str(),
                                         mPendingSkillRaises[k][j] > 0 ? 1 : 0);
        }
    }
}

// The limits are checked again here, whatever the buttons show, since the console functions pass
// script arguments straight in. A raise beyond the top level or the available points changes
// nothing.
void CWindowManager::CharScreenModifySkill(std::int32_t column, std::int32_t skill, bool raise)
{
    if (column < 0 || std::size_t(column) >= mCsMembers.size())
        return;
    if (skill < 0 || skill >= char_screens::SkillCount)
    {
        CIO::warning("%s - can't find skill %d", "CWindowManager::CharScreenModifySkill", skill);
        return;
    }
    CCharacter& member = *mCsMembers[std::size_t(column)];
    SkillEntry& entry = *member.getSkillEntry(skill);
    std::int32_t& pending = mPendingSkillRaises[column][skill];
    const std::int32_t level = member.getSkill(skill);
    if (raise)
    {
        const std::int32_t cost = char_screens::levelUpCost(level + 1);
        if (level >= char_screens::TopSkillLevel || member.getSkillPoints() < cost)
            return;
        // A cost of 0, as when the tables are absent, makes the raise free.
        if (cost > 0)
            member.setSkillPoints(std::max(0, member.getSkillPoints() - cost));
        entry.setRaw(entry.raw + 1);
        ++pending;
    }
    else
    {
        // Only raises counted since the last full refresh can be undone, so the skill can't be
        // sold below where it stood then.
        if (pending <= 0)
            return;
        // The refund is the cost of the level being left. Raising from 3 to 4 charges
        // levelUpCost(4), and lowering from 4 returns levelUpCost(4), so the pair cancels out.
        if (const std::int32_t refund = char_screens::levelUpCost(level); refund > 0)
            member.setSkillPoints(member.getSkillPoints() + refund);
        entry.setRaw(entry.raw - 1);
        --pending;
    }
    // Stats are refreshed before redrawing so that the columns show values that reflect the new
    // skill.
    member.refreshStats();
    CharScreenRefreshData();
    CharScreenRefreshButtons();
}

CCharacter* CWindowManager::hintCharacter(std::int32_t column) const
{
    // While the creation screen is open its one character is used and the column is ignored. The
    // result can be null, and callers test for it.
    if (getWindowState(WindowTable::CharCreationScreen))
        return mCcsCharacter;
    if (column < 0 || std::size_t(column) >= mCsMembers.size())
        return nullptr;
    return mCsMembers[std::size_t(column)];
}

ConsoleFunction(apmsToggleCharScreen, void, 1, 1, "() Opens or closes the character sheet.")
{
    // Unlike the other functions here, the toggle is ignored while the controller blocks input.
    if (CWindowManager* windows = CWindowManager::get(); windows && !inputBlocked())
        windows->ToggleCharScreen();
}

ConsoleFunction(apmsCsRaiseSkill, void, 3, 3, "(column, skill)")
{
    // argv[0] is the function's own name, so the script arguments start at 1 and the declared
    // count of 3 means two of them.
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharScreenModifySkill(std::int32_t(argv[1].getInt()), std::int32_t(argv[2].getInt()), true);
}

ConsoleFunction(apmsCsLowerSkill, void, 3, 3, "(column, skill)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharScreenModifySkill(std::int32_t(argv[1].getInt()), std::int32_t(argv[2].getInt()), false);
}

ConsoleFunction(apmsShowSkillHint, void, 4, 4, "(control, column, skill)")
{
    CWindowManager* windows = CWindowManager::get();
    // A null window manager and an unknown column both give a null character, and no hint is
    // refreshed.
    if (CCharacter* character = windows ? windows->hintCharacter(std::int32_t(argv[2].getInt())) : nullptr)
        windows->RefreshSkillHint(std::int32_t(argv[3].getInt()), argv[1].getText(), character);
}

ConsoleFunction(apmsShowAttackHint, void, 4, 4, "(control, hintType, column)")
{
    CWindowManager* windows = CWindowManager::get();
    if (CCharacter* character = windows ? windows->hintCharacter(std::int32_t(argv[3].getInt())) : nullptr)
        windows->RefreshAttHint(std::int32_t(argv[2].getInt()), argv[1].getText(), character);
}

ConsoleFunction(apmsShowDefenseHint, void, 4, 4, "(control, hintType, column)")
{
    CWindowManager* windows = CWindowManager::get();
    if (CCharacter* character = windows ? windows->hintCharacter(std::int32_t(argv[3].getInt())) : nullptr)
        windows->RefreshDefHint(std::int32_t(argv[2].getInt()), argv[1].getText(), character);
}

ConsoleFunction(apmsShowCsHint, void, 3, 3, "(control, column)")
{
    CWindowManager* windows = CWindowManager::get();
    if (CCharacter* character = windows ? windows->hintCharacter(std::int32_t(argv[2].getInt())) : nullptr)
        windows->RefreshCsHint(argv[1].getText(), character);
}

ConsoleFunction(apmsCharScreenDismiss, void, 2, 2, "(characterId) Lets a member leave the party.")
{
    (void)Con::evaluateFormatted("dlgLeavePcParty(%d);", std::int32_t(argv[1].getInt()));
    // Refreshing after the script call rebuilds the columns from the party as it then stands, and
    // this also makes pending raises final for those who stay.
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharScreenRefresh();
}
