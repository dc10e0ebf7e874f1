// CGameMap: the game's tile map. Only the visibility record of named objects
// that the object model's set operations use is here so far.
#pragma once

#include "core/util/str.h"
#include "core/util/tDictionary.h"

class CGameMap
{
public:
    /// Looks the name up as an object: a scene object has its rendering
    /// switched and the flag recorded under the name; a group only has the
    /// flag recorded; anything else is left alone.
    static void setObjectVisibility(const char* objectName, bool visible);
    /// The recorded flag; true when none was recorded.
    static bool getObjectVisibility(const char* objectName);
};
