// The well-formedness check of a document's text before collada-dom sees it.
#include "ts/collada/colladaDocumentCheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/util/xmlLimits.h"

namespace ColladaUtils
{
namespace
{
// Walks the text once with a single cursor, which every helper moves forward or leaves where a
// refusal belongs. The main loop hands each '<' to the markup branch and the rest to the character
// data branch. Start tags push their name on a fixed stack and end tags must match its top, so
// nesting is followed without recursion. The first refusal ends the scan and is turned into a line
// number at the end. The entry function at the bottom builds one scanner per text.
class DocumentScanner
{
public:
    DocumentScanner(const char* text, std::size_t length) : mBegin(text), mP(text), mEnd(text + length) {}

    DocumentTextCheck run()
    {
        // A UTF-8 byte order mark.
        if (mEnd - mP >= 3 && std::memcmp(mP, "\xEF\xBB\xBF", 3) == 0)
            mP += 3;
        // Ends because each pass either moves the cursor at least one character or sets a refusal.
        while (!mRefusal && mP < mEnd)
        {
            if (*mP == '<')
                markup();
            else if (mDepth == 0)
            {
                // Outside the root only blanks may stand between markup, so even a reference such
                // as "&amp;" is refused here.
                if (!XmlText::isSpace(*mP))
                    refuse("text lies outside the root element");
                ++mP;
            }
            else
                characterData();
        }
        if (!mRefusal && mDepth > 0)
            refuse("an element is not closed");
        if (!mRefusal && !mRootSeen)
            refuse("the document has no root element");
        DocumentTextCheck result;
        if (mRefusal)
        {
            result.refusal = mRefusal;
            result.line = 1 + std::uint32_t(std::count(mBegin, std::min(mRefusalAt, mEnd), '\n'));
        }
        return result;
    }

private:
    void refuse(const char* why)
    {
        // The first refusal wins.
        if (mRefusal)
            return;
        mRefusal = why;
        // The cursor decides the reported line, which is why callers put it back to the start of a
        // tag before refusing a whole tag.
        mRefusalAt = mP;
    }

    bool startsWith(std::string_view text) const
    {
        // The length is compared first, so a prefix test near the end never reads past the text,
        // which need not end in a null.
        return std::size_t(mEnd - mP) >= text.size() && std::memcmp(mP, text.data(), text.size()) == 0;
    }

    /// Moves past the first end at or after from; false (at the text's end)
    /// when there is none.
    bool skipPast(const char* from, std::string_view end)
    {
        const std::size_t found = std::string_view(from, std::size_t(mEnd - from)).find(end);
        if (found == std::string_view::npos)
        {
            mP = mEnd;
            return false;
        }
        mP = from + found + end.size();
        return true;
    }

    // Tells whether any blank was passed: startTag needs this to demand a blank before each
    // attribute.
    bool skipSpace()
    {
        const char* start = mP;
        while (mP < mEnd && XmlText::isSpace(*mP))
            ++mP;
        return mP != start;
    }

    /// A name at the cursor, which moves past it; empty when none starts there.
    std::string_view name()
    {
        const char* start = mP;
        if (mP >= mEnd || !XmlText::isNameStart(*mP))
            return {};
        ++mP;
        while (mP < mEnd && XmlText::isNameChar(*mP))
            ++mP;
        // A view into the caller's text, not a copy, so the text must outlive the scan.
        return {start, std::size_t(mP - start)};
    }

