// The import's own reading of a checked document's text into collada-dom's
// elements: tags and attributes as the library's reader hands them on,
// texts to the library's conversion, plain decimal arrays read here.
#include "ts/collada/colladaTextReader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <dae/daeArray.h>
#include <dae/daeAtomicType.h>
#include <dae/daeElement.h>
#include <dae/daeMetaAttribute.h>
#include <dae/daeMetaElement.h>
#include <dae/daeStringRef.h>

#include "ts/collada/colladaDocumentCheck.h"

namespace ColladaUtils
{
namespace
{
using XmlText::isSpace;

void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80)
        out += char(code);
    else if (code < 0x800)
    {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

/// Appends [from, to) as XML reads it: references replaced (the check made
/// sure each is one of XML's), line ends "\r\n" and "\r" made "\n", and in
/// an attribute value every white space a blank.
void appendDecoded(std::string& out, const char* from, const char* to, bool attribute)
{
    while (from < to)
    {
        const char c = *from;
        if (c == '&')
        {
            const char* end = static_cast<const char*>(std::memchr(from, ';', std::size_t(to - from)));
            if (!end)
                end = to;
            const std::string_view name(from + 1, std::size_t(end - from - 1));
            if (!name.empty() && name[0] == '#')
            {
                const bool hex = name.size() > 1 && name[1] == 'x';
                std::uint32_t code = 0;
                std::from_chars(name.data() + (hex ? 2 : 1), name.data() + name.size(), code, hex ? 16 : 10);
                appendUtf8(out, code);
            }
            else if (name == "lt")
                out += '<';
            else if (name == "gt")
                out += '>';
            else if (name == "amp")
                out += '&';
            else if (name == "quot")
                out += '"';
            else if (name == "apos")
                out += '\'';
            from = end < to ? end + 1 : to;
            continue;
        }
        if (c == '\r')
        {
            out += attribute ? ' ' : '\n';
            from += from + 1 < to && from[1] == '\n' ? 2 : 1;
            continue;
        }
        out += attribute && isSpace(c) ? ' ' : c;
        ++from;
    }
}

bool allSpace(std::string_view text)
{
    for (const char c : text)
        if (!isSpace(c))
            return false;
    return true;
}

/// A short plain decimal ("-12.375", "5.", ".5") ending at a blank or at
/// end, read exactly: at most 15 digits make an integer that a double holds
/// exactly, and so is a power of ten up to 10^15, so their quotient is the
/// correctly rounded value a full conversion gives. Null for any other
/// token (an exponent, more digits, a sign of '+', a word), which the
/// caller reads the full way.
const char* readShortDecimal(const char* p, const char* end, double& value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    for (; p < end && unsigned(*p - '0') < 10u && count <= 15; ++p, ++count)
        digits = digits * 10 + std::uint64_t(*p - '0');
    if (p < end && *p == '.')
        for (++p; p < end && unsigned(*p - '0') < 10u && count <= 15; ++p, ++count, ++fraction)
            digits = digits * 10 + std::uint64_t(*p - '0');
    if (count == 0 || count > 15 || (p < end && !isSpace(*p)))
        return nullptr;
    value = double(digits) / kPowers[fraction];
    if (negative)
        value = -value;
    return p;
}

/// The number of blank-separated tokens of text: a token starts at every
/// character that is no blank after one that is (or at the start).
std::size_t countTokens(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    const auto blank = [](unsigned char c) -> unsigned
    { return unsigned(c == ' ') | unsigned(c == '\t') | unsigned(c == '\n') | unsigned(c == '\r'); };
    std::size_t count = 0;
    std::size_t i = 0;
    unsigned previous = 1;
#if defined(__SSE2__)
    // Sixteen characters at a time: a mask of their blanks, each bit set
    // where a blank precedes a character that is none.
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), line = _mm_set1_epi8('\n'),
                  ret = _mm_set1_epi8('\r');
    for (; i + 16 <= length; i += 16)
    {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, tab)),
                                            _mm_or_si128(_mm_cmpeq_epi8(chunk, line), _mm_cmpeq_epi8(chunk, ret)));
        const unsigned mask = unsigned(_mm_movemask_epi8(blanks));
        const unsigned before = ((mask << 1) | previous) & 0xFFFFu;
        count += std::size_t(__builtin_popcount(before & ~mask & 0xFFFFu));
        previous = mask >> 15;
    }
#endif
    for (; i < length; ++i)
    {
        const unsigned here = blank(bytes[i]);
        count += previous & (here ^ 1u);
        previous = here;
    }
    return count;
}

