// The engine's chained hash table. Bucket counts come from one fixed series of
// primes; nodes come from a chunk allocator and are recycled through a free
// list, so a table never returns node memory to the system while it lives.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "core/strings/stringTable.h"
#include "core/util/chunkAllocator.h"

/// The hash and equality of a key type. Integers are their own hash, pointers
/// and interned names hash the low 32 bits of their address. Other key types
/// (String adds its own) specialise this or pass their own traits to HashTable.
template <class Key, class Enable = void>
struct HashKeyTraits;

template <class Key>
struct HashKeyTraits<Key, std::enable_if_t<std::is_integral_v<Key> || std::is_enum_v<Key>>>
{
    static std::uint32_t hash(Key key) { return static_cast<std::uint32_t>(key); }
    static bool equal(Key a, Key b) { return a == b; }
};

template <class Key>
struct HashKeyTraits<Key, std::enable_if_t<std::is_pointer_v<Key>>>
{
    static std::uint32_t hash(Key key)
    {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
    }
    static bool equal(Key a, Key b) { return a == b; }
};

/// Interned names are equal exactly when their pointers are.
template <>
struct HashKeyTraits<InternedString>
{
    static std::uint32_t hash(InternedString key)
    {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key.c_str()));
    }
    static bool equal(InternedString a, InternedString b) { return a == b; }
};

namespace HashTablePrimes
{
constexpr std::uint32_t Count = 28;
extern const std::uint32_t Table[Count];
/// The smallest prime of the series above n; the largest when n is not below it.
std::uint32_t nextPrime(std::uint32_t n);
} // namespace HashTablePrimes

/// Chained hash table holding keys and values by value. Used from one thread
/// at a time. Node pointers stay valid until their entry is erased or the
/// table is cleared or destroyed; growing only relinks nodes.
template <class Key, class Value, class Traits = HashKeyTraits<Key>>
class HashTable
{
public:
    struct Node
    {
        Node* next;
        Key key;
        Value value;
    };
    static_assert(alignof(Node) <= ChunkAllocator::Alignment, "HashTable nodes need stricter alignment");

    /// Walks the buckets in index order, each chain in order.
    template <class NodeT, class TableT>
    class IteratorT
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<NodeT>;
        using difference_type = std::ptrdiff_t;
        using pointer = NodeT*;
        using reference = NodeT&;

        IteratorT(TableT* table, std::uint32_t bucket, NodeT* node)
            : mTable(table), mBucket(bucket), mNode(node)
        {
        }
        NodeT& operator*() const { return *mNode; }
        NodeT* operator->() const { return mNode; }
        IteratorT& operator++()
        {
            mNode = mNode->next;
            if (!mNode)
                advance(mBucket + 1);
            return *this;
        }
        IteratorT operator++(int)
        {
            IteratorT before = *this;
            ++*this;
            return before;
        }
        bool operator==(const IteratorT& other) const { return mNode == other.mNode; }

