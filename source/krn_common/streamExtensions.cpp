// Loading TinyXML documents from engine streams.
#include "krn_common/streamExtensions.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/stream/stream.h"
#include "core/util/xmlLimits.h"
#include "persistence/vrix/fsTiXml.h"

namespace StreamEx
{
// Works in stages: read the remaining bytes, normalise the line ends, check the limits, then
// parse. Both early returns record an error first, so errorReason() has something to report after
// a false result.
bool TiXmlStreamDocument::loadStream(Stream& stream)
{
    // The document may be loaded again, so the old nodes and errors go first. mGuardError is reset
    // too because errorReason() prefers it to the parser's error.
    Clear();
    ClearError();
    mGuardError = "";
    const std::uint32_t position = stream.getPosition();
    const std::uint32_t end = stream.getStreamSize();
    // The comparison keeps the unsigned subtraction from wrapping: position 120 in a stream of 100
    // bytes gives 0, not 4294967276.
    const std::uint32_t size = end > position ? end - position : 0;
    // The extra byte holds the terminator. A failed allocation gives null instead of throwing and
    // is reported like a failed read.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[std::size_t(size) + 1]);
    if (!buffer || !stream.read(size, buffer.get()))
    {
        SetError(TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    buffer[size] = 0;

    // CR LF and lone CR both become LF; a zero byte ends the text. The runs
    // between line ends are copied whole: documents run to megabytes.
    std::string text;
    text.reserve(size);
    for (const char* in = buffer.get(); *in;)
    {
        const char* stop = in + std::strcspn(in, "\r");
        text.append(in, std::size_t(stop - in));
        if (*stop != '\r')
            break;
        // "a\r\nb\rc" becomes "a\nb\nc". Looking at stop[1] stays inside the buffer, since the
        // terminator follows the last byte read.
        text.push_back('\n');
        in = stop + (stop[1] == '\n' ? 2 : 1);
    }
    // Frees the raw copy before parsing, so a large document isn't held twice beside its tree.
    buffer.reset();

    const XmlLimits::Verdict verdict = XmlLimits::check(text.c_str(), fsTiXmlDocument::MaxNestingDepth);
    if (verdict != XmlLimits::Verdict::Within)
    {
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        mGuardError = XmlLimits::describe(verdict);
        return false;
    }
    Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    return !Error();
}

String TiXmlStreamDocument::errorReason() const
{
    const char* described = *mGuardError ? mGuardError : ErrorDesc();
    // The fallback keeps the text from being empty, which back() on the next line requires.
    std::string why = described && *described ? described : "unreadable";
    if (why.back() == '.')
        why.pop_back();
    // The parser counts from 1; 0 is an error it could not place.
    if (!*mGuardError && ErrorRow() > 0)
        return String::format("line %d, column %d: %s", ErrorRow(), ErrorCol(), why.c_str());
    return String(why.c_str());
}

bool readElementText(const TiXmlElement& element, String& out)
{
    // Only the first child counts: text followed by an element is read, but an element followed by
    // text, or no child, gives false.
    const TiXmlNode* first = element.FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    if (!text)
        return false;
    out = String(text->Value() ? text->Value() : "");
    return true;
}

std::int32_t readInt32(const char* text)
{
    if (!text)
        return 0;
    // Parsed in 64 bits so the range tests see the real value: "4294967297" yields 2147483647, not
    // 1.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return std::int32_t(value);
}
} // namespace StreamEx
