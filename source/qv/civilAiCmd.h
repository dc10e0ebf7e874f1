// CivilAiCmd: one step of a civilian's small script (walk there, turn like
// that object, play an animation, wait, idle, signal another object,
// evaluate a line), queued on the character and turned into unit commands or
// script evaluations when the character's unit has nothing else to do.
//
// Contract: a type name outside the table gives type Unknown with a warning;
// such a command is refused by the queue and never executed. Text from the
// parameter reaches script only as quoted values or checked names, except
// the evaluate type, whose parameter is script by design. Warnings go through
// CIO. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"

class RTSUnit;
class CCharacterCommon;

class CivilAiCmd
{
public:
    enum Type : std::int32_t
    {
        Unknown = -1,
        TypeMove = 0,
        TypeMoveToClosestFreeTile = 1,
        TypeRotateToPos = 2,
        TypeRotateLike = 3,
        TypeAnim = 4,
        TypeWaitTime = 5,
        TypeWaitChar = 6,
        TypeIdle = 7,
        TypeSendSignal = 8,
        TypeEvaluate = 9,
        TypeCount = 10,
    };
    static const char* const typeNames[TypeCount];

    CivilAiCmd() = default;
    /// Looks the name up without regard to case.
    CivilAiCmd(const char* typeName, const char* parameter);
    /// A command as a saved game keeps it, already transformed; a type
    /// outside the table gives Unknown.
    CivilAiCmd(std::int32_t type, const String& parameter);

    std::int32_t getType() const { return mType; }
    const String& getParam() const { return mParam; }
    /// The type's name; "unknown" outside the table.
    const char* getTypeName() const;

    /// Rotate-like becomes rotate-to-position one unit in front of the named
    /// object; wait-for-character names the character's id.
    void transform();
    void execForUnit(RTSUnit* unit) const;

    /// The tile under a world point on a map of the given size: half the size
    /// plus the floor of each coordinate.
    static void worldToTile(float x, float y, std::int32_t mapWidth, std::int32_t mapHeight,
                            std::int32_t& tileX, std::int32_t& tileY);
    /// The character a unit belongs to, alive or dead, or null.
    static CCharacterCommon* unitCharacter(const RTSUnit& unit);

private:
    std::int32_t mType = Unknown;
    String mParam;
};

/// A signal for a character's AI, served by its scheme's signal function.
struct AiSignal
{
    String signal;
    String param;
};
