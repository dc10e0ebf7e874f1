// StringKeyedMap: a table from names to values where the names ignore case
// ("Basic Lighting" and "basic lighting" are one key). Registries of named
// kinds use it with insertUnique, so the first entry of a name stays.
//
// Contract: as HashTable; iteration order is stable while the table does
// not change.
#pragma once

#include "core/util/str.h"
#include "core/util/tDictionary.h"

template <class Value>
using StringKeyedMap = HashTable<String, Value, StringNoCaseKeyTraits>;