    // reference -> '&' name ';' | '&#' digits ';' | '&#x' hexdigits ';'
    // Without a DTD only XML's own five names exist.
    void reference(const char* limit)
    {
        ++mP; // '&'
        if (mP < limit && *mP == '#')
        {
            ++mP;
            const bool hex = mP < limit && *mP == 'x';
            if (hex)
                ++mP;
            std::uint32_t value = 0;
            const char* digits = mP;
            for (; mP < limit; ++mP)
            {
                const char c = *mP;
                std::uint32_t digit;
                if (c >= '0' && c <= '9')
                    digit = std::uint32_t(c - '0');
                else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                    digit = std::uint32_t((c | 0x20) - 'a' + 10);
                else
                    break;
                // Capping at 0x110000, one past the last code point, keeps a long run of digits
                // from wrapping 32 bits into a valid value. Once capped it stays capped, as
                // another digit only makes it larger.
                value = std::min<std::uint32_t>(value * (hex ? 16u : 10u) + digit, 0x110000u);
            }
            // "&#65;" gives 65 and passes; "&#;" has no digits, "&#0;" is zero and "&#x110000;" is
            // too large, so all three are refused.
            if (mP == digits || mP >= limit || *mP != ';' || value == 0 || value > 0x10FFFF)
                refuse("a character reference is not well formed");
            else
                ++mP;
            return;
        }
        // name() stops at the text's end rather than at limit, but limit is a '<', a quote or that
        // end, none of which continues a name.
        const std::string_view named = name();
        if (named.empty() || mP >= limit || *mP != ';')
        {
            refuse("an '&' begins no reference");
            return;
        }
        if (named != "amp" && named != "lt" && named != "gt" && named != "quot" && named != "apos")
        {
            refuse("an entity reference names no entity XML defines");
            return;
        }
        ++mP;
    }

    /// Checks the references in [mP, limit) and leaves the cursor at limit.
    void references(const char* limit)
    {
        while (!mRefusal && mP < limit)
        {
            const void* amp = std::memchr(mP, '&', std::size_t(limit - mP));
            if (!amp)
            {
                mP = limit;
                return;
            }
            mP = static_cast<const char*>(amp);
            reference(limit);
        }
    }

    /// Whether the number in [from, to) is larger than the text is long:
    /// every item a count counts takes at least one character of its own.
    bool countExceedsText(const char* from, const char* to) const
    {
        while (from < to && XmlText::isSpace(*from))
            ++from;
        const std::uint64_t length = std::uint64_t(mEnd - mBegin);
        std::uint64_t value = 0;
        for (; from < to && *from >= '0' && *from <= '9'; ++from)
        {
            // value is at most length before each step, so it is tested long before it could
            // overflow. In a text of 50 characters "50" passes, while "51" goes 5, 51 and is
            // reported.
            value = value * 10 + std::uint64_t(*from - '0');
            if (value > length)
                return true;
        }
        return false;
    }

    void characterData()
    {
        const void* lt = std::memchr(mP, '<', std::size_t(mEnd - mP));
        // With no '<' left the rest is read to the end, where run() finds the element still open.
        references(lt ? static_cast<const char*>(lt) : mEnd);
    }

    void markup()
    {
        // The order matters: the longer prefixes come before "<!", which catches every other
        // declaration, and a plain '<' is left for startTag.
        if (startsWith("<!--"))
        {
            // The search starts after the opening four characters, so the dashes of "<!-->" can't
            // serve as its own end.
            if (!skipPast(mP + 4, "-->"))
                refuse("a comment is not closed");
        }
        else if (startsWith("<![CDATA["))
        {
            if (mDepth == 0)
                refuse("a CDATA section lies outside the root element");
            else if (!skipPast(mP + 9, "]]>"))
                refuse("a CDATA section is not closed");
        }
        else if (startsWith("<?"))
        {
            const char* at = mP;
            mP += 2;
            if (name().empty())
            {
                mP = at;
                refuse("a processing instruction is not well formed");
            }
            else if (!skipPast(mP, "?>"))
                refuse("a processing instruction is not closed");
        }
        else if (startsWith("<!DOCTYPE"))
            refuse("a document type declaration is not accepted");
        else if (startsWith("<!"))
            refuse("a markup declaration is not accepted");
        else if (startsWith("</"))
            endTag();
        else
            startTag();
    }

