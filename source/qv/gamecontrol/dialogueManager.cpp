// The dialogue screen's flow: choosing the first part, showing a part's
// speaker, portrait, text and answers, following an answer, and ending.
// Script texts of a dialogue are watched for the commands that fade, finish
// or fight, because those decide what the screen does after running them.
#include <strings.h>

#include <algorithm>
#include <cmath>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/util/tVector.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/gameIO.h"
#include "krn_common/modulePath.h"
#include "qnr/gamebase/gameConnection.h"
#include "qv/camera/cameraKRN.h"
#include "qv/gameSystems.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Answer rows on the screen, numbered 0 to 9. Answers that hold beyond the tenth are not shown.
constexpr std::int32_t AnswerRows = 10;
const char* const ContinueOrigin = "CDialogueManager::ContinueDialogue";
const char* const LoadOrigin = "CDialogueManager::LoadDlgPart";
const char* const ResetOrigin = "CDialogueManager::ResetDlgControls";
const char* const StartOrigin = "CDialogueManager::StartDialogue";

// Null when no object has the name or when it is no control; callers test for both at once.
GuiControl* control(const char* name)
{
    return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
}

GuiControl* row(const char* prefix, std::int32_t index)
{
    return control(String::format("%s%d", prefix, index).c_str());
}

/// Any control's text through its own setText; the text arrives as a call
/// argument and is never run.
void setText(SimObject& object, const String& text)
{
    // A markup control is laid out anew at once, so that its height is right when layOutAnswers
    // reads it straight after.
    if (GuiMLTextCtrl* markup = dynamic_cast<GuiMLTextCtrl*>(&object))
    {
        markup->setText(text.c_str());
        markup->reflow();
        return;
    }
    const char* call[] = {"setText", "", text.c_str()};
    (void)Con::executeTexts(&object, 3, call);
}

bool holds(const String& condition)
{
    // The condition is pasted into an if, so it must be a complete expression. An empty one would
    // leave "if ()", which is why layOutAnswers puts "1" in its place.
    return Con::evaluateText(
               String::format("if (%s) { return 1; } else { return 0; }", condition.c_str()).c_str())
        .getBool();
}

String joined(const std::vector<String>& scripts)
{
    String text;
    // Nothing is put between the pieces, so each script must end its own last statement.
    for (const String& script : scripts)
        text += script;
    return text;
}

bool endsProcessing(const String& text)
{
    // The text is searched, not the outcome: a command counts by standing in the script, even in a
    // branch that was not taken.
    return text.find("dlgFinish(") != String::NPos || text.find("dlgStartCombat(") != String::NPos;
}

bool isNone(const String& text)
{
    // An empty field means the dialogue's default, so a file needs this word to ask for no speaker
    // or no portrait.
    return text.compare("none", 0, String::NoCase) == 0;
}

String replacedVariables(const String& text)
{
    const CConverter* converter = CConverter::get();
    if (!converter)
        return text;
    // Without a player character the character variables give back nothing,
    // and the text itself must still show.
    const CGC* controller = CGC::get();
    // Character variables are replaced first, and the conditional texts are then worked out on the
    // result.
    const String withCharacter =
        controller && controller->GetPC(false) ? converter->replaceCharTextVariables(text.c_str()) : text;
    return converter->replaceConditionalTextVariables(withCharacter.c_str());
}

/// The target of a condition list: the link of the first condition that
/// holds, or fallback when none does. A condition without a link of its
/// index is a broken file: it leads nowhere instead of reading past the
/// links.
std::int32_t firstTarget(const std::vector<String>& conditions, const std::vector<std::int32_t>& links,
                         std::int32_t fallback, bool& broken)
{
    // Reset at the start, so a caller can tell the -1 of a missing link from a fallback that
    // happens to be -1.
    broken = false;
    for (std::size_t index = 0; index < conditions.size(); ++index)
        if (holds(conditions[index]))
        {
            // With conditions that give false and true and the links 4 and 7, the answer is 7.
            // With the link 4 alone, the second condition has no partner and the result is broken.
            if (index < links.size())
                return links[index];
            broken = true;
            return -1;
        }
    return fallback;
}

