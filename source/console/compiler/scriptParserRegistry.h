// Which script front end reads a file: parsers are registered per file
// extension, and the QuenorScript parser answers every other name.
//
// Contract: lookups compare the text after a name's last '.' with each
// registered extension without regard to case, newest registration first;
// the default entry answers names without an extension or with an unknown
// one. Entries are owned by their registrants and must outlive their
// registration. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/strings/stringTable.h"

/// One script front end.
struct ScriptParserEntry
{
    /// Without the dot ("cs").
    const char* extension = nullptr;
    InternedString (*getCurrentFile)() = nullptr;
    std::int32_t (*getCurrentLine)() = nullptr;
    /// 0 when the text was accepted.
    std::int32_t (*parse)() = nullptr;
    void (*restart)() = nullptr;
    /// Source text and file name; scanning starts at position 0, line 1.
    void (*setScanBuffer)(const char* text, const char* fileName) = nullptr;
    ScriptParserEntry* next = nullptr;
};

namespace ScriptParserRegistry
{
/// Links entry at the head of the list.
void add(ScriptParserEntry* entry);
/// The entry for fileName's extension; the default (QuenorScript) entry for
/// null, a name without '.', or an extension nobody registered.
const ScriptParserEntry* lookup(const char* fileName);
/// Forgets every registration but the built-in one.
void clear();
} // namespace ScriptParserRegistry
