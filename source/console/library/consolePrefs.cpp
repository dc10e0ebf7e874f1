// Reading and writing the player's preferences and key bindings.
#include "console/library/consolePrefs.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/scriptEvalState.h"
#include "core/stream/memStream.h"

namespace
{
// The found and not-found texts are followed by the path.
struct ImportTexts
{
    const char* found;
    const char* importing;
    const char* done;
    const char* notFound;
};

const ImportTexts& textsFor(Con::UserScriptFile file)
{
    static const ImportTexts prefs{"Client preferences file found: ", "Importing client prefs...",
                                   "Importing client prefs done.", "Client preferences file not found: "};
    static const ImportTexts binds{"Client binds file found: ", "Importing client binds...",
                                   "Importing client binds done.", "Client binds file not found: "};
    return file == Con::UserScriptFile::Prefs ? prefs : binds;
}

// The whole file, or false when it cannot be read or is larger than the
// limit. Files are small; reading them at once keeps the line reader on a
// plain memory stream.
bool readWholeFile(const char* path, String& contents)
{
    // Binary mode keeps the bytes as they are on disk, so carriage returns arrive here and are
    // dropped later by readScriptLine.
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
    {
        // Checked before appending, so text never grows past the limit; a file of exactly the
        // limit is still accepted.
        if (text.size() + got > Con::MaxScriptLineFileSize)
        {
            tooLarge = true;
            break;
        }
        text.append(chunk, got);
    }
    // fread returns 0 both at the end and on an error, so the error flag decides, and it has to be
    // read before the file is closed. On failure contents is left untouched.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || tooLarge)
        return false;
    contents = String(text.c_str(), static_cast<std::uint32_t>(text.size()));
    return true;
}
} // namespace

namespace Con
{
// Carriage returns are dropped wherever they stand, and End comes only when nothing else is left.
// "a\r\n\nb" gives "a", an empty line and "b", then End; a final newline adds no extra line.
LineRead readScriptLine(Stream& stream, String& line, std::uint32_t maxLength)
{
    line = String();
    char c = 0;
    do
    {
        if (!stream.read(1, &c))
            return LineRead::End;
    } while (c == '\r');

    std::string text;
    bool tooLong = false;
    for (;;)
    {
        if (c == '\n')
            break;
        if (c != '\r')
        {
            // A line of exactly maxLength characters still fits. A longer one is read on to its
            // newline without being stored, so the next call starts at the following line and not
            // in the middle of this one.
            if (text.size() < maxLength)
                text += c;
            else
                tooLong = true;
        }
        // The end of the stream closes the last line too, so text without a final newline is not
        // lost.
        if (!stream.read(1, &c))
            break;
    }
    if (tooLong)
        return LineRead::TooLong;
    line = String(text.c_str(), static_cast<std::uint32_t>(text.size()));
    return LineRead::Line;
}

bool importScriptLines(const char* path, UserScriptFile file, ScriptLineEvaluator evaluate)
{
    const ImportTexts& texts = textsFor(file);
    String contents;
    if (!path || !readWholeFile(path, contents))
    {
        printLine("%s%s", texts.notFound, path ? path : "");
        return false;
    }
    printLine("%s%s", texts.found, path);
    printLine("%s", texts.importing);

    // The stream works on the buffer of contents, which must therefore stay alive and unchanged
    // until the loop ends.
    MemStream stream(contents.length(), const_cast<char*>(contents.c_str()), true, false);
    String line;
    std::uint32_t lineNumber = 0;
    for (;;)
    {
        const LineRead result = readScriptLine(stream, line);
        if (result == LineRead::End)
            break;
        // Blank and overlong lines count as well, so the number in the message matches the line in
        // the file.
        ++lineNumber;
        if (result == LineRead::TooLong)
        {
            errorLine("Con::importScriptLines - line %u of %s is longer than %u characters and was skipped",
                      lineNumber, path, MaxScriptLineLength);
            continue;
        }
        // Lines are handed over one at a time, so a statement spread over two lines arrives in two
        // calls. Without an evaluator the file is only read through.
        if (evaluate)
            evaluate(line.c_str());
    }
    printLine("%s", texts.done);
    return true;
}

bool importUserScriptFile(UserScriptFile file, ScriptLineEvaluator evaluate)
{
    // A named copy keeps the path's characters valid for the whole import, while evaluated lines
    // may run script.
    const String path = file == UserScriptFile::Prefs ? getUserPrefsFile() : getUserBindsFile();
    return importScriptLines(path.c_str(), file, evaluate);
}

bool saveClientPrefs()
{
    printLine("Exporting client prefs...");
    // Assigned by script, the version is a number and is written as one.
    (void)evaluateFormatted("$pref::KRN::version = %d;", PrefsVersion);
    // The version is assigned before this export because its name matches the pattern, which gets
    // it written along with the other preferences.
    VariableTable& globals = gEvalState.getGlobals();
    const bool written = globals.exportMatching("$pref::*", getUserPrefsFile().c_str(), false);
    // Printed whatever the outcome; only the return value tells whether the export succeeded.
    printLine("Exporting client prefs done.");
    return written;
}
} // namespace Con
