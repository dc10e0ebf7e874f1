// The bucket-count series of HashTable.
#include "core/util/tDictionary.h"

namespace HashTablePrimes
{
// Each close to double the one before, so a growing table rehashes rarely.
const std::uint32_t Table[Count] = {
    53u,        97u,        193u,       389u,       769u,        1543u,       3079u,
    6151u,      12289u,     24593u,     49157u,     98317u,      196613u,     393241u,
    786433u,    1572869u,   3145739u,   6291469u,   12582917u,   25165843u,   50331653u,
    100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u,
};

std::uint32_t nextPrime(std::uint32_t n)
{
    for (std::uint32_t prime : Table)
        if (prime > n)
            return prime;
    return Table[Count - 1];
}
} // namespace HashTablePrimes
