// The check of a document's text before the COLLADA library parses it:
// well-formed XML of every form exporters write passes, and each thing that
// would put the library at risk is refused with its reason and line.
#include <gtest/gtest.h>

#include <string>

#include "core/util/xmlLimits.h"
#include "ts/collada/colladaDocumentCheck.h"

namespace
{
// The length is passed along with the pointer, so the check works on exactly the string's bytes.
// The result holds refusal, which is null when the text passes, and the line it belongs to.
ColladaUtils::DocumentTextCheck checkedText(const std::string& text)
{
    return ColladaUtils::checkDocumentText(text.data(), text.size());
}
} // namespace

TEST(ColladaDocumentCheck, WellFormedDocumentsPass)
{
    // Each text is legal but easy to refuse by mistake: a byte order mark with CRLF, prefixed
    // names, comments on both sides of the root, spaces around '=', either quote, hex digits in
    // either case, markup characters inside CDATA, and UTF-8 names. The count of 3 passes because
    // a document this size can hold three items.
    const char* const cases[] = {
        "<COLLADA/>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<COLLADA version='1.4.1'></COLLADA>\n",
        "<!-- exported --><?xml-stylesheet href=\"a\"?><c:COLLADA xmlns:c=\"x\"><c:asset/></c:COLLADA>\n<!-- "
        "end -->",
        "<a b = \"1\"\tc='&lt;&amp;&gt;&quot;&apos;' d=\"&#60;&#x3C;&#x3c;\">x &amp; y "
        "&#169;<![CDATA[<&>]]></a >",
        "<a><b><c/></b><b></b>text<?pi data?><!-- <not a tag> --></a>",
        "<node name=\"caf\xC3\xA9\" \xC3\xA9t\xC3\xA9=\"1\"><\xC3\xA9t\xC3\xA9/></node>",
        "<a count=\"3\">1 2 3</a>",
    };
    for (const char* text : cases)
    {
        const ColladaUtils::DocumentTextCheck result = checkedText(text);
        // This compares the pointer with null, not the wording. The message is built only on
        // failure, when refusal points at text that can be printed.
        EXPECT_EQ(result.refusal, nullptr) << text << ": " << result.refusal;
    }
}

TEST(ColladaDocumentCheck, RiskyOrMalformedTextIsRefusedWithItsLine)
{
    std::string deep;
    // The "<=" opens one element more than the limit. None is closed, so the depth has to be
    // reported before the missing end tags are.
    for (std::uint32_t i = 0; i <= ColladaUtils::MaxDocumentNesting; ++i)
        deep += "<n>";
    std::string attributes = "<a";
    // Again one past the limit. The names a0, a1 and so on differ and the tag is otherwise well
    // formed, so the number of attributes is the one thing left to refuse.
    for (std::uint32_t i = 0; i <= XmlLimits::MaxAttributesPerElement; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += "/>";
    struct Case
    {
        std::string text;
        const char* refusal;
        std::uint32_t line;
    };
    // Many rows are one step from legal text: &#x110000; is one past the last Unicode code point,
    // and &#X3C; differs from the accepted &#x3C; by the case of its x. The final row claims 1000
    // items in a text of under thirty characters.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a>&e;</a>",
         "a document type declaration is not accepted", 2},
        {"<a>\n<!ENTITY e \"x\"></a>", "a markup declaration is not accepted", 2},
        {"<a>\n\n<   b/></a>", "a '<' begins no tag", 3},
        {"<a>< </a>", "a '<' begins no tag", 1},
        {"<a>&e;</a>", "an entity reference names no entity XML defines", 1},
        {"<a b=\"&ext;\"/>", "an entity reference names no entity XML defines", 1},
        {"<a>&amp</a>", "an '&' begins no reference", 1},
        {"<a>AT&T</a>", "an '&' begins no reference", 1},
        {"<a>&#0;</a>", "a character reference is not well formed", 1},
        {"<a>&#x110000;</a>", "a character reference is not well formed", 1},
        {"<a>&#;</a>", "a character reference is not well formed", 1},
        {"<a>&#X3C;</a>", "a character reference is not well formed", 1},
        {"<a><b></a></b>", "an end tag does not match its start tag", 1},
        {"<a></a></a>", "an end tag does not match its start tag", 1},
        {"<a></a  x>", "an end tag is not well formed", 1},
        {"<a>\n<b>", "an element is not closed", 2},
        {"<a b=\"1\"c=\"2\"/>", "a tag is not well formed", 1},
        {"<a b=1/>", "a tag is not well formed", 1},
        {"<a b=\"1/>", "a tag is not well formed", 1},
        {"<a b=\"/>", "a tag is not well formed", 1},
        {"<a b=\"<\"/>", "an attribute value holds a '<'", 1},
        {"<a", "a tag is not well formed", 1},
        {"<a/><b/>", "a second root element follows the first", 1},
        {"text<a/>", "text lies outside the root element", 1},
        {"<![CDATA[x]]><a/>", "a CDATA section lies outside the root element", 1},
        {"<a><![CDATA[x</a>", "a CDATA section is not closed", 1},
        {"<a><!-- x</a>", "a comment is not closed", 1},
        {"<a><? x?></a>", "a processing instruction is not well formed", 1},
        {"<a><?x</a>", "a processing instruction is not closed", 1},
        {"", "the document has no root element", 1},
        {"  <!-- only this -->", "the document has no root element", 1},
        {deep, "elements are nested too deeply", 1},
        {attributes, "an element has too many attributes", 1},
        {"<a>\n<f count=\"1000\">1</f></a>", "a count claims more items than the whole document could hold",
         2},
    };
    for (const Case& c : cases)
    {
        const ColladaUtils::DocumentTextCheck result = checkedText(c.text);
        // A case that passes by mistake ends the test here, so later rows do not run. The text is
        // cut to 80 characters because the nesting and attribute rows are very long.
        ASSERT_NE(result.refusal, nullptr) << c.text.substr(0, 80);
        EXPECT_STREQ(result.refusal, c.refusal) << c.text.substr(0, 80);
        EXPECT_EQ(result.line, c.line) << c.text.substr(0, 80);
    }
}
