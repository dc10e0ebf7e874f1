// The one pre-scan of XML text before the XML library parses it: elements
// nested too deeply would run the parser (and readers walking the tree) out
// of stack, and an element with very many attributes costs the parser time
// that grows with their square.
#pragma once

#include <cstdint>

namespace XmlLimits
{
/// Attributes of one element beyond this are refused.
constexpr std::uint32_t MaxAttributesPerElement = 10000;

enum class Verdict
{
    Within,
    TooDeep,
    TooManyAttributes,
};

/// Whether text stays within maxDepth nested elements and
/// MaxAttributesPerElement attributes on any element. The count errs on the
/// high side: wherever this scan and the parser could read the bytes
/// differently, the parser stops at an error first. Linear in the text.
Verdict check(const char* text, std::uint32_t maxDepth);
/// What a refusal means, as a sentence ("" for Within).
const char* describe(Verdict verdict);
} // namespace XmlLimits
