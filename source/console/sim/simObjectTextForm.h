// The text form of objects: script text that, when executed, creates the
// same objects again. A `new` statement per object with its field
// assignments, set members nested inside; datablocks under their own header.
// Also the save of one object into a script file between the markers.
//
// Contract: every value is written through the script quoting helper and
// every name written into a header or a dynamic field line must pass the
// name grammar (otherwise it is left out with an error line), so executing
// the text runs nothing but the declarations. Lines end in CR LF. Main thread.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"

class SimDataBlock;
class SimObject;
class SimSet;
class Stream;

namespace SimObjectText
{
enum WriteFlags : std::uint32_t
{
    /// Only selected objects; an unselected set still offers its members.
    WriteSelectedOnly = 0x1,
    /// No name in any header.
    WriteWithoutNames = 0x2,
    /// A plain object with SaveDisabled is written all the same.
    WriteEvenIfSaveDisabled = 0x4,
};

inline constexpr const char* BeginMarker = "//--- OBJECT WRITE BEGIN ---";
inline constexpr const char* EndMarker = "//--- OBJECT WRITE END ---";

/// The object (and, for sets, its members) at indent level tabStop, through
/// the object's own write.
void write(SimObject* object, Stream& stream, std::uint32_t tabStop, std::uint32_t flags);
/// The forms behind SimObject::write, SimSet::write and SimDataBlock::write.
/// Bodies come from the object's own writeFieldLines, members from their own write.
void writeObject(SimObject* object, Stream& stream, std::uint32_t tabStop, std::uint32_t flags);
void writeSet(SimSet* set, Stream& stream, std::uint32_t tabStop, std::uint32_t flags);
void writeDataBlock(SimDataBlock* dataBlock, Stream& stream, std::uint32_t tabStop, std::uint32_t flags);
/// The static and dynamic field lines of the object's body at level tabStop
/// (what SimObject::writeFieldLines writes).
void writeFieldLines(SimObject* object, Stream& stream, std::uint32_t tabStop);
/// Writes the object, through its own write, into fileName between the
/// markers, keeping the text around an earlier block. The file is replaced
/// only after the new text was written completely. False (file untouched)
/// when it cannot be written. What SimObject::save does.
bool save(SimObject* object, const char* fileName, bool selectedOnly = false,
          const char* preAppend = nullptr);
} // namespace SimObjectText
