// The interned form of a text the asset code got from a caller, which may
// be null.
#pragma once

#include "core/strings/stringTable.h"

inline InternedString internText(const char* text)
{
    return StringTable::get().insert(text ? text : "");
}
