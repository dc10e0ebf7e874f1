// Gender, appearance options and portraits of the character being created.
#include <strings.h>

#include <vector>

#include "console/compiler/scriptText.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/util/path.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/screens/charScreenValues.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Changes gender, body options and portrait of the character in mCcsCharacter, and returns early
// when there is none. A body setting holds a position in the full option list of a type, which
// depends on the option and the gender, and stepping moves through the unrestricted positions
// alone. Portrait paths are filed into a male and a female list, and the script variable
// $ccsCurrentPortraitIdx indexes whichever list fits the current gender, so the lists must be
// filled before a portrait can show. The script functions at the end forward to the CWindowManager
// methods, which store the change first and then refresh the model or the picture.
constexpr std::int32_t kGenderEntry = 0;
constexpr std::int32_t kHairEntry = 3;
constexpr std::int32_t kUnknownType = 9;

// Body setting 0 holds the gender and has no option list, so the accepted options start at 1. The
// same option can give a different type for each gender.
std::int32_t appearanceType(std::int32_t option, bool male)
{
    if (option < 1 || option > 7)
    {
        CIO::warning("%s - unsupported body option.", "capmsCcsSetBodyOptions");
        return kUnknownType;
    }
    return CConverterCommon::bodyOptionToAppearanceType(option, male);
}

/// The list positions of the type's offered options, in list order; hidden
/// options are skipped so that stepping never lands on one.
std::vector<std::int32_t> offeredPositions(std::int32_t type)
{
    std::vector<std::int32_t> positions;
    const CConverter* converter = CConverter::get();
    // An empty result covers a missing converter, a type out of range and a list with nothing on
    // offer; callers need no separate checks.
    if (!converter || type < 0 || type >= CConverterCommon::AppearanceTypes)
        return positions;
    const auto& options = converter->mAppearanceOptions[type];
    // The stored numbers are positions in the full list: with the second of three options
    // restricted the result is 0, 2.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (!options[i].restricted)
            positions.push_back(std::int32_t(i));
    return positions;
}

// Gives the index within positions, not the option position itself: in 0, 2, 5 the value 2 is
// found at 1, while 3 gives -1.
std::int32_t positionIn(const std::vector<std::int32_t>& positions, std::int32_t value)
{
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (positions[i] == value)
            return std::int32_t(i);
    return -1;
}

// Without a client unit there is no model to rebuild, and the changed setting simply stays on the
// character.
void rebuildModel(CCharacter& character)
{
    if (RTSUnit* unit = character.getClientUnit(false))
        unit->updateModel();
}

String defaultName(bool male)
{
    const char* text = Con::getVariableText(male ? "$defaultCharName1" : "$defaultCharName0");
    return String(text ? text : "");
}
} // namespace

