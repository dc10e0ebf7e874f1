/*
 * Checks time-based identifiers: their text form, parsing, generation and hash. Parsing comes in
 * two forms with different failure rules, a static one that reports 0 or -1 and a member that
 * returns a bool. The generator's time source is shared by the whole process, so the test that
 * replaces it also resets it.
 */
#include "core/util/uuid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using Quenor::UUID;

namespace
{
std::uint64_t gFakeTime = 0;
std::uint64_t fakeTime()
{
    return gFakeTime;
}

// Joins the 60-bit time from its three fields: 32 bits in a, 16 in b and the low 12 of c. The mask
// drops the top four bits of c, which hold the version digit.
std::uint64_t timeOf(const UUID& id)
{
    return id.a | (std::uint64_t(id.b) << 32) | (std::uint64_t(id.c & 0x0FFF) << 48);
}
} // namespace

TEST(UUID, TextFormOfSmallValue)
{
    UUID id;
    EXPECT_TRUE(id.isNull());
    id.a = 1;
    EXPECT_FALSE(id.isNull());
    EXPECT_STREQ(id.toString().c_str(), "00000001-0000-0000-0000-000000000000");
}

TEST(UUID, RoundTrip)
{
    for (int i = 0; i < 50; ++i)
    {
        const UUID id = UUID::generate();
        const String text = id.toString();
        ASSERT_EQ(text.length(), 36u);
        UUID parsed;
        EXPECT_EQ(UUID::fromString(text.c_str(), parsed), 0) << text.c_str();
        EXPECT_EQ(parsed, id);
        EXPECT_EQ(parsed.toString(), text);
    }
    UUID mixed;
    ASSERT_TRUE(mixed.fromString("0123ABCD-eF01-2345-6789-ABCDEF012345"));
    EXPECT_STREQ(mixed.toString().c_str(), "0123abcd-ef01-2345-6789-abcdef012345");
}

TEST(UUID, MalformedTextIsRejected)
{
    const char* cases[] = {
        nullptr,
        "",
        "00000001-0000-0000-0000-00000000000",   // 35 characters
        "00000001-0000-0000-0000-0000000000000", // 37 characters
        "000000010-000-0000-0000-000000000000",  // dash at position 9
        "00000001-0000-0000-0000-00000000000g",
        "00000001 0000-0000-0000-000000000000",
        "-0000001-0000-0000-0000-000000000000",
    };
    const UUID sentinel = UUID::generate();
    for (const char* text : cases)
    {
        UUID out = sentinel;
        EXPECT_EQ(UUID::fromString(text, out), -1) << (text ? text : "(null)");
        // On failure the static form leaves its output untouched, while the member form below
        // resets the object to null.
        EXPECT_EQ(out, sentinel);

        UUID cleared = sentinel;
        EXPECT_FALSE(cleared.fromString(text));
        EXPECT_TRUE(cleared.isNull());
    }
}

TEST(UUID, DigitsAtDashPositionsAreAcceptedButUnused)
{
    UUID id;
    // Positions 8, 13, 18 and 23 hold 1, 2, 3 and 4 here. None of them reaches a field, so the
    // text comes back with dashes in their place.
    ASSERT_EQ(UUID::fromString("000000011000020000300004000000000005", id), 0);
    EXPECT_STREQ(id.toString().c_str(), "00000001-0000-0000-0000-000000000005");
}

TEST(UUID, VersionAndVariantDigits)
{
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i)
    {
        const String text = UUID::generate().toString();
        // Character 14 opens the third group and is the version. Character 19 opens the fourth,
        // where 8, 9, a and b are the digits whose top two bits are 10.
        EXPECT_EQ(text.c_str()[14], '1');
        EXPECT_NE(std::string("89ab").find(text.c_str()[19]), std::string::npos) << text.c_str();
        EXPECT_TRUE(seen.insert(text.c_str()).second) << text.c_str();
    }
}

TEST(UUID, SameTickIdentifiersCountUp)
{
    // Starting far ahead of the real clock keeps the fake time above those that earlier tests may
    // have used up.
    gFakeTime = Quenor::UUIDGenerator::systemTime() + (1ull << 40);
    Quenor::UUIDGenerator::setTimeSource(fakeTime);
    const UUID first = UUID::generate();
    const UUID second = UUID::generate();
    // The next tick must not reuse the time the in-tick count already took.
    gFakeTime += 1;
    const UUID third = UUID::generate();
    Quenor::UUIDGenerator::setTimeSource(nullptr);

    EXPECT_EQ(second.a, first.a + 1);
    EXPECT_EQ(second.b, first.b);
    EXPECT_EQ(second.c, first.c);
    EXPECT_EQ(second.d, first.d);
    EXPECT_EQ(second.e, first.e);
    EXPECT_EQ(std::memcmp(second.f, first.f, 6), 0);
    // The clock has moved on by one since the first call. Its new value equals the time given to
    // second, so third has to go higher still.
    EXPECT_EQ(timeOf(first), gFakeTime - 1);
    EXPECT_GT(timeOf(third), timeOf(second));
    EXPECT_NE(first.f[0] & 0x80, 0);
}

TEST(UUID, HashSumsTheFields)
{
    UUID id;
    id.a = 0x01000000;
    id.b = 2;
    id.c = 3;
    id.d = 4;
    id.e = 5;
    for (int i = 0; i < 6; ++i)
        id.f[i] = static_cast<std::uint8_t>(10 + i);
    // The large value in a shows that the field is added as one 32-bit number; adding its bytes
    // would contribute just 1.
    EXPECT_EQ(id.getHash(), 0x01000000u + 2 + 3 + 4 + 5 + 10 + 11 + 12 + 13 + 14 + 15);
}
