// Reads the objects of a Vrix binary file.
//
// Contract: the form has no record lengths, so a record that cannot be read
// whole (short data, a length over its limit, a count the data cannot hold,
// an unknown class, nesting deeper than MaxDepth) ends the whole read: the
// result is null and every object this read made is deleted again.
#pragma once

#include <cstdint>
#include <vector>

#include "persistence/vrix/vrixReader.h"

class Stream;
class VrixCustomNode;
namespace VrixBinary
{
class Cursor;
}

class VrixBinaryReader : public VrixReader
{
public:
    /// Nesting of records and custom nodes beyond this is refused.
    static constexpr std::uint32_t MaxDepth = 256;
    /// A compressed body inflating beyond this is refused.
    static constexpr std::size_t MaxBodySize = 256u << 20;

    using VrixReader::VrixReader;
    /// The root object, or null.
    SimObject* read(Stream& stream);

private:
    /// Null with the cursor failed when the read must end; null with the
    /// cursor fine for an unresolved reference.
    SimObject* readElement(VrixBinary::Cursor& cursor, std::uint32_t depth);
    void readCustomNode(VrixBinary::Cursor& cursor, VrixCustomNode& parent, std::uint32_t depth);
};
