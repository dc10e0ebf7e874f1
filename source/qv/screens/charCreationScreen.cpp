// The character creation screen: the stat budget, skill spending from the
// intelligence-driven cap, the name and the hand-over to the first level.
#include <algorithm>
#include <ctime>
#include <numeric>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/util/path.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qnr/gui/guiObjectView.h"
#include "qv/character/character.h"
#include "qv/gameWorld.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/charScreenValues.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Runs character creation from opening the screen to switching to the first district. Starting
// picks the player character, zeroes the counters and fills the controls; each stat or skill
// change then adjusts the character, refreshes its derived values and redraws numbers before
// buttons. Stat points are not stored but recomputed from the stats, while skill points are a
// spent total set against a cap that depends on intelligence. Row 0 of the pending arrays counts
// the raises made here, which decides what skills may be lowered again. Finishing writes name,
// points, items and portrait, closes the screen and only then changes the mission.
constexpr std::int32_t kStatBudget = 40;
// Both limits are compared with a stat's current value, not its base.
constexpr std::int32_t kLowestStat = 4;
constexpr std::int32_t kHighestStat = 10;
// A script's slot count is trusted only this far; a bigger one is a
// designer's mistake, not a list of items.
constexpr std::int32_t kMostItemSlots = 256;
constexpr const char* kScreenName = "CharCreationScreen";

// Sums the current values, so whatever raises a stat also uses up budget: stats totalling 37 leave
// 3, and a total above 40 gives a negative number.
std::int32_t statPointsLeft(const CCharacter& character)
{
    std::int32_t spent = 0;
    for (std::int32_t i = 0; i < char_screens::StatCount; ++i)
        spent += character.getStatEntry(i)->current;
    return kStatBudget - spent;
}

// The script function CcsGetSpCap owns the rule, so the cap can change without touching this code.
std::int32_t skillPointCap(std::int32_t intelligence)
{
    return std::int32_t(Con::evaluateFormatted("return CcsGetSpCap(%d);", intelligence).getInt());
}

bool soloMode()
{
    const CGC* controller = CGC::get();
    return controller && controller->mSoloMode;
}

// The creation screen's buttons are named CCS_button_<group>_<index>.
void setVisible(const char* group, std::int32_t index, bool shown)
{
    (void)Con::evaluateFormatted("CCS_button_%s_%d.visible = %d;", group, index, shown ? 1 : 0);
}

std::string replaceValue(std::string text, const std::string& value)
{
    static const std::string kWord = "<value>";
    // The search resumes behind the inserted value. Starting over would never end if the value
    // itself contained the placeholder.
    for (std::size_t at = text.find(kWord); at != std::string::npos; at = text.find(kWord, at + value.size()))
        text.replace(at, kWord.size(), value);
    return text;
}
} // namespace

