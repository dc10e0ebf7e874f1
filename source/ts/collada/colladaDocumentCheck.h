// The check of a COLLADA document's text before collada-dom parses it: the
// library's XML reader expands entities a document type declaration defines
// (a kilobyte can ask for gigabytes), takes time that grows with the square
// of a run of '<' that opens no tag, and recurses once per nesting level.
// COLLADA needs neither a DTD nor entities, so only well-formed XML without
// them, of bounded depth and attribute count, gets through. Linear in the
// text; never allocates more than the nesting bound's stack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ColladaUtils
{
/// The characters of XML's grammar that the check and the reader share.
namespace XmlText
{
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
/// Bytes of a multi-byte UTF-8 sequence count as name characters: the
/// library checks their code points itself.
inline bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}
inline bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
} // namespace XmlText

struct DocumentTextCheck
{
    /// Null when the text may be parsed; otherwise why it may not, as the
    /// end of a sentence ("a document type declaration is not accepted").
    const char* refusal = nullptr;
    /// The line (from 1) where the refusal was found.
    std::uint32_t line = 0;
};

/// Elements nested deeper than this are refused: deeper than any exporter's
/// node tree, well within the stack the library's recursion takes per level.
constexpr std::uint32_t MaxDocumentNesting = 512;

/// Whether the length bytes of text form one well-formed XML document with
/// no document type declaration, no markup declaration, no entity
/// reference other than XML's five and character references, at most
/// MaxDocumentNesting nested elements and XmlLimits::MaxAttributesPerElement
/// attributes per element, and no "count" attribute claiming more items
/// than the text has characters (no document holds them; a reader sizing
/// a list by the claim would run out of memory).
/// Stricter than XML only where the library would
/// be put at risk; every other well-formed document passes.
DocumentTextCheck checkDocumentText(const char* text, std::size_t length);
} // namespace ColladaUtils
