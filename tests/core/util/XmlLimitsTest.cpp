// The pre-scan every XML reader runs before the library parses: nesting and
// attributes per element are bounded, quoted text and comments do not count.
#include <gtest/gtest.h>

#include <string>

#include "core/util/xmlLimits.h"

using XmlLimits::Verdict;

namespace
{
std::string withAttributes(std::uint32_t count)
{
    std::string text = "<e";
    for (std::uint32_t i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"=\"";
    return text + " />";
}
} // namespace

TEST(XmlLimits, DepthAndAttributesAreBounded)
{
    struct Case
    {
        std::string text;
        std::uint32_t depth;
        Verdict expected;
    };
    const Case cases[] = {
        {"<a><b><c/></b></a>", 2, Verdict::Within},
        {"<a><b><c></c></b></a>", 2, Verdict::TooDeep},
        {"<a x=\"<b><c><d>\"/><!-- <e><f><g> --><![CDATA[<h><i>]]>", 1, Verdict::Within},
        {"<a></a><a></a><a></a>", 1, Verdict::Within},
        {withAttributes(XmlLimits::MaxAttributesPerElement), 4, Verdict::Within},
        {withAttributes(XmlLimits::MaxAttributesPerElement + 1), 4, Verdict::TooManyAttributes},
        {"<a b='=' c=\"==\">", 4, Verdict::Within},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlLimits::check(c.text.c_str(), c.depth), c.expected) << c.text.substr(0, 60);
}