void CWindowManager::StartCharCreationScreen()
{
    // A second call while the screen is open must not reset the counters of a creation in
    // progress.
    if (getWindowState(WindowTable::CharCreationScreen))
        return;
    mCcsCharacter = findPlayerCharacter();
    // The screen still opens without a character, but the method stops after zeroing the counters
    // and leaves the controls unfilled.
    if (!mCcsCharacter)
        CIO::error("%s - no character was created!", "CWindowManager::StartCharCreationScreen");
    // Set before any refresh, because the refresh methods do nothing while the window counts as
    // closed.
    setWindowState(WindowTable::CharCreationScreen, true);
    resetGameCursor();
    if (auto* screen = dynamic_cast<GuiControl*>(Sim::lookupObject(kScreenName)))
        if (GuiCanvas* canvas = getCanvas())
            canvas->pushDialogControl(screen, 0, false);
    // Counts left from an earlier visit would let the player lower skills that were not raised
    // this time.
    for (std::int32_t& raises : mPendingSkillRaises[0])
        raises = 0;
    for (std::int32_t& raises : mPendingStatRaises[0])
        raises = 0;
    mCcsSkillPointsSpent = 0;
    if (!mCcsCharacter)
        return;

    (void)Con::evaluateText("apmsCcsSetGender(1);");
    // Filing a portrait appends, so without clearing, a second opening would list portraits twice.
    // The index then starts at -1 so that the forward step below lands on 0.
    mMalePortraits.clear();
    mFemalePortraits.clear();
    (void)Con::evaluateText("ccsLoadPortraitsCache();");
    (void)Con::evaluateText("$ccsCurrentPortraitIdx = -1;");
    (void)Con::evaluateText("ccsChangePortrait(true);");

    CharCreationScreenUpdateCharView();
    if (RTSUnit* unit = mCcsCharacter->getClientUnit(false))
        unit->updateModel();
    if (soloMode())
    {
        // In solo mode this stat gets a base below kLowestStat, and its plus and minus buttons
        // stay hidden. refreshStats must follow, since the budget is counted from current values.
        mCcsCharacter->getStatEntry(CCharacter::StatCha)->base = 2;
        mCcsCharacter->refreshStats();
    }
    // The data refresh also recomputes mCcsSkillPointsLeft, which the button refresh reads, so it
    // has to come first.
    CharCreationScreenRefreshData();
    CharCreationScreenRefreshButtons();
    CharCreationScreenRefreshSP();
}

// Does nothing until the unit has a shape instance. Scripts can call it again through
// updateCcsCharView.
void CWindowManager::CharCreationScreenUpdateCharView()
{
    if (!mCcsCharacter || !getWindowState(WindowTable::CharCreationScreen))
        return;
    auto* view = dynamic_cast<GuiObjectView*>(Sim::lookupObject("CCS_CharView"));
    RTSUnit* unit = mCcsCharacter->getClientUnit(false);
    if (view && unit && unit->getShapeInstance())
        view->setObjectModel(unit->getShapeInstance());
}

void CWindowManager::CharCreationScreenRefreshSP()
{
    if (!mCcsCharacter)
        return;
    // Must run after each change to the spent total or to intelligence: a cap of 12 with 5 spent
    // leaves 7.
    mCcsSkillPointsLeft = skillPointCap(mCcsCharacter->getStatEntry(CCharacter::StatInt)->current) -
                          mCcsSkillPointsSpent;
    (void)Con::evaluateFormatted("CCS_skill_points.setText(%d);", mCcsSkillPointsLeft);
}

namespace
{
// The checks every creation operation makes first; false when it must stop.
bool creationReady(const CWindowManager& windows, const char* operation)
{
    if (!windows.getWindowState(WindowTable::CharCreationScreen))
    {
        CIO::warning("%s - the screen is closed.", operation);
        return false;
    }
    if (!windows.mCcsCharacter)
    {
        CIO::warning("%s - no character was created!", operation);
        return false;
    }
    return true;
}
} // namespace

void CWindowManager::CharCreationScreenRefreshData()
{
    if (!creationReady(*this, "CWindowManager::CharCreationScreenRefreshData"))
        return;
    CharCreationScreenRefreshSP();
    (void)Con::evaluateFormatted("CCS_stat_points.setText(%d);", statPointsLeft(*mCcsCharacter));
    char_screens::ColumnStyle style;
    style.prefix = "CCS_";
    char_screens::fillColumn(*mCcsCharacter, style);
    char_screens::deleteAttackerVars();
}