/// The value of a list of numbers read token by token into array; false,
/// with the array left empty, when a token is not a plain decimal of T (the
/// library then converts the text its own way).
template <class T>
bool readNumbers(daeTArray<T>& array, std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const std::size_t count = countTokens(text);
    array.setCount(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        while (isSpace(*p))
            ++p;
        const char* token = p;
        // The library reads "+1" as 1; from_chars takes no sign but '-'.
        if (*token == '+' && token + 1 < end && !isSpace(token[1]) && token[1] != '-')
            ++token;
        // The number must end where its token does: at a blank or the end.
        T value{};
        if constexpr (std::is_same_v<T, double>)
            if (const char* after = readShortDecimal(token, end, value))
            {
                p = after;
                array[i] = value;
                continue;
            }
        std::from_chars_result read;
        if constexpr (std::is_floating_point_v<T>)
            read = std::from_chars(token, end, value, std::chars_format::general);
        else
            read = std::from_chars(token, end, value);
        if (read.ec != std::errc() || (read.ptr != end && !isSpace(*read.ptr)))
        {
            array.setCount(0);
            return false;
        }
        p = read.ptr;
        array[i] = value;
    }
    return true;
}

/// Reads a numeric array element's text here; false when the element holds
/// no such array or a token needs the library's conversion.
bool readArrayValue(daeElement* element, std::string_view text)
{
    daeMetaAttribute* value = element->getMeta() ? element->getMeta()->getValueAttribute() : nullptr;
    if (!value || !value->isArrayAttribute() || !value->getType())
        return false;
    auto* array = reinterpret_cast<daeArray*>(value->get(element));
    if (!array)
        return false;
    const daeInt kind = value->getType()->getTypeEnum();
    const daeInt size = value->getType()->getSize();
    if (kind == daeAtomicType::DoubleType && size == sizeof(double))
        return readNumbers(*static_cast<daeTArray<double>*>(array), text);
    if (kind == daeAtomicType::ULongType && size == sizeof(unsigned long long))
        return readNumbers(*static_cast<daeTArray<unsigned long long>*>(array), text);
    if (kind == daeAtomicType::LongType && size == sizeof(long long))
        return readNumbers(*static_cast<daeTArray<long long>*>(array), text);
    return false;
}
/// A "name" the library keeps as a string only up to its first blank
/// ("Red Paint" became "Red", and two materials one) gets its whole text.
void keepWholeName(daeElement* element, const std::vector<std::pair<daeString, daeString>>& attributes)
{
    for (const auto& [name, value] : attributes)
    {
        if (std::strcmp(name, "name") != 0 || !std::strpbrk(value, " \t\n\r"))
            continue;
        daeMetaAttribute* attribute =
            element->getMeta() ? element->getMeta()->getMetaAttribute("name") : nullptr;
        const daeInt type = attribute && attribute->getType() ? attribute->getType()->getTypeEnum() : -1;
        if ((type == daeAtomicType::StringRefType || type == daeAtomicType::TokenType) &&
            !attribute->isArrayAttribute())
            reinterpret_cast<daeStringRef*>(attribute->get(element))->set(value);
    }
}
} // namespace

daeElementRef ColladaTextReader::readFromFile(const daeURI& uri)
{
    (void)uri;
    return daeElementRef();
}

