// IStreamable: an object that writes and reads itself as a save record.
#pragma once

#include <cstdint>

class Stream;

class IStreamable
{
public:
    virtual ~IStreamable() = default;
    /// Writes the whole record; false when the stream refused a write.
    virtual bool saveToStream(Stream& stream) = 0;
    /// Reads a record written by the given save version; false on a damaged
    /// or truncated record, the object then holds what was read so far.
    [[nodiscard]] virtual bool loadFromStream(Stream& stream, std::uint32_t version) = 0;
};