// Relies on mCcsSkillPointsLeft being up to date and does not recompute it.
void CWindowManager::CharCreationScreenRefreshButtons()
{
    if (!creationReady(*this, "CWindowManager::CharCreationScreenRefreshButtons"))
        return;
    const std::int32_t pointsLeft = statPointsLeft(*mCcsCharacter);
    const bool solo = soloMode();
    for (std::int32_t i = 0; i < char_screens::StatCount; ++i)
    {
        const std::int32_t value = mCcsCharacter->getStatEntry(i)->current;
        const bool fixed = solo && i == CCharacter::StatCha;
        // Plus needs a free point and a value below 10, minus a value above 4. A stat at 10
        // therefore shows only minus, and with no points left no stat shows plus.
        setVisible("stat_plus", i, !fixed && pointsLeft > 0 && value < kHighestStat);
        setVisible("stat_minus", i, !fixed && value > kLowestStat);
    }
    for (std::int32_t j = 0; j < char_screens::SkillCount; ++j)
    {
        const std::int32_t level = mCcsCharacter->getSkill(j);
        // The price is that of the level to be reached: at level 3 the plus button needs
        // levelUpCost(4) points.
        setVisible("skill_plus", j,
                   level < char_screens::TopSkillLevel &&
                       mCcsSkillPointsLeft >= char_screens::levelUpCost(level + 1));
        // Only raises made on this screen can be taken back, not levels the character came with.
        setVisible("skill_minus", j, mPendingSkillRaises[0][j] > 0);
    }
}

// Scripts can call this whatever the buttons show, so the index and the limits are checked again
// here.
void CWindowManager::CharCreationScreenModifyStat(std::int32_t stat, bool raise)
{
    if (!creationReady(*this, "CWindowManager::CharCreationScreenModifyStat") || stat < 0 ||
        stat >= char_screens::StatCount)
        return;
    StatEntry& entry = *mCcsCharacter->getStatEntry(stat);
    if (raise)
    {
        if (statPointsLeft(*mCcsCharacter) <= 0 || entry.current >= kHighestStat)
            return;
        ++entry.base;
        ++mPendingStatRaises[0][stat];
    }
    else
    {
        if (entry.current <= kLowestStat)
            return;
        // Less intelligence means a lower cap, which must still cover the skill points already
        // spent.
        if (stat == CCharacter::StatInt)
        {
            // With 10 points spent and a cap of 8 at the lower intelligence, the deficit is 2: the
            // player is told that number and nothing changes.
            const std::int32_t deficit = mCcsSkillPointsSpent - skillPointCap(entry.current - 1);
            if (deficit > 0)
            {
                const char* text = Con::getVariableText("$char_scr_no_sp");
                const std::string message = replaceValue(text ? text : "", std::to_string(deficit));
                (void)Con::evaluateFormatted("MessageBoxOK($char_scr_no_sp_title, %s);",
                                             Con::quoteScriptString(message.c_str()).c_str());
                return;
            }
        }
        --entry.base;
        // A net count: it goes below zero when a stat drops under the value it started with.
        --mPendingStatRaises[0][stat];
    }
    // Only the base was changed above; the budget, the cap and the buttons read current, so this
    // has to run before both refreshes.
    mCcsCharacter->refreshStats();
    CharCreationScreenRefreshData();
    CharCreationScreenRefreshButtons();
}

void CWindowManager::CharCreationScreenModifySkill(std::int32_t skill, bool raise)
{
    if (!creationReady(*this, "CWindowManager::CharCreationScreenModifySkill") || skill < 0 ||
        skill >= char_screens::SkillCount)
        return;
    SkillEntry& entry = *mCcsCharacter->getSkillEntry(skill);
    // Read once before the change, so both branches price the move from the level the skill had on
    // entry.
    const std::int32_t level = mCcsCharacter->getSkill(skill);
    if (raise)
    {
        const std::int32_t cost = char_screens::levelUpCost(level + 1);
        if (level >= char_screens::TopSkillLevel || mCcsSkillPointsLeft < cost)
            return;
        // The spent total changes first, so that the refresh on the next line shows the new
        // remainder.
        mCcsSkillPointsSpent += cost;
        CharCreationScreenRefreshSP();
        entry.setRaw(entry.raw + 1);
        ++mPendingSkillRaises[0][skill];
    }
    else
    {
        if (mPendingSkillRaises[0][skill] <= 0)
            return;
        // Gives back the price of the level being left: going from 4 to 3 returns levelUpCost(4),
        // the same amount the step from 3 to 4 took.
        mCcsSkillPointsSpent -= char_screens::levelUpCost(level);
        CharCreationScreenRefreshSP();
        entry.setRaw(entry.raw - 1);
        --mPendingSkillRaises[0][skill];
    }
    mCcsCharacter->refreshStats();
    CharCreationScreenRefreshData();
    CharCreationScreenRefreshButtons();
}

