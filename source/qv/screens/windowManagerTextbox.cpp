// The HUD's text box: lines go to the script object that $activeTextBox
// names, through its addline method. The line is handed over as the
// method's argument, never spliced into evaluated text, so quotes in a
// message or a character's name cannot end the string and run as script.
#include <cstring>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "qv/gameSystems.h"

namespace
{
/// What the text box shows in front of every line.
constexpr const char* kLinePrefix = " - ";

void addLineToActiveTextBox(const String& line)
{
    const char* boxName = Con::getVariableText("$activeTextBox");
    SimObject* box = boxName && *boxName ? Sim::lookupObject(boxName) : nullptr;
    if (!box)
    {
        CIO::warning("%s - Unable to find object: '%s' attempting to call function 'addline'",
                     "CWindowManager::addTextboxMessage", boxName ? boxName : "");
        return;
    }
    ScriptCallbackCall(box, StringTable::get().insert("addline")).invokeWithText(line.c_str());
}

bool isSkillPointMessage(const char* id)
{
    for (const char* skillPointId :
         {"msg_sp_gained", "msg_sp_gained_disarm", "msg_sp_gained_steal", "msg_sp_gained_sneak"})
        if (std::strcmp(id, skillPointId) == 0)
            return true;
    return false;
}
} // namespace

void CWindowManager::addTextboxMessage(const String& message)
{
    // The text box takes at most a 4,095-character message.
    String text = message.length() > 4095 ? message.substr(0, 4095) : message;
    text.replace(String("<nl>"), String("\n"));
    text.replace(String("<nlo>"), String(" "));
    // Without a player character the converter gives back nothing; the
    // message itself (a save's confirmation) must still show.
    const CGC* controller = CGC::get();
    if (const CConverter* converter = CConverter::get(); converter && controller && controller->GetPC(false))
        text = converter->replaceCharTextVariables(text.c_str());

    const String line = String(kLinePrefix) + text;
    addLineToActiveTextBox(line);
    if (CDialogueManager* dialogue = CDialogueManager::get(); dialogue && isInDialogue())
        dialogue->mPendingLines.push_back(line);
}

void CWindowManager::addTextboxMessageVar(const char* messageId, const char* amount, const char* ending)
{
    String text;
    if (messageId && *messageId)
    {
        const char* fieldText = Con::getObjectFieldPathText(messageId);
        const String global = messageId[0] == '$' ? String(messageId) : String("$") + String(messageId);
        const char* value = fieldText ? fieldText : Con::getVariableText(global.c_str());
        text = value ? value : "";
        if (isSkillPointMessage(messageId[0] == '$' ? messageId + 1 : messageId))
        {
            text.replace(String("<sp>"), String(amount ? amount : ""));
            text.replace(String("<s!>"), String(ending ? ending : ""));
        }
    }
    addLineToActiveTextBox(String(kLinePrefix) + text);
}