    // endTag -> '</' name S? '>'
    void endTag()
    {
        const char* at = mP;
        mP += 2;
        const std::string_view closed = name();
        // The depth is tested before the stack is read, since at depth 0 there is no entry below
        // it.
        if (closed.empty() || mDepth == 0 || closed != mOpen[mDepth - 1])
        {
            mP = at;
            refuse("an end tag does not match its start tag");
            return;
        }
        skipSpace();
        if (mP >= mEnd || *mP != '>')
        {
            mP = at;
            refuse("an end tag is not well formed");
            return;
        }
        ++mP;
        --mDepth;
    }

    // startTag -> '<' name (S name S? '=' S? quoted)* S? ('>' | '/>')
    void startTag()
    {
        const char* at = mP;
        ++mP;
        const std::string_view opened = name();
        if (opened.empty())
        {
            mP = at;
            refuse("a '<' begins no tag");
            return;
        }
        // Depth 0 with a root already seen means that root has closed, even if it was an empty
        // "<a/>".
        if (mDepth == 0 && mRootSeen)
        {
            mP = at;
            refuse("a second root element follows the first");
            return;
        }
        auto malformed = [this, at]
        {
            mP = at;
            refuse("a tag is not well formed");
        };
        std::uint32_t attributes = 0;
        for (;;)
        {
            const bool spaced = skipSpace();
            // Tested before a name is required, so blanks before the closing '>' are allowed.
            if (startsWith(">") || startsWith("/>"))
                break;
            // Without a blank the name counts as missing, so a="1"b="2" is malformed.
            const std::string_view attribute = spaced ? name() : std::string_view();
            if (attribute.empty())
                return malformed();
            skipSpace();
            if (mP >= mEnd || *mP != '=')
                return malformed();
            ++mP;
            skipSpace();
            if (mP >= mEnd || (*mP != '"' && *mP != '\''))
                return malformed();
            const char quote = *mP++;
            // Only the quote that opened the value closes it; the other kind may stand inside.
            const void* close = std::memchr(mP, quote, std::size_t(mEnd - mP));
            if (!close)
                return malformed();
            const char* valueEnd = static_cast<const char*>(close);
            if (std::memchr(mP, '<', std::size_t(valueEnd - mP)))
            {
                refuse("an attribute value holds a '<'");
                return;
            }
            // Applies to a "count" on any element, whatever its name. A value that doesn't start
            // with a number reads as 0 and passes.
            if (attribute == "count" && countExceedsText(mP, valueEnd))
            {
                refuse("a count claims more items than the whole document could hold");
                return;
            }
            references(valueEnd);
            if (mRefusal)
                return;
            // references() left the cursor on the closing quote, or set a refusal and returned
            // above.
            mP = valueEnd + 1;
            if (++attributes > XmlLimits::MaxAttributesPerElement)
            {
                mP = at;
                refuse("an element has too many attributes");
                return;
            }
        }
        mRootSeen = true;
        if (startsWith("/>"))
        {
            mP += 2;
            return;
        }
        // The loop ends only at ">" or "/>", and the latter has returned, so this steps over a
        // '>'.
        ++mP;
        // Must precede the push: mOpen has MaxDocumentNesting entries, so storing at this depth
        // would write past its end.
        if (mDepth == MaxDocumentNesting)
        {
            mP = at;
            refuse("elements are nested too deeply");
            return;
        }
        mOpen[mDepth++] = opened;
    }

    const char* mBegin;
    const char* mP;
    const char* mEnd;
    const char* mRefusal = nullptr;
    const char* mRefusalAt = nullptr;
    bool mRootSeen = false;
    std::uint32_t mDepth = 0;
    // Entries 0 to mDepth - 1 are the open elements, outermost first; those above are leftovers
    // and are not read.
    std::array<std::string_view, MaxDocumentNesting> mOpen{};
};
} // namespace

DocumentTextCheck checkDocumentText(const char* text, std::size_t length)
{
    if (!text)
        return DocumentTextCheck{"there is no text", 1};
    return DocumentScanner(text, length).run();
}
} // namespace ColladaUtils