namespace
{
// Takes the items from the numbered script variables $ccs_item_0, $ccs_item_1 and so on, each with
// a matching amount variable.
void addStartingItems(CCharacter& character)
{
    // Read wide: a count past the int range must still meet the limit.
    const double slots = Con::getVariableFloat("$ccs_items_amount");
    // Limited while still a double, so the cast cannot overflow: 300 becomes 256, 2.9 becomes 2,
    // and zero or less reads nothing.
    std::int32_t last = slots > 0.0 ? std::int32_t(std::min<double>(slots, kMostItemSlots)) : 0;
    if (slots > kMostItemSlots)
        CIO::warning("%s - %.0f starting item slots, only the first %d are read.",
                     "CWindowManager::CharCreationScreenDone", slots, kMostItemSlots);
    for (std::int32_t i = 0; i < last; ++i)
    {
        // Read at once: the next evaluation reuses the result's cell.
        const std::uint32_t id = Con::evaluateFormatted("return $ccs_item_%d;", i).getInt();
        // An id of 0 marks an unused slot; later slots are still read.
        if (id == 0)
            continue;
        const std::int32_t count = std::int32_t(Con::evaluateFormatted("return $ccs_item_%d_amount;", i).getInt());
        character.addInvItem(CInvItem(id, count));
    }
}

void switchToStartingDistrict()
{
    // $ccs_level holds two words, the location name and the district number. The name is copied at
    // once because the next evaluation reuses the result's cell.
    const String location(Con::evaluateText("getWord($ccs_level, 0);").getText());
    const std::int32_t district = std::int32_t(Con::evaluateText("getWord($ccs_level, 1);").getInt());
    const CGC* controller = CGC::get();
    GameWorld* world = controller ? controller->mGameWorld : nullptr;
    if (!world)
        CIO::error("%s", "GameWorld object doesn't exist!");
    Location* target = world ? world->getLocation(location.c_str()) : nullptr;
    // The district indexes a fixed array, so it is checked before use. On a bad value no mission
    // is switched, though the screen is already closed by then.
    if (!target || district < 0 || district >= Location::DistrictCount)
    {
        CIO::warning("%s - wrong location or district.", "CWindowManager::CharCreationScreenDone");
        return;
    }
    const char* mission = target->districts[district].c_str();
    (void)Con::evaluateFormatted("switchMission(%s);", Con::quoteScriptString(mission ? mission : "").c_str());
}
} // namespace