/// The format's first "%s" filled with the line; the line is never read as
/// a format of its own.
String filledLine(const String& format, const String& line)
{
    // A format without the mark is returned unchanged, and the line does not appear.
    const std::uint32_t at = format.find("%s");
    if (at == String::NPos)
        return format;
    String filled = format.substr(0, at);
    filled += line;
    // The 2 skips the two characters of the mark. "* %s!" filled with "Hi" gives "* Hi!".
    filled += format.substr(at + 2);
    return filled;
}
} // namespace

CDialogueManager::CDialogueManager()
{
    // The defaults are entered directly, without the module path that addFolder applies, and slip
    // behind folders added later.
    mDialogueFolders.emplace_back("scripts\\data\\text\\dialogues");
    mPortraitFolders.emplace_back("art/gui/portraits/");
}

const DlgPart* CDialogueManager::findPart(std::int32_t id) const
{
    // With a repeated id the first part wins. The pointer leads into mData and is void once other
    // dialogue data is loaded, so callers copy what they need before running scripts.
    for (const DlgPart& part : mData.parts)
        if (part.uid == id)
            return &part;
    return nullptr;
}

void CDialogueManager::StartDialogue(const String& name, SimObject* target, const String& speakerName)
{
    CWindowManager* windows = CWindowManager::get();
    if (name.isEmpty() || !windows || windows->isInDialogue())
        return;
    CIO::test("Loading dialogue data %s.", name.c_str());
    // Loaded before any screen is closed, so a file that fails leaves the player's screens as they
    // were.
    if (!loadDialogueData(name))
    {
        CIO::warning("%s - failed to load dialogue data %s.", StartOrigin, name.c_str());
        return;
    }
    CIO::test("%s", "Opening dialogue screen.");
    windows->closeAllScreens();
    if (CameraKRN* camera = getGameCamera())
    {
        camera->stopRotateXY();
        camera->stopRotateYZ();
    }
    (void)windows->ManagedScreenOpen(WindowTable::DialogueScreen, true);
    (void)Con::evaluateText("onDialogueStart();");
    CGC* controller = CGC::get();
    if (controller)
    {
        controller->setCursor(0);
        // The dialogue's variables must exist before the start conditions and load scripts below
        // run, since those may use them.
        controller->mScriptVars.create(ScriptVarsDialogue);
    }

    CIO::test("%s", "Setting up name label.");
    if (GuiControl* label = control("DS_NPC_Name"))
    {
        // A name given by the caller goes before the target's. A target that is no unit leaves the
        // label untouched here.
        if (!speakerName.isEmpty())
            setText(*label, speakerName);
        else if (const RTSUnit* unit = dynamic_cast<RTSUnit*>(target))
        {
            if (const CCharacterCommon* character = unit->getCharacter())
                setText(*label, String(character->getName()));
            else if (unit->getDataBlock())
                setText(*label, String(unit->getDataBlock()->mGameName));
        }
    }
    else
        CIO::warning("%s - can't find npc name label!", StartOrigin);

    // From here on a fault in the data ends the start with a warning, while the dialogue screen is
    // already open.
    if (mData.parts.size() < 2)
    {
        CIO::warning("%s - wrong parts_count (%d). There should be at least 2 parts in dialogue.",
                     StartOrigin, std::int32_t(mData.parts.size()));
        return;
    }
    CIO::test("%s", "Trying jumpers...");
    for (std::size_t index = 0; index < mData.conditions.size(); ++index)
    {
        // The link is checked before its condition is run, so a bad link stops the start even if
        // its condition would not hold. Entries behind the first condition that holds are not
        // looked at.
        const std::int32_t link = index < mData.links.size() ? mData.links[index] : -1;
        if (index >= mData.links.size() || !findPart(link))
        {
            CIO::warning("%s - wrong part link value (%d).", StartOrigin, link);
            return;
        }
        if (holds(mData.conditions[index]))
        {
            LoadDlgPart(link, false);
            return;
        }
    }
    // Reached when no condition held, or when the dialogue has none.
    if (!findPart(mData.defLink))
    {
        CIO::warning("%s - wrong default part link value (%d).", StartOrigin, mData.defLink);
        return;
    }
    CIO::test("%s", "Loading default part.");
    LoadDlgPart(mData.defLink, false);
    CIO::test("%s", "StartDialogue end.");
}

