// The HUD's text box: lines go to the script object that $activeTextBox
// names, through its addline method.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"

void CWindowManager::addTextboxMessage(const char* format, ...)
{
    char formatted[4096];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(formatted, sizeof formatted, format, args);
    va_end(args);

    // The line breaks are marked with a byte no message carries, so that
    // escaping the backslashes of the text leaves them alone.
    constexpr char kBreak = '\x01';
    String text(formatted);
    text.replace(String("<nl>"), String(&kBreak, 1));
    text.replace(String("<nlo>"), String(" "));
    if (const CConverter* converter = CConverter::get())
        text = converter->replaceCharTextVariables(text.c_str());

    std::string escaped;
    for (const char* c = text.c_str(); *c; ++c)
    {
        switch (*c)
        {
        case kBreak: escaped += "\\n"; break;
        case '\\': escaped += "\\\\"; break;
        case '"': escaped += "\\\""; break;
        case '\'': escaped += "\\'"; break;
        default: escaped += *c; break;
        }
    }
    const std::string command = "$activeTextBox.addline(\" - " + escaped + "\");";
    Con::evaluateText(command.c_str());
}
