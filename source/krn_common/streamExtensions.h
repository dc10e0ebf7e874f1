// XML documents read from engine streams, for the game's data loaders
// (animation schemes, dialogues, languages).
//
// Contract: loadStream reports through its result and TinyXML's error state;
// the stream stays open for its caller. Main thread only.
#pragma once

#include <tinyxml.h>

#include <cstdint>

#include "core/util/str.h"

class Stream;

namespace StreamEx
{
class TiXmlStreamDocument : public TiXmlDocument
{
public:
    /// Reads the rest of the stream as XML. Line ends become single line
    /// feeds and the text ends at the first zero byte. A failed read records
    /// TinyXML's file-opening error; nesting deeper than the engine's XML
    /// bound is refused before parsing. True when the document parsed
    /// without error.
    bool loadStream(Stream& stream);
    /// Why the last load failed, for a log line: the parser's line, column
    /// and description ("line 3, column 7: Error reading end tag"), or the
    /// refusal without a place (an unreadable stream, too deep a nesting).
    /// No closing full stop, so it ends a sentence or a bracket alike.
    String errorReason() const;

private:
    /// A refusal of the pre-scan, which the parser has no description for.
    const char* mGuardError = "";
};

/// The element's text when its first child is text (CDATA included); false,
/// with out untouched, otherwise.
bool readElementText(const TiXmlElement& element, String& out);
/// A decimal number as strtol reads it: leading blanks and a sign, the digits
/// up to the first other character, 0 without any; out of range saturates,
/// so a long number never wraps onto another id.
std::int32_t readInt32(const char* text);
} // namespace StreamEx