String CDialogueManager::partText(const DlgPart& part)
{
    // The format variable is read once per manager; a later change of it in the scripts has no
    // effect.
    if (!mLineFormatRead)
        mLineFormat = Con::getVariableText("$DS_textbox_line_format");
    mLineFormatRead = true;
    // Called after the load scripts, so the text shows values they have just set.
    String text = replacedVariables(part.npcText);
    if (!mPendingLines.empty())
    {
        // One break parts the spoken text from the lines; between the lines themselves there is
        // just what the format brings.
        text += "<br>";
        for (const String& line : mPendingLines)
            text += filledLine(mLineFormat, line);
        // Cleared once shown, so the same lines do not turn up again under the next part.
        mPendingLines.clear();
    }
    return text;
}

void CDialogueManager::showSpeakerAndPortrait(const DlgPart& part)
{
    const String& speaker = part.speakerName.isEmpty() ? mData.defSpeakerName : part.speakerName;
    // A blank stands in for "none", so the label is overwritten and does not keep the previous
    // name.
    if (GuiControl* label = control("DS_NPC_Name"))
        setText(*label, isNone(speaker) ? String(" ") : speaker);

    const String& portrait = part.portrait.isEmpty() ? mData.defPortrait : part.portrait;
    GuiControl* picture = control("DS_portrait");
    if (!picture)
        return;
    if (isNone(portrait))
    {
        picture->setVisible(false);
        return;
    }
    // The first folder holding the file wins, which is why addFolder inserts at the front. If no
    // folder has it, the control stays as it was.
    for (const String& folder : mPortraitFolders)
    {
        const String file = String::format("%s/%s.png", folder.c_str(), portrait.c_str());
        if (!Quenor::FS::isFile(Quenor::Path(file)))
            continue;
        picture->setVisible(true);
        if (GuiBitmapCtrl* bitmap = dynamic_cast<GuiBitmapCtrl*>(picture))
            bitmap->setBitmap(file.c_str());
        return;
    }
}

// Returns the rows used and leaves in offset the height they need together, which LoadDlgPart
// gives to the content control.
std::int32_t CDialogueManager::layOutAnswers(const DlgPart& part, std::int32_t& offset)
{
    offset = 0;
    std::int32_t rows = 0;
    for (std::size_t k = 0; k < part.answers.size() && rows < AnswerRows; ++k)
    {
        const DlgAnswer& answer = part.answers[k];
        // An answer that does not hold takes no row, so the next one moves up and no gap is left.
        if (!holds(answer.checkOnAppear.isEmpty() ? String("1") : answer.checkOnAppear))
            continue;
        const String numberName = String::format("DS_num_%d", rows);
        const String answerName = String::format("DS_answ_%d", rows);
        GuiControl* number = control(numberName.c_str());
        GuiControl* text = control(answerName.c_str());
        if (!number || !text)
        {
            CIO::error("%s - Dialogue answer gui control %s wasn't found.", LoadOrigin,
                       (number ? answerName : numberName).c_str());
            // The row is used up though nothing is shown, so the next answer tries the next pair
            // of controls instead of failing on this one again.
            ++rows;
            continue;
        }
        // Rows 1 to 9 rest at row 0's place; row 0's own place is its rest.
        number->setVisible(true);
        (void)number->resize(number->getPosition() + Point2I(0, offset), number->getExtent());
        number->setActive(true);
        text->setVisible(true);
        (void)text->resize(text->getPosition() + Point2I(0, offset), text->getExtent());
        // The command carries the answer's index in the part, not its row. If answer 1 of 0, 1 and
        // 2 is hidden, answer 2 stands in row 1 but still sends 2.
        text->setCommand(String::format("apmsContinueDialogue(%d);", std::int32_t(k)).c_str());
        setText(*text, replacedVariables(answer.text));
        text->setActive(true);
        // Read after the text was set, because the number of lines decides the height.
        const std::int32_t height =
            std::int32_t(Con::evaluateFormatted("return DS_answ_%d.extent.y;", rows).getInt());
        const GuiControlProfile* profile = text->getControlProfile();
        const float fontHeight =
            profile && !profile->mFont.isNull() ? float(profile->mFont->getHeight()) : 0.0f;
        // The next row begins below this one plus 0.8 of the font height, rounded down. From
        // offset 0 with height 20 and font height 18, that is 34.4 and so 34.
        offset = std::int32_t(std::floor(float(offset + height) + 0.8f * fontHeight));
        ++rows;
    }
    return rows;
}