void CWindowManager::CharCreationScreenDone()
{
    if (CCharacter* character = mCcsCharacter)
    {
        const std::string name =
            char_screens::cutText(Con::evaluateText("return CCS_name.getValue();").getText(), char_screens::NameBytes);
        // Checked before anything is written, so a refused name leaves the character untouched and
        // the screen open.
        if (name.empty())
        {
            (void)Con::evaluateText("CCS_hint.setText(\"Your character's name can't be empty.\");");
            return;
        }
        character->setName(name.c_str());
        // Health and action points are filled here, once the stats have their final values.
        character->setHP(character->getMaxHP());
        character->setAP(character->getMaxAP());
        // A negative remainder is not handed over; the character then keeps the skill points it
        // had.
        if (mCcsSkillPointsLeft >= 0)
            character->setSkillPoints(mCcsSkillPointsLeft);
        addStartingItems(*character);
        // This exact name, compared case-sensitively after the cut, sets each skill to the top
        // level. Level and raw are written directly and no skill points are charged.
        if (name == "KiraVole")
            for (std::int32_t j = 0; j < char_screens::SkillCount; ++j)
            {
                SkillEntry& entry = *character->getSkillEntry(j);
                entry.level = char_screens::TopSkillLevel;
                entry.raw = char_screens::TopSkillLevel;
            }
        const std::vector<String>& portraits = portraitList(character->isMale());
        const std::int32_t index = Con::getVariableInt("$ccsCurrentPortraitIdx");
        // A missing portrait only gives a warning and does not stop creation; the character keeps
        // the portrait it had.
        if (index < 0 || std::size_t(index) >= portraits.size() || portraits[std::size_t(index)].isEmpty())
            CIO::warning("%s - portrait path can't be empty.", "CWindowManager::CharCreationScreenDone");
        else
        {
            const Quenor::Path path(portraits[std::size_t(index)]);
            // Only the file name with its extension is stored, without the folder, and cut to
            // NameBytes.
            character->setPortrait(char_screens::cutText(path.getFullFileName().c_str(), char_screens::NameBytes).c_str());
        }
        character->dump();
    }
    // Seconds from the system clock, narrowed to 32 bits, tell one playthrough from another. This
    // and the closing steps run even without a character.
    if (CGC* controller = CGC::get())
        controller->mPlaythroughId = std::uint32_t(std::time(nullptr));
    // The script hook is optional and runs while the screen is still open.
    if (Con::functionExists("CcsDone"))
        (void)Con::evaluateText("CcsDone();");
    if (auto* screen = dynamic_cast<GuiControl*>(Sim::lookupObject(kScreenName)))
        if (GuiCanvas* canvas = getCanvas())
            canvas->popDialogControl(screen);
    setWindowState(WindowTable::CharCreationScreen, false);
    // Comes last, so the dialog is gone and the window state cleared before the mission changes.
    switchToStartingDistrict();
}

void CWindowManager::CharCreationScreenCancel()
{
    setWindowState(WindowTable::CharCreationScreen, false);
    (void)Con::evaluateText("disconnect();");
}

ConsoleFunction(startCcs, void, 1, 1, "() Opens the character creation screen.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->StartCharCreationScreen();
}

ConsoleFunction(apmsCcsRaiseStat, void, 2, 2, "(stat)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharCreationScreenModifyStat(std::int32_t(argv[1].getInt()), true);
}

ConsoleFunction(apmsCcsLowerStat, void, 2, 2, "(stat)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharCreationScreenModifyStat(std::int32_t(argv[1].getInt()), false);
}

ConsoleFunction(apmsCcsRaiseSkill, void, 2, 2, "(skill)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharCreationScreenModifySkill(std::int32_t(argv[1].getInt()), true);
}

ConsoleFunction(apmsCcsLowerSkill, void, 2, 2, "(skill)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharCreationScreenModifySkill(std::int32_t(argv[1].getInt()), false);
}

ConsoleFunction(apmsCcsFinish, void, 1, 1, "() Completes creation, asking first while stat points are left.")
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    // Answering yes runs apmsCcsDone, which does not ask again. Without a character there is
    // nothing to count, and creation completes at once.
    if (windows->mCcsCharacter && statPointsLeft(*windows->mCcsCharacter) > 0)
        (void)Con::evaluateText(
            "MessageBoxYesNo(\"\", $char_scr_unspent_stat_points_msg, \"apmsCcsDone();\", \"\");");
    else
        windows->CharCreationScreenDone();
}

ConsoleFunction(apmsCcsDone, void, 1, 1, "() Completes creation.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharCreationScreenDone();
}

ConsoleFunction(apmsCcsCancel, void, 1, 1, "() Leaves creation and the game.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharCreationScreenCancel();
}

ConsoleFunction(updateCcsCharView, void, 1, 1, "() Shows the created character's model.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->CharCreationScreenUpdateCharView();
}
