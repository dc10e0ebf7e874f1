// TrapRecord: the six values of a trap that lockable doors, containers and
// traps share, with their script fields and their place in a ghost update.
//
// Contract: the owner registers the fields once through addTrapFields and
// sends the values in every update; a received record is taken whole or,
// when the packet is short, not at all. Main thread only.
#pragma once

#include <cstdint>

#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "core/util/str.h"

class BitStream;

struct TrapRecord
{
    /// A trap is armed.
    bool isTrapped = false;
    /// A character has found it.
    bool isTrapDiscovered = false;
    /// Stored, shown and sent; no rule reads it.
    std::int32_t findTraps = -1;
    /// The Perception a character needs to find it.
    std::int32_t findPerception = -1;
    /// The skill value a character needs to disarm it.
    std::int32_t disarmTraps = -1;
    /// Run when the trap goes off.
    String trapScript;

    /// Armed and discovered flags as bits, then the three values as int32
    /// and the script.
    void pack(BitStream& stream) const;
    /// False, leaving the record as it was, when the stream runs short.
    [[nodiscard]] bool unpack(BitStream& stream);

    /// Registers the group "Qel Traps" of the record held in member.
    template <class Owner>
    static void addTrapFields(TrapRecord Owner::*member)
    {
        const std::int32_t base = fieldOffset(member);
        ConsoleObject::beginFieldGroup("Qel Traps");
        ConsoleObject::addTypedField("isTrapped", TypeBool, base + fieldOffset(&TrapRecord::isTrapped));
        ConsoleObject::addTypedField("isTrapDiscovered", TypeBool,
                                     base + fieldOffset(&TrapRecord::isTrapDiscovered));
        ConsoleObject::addTypedField("FindTraps", TypeS32, base + fieldOffset(&TrapRecord::findTraps));
        ConsoleObject::addTypedField("FindPerception", TypeS32,
                                     base + fieldOffset(&TrapRecord::findPerception));
        ConsoleObject::addTypedField("DisarmTraps", TypeS32, base + fieldOffset(&TrapRecord::disarmTraps));
        ConsoleObject::addTypedField("TrapScript", TypeCommand, base + fieldOffset(&TrapRecord::trapScript));
        ConsoleObject::endFieldGroup("Qel Traps");
    }
};