void CDialogueManager::LoadDlgPart(std::int32_t partId, bool afterFade)
{
    const DlgPart* found = findPart(partId);
    if (!found)
    {
        CIO::warning("%s - wrong dlg_part parameter (%d).", LoadOrigin, partId);
        return;
    }
    // The scripts below may start another dialogue over this one's data.
    const DlgPart part = *found;
    // Joined once, since the same text is searched for fades, run, and searched again for commands
    // that end the dialogue.
    const String scripts = joined(part.onLoadScripts);
    if (!afterFade)
    {
        // The position in this table is the second argument of fadeToDlgPart, so the order is part
        // of the agreement with that script function.
        static const char* const Fades[] = {"dlgFadeToThisPart(", "dlgFadeShortToThisPart(",
                                            "dlgFadeLongToThisPart("};
        for (std::int32_t kind = 0; kind < 3; ++kind)
            if (scripts.find(Fades[kind]) != String::NPos)
            {
                (void)Con::evaluateFormatted("fadeToDlgPart(%d, %d);", partId, kind);
                // The part's scripts have not run yet. They run when dlgLoadPartAfterFade comes
                // back with afterFade set, and so once rather than twice.
                return;
            }
    }
    // Cleared before the scripts run, so the lines partText adds are those queued since this
    // point.
    mPendingLines.clear();
    (void)Con::evaluateText(scripts.c_str());
    // After a finish or a fight the screen belongs to no part any more, so its controls must not
    // be filled again.
    if (endsProcessing(scripts))
        return;
    // The rows must be back at row 0's place first, because layOutAnswers moves them by an offset
    // from where they stand.
    ResetDlgControls();
    const String text = partText(part);
    showSpeakerAndPortrait(part);
    if (part.answers.empty())
    {
        CIO::warning("%s - wrong answ_count (%d). There should be at least %d answers in a dialogue part.",
                     LoadOrigin, 0, 1);
        return;
    }
    GuiControl* npcText = control("DS_NPC_Text");
    if (!npcText)
    {
        CIO::warning("%s - can't find npc text label!", LoadOrigin);
        return;
    }
    setText(*npcText, text);
    GuiControl* content = control("DS_answers_content");
    if (!content)
    {
        CIO::error("%s - essential controls weren't found!", LoadOrigin);
        return;
    }
    std::int32_t height = 0;
    const std::int32_t rows = layOutAnswers(part, height);
    (void)content->resize(content->getPosition(), Point2I(content->getExtent().x, height));
    // With no answer to click the player could not leave the dialogue, so it is closed here. The
    // script variables are kept.
    if (rows == 0)
    {
        CIO::warning("%s - 0 answers added, closing dialogue!", LoadOrigin);
        FinishDialogue(false);
        return;
    }
    // Set once the answers are on screen, as ContinueDialogue looks their numbers up in this part.
    // A load that stopped earlier leaves the former part current.
    mCurrentPart = partId;
    if (Con::functionExists("arrangeDlgControls"))
        (void)Con::evaluateText("arrangeDlgControls();");
    else
        CIO::warning("%s", "arrangeDlgControls - script function not found.");
}

void CDialogueManager::ResetDlgControls()
{
    // All four controls are looked up before the first is changed, so a missing one leaves the
    // screen untouched.
    GuiControl* npcText = control("DS_NPC_Text");
    GuiControl* number0 = control("DS_num_0");
    GuiControl* answer0 = control("DS_answ_0");
    GuiControl* content = control("DS_answers_content");
    if (!npcText || !number0 || !answer0 || !content)
    {
        CIO::error("%s - essential controls weren't found!", ResetOrigin);
        return;
    }
    setText(*npcText, String("NPC Text"));
    // Starts at 1 because row 0 is the pattern the others are moved to; it is neither hidden nor
    // moved here.
    for (std::int32_t index = 1; index < AnswerRows; ++index)
    {
        for (GuiControl* rest : {number0, answer0})
        {
            const char* prefix = rest == number0 ? "DS_num_" : "DS_answ_";
            GuiControl* each = row(prefix, index);
            if (!each)
            {
                CIO::error("%s - Dialogue answer gui control %s wasn't found.", ResetOrigin,
                           String::format("%s%d", prefix, index).c_str());
                // One missing control is reported and the remaining rows are still reset.
                continue;
            }
            each->setVisible(false);
            (void)each->resize(rest->getPosition(), each->getExtent());
            each->setActive(false);
        }
    }
    (void)content->resize(content->getPosition(),
                          Point2I(content->getExtent().x, answer0->getExtent().y + answer0->getPosition().y));
}

