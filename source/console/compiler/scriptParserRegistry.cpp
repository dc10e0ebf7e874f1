// The registry of script front ends by file extension.
#include "console/compiler/scriptParserRegistry.h"

#include <cstring>
#include <strings.h>

#include "console/compiler/scriptLexer.h"
#include "console/compiler/scriptParser.h"

namespace
{
void setQuenorScriptBuffer(const char* text, const char* fileName)
{
    setScanBuffer(text, fileName);
}

std::int32_t parseQuenorScript()
{
    return parseScript();
}

// Leaves next null, so the built-in entry can serve as the tail of the list that lookup walks.
ScriptParserEntry makeQuenorScriptEntry()
{
    ScriptParserEntry entry;
    entry.extension = "cs";
    entry.getCurrentFile = getScanFileName;
    entry.getCurrentLine = getScanLine;
    entry.parse = parseQuenorScript;
    entry.restart = restartScanner;
    entry.setScanBuffer = setQuenorScriptBuffer;
    return entry;
}

// The QuenorScript parser is both the "cs" entry and the default.
ScriptParserEntry gQuenorScript = makeQuenorScriptEntry();
ScriptParserEntry* gFirst = &gQuenorScript;
} // namespace

namespace ScriptParserRegistry
{
void add(ScriptParserEntry* entry)
{
    // Linking the head to itself would make a lookup that finds no match loop forever.
    if (!entry || entry == gFirst)
        return;
    entry->next = gFirst;
    gFirst = entry;
}

const ScriptParserEntry* lookup(const char* fileName)
{
    // The last dot decides: "main.cs.gui" is looked up as "gui", while "a.b/main" gives "b/main",
    // which normally falls through to the default.
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (!dot)
        return &gQuenorScript;
    // Newest first, so a later entry for "cs" wins over the built-in one, which still answers
    // unknown extensions below.
    for (const ScriptParserEntry* walk = gFirst; walk; walk = walk->next)
        if (walk->extension && strcasecmp(walk->extension, dot + 1) == 0)
            return walk;
    return &gQuenorScript;
}

void clear()
{
    // Dropped entries keep their own next; add overwrites it if they are registered again.
    gQuenorScript.next = nullptr;
    gFirst = &gQuenorScript;
}
} // namespace ScriptParserRegistry
