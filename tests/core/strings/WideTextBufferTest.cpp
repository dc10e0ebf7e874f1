/*
 * Checks WideTextBuffer, a growable UTF-16 text that also takes and returns UTF-8. Positions and
 * counts beyond the end are clamped rather than refused, and UTF-8 views have to follow each
 * change to the text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/strings/wideTextBuffer.h"

namespace
{
// Uses length() rather than the terminator, so a wrong length shows up in the comparison.
std::u16string text(const WideTextBuffer& buffer)
{
    return std::u16string(buffer.getPtr(), buffer.length());
}
} // namespace

TEST(WideTextBuffer, ConstructsFromEitherEncoding)
{
    EXPECT_EQ(text(WideTextBuffer()), u"");
    EXPECT_EQ(WideTextBuffer().getPtr()[0], 0);
    EXPECT_EQ(text(WideTextBuffer("Caf\xC3\xA9")), u"Caf\u00E9");
    EXPECT_EQ(text(WideTextBuffer(u"abc")), u"abc");
    EXPECT_EQ(text(WideTextBuffer(static_cast<const char*>(nullptr))), u"");
    const WideTextBuffer source(u"xyz");
    WideTextBuffer copy(source);
    EXPECT_EQ(text(copy), u"xyz");
    copy = WideTextBuffer("q");
    EXPECT_EQ(text(copy), u"q");
}

TEST(WideTextBuffer, AppendAndInsert)
{
    WideTextBuffer buffer("ad");
    buffer.insert(1, u"bc");
    EXPECT_EQ(text(buffer), u"abcd");
    // A position past the end appends.
    buffer.insert(99, "e");
    EXPECT_EQ(text(buffer), u"abcde");
    buffer.insert(0, WideTextBuffer(u">"));
    EXPECT_EQ(text(buffer), u">abcde");
    buffer.append(u"!", 1);
    buffer.append("\xE2\x82\xAC");
    EXPECT_EQ(text(buffer), u">abcde!\u20AC");
    // The source is the buffer being grown, so its old units must stay readable until they are
    // copied: 8 units become 16.
    buffer.append(buffer);
    EXPECT_EQ(text(buffer), u">abcde!\u20AC>abcde!\u20AC");
    EXPECT_EQ(buffer.getPtr()[buffer.length()], 0);
}

TEST(WideTextBuffer, CutAndSubstring)
{
    WideTextBuffer buffer(u"abcd");
    EXPECT_EQ(text(buffer.substring(5, 3)), u"");
    EXPECT_EQ(text(buffer.substring(4, 1)), u"");
    EXPECT_EQ(text(buffer.substring(1, 0)), u"");
    EXPECT_EQ(text(buffer.substring(1, 2)), u"bc");
    EXPECT_EQ(text(buffer.substring(2, 99)), u"cd");
    std::unique_ptr<char[]> sub8(buffer.createSubstring8(1, 2));
    EXPECT_STREQ(sub8.get(), "bc");
    buffer.cut(1, 2);
    EXPECT_EQ(text(buffer), u"ad");
    buffer.cut(1, 99);
    EXPECT_EQ(text(buffer), u"a");
    buffer.cut(5, 1);
    EXPECT_EQ(text(buffer), u"a");
    EXPECT_EQ(buffer.getChar(0), u'a');
    EXPECT_EQ(buffer.getChar(1), 0);
    EXPECT_EQ(buffer.getChar(1000), 0);
}

TEST(WideTextBuffer, Utf8CopiesFollowChanges)
{
    WideTextBuffer buffer(u"Caf\u00E9");
    EXPECT_STREQ(buffer.getPtr8(), "Caf\xC3\xA9");
    buffer.append(u"!");
    // The UTF-8 text was already requested before the append, so a copy kept from that call would
    // be out of date.
    EXPECT_STREQ(buffer.getPtr8(), "Caf\xC3\xA9!");
    char small[5];
    // Conversion stops when fewer than four bytes remain: after "Ca" 3 of the 5 are left, so 'f'
    // is dropped although it would fit.
    EXPECT_EQ(buffer.getCopy8(small, sizeof(small)), 2u);
    EXPECT_STREQ(small, "Ca");
    std::unique_ptr<char[]> copy(buffer.createCopy8());
    EXPECT_STREQ(copy.get(), "Caf\xC3\xA9!");
    EXPECT_STREQ(WideTextBuffer().getPtr8(), "");
}

TEST(WideTextBuffer, GetCopyIsLimitedToItsBuffer)
{
    const std::u16string longText(1500, u'x');
    WideTextBuffer buffer(longText.c_str());
    char16_t out[WideTextBuffer::CopySize];
    buffer.getCopy(out);
    // One unit of CopySize is reserved for the terminator, so the long text is cut to CopySize -
    // 1.
    EXPECT_EQ(std::u16string(out), std::u16string(WideTextBuffer::CopySize - 1, u'x'));
    WideTextBuffer(u"ab").getCopy(out);
    EXPECT_EQ(std::u16string(out), u"ab");
}