daeElementRef ColladaTextReader::readFromMemory(daeString buffer, const daeURI& baseUri)
{
    (void)baseUri;
    if (!buffer)
        return daeElementRef();
    const char* p = buffer;
    const char* const end = buffer + std::strlen(buffer);
    if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;

    // Lines are counted once as the cursor passes them.
    const char* counted = p;
    daeInt line = 1;
    auto lineAt = [&](const char* at)
    {
        for (const char* n;
             (n = static_cast<const char*>(std::memchr(counted, '\n', std::size_t(at - counted))));)
        {
            ++line;
            counted = n + 1;
        }
        counted = at;
        return line;
    };

    struct Open
    {
        daeElementRef element;
        // An element's text is a view of the document while it is one plain
        // run, and decoded into the string once it is anything else.
        std::string_view plain;
        std::string decoded;
        bool isDecoded = false;
        daeInt line = 0;
    };
    std::vector<Open> open;
    open.reserve(64);
    daeElementRef root;
    std::vector<std::string> attributeText;
    std::vector<attrPair> attributes;

    auto addText = [&open](const char* from, const char* to, bool decode)
    {
        if (open.empty() || from == to || !open.back().element)
            return;
        Open& top = open.back();
        if (!top.isDecoded && !decode && top.plain.empty())
        {
            top.plain = std::string_view(from, std::size_t(to - from));
            return;
        }
        if (!top.isDecoded)
        {
            top.decoded.assign(top.plain);
            top.isDecoded = true;
        }
        if (decode)
            appendDecoded(top.decoded, from, to, false);
        else
            top.decoded.append(from, to);
    };
    auto flushText = [this, &open]()
    {
        Open& top = open.back();
        const std::string_view text = top.isDecoded ? std::string_view(top.decoded) : top.plain;
        if (top.element && !allSpace(text) && !readArrayValue(top.element, text))
        {
            const std::string terminated(text);
            readElementText(top.element, terminated.c_str(), top.line);
        }
        top.plain = std::string_view();
        top.decoded.clear();
        top.isDecoded = false;
    };

    while (p < end)
    {
        if (*p != '<')
        {
            const char* lt = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
            const char* stop = lt ? lt : end;
            const bool decode =
                std::memchr(p, '&', std::size_t(stop - p)) || std::memchr(p, '\r', std::size_t(stop - p));
            addText(p, stop, decode);
            p = stop;
            continue;
        }
        const std::string_view rest(p, std::size_t(end - p));
        if (rest.compare(0, 4, "<!--") == 0)
        {
            const std::size_t close = rest.find("-->", 4);
            p = close == std::string_view::npos ? end : p + close + 3;
            continue;
        }
        if (rest.compare(0, 9, "<![CDATA[") == 0)
        {
            const std::size_t close = rest.find("]]>", 9);
            const char* stop = close == std::string_view::npos ? end : p + close;
            addText(p + 9, stop, false);
            p = stop < end ? stop + 3 : end;
            continue;
        }
        if (rest.compare(0, 2, "<?") == 0)
        {
            const std::size_t close = rest.find("?>", 2);
            p = close == std::string_view::npos ? end : p + close + 2;
            continue;
        }
        if (rest.compare(0, 2, "</") == 0)
        {
            const char* close = static_cast<const char*>(std::memchr(p, '>', std::size_t(end - p)));
            p = close ? close + 1 : end;
            if (open.empty())
                break;
            flushText();
            open.pop_back();
            continue;
        }

        // startTag -> '<' name (S name S? '=' S? quoted)* S? ('>' | '/>')
        const daeInt tagLine = lineAt(p);
        ++p;
        const char* nameStart = p;
        while (p < end && XmlText::isNameChar(*p))
            ++p;
        const std::string_view name(nameStart, std::size_t(p - nameStart));
        attributeText.clear();
        for (;;)
        {
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end || *p == '>' || *p == '/')
                break;
            const char* attributeStart = p;
            while (p < end && XmlText::isNameChar(*p))
                ++p;
            attributeText.emplace_back(attributeStart, p);
            while (p < end && (isSpace(*p) || *p == '='))
                ++p;
            if (p >= end)
                break;
            const char quote = *p++;
            const char* valueEnd = static_cast<const char*>(std::memchr(p, quote, std::size_t(end - p)));
            if (!valueEnd)
                valueEnd = end;
            std::string value;
            appendDecoded(value, p, valueEnd, true);
            attributeText.push_back(std::move(value));
            p = valueEnd < end ? valueEnd + 1 : end;
        }
        const bool empty = p < end && *p == '/';
        p += empty ? 2 : 1;
        attributes.clear();
        for (std::size_t k = 0; k + 1 < attributeText.size(); k += 2)
            attributes.emplace_back(attributeText[k].c_str(), attributeText[k + 1].c_str());

        daeElement* parent = open.empty() ? nullptr : open.back().element.cast();
        daeElementRef element;
        // Below an element the library would not make, nothing is made.
        if (open.empty() || parent)
        {
            if (!open.empty())
                flushText();
            const std::string terminated(name);
            element = beginReadElement(parent, terminated.c_str(), attributes, tagLine);
            // The reader makes an element; its place in the tree is ours.
            if (element && parent && !parent->placeElement(element))
                element = nullptr;
            if (element)
                keepWholeName(element, attributes);
        }
        if (open.empty())
        {
            root = element;
            if (!root)
                return daeElementRef();
        }
        if (!empty)
        {
            open.push_back(Open{element, {}, {}, false, tagLine});
            continue;
        }
        if (open.empty())
            break;
    }
    return root;
}

DocumentDatabase::DocumentDatabase()
    : mDae(std::make_unique<DAE>(nullptr, nullptr, "1.4.1")),
      mReader(std::make_unique<ColladaTextReader>(*mDae))
{
    mDae->setIOPlugin(mReader.get());
}

DocumentDatabase::~DocumentDatabase()
{
    mDae.reset();
    mReader.reset();
}
} // namespace ColladaUtils
