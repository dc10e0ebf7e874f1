#include "core/util/hashFunction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(HashFunction, DependsOnlyOnTheCountedBytes)
{
    const char a[] = "abcdefghijklmnopXXXX";
    const char b[] = "abcdefghijklmnopYYYY";
    for (std::size_t length = 0; length <= 16; ++length)
        EXPECT_EQ(hashBytes(a, length), hashBytes(b, length)) << length;
    EXPECT_EQ(hashBytes(nullptr, 0), hashBytes("", 0));
}

TEST(HashFunction, EveryLengthAndByteCounts)
{
    // Lengths across the 12-byte rounds and the tail cases, and each single
    // byte change, must all give distinct hashes.
    std::set<std::uint32_t> seen;
    std::string text(40, 'q');
    for (std::size_t length = 0; length <= text.size(); ++length)
        EXPECT_TRUE(seen.insert(hashBytes(text.data(), length)).second) << length;
    for (std::size_t i = 0; i < 25; ++i)
    {
        std::string changed = text.substr(0, 25);
        changed[i] = 'r';
        EXPECT_TRUE(seen.insert(hashBytes(changed.data(), changed.size())).second) << i;
    }
}

TEST(HashFunction, SpreadsNamesOverBuckets)
{
    // A hash table of 53 buckets fed 5300 similar names should see every bucket used.
    std::set<std::uint32_t> buckets;
    for (int i = 0; i < 5300; ++i)
    {
        const std::string name = "field" + std::to_string(i);
        buckets.insert(hashBytes(name.data(), name.size()) % 53);
    }
    EXPECT_EQ(buckets.size(), 53u);
}
