// The HUD's text box: lines go to the script object that $activeTextBox
// names, through its addline method.
#include <string>

#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"

void CWindowManager::addTextboxMessage(const String& message)
{
    // The text box takes at most a 4,095-character message.
    String text = message.length() > 4095 ? message.substr(0, 4095) : message;

    // The line breaks are marked with a byte no message carries, so that
    // escaping the backslashes of the text leaves them alone.
    constexpr char kBreak = '\x01';
    text.replace(String("<nl>"), String(&kBreak, 1));
    text.replace(String("<nlo>"), String(" "));
    // Without a player character the converter gives back nothing; the
    // message itself (a save's confirmation) must still show.
    const CGC* controller = CGC::get();
    if (const CConverter* converter = CConverter::get(); converter && controller && controller->GetPC(false))
        text = converter->replaceCharTextVariables(text.c_str());

    std::string escaped;
    for (const char* c = text.c_str(); *c; ++c)
    {
        switch (*c)
        {
        case kBreak:
            escaped += "\\n";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '\'':
            escaped += "\\'";
            break;
        default:
            escaped += *c;
            break;
        }
    }
    const std::string command = "$activeTextBox.addline(\" - " + escaped + "\");";
    Con::evaluateText(command.c_str());
    if (CDialogueManager* dialogue = CDialogueManager::get(); dialogue && isInDialogue())
    {
        text.replace(String(&kBreak, 1), String("\n"));
        dialogue->mTextboxLines.push_back(String(" - ") + text);
    }
}
