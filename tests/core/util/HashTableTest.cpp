/*
 * Tests a chained HashTable whose bucket count steps through a list of primes as entries are
 * added. Entries live in nodes that callers receive as pointers, and equal keys sit next to each
 * other in a chain. The tests cover growth, unique and repeated keys, erasing with node reuse,
 * iteration order and the lifetime of stored values. The last one uses interned strings and raw
 * pointers as keys.
 */
#include "core/util/tDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

TEST(HashTable, NextPrime)
{
    struct Case
    {
        std::uint32_t n;
        std::uint32_t prime;
    };
    // The result is strictly larger than n, so 52 gives 53 but 53 gives 97. At the top of the
    // 32-bit range there is no larger prime to step to, so 4294967291 and anything above it give
    // 4294967291.
    const Case cases[] = {{0, 53},
                          {52, 53},
                          {53, 97},
                          {54, 97},
                          {3221225473u, 4294967291u},
                          {4294967290u, 4294967291u},
                          {4294967291u, 4294967291u},
                          {4294967295u, 4294967291u}};
    for (const Case& c : cases)
        EXPECT_EQ((HashTable<int, int>::nextPrime(c.n)), c.prime) << c.n;
}

TEST(HashTable, GrowsThroughThePrimes)
{
    HashTable<std::uint32_t, std::uint32_t> table;
    EXPECT_EQ(table.getBucketCount(), 0u);
    // A new table has no buckets at all, so a lookup must answer before taking a remainder by the
    // bucket count.
    EXPECT_EQ(table.find(1), nullptr);
    table.insertUnique(0, 0);
    EXPECT_EQ(table.getBucketCount(), 53u);
    for (std::uint32_t i = 1; i < 53; ++i)
        table.insertUnique(i, i * 10);
    EXPECT_EQ(table.getBucketCount(), 53u);
    // With 53 entries in 53 buckets the table is exactly full; the 54th entry is what makes it
    // grow to 97.
    table.insertUnique(53, 530);
    EXPECT_EQ(table.getBucketCount(), 97u);
    // Keys 54 to 97 bring the total to 98, one more than 97 buckets, which forces the step to 193.
    for (std::uint32_t i = 54; i < 98; ++i)
        table.insertUnique(i, i * 10);
    EXPECT_EQ(table.getBucketCount(), 193u);
    EXPECT_EQ(table.size(), 98u);
    for (std::uint32_t i = 1; i < 98; ++i)
    {
        auto* node = table.find(i);
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->value, i * 10);
    }
}

TEST(HashTable, InsertUniqueKeepsExistingValue)
{
    HashTable<int, std::string> table;
    auto first = table.insertUnique(5, "five");
    EXPECT_TRUE(first.second);
    auto again = table.insertUnique(5, "FIVE");
    EXPECT_FALSE(again.second);
    // A refused insert returns the node already there, so the caller can reach the stored value
    // either way.
    EXPECT_EQ(again.first, first.first);
    EXPECT_EQ(again.first->value, "five");
    EXPECT_EQ(table.size(), 1u);
}

TEST(HashTable, InsertEqualKeepsRunsAcrossGrowth)
{
    HashTable<int, int> table;
    table.insertEqual(7, 1);
    table.insertEqual(7, 2);
    table.insertEqual(7 + 53, 9); // same bucket at 53 buckets
    table.insertEqual(7, 3);
    EXPECT_EQ(table.count(7), 3u);
    // These 200 entries make the table rehash. Moving nodes one by one could reverse the run of
    // key 7 or split it, which the walk below would show.
    for (int i = 100; i < 300; ++i)
        table.insertUnique(i, i);
    EXPECT_GT(table.getBucketCount(), 53u);

    // Newest first, all three still side by side.
    auto* node = table.find(7);
    ASSERT_NE(node, nullptr);
    int expected[] = {3, 2, 1};
    for (int value : expected)
    {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->key, 7);
        EXPECT_EQ(node->value, value);
        node = node->next;
    }
    // The run ends after three nodes; key 60 may share the chain but must not sit inside the run.
    EXPECT_TRUE(node == nullptr || node->key != 7);
}

TEST(HashTable, EraseReusesNodes)
{
    HashTable<int, int> table;
    auto* a = table.insertUnique(1, 10).first;
    table.insertEqual(2, 20);
    table.insertEqual(2, 21);
    // Erasing by key removes the whole run and returns its length, while erasing by node removes
    // one entry and returns whether it did.
    EXPECT_EQ(table.erase(2), 2u);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find(2), nullptr);
    EXPECT_EQ(table.erase(2), 0u);
    EXPECT_TRUE(table.erase(a));
    EXPECT_FALSE(table.erase(nullptr));
    EXPECT_TRUE(table.isEmpty());
    // A freed node is handed out again.
    auto* b = table.insertUnique(3, 30).first;
    // Node a was freed last, after the two nodes of key 2, and it is the one handed out first.
    EXPECT_EQ(b, a);
}

TEST(HashTable, IteratesInBucketOrder)
{
    HashTable<int, int> table;
    std::set<int> keys;
    for (int i = 0; i < 120; i += 3)
    {
        table.insertUnique(i, -i);
        keys.insert(i);
    }
    std::set<int> seen;
    std::uint32_t lastBucket = 0;
    for (auto& node : table)
    {
        // An int key hashes to itself here, so the bucket can be recomputed as a remainder. With
        // 53 buckets, key 54 falls in bucket 1 and comes before key 3.
        const std::uint32_t bucket = std::uint32_t(node.key) % table.getBucketCount();
        EXPECT_GE(bucket, lastBucket);
        lastBucket = bucket;
        EXPECT_EQ(node.value, -node.key);
        seen.insert(node.key);
    }
    EXPECT_EQ(seen, keys);
    const auto& constTable = table;
    // Keys 0 to 117 in steps of 3 make 40 entries.
    EXPECT_EQ(std::distance(constTable.begin(), constTable.end()), 40);
}

TEST(HashTable, ResizeKeepsEntries)
{
    HashTable<int, int> table;
    for (int i = 0; i < 10; ++i)
        table.insertUnique(i, i);
    table.resize(1000);
    // The requested 1000 is raised to the next prime in the list.
    EXPECT_EQ(table.getBucketCount(), 1543u);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(table.find(i), nullptr);
}

TEST(HashTable, DestroysKeysAndValues)
{
    auto shared = std::make_shared<int>(1);
    {
        HashTable<int, std::shared_ptr<int>> table;
        for (int i = 0; i < 100; ++i)
            table.insertUnique(i, shared);
        table.erase(5);
        // The local pointer counts 1 and the table held 100 copies; erasing one entry leaves 100
        // in total.
        EXPECT_EQ(shared.use_count(), 100);
        table.findOrInsert(1000);
        // findOrInsert gives a missing key a default value, here an empty shared_ptr, so the count
        // of shared stays as it was.
        EXPECT_EQ(table.find(1000)->value, nullptr);
    }
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(HashTable, InternedAndPointerKeys)
{
    StringTable names;
    HashTable<InternedString, int> table;
    table.insertUnique(names.insert("Alpha"), 1);
    // Both spellings must intern to the same entry, because the table finds the key through its
    // interned form.
    auto* node = table.find(names.insert("ALPHA"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, 1);

    int x = 0;
    HashTable<int*, int> pointers;
    pointers.insertUnique(&x, 2);
    EXPECT_EQ(pointers.find(&x)->value, 2);
}