// Also does its work when the gender stays the same, because opening the screen relies on it to
// put the gender-dependent controls into their first state. Only the name and hair handling needs
// a real change.
void CWindowManager::ccsSetGender(bool male)
{
    CCharacter* character = mCcsCharacter;
    if (!character)
        return;
    const bool wasMale = character->isMale();
    const bool changed = wasMale != male;
    String typed;
    if (changed)
        typed = String(Con::evaluateText("return CCS_name.getValue();").getText());
    character->setBodySetting(kGenderEntry, male ? 1 : 0);
    if (changed)
    {
        const String previous = defaultName(wasMale);
        // The name is swapped only while the field still shows the old gender's default, ignoring
        // case; a name the player typed is kept.
        if (!previous.isEmpty() && strcasecmp(previous.c_str(), typed.c_str()) == 0)
        {
            const String next = defaultName(male);
            if (!next.isEmpty())
            {
                // The cut text goes to both the character and the field, so the two agree.
                const std::string cut = char_screens::cutText(next.c_str(), char_screens::NameBytes);
                character->setName(cut.c_str());
                (void)Con::evaluateFormatted("return CCS_name.setText(%s);",
                                             Con::quoteScriptString(cut.c_str()).c_str());
            }
        }
    }
    // The button of the gender now chosen is made inactive and the other one active. Beard
    // controls show for a male, circlet controls for a female.
    const std::int32_t female = male ? 0 : 1;
    const std::int32_t shownMale = male ? 1 : 0;
    (void)Con::evaluateFormatted("CCS_button_gender1.setActive(%d);", female);
    for (const char* control : {"CCS_label_beard", "CCS_label_beard_color", "CCS_button_beard_sel_left",
                                "CCS_button_beard_sel_right", "CCS_button_beardcolor_sel_left",
                                "CCS_button_beardcolor_sel_right"})
        (void)Con::evaluateFormatted("%s.visible = %d;", control, shownMale);
    (void)Con::evaluateFormatted("CCS_button_gender0.setActive(%d);", shownMale);
    for (const char* control : {"CCS_label_circlet", "CCS_button_circlet_sel_left", "CCS_button_circlet_sel_right"})
        (void)Con::evaluateFormatted("%s.visible = %d;", control, female);

    // A hair style the other gender's list does not offer at that position
    // would show something the player never picked.
    const std::int32_t hair = character->getBodySetting(kHairEntry);
    // Types 3 and 4 are the male and female hair lists, not body settings. Style 5 carried into a
    // list offering 0, 1, 2 falls back to 0; a style of 0 needs no check.
    if (changed && hair != 0 && positionIn(offeredPositions(male ? 3 : 4), hair) < 0)
        character->setBodySetting(kHairEntry, 0);
    rebuildModel(*character);
    // The index is unchanged but now points into the other gender's list, so the picture must be
    // set again.
    CharCreationScreenRefreshPortrait();
}

void CWindowManager::ccsSetBodyOption(std::int32_t option, std::int32_t step)
{
    CCharacter* character = mCcsCharacter;
    if (!character)
        return;
    const std::int32_t type = appearanceType(option, character->isMale());
    // The option comes from a script, so it is checked before it indexes the body settings.
    const bool stored = option >= 0 && option < CCharacter::BodySettingCount;
    const std::vector<std::int32_t> offered = offeredPositions(type);
    const std::int32_t count = std::int32_t(offered.size());
    std::int32_t value = 0;
    if (count == 0)
        CIO::error("%s - not enough body options of category %d are defined.", "capmsCcsSetBodyOptions", option);
    else
    {
        // A setting that is not on offer gives -1 here and is then counted as the first offered
        // position.
        const std::int32_t current = positionIn(offered, stored ? character->getBodySetting(option) : -1);
        // Any overshoot wraps to the first option, an undershoot to the last.
        const std::int64_t next = std::int64_t(current < 0 ? 0 : current) + step;
        // With 0, 2, 5 on offer, a step of 1 from 5 makes index 3 and wraps to 0, and a step of -1
        // from 0 makes -1 and wraps to 5. A large step does not go round by its remainder.
        const std::int32_t index = next > count - 1 ? 0 : next < 0 ? count - 1 : std::int32_t(next);
        value = offered[std::size_t(index)];
    }
    if (stored)
        character->setBodySetting(option, value);
    rebuildModel(*character);
}

void CWindowManager::ccsLoadPortraitToCache(const char* path, bool user)
{
    if (!path || !*path)
        return;
    const Quenor::Path parsed(path);
    if (parsed.getFullPath().isEmpty() || parsed.getFileName().isEmpty())
        return;
    {
        // The texture is loaded only to test that the file can be used. The handle ends with this
        // block and only the path is kept; a file that fails is left out.
        GFXTexHandle texture;
        const String description = String::format("%s() - mTextureObject (line %d)", "cccsLoadPortraitToCache", 628);
        if (!texture.setFromFile(String(path), &GFXDefaultGUIProfile, description))
            return;
    }
    const String entry(path);
    // A user's portrait is offered to both genders, whatever its file name.
    if (user)
    {
        mMalePortraits.push_back(entry);
        mFemalePortraits.push_back(entry);
        return;
    }
    // Other portraits are sorted by the first letter of the file name, in lower case only: an 'M'
    // ends in the warning.
    switch (parsed.getFileName().c_str()[0])
    {
    case 'm':
        mMalePortraits.push_back(entry);
        break;
    case 'f':
        mFemalePortraits.push_back(entry);
        break;
    default:
        CIO::warning("%s - unknown filename format: %s", "cccsLoadPortraitToCache", parsed.getFullPath().c_str());
        break;
    }
}