void CDialogueManager::ContinueDialogue(std::int32_t answerNumber)
{
    // Looked up by id at each click, as no pointer into the data is kept between calls.
    const DlgPart* part = findPart(mCurrentPart);
    if (!part)
    {
        CIO::warning("%s - wrong dlg_part parameter (%d).", ContinueOrigin, mCurrentPart);
        return;
    }
    const std::int32_t count = std::int32_t(part->answers.size());
    // Refused before indexing. A part with 3 answers takes 0 to 2, and the -1 of a missing
    // argument fails here too.
    if (answerNumber < 0 || answerNumber >= count)
    {
        CIO::warning("%s - wrong answ_num parameter (%d), this dlg part has %d answers.", ContinueOrigin,
                     answerNumber, count);
        return;
    }
    // The click scripts may replace the data the part lives in.
    const DlgAnswer answer = part->answers[std::size_t(answerNumber)];
    const String scripts = joined(answer.scriptsOnClick);
    (void)Con::evaluateText(scripts.c_str());
    // Tested after the run: the script has then ended the dialogue or begun a fight, and following
    // a link would load a part on top of that.
    if (endsProcessing(scripts))
        return;
    bool broken = false;
    const std::int32_t target =
        firstTarget(answer.checksOnClick, answer.linksOnClick, answer.defLink, broken);
    if (broken)
    {
        CIO::warning("%s - wrong part link value (%d).", ContinueOrigin, target);
        return;
    }
    // The target is not checked here; LoadDlgPart warns about an id without a part and leaves the
    // present part on screen.
    LoadDlgPart(target, false);
}

void CDialogueManager::FinishDialogue(bool destroyVariables)
{
    CWindowManager* windows = CWindowManager::get();
    // Makes a second finish harmless: the camera, variables and closing script are handled just
    // while a dialogue is open.
    if (!windows || !windows->isInDialogue())
        return;
    CGC* controller = CGC::get();
    if (CCharacterCommon* pc = controller ? controller->GetPC(false) : nullptr)
    {
        std::vector<CCharacterCommon*> members;
        if (const CPartySystem* parties = CPartySystem::get())
            members = parties->getPartyMembers(pc->getPartyID(), CCharacterCommon::Present, false);
        // When no party members are found the player character alone stands for the party.
        if (members.empty())
            members.push_back(pc);
        // The party's bodies go back to standing idle.
        for (CCharacterCommon* member : members)
            if (RTSUnit* unit = member->getClientUnit(false))
                unit->setAmbientState(true);
    }
    // The local client's connection lives on the server side: it takes the
    // server's camera, not the ghost the view draws through.
    if (Con::getVariableBool("Qel::GameRunning", false))
        if (CameraKRN* camera = getGameCamera())
            if (GameConnection* connection =
                    dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection()))
                if (auto* server = camera->isClientObject()
                                       ? dynamic_cast<CameraKRN*>(camera->getServerObject())
                                       : camera)
                    connection->setControlObject(server);
    windows->ManagedScreenClose(WindowTable::DialogueScreen, true);
    // The variables go after the screen is closed, and just on request. onDialogueFinish runs last
    // and finds them gone in that case.
    if (destroyVariables && controller)
        controller->mScriptVars.destroy(ScriptVarsDialogue);
    (void)Con::evaluateText("onDialogueFinish();");
}

void CDialogueManager::addFolder(std::vector<String>& folders, const String& folder)
{
    // The path is made complete before the comparison, so entries are compared in the form in
    // which they are stored.
    const String entry = Game::currentModulePath(folder.c_str());
    // Adding A and then B gives B, A and the default. Adding A again changes nothing, so it does
    // not move back to the front.
    if (std::find(folders.begin(), folders.end(), entry) == folders.end())
        folders.insert(folders.begin(), entry);
}
