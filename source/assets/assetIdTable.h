// The asset manager's tables of asset ids: the engine's hash table keyed by
// the ids' bytes, so that walks, queries and dumps list assets in the order
// its buckets and chains give, whatever the ids' addresses.
//
// Contract: keys are interned texts that outlive the table; they hash over
// their bytes and compare byte for byte. A unique table keeps the first value
// of a key; a multi table puts a new entry before the first one of its key,
// so equal keys stay together, newest first. Entries iterate as
// (key, value) pairs, bucket by bucket, each chain in order. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "core/util/hashFunction.h"
#include "core/util/tDictionary.h"

struct AssetIdKeyTraits
{
    static std::uint32_t hash(const char* key) { return hashBytes(key, std::strlen(key)); }
    static bool equal(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }
};

template <class Value, bool Multi>
class AssetIdTable
{
public:
    using Entry = std::pair<const char*, Value>;

private:
    using Table = HashTable<const char*, Entry, AssetIdKeyTraits>;

public:
    template <class TableIterator, class EntryT>
    class IteratorT
    {
    public:
        explicit IteratorT(TableIterator at) : mAt(at) {}
        EntryT& operator*() const { return mAt->value; }
        EntryT* operator->() const { return &mAt->value; }
        IteratorT& operator++()
        {
            ++mAt;
            return *this;
        }
        bool operator==(const IteratorT& other) const { return mAt == other.mAt; }

    private:
        friend class AssetIdTable;
        TableIterator mAt;
    };
    using iterator = IteratorT<typename Table::iterator, Entry>;
    using const_iterator = IteratorT<typename Table::const_iterator, const Entry>;

    iterator begin() { return iterator(mTable.begin()); }
    iterator end() { return iterator(mTable.end()); }
    const_iterator begin() const { return const_iterator(mTable.begin()); }
    const_iterator end() const { return const_iterator(mTable.end()); }
    std::uint32_t size() const { return mTable.size(); }
    bool empty() const { return mTable.isEmpty(); }

    /// The first entry of the key, or end.
    iterator find(const char* key) { return iterator(nodeOf(mTable, key)); }
    const_iterator find(const char* key) const { return const_iterator(nodeOf(mTable, key)); }

    /// The run of the key's entries.
    std::pair<iterator, iterator> equal_range(const char* key)
    {
        return rangeOf<iterator>(find(key), end(), key);
    }
    std::pair<const_iterator, const_iterator> equal_range(const char* key) const
    {
        return rangeOf<const_iterator>(find(key), end(), key);
    }
    std::uint32_t count(const char* key) const { return mTable.count(key); }

    /// A unique table keeps an existing value of the key and returns false.
    bool emplace(const char* key, const Value& value)
    {
        if constexpr (Multi)
        {
            mTable.insertEqual(key, Entry(key, value));
            return true;
        }
        else
            return mTable.insertUnique(key, Entry(key, value)).second;
    }

    /// Removes the entry; the one after it.
    iterator erase(iterator at)
    {
        iterator next = at;
        ++next;
        mTable.erase(&*at.mAt);
        return next;
    }
    /// Removes every entry of the key; how many went.
    std::uint32_t erase(const char* key) { return mTable.erase(key); }
    void clear() { mTable.clear(); }

private:
    template <class TableT>
    static auto nodeOf(TableT& table, const char* key)
    {
        using Found = decltype(table.begin());
        if (!table.getBucketCount())
            return table.end();
        const std::uint32_t bucket = AssetIdKeyTraits::hash(key) % table.getBucketCount();
        auto* node = table.find(key);
        return node ? Found(&table, bucket, node) : table.end();
    }
    template <class It>
    static std::pair<It, It> rangeOf(It first, It last, const char* key)
    {
        It walk = first;
        while (!(walk == last) && AssetIdKeyTraits::equal(walk->first, key))
            ++walk;
        return {first, walk};
    }

    Table mTable;
};
