// A small chained hash table from names to pointers it does not own, for
// the message queues and the event manager's subscriber lists.
//
// Contract: keys are hashed with lookup2 over the name's bytes (folded to
// lower case first when the table ignores case) and compared as text, so
// two names whose hashes collide stay two entries. Values are not owned:
// clear and the destructor free the nodes only. Not synchronised.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/util/hashFunction.h"

template <class T>
class NameTable
{
public:
    static constexpr std::uint32_t DefaultChains = 64;

    explicit NameTable(bool caseSensitive, std::uint32_t chainCount = DefaultChains)
        : mChains(chainCount ? chainCount : 1), mCaseSensitive(caseSensitive)
    {
    }
    ~NameTable() { clear(); }
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    /// Puts a new entry at the head of its chain; an existing one of the same
    /// name is shadowed, so callers look up before inserting.
    void insert(const char* name, T* value)
    {
        std::string key = makeKey(name);
        const std::uint32_t hash = hashBytes(key.data(), key.size());
        Node*& head = mChains[hash % mChains.size()];
        head = new Node{value, hash, std::move(key), head};
    }

    /// The value of the name, or null.
    T* find(const char* name) const
    {
        const std::string key = makeKey(name);
        const std::uint32_t hash = hashBytes(key.data(), key.size());
        for (Node* node = mChains[hash % mChains.size()]; node; node = node->next)
            if (node->hash == hash && node->key == key)
                return node->value;
        return nullptr;
    }

    /// Unlinks the name's entry and returns its value (null when absent).
    T* remove(const char* name)
    {
        const std::string key = makeKey(name);
        const std::uint32_t hash = hashBytes(key.data(), key.size());
        for (Node** link = &mChains[hash % mChains.size()]; *link; link = &(*link)->next)
        {
            Node* node = *link;
            if (node->hash == hash && node->key == key)
            {
                *link = node->next;
                T* value = node->value;
                delete node;
                return value;
            }
        }
        return nullptr;
    }

    /// Calls visit(value) for every entry, chain by chain.
    template <class Visit>
    void forEach(Visit&& visit) const
    {
        for (Node* head : mChains)
            for (Node* node = head; node; node = node->next)
                visit(node->value);
    }

    /// Frees every node; the owner frees the values first when it owns them.
    void clear()
    {
        for (Node*& head : mChains)
            while (head)
            {
                Node* next = head->next;
                delete head;
                head = next;
            }
    }

private:
    struct Node
    {
        T* value;
        std::uint32_t hash;
        std::string key;
        Node* next;
    };

    std::string makeKey(const char* name) const
    {
        std::string key(name ? name : "");
        if (!mCaseSensitive)
            for (char& c : key)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }

    std::vector<Node*> mChains;
    bool mCaseSensitive;
};
