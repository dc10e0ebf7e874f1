#include <gtest/gtest.h>

#include <string>

#include "core/stream/memStream.h"
#include "core/util/xmlLimits.h"
#include "persistence/vrix/fsTiXml.h"

namespace
{
std::string printed(const fsTiXmlDocument& document)
{
    MemStream stream(1024);
    document.print(stream);
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

/// The document parsed from text and printed again.
std::string reprinted(const std::string& text)
{
    fsTiXmlDocument document;
    MemStream in(static_cast<std::uint32_t>(text.size()), const_cast<char*>(text.data()), true, false);
    EXPECT_TRUE(document.LoadFile(in)) << text;
    return printed(document);
}
} // namespace

TEST(FsTiXml, PrintLayout)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"<Root/>", "<Root />\n"},
        {"<Root a=\"1\" b=\"2\"/>", "<Root\n    a=\"1\"\n    b=\"2\" />\n"},
        {"<Root><Inner><![CDATA[x<y]]></Inner></Root>",
         "<Root>\n    <Inner>\n        <![CDATA[x<y]]>\n</Inner>\n</Root>\n"},
        {"<Root a='say \"hi\"'/>", "<Root\n    a='say &quot;hi&quot;' />\n"},
        {"<Root>text<Child/></Root>", "<Root>text\n    <Child />\n</Root>\n"},
        {"<Root>only text &amp; more</Root>", "<Root>only text &amp; more</Root>\n"},
        {"<?xml version=\"1.0\"?><Root/>", "<?xml version=\"1.0\" ?>\n<Root />\n"},
        {"<Root><!--note--><A/></Root>", "<Root>\n    <!--note-->\n    <A />\n</Root>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reprinted(c.text), c.expected) << c.text;
}

TEST(FsTiXml, LoadingNormalisesLineEndsAndRefusesEmptyOrTooDeepText)
{
    EXPECT_EQ(reprinted("<Root\r\na=\"1\"\rb=\"2\"/>\r\n"), "<Root\n    a=\"1\"\n    b=\"2\" />\n");

    fsTiXmlDocument document;
    MemStream empty(0, nullptr, true, false);
    EXPECT_FALSE(document.LoadFile(empty));
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);

    std::string deep;
    for (std::uint32_t i = 0; i <= fsTiXmlDocument::MaxNestingDepth; ++i)
        deep += "<a>";
    MemStream deepStream(static_cast<std::uint32_t>(deep.size()), deep.data(), true, false);
    EXPECT_FALSE(document.LoadFile(deepStream));

    // One element with more attributes than the bound is refused before the
    // parser's per-attribute search could make it slow.
    std::string wide = "<a";
    for (std::uint32_t i = 0; i <= XmlLimits::MaxAttributesPerElement; ++i)
        wide += " x" + std::to_string(i) + "=\"1\"";
    wide += "/>";
    MemStream wideStream(static_cast<std::uint32_t>(wide.size()), wide.data(), true, false);
    EXPECT_FALSE(document.LoadFile(wideStream));
}

TEST(FsTiXml, ByteOrderMarkIsKeptAndLongValuesAreWrittenWhole)
{
    const std::string text = "\xEF\xBB\xBF<Root/>";
    fsTiXmlDocument document;
    MemStream in(static_cast<std::uint32_t>(text.size()), const_cast<char*>(text.data()), true, false);
    ASSERT_TRUE(document.LoadFile(in));
    EXPECT_TRUE(document.hasByteOrderMark());

    fsTiXmlDocument built;
    auto* root = new TiXmlElement("Root");
    const std::string value(5000, 'v');
    root->SetAttribute("long", value.c_str());
    built.LinkEndChild(root);
    EXPECT_EQ(printed(built), "<Root\n    long=\"" + value + "\" />\n");
}