void CWindowManager::ccsChangePortrait(bool forward)
{
    if (!mCcsCharacter)
        return;
    const bool male = mCcsCharacter->isMale();
    const std::vector<String>& portraits = portraitList(male);
    if (portraits.empty())
    {
        CIO::warning(male ? "%s - male portraits not found." : "%s - female portraits not found.",
                     "cccsChangePortrait");
        return;
    }
    const std::int32_t count = std::int32_t(portraits.size());
    // Widened so that adding or subtracting one cannot overflow, whatever a script left in the
    // variable.
    std::int64_t index = std::int64_t(Con::getVariableInt("$ccsCurrentPortraitIdx")) + (forward ? 1 : -1);
    // With three portraits, forward from 2 gives 0 and back from 0 gives 2. A start value of -1
    // stepped forward shows the first.
    if (index < 0)
        index = count - 1;
    else if (index >= count)
        index = 0;
    // Stored before the refresh, which reads the variable again.
    Con::setVariableInt("$ccsCurrentPortraitIdx", std::int32_t(index));
    CharCreationScreenRefreshPortrait();
}

void CWindowManager::CharCreationScreenRefreshPortrait()
{
    auto* control = dynamic_cast<GuiBitmapCtrl*>(Sim::lookupObject("CCS_Portrait"));
    if (!control)
    {
        CIO::warning("%s - portrait gui control not found.", "CWindowManager::CharCreationScreenRefreshPortrait");
        return;
    }
    if (!mCcsCharacter)
    {
        CIO::warning("%s - no character was created!", "CWindowManager::CharCreationScreenRefreshPortrait");
        return;
    }
    const std::vector<String>& portraits = portraitList(mCcsCharacter->isMale());
    const std::int32_t index = Con::getVariableInt("$ccsCurrentPortraitIdx");
    // The two lists may differ in length, so an index valid for one gender can be past the end for
    // the other; the old picture then stays. The negative test comes first because the cast would
    // turn -1 into a huge number.
    if (index < 0 || std::size_t(index) >= portraits.size())
    {
        CIO::warning("%s - wrong portrait idx.", "CWindowManager::CharCreationScreenRefreshPortrait");
        return;
    }
    control->setBitmap(portraits[std::size_t(index)].c_str(), false);
}

ConsoleFunction(apmsCcsSetGender, void, 2, 2, "(male) Sets the created character's gender.")
{
    CWindowManager* windows = CWindowManager::get();
    const char* text = argv[1].getText();
    // Accepts the word true in any case or any number other than zero.
    const bool male = strcasecmp(text, "true") == 0 || argv[1].getFloat() != 0.0f;
    if (windows)
        windows->ccsSetGender(male);
}

ConsoleFunction(apmsCcsSetBodyOptions, void, 3, 3, "(option, step) Steps one appearance option.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->ccsSetBodyOption(std::int32_t(argv[1].getInt()), std::int32_t(argv[2].getInt()));
}

ConsoleFunction(ccsLoadPortraitToCache, void, 3, 3, "(path, user) Files a portrait for the creation screen.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->ccsLoadPortraitToCache(argv[1].getText(), argv[2].getBool());
}

ConsoleFunction(ccsChangePortrait, void, 2, 2, "(forward) Shows the next or previous portrait.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->ccsChangePortrait(argv[1].getBool());
}