    private:
        friend class HashTable;
        void advance(std::uint32_t bucket)
        {
            for (mBucket = bucket; mBucket < mTable->mBucketCount; ++mBucket)
                if ((mNode = mTable->mBuckets[mBucket]) != nullptr)
                    return;
            mNode = nullptr;
        }
        TableT* mTable;
        std::uint32_t mBucket;
        NodeT* mNode;
    };
    using iterator = IteratorT<Node, HashTable>;
    using const_iterator = IteratorT<const Node, const HashTable>;

    HashTable() : mPool(NodeBlockSize) {}
    ~HashTable() { clear(); }
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    std::uint32_t size() const { return mEntryCount; }
    bool isEmpty() const { return mEntryCount == 0; }
    std::uint32_t getBucketCount() const { return mBucketCount; }

    /// The node with an equal key, or null (always null for an empty table).
    Node* find(const Key& key)
    {
        if (!mBucketCount)
            return nullptr;
        for (Node* node = mBuckets[bucketOf(key)]; node; node = node->next)
            if (Traits::equal(node->key, key))
                return node;
        return nullptr;
    }
    const Node* find(const Key& key) const { return const_cast<HashTable*>(this)->find(key); }

    /// Adds the pair unless an equal key exists. Returns the node holding the
    /// key and whether it was added; an existing value is left unchanged.
    std::pair<Node*, bool> insertUnique(const Key& key, const Value& value)
    {
        growForInsert();
        Node*& chain = mBuckets[bucketOf(key)];
        for (Node* node = chain; node; node = node->next)
            if (Traits::equal(node->key, key))
                return {node, false};
        Node* node = newNode(key, value);
        node->next = chain;
        chain = node;
        ++mEntryCount;
        return {node, true};
    }

    /// Adds the pair even when equal keys exist: directly before the first of
    /// them, so the newest comes first and equal keys stay together; at the end
    /// of the chain when there is none.
    Node* insertEqual(const Key& key, const Value& value)
    {
        growForInsert();
        Node** link = &mBuckets[bucketOf(key)];
        while (*link && !Traits::equal((*link)->key, key))
            link = &(*link)->next;
        Node* node = newNode(key, value);
        node->next = *link;
        *link = node;
        ++mEntryCount;
        return node;
    }

    /// The node of the key, added with a value-initialised value when absent.
    Node* findOrInsert(const Key& key) { return insertUnique(key, Value()).first; }

    /// Number of entries with a key equal to key.
    std::uint32_t count(const Key& key) const
    {
        std::uint32_t n = 0;
        if (!mBucketCount)
            return 0;
        for (const Node* node = mBuckets[bucketOf(key)]; node; node = node->next)
            if (Traits::equal(node->key, key))
                ++n;
        return n;
    }

    /// Removes every entry with a key equal to key; returns how many went.
    std::uint32_t erase(const Key& key)
    {
        if (!mBucketCount)
            return 0;
        std::uint32_t removed = 0;
        Node** link = &mBuckets[bucketOf(key)];
        while (*link)
        {
            Node* node = *link;
            if (Traits::equal(node->key, key))
            {
                *link = node->next;
                releaseNode(node);
                ++removed;
            }
            else
                link = &node->next;
        }
        mEntryCount -= removed;
        return removed;
    }

    /// Removes exactly this node, which must be a live node handed out by this
    /// table; false when it is not found in its chain.
    bool erase(Node* target)
    {
        if (!target || !mBucketCount)
            return false;
        for (Node** link = &mBuckets[bucketOf(target->key)]; *link; link = &(*link)->next)
            if (*link == target)
            {
                *link = target->next;
                releaseNode(target);
                --mEntryCount;
                return true;
            }
        return false;
    }

    /// Rebuilds the buckets with the smallest prime of the series above n.
    void resize(std::uint32_t n) { rehash(nextPrime(n)); }

    static std::uint32_t nextPrime(std::uint32_t n) { return HashTablePrimes::nextPrime(n); }

    /// Destroys every entry and frees the nodes and the bucket array.
    void clear()
    {
        for (std::uint32_t i = 0; i < mBucketCount; ++i)
            for (Node* node = mBuckets[i]; node;)
            {
                Node* next = node->next;
                node->~Node();
                node = next;
            }
        delete[] mBuckets;
        mBuckets = nullptr;
        mBucketCount = 0;
        mEntryCount = 0;
        mFreeList = nullptr;
        mPool.freeBlocks(false);
    }

    iterator begin()
    {
        iterator it(this, 0, nullptr);
        it.advance(0);
        return it;
    }
    iterator end() { return iterator(this, mBucketCount, nullptr); }
    const_iterator begin() const
    {
        const_iterator it(this, 0, nullptr);
        it.advance(0);
        return it;
    }
    const_iterator end() const { return const_iterator(this, mBucketCount, nullptr); }

private:
    static constexpr std::size_t NodeBlockSize = 512;

    std::uint32_t bucketOf(const Key& key) const { return Traits::hash(key) % mBucketCount; }

    void growForInsert()
    {
        if (mEntryCount >= mBucketCount)
            rehash(nextPrime(mEntryCount + 1));
    }

    /// Moves every chain into a new array of newCount buckets. Runs of equal
    /// keys move together and keep their order, so insertEqual's grouping
    /// survives the rebuild.
    void rehash(std::uint32_t newCount)
    {
        Node** buckets = new Node*[newCount]();
        for (std::uint32_t i = 0; i < mBucketCount; ++i)
        {
            Node* node = mBuckets[i];
            while (node)
            {
                Node* runEnd = node;
                while (runEnd->next && Traits::equal(runEnd->next->key, node->key))
                    runEnd = runEnd->next;
                Node* rest = runEnd->next;
                Node*& chain = buckets[Traits::hash(node->key) % newCount];
                runEnd->next = chain;
                chain = node;
                node = rest;
            }
        }
        delete[] mBuckets;
        mBuckets = buckets;
        mBucketCount = newCount;
    }

    Node* newNode(const Key& key, const Value& value)
    {
        void* memory;
        if (mFreeList)
        {
            memory = mFreeList;
            mFreeList = mFreeList->next;
        }
        else
            memory = mPool.alloc(sizeof(Node));
        return new (memory) Node{nullptr, key, value};
    }

    void releaseNode(Node* node)
    {
        node->~Node();
        // The free list reuses the node's first word once the node is dead.
        FreeNode* freeNode = new (node) FreeNode{mFreeList};
        mFreeList = freeNode;
    }

    struct FreeNode
    {
        FreeNode* next;
    };
    static_assert(sizeof(FreeNode) <= sizeof(Node));

    Node** mBuckets = nullptr;
    std::uint32_t mBucketCount = 0;
    std::uint32_t mEntryCount = 0;
    ChunkAllocator mPool;
    FreeNode* mFreeList = nullptr;
};
