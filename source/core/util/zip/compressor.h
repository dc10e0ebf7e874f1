// The registry of zip compression methods. Each method is a static object
// that links itself in at start-up; the archive finds a member's method here
// and asks it for the stream that reads or writes the member's data.
#pragma once

#include <cstdint>

class Stream;

namespace Zip
{
class CentralDir;

class Compressor
{
public:
    Compressor(std::int32_t method, const char* name);
    virtual ~Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    /// A new stream that yields the member's uncompressed bytes, reading its
    /// data from source at source's position; null when the member's data
    /// cannot lie there. The caller deletes it.
    virtual Stream* openReader(const CentralDir& entry, Stream* source) = 0;
    /// The stream to write the member's uncompressed bytes to, delivering
    /// its data to destination: a new filter, or destination itself.
    virtual Stream* openWriter(const CentralDir& entry, Stream* destination) = 0;

    /// The first registered compressor of that method, or null.
    static Compressor* findByMethod(std::int32_t method);

    std::int32_t getMethod() const { return mMethod; }
    const char* getName() const { return mName; }

private:
    Compressor* mNext;
    const char* mName;
    std::int32_t mMethod;
};

/// Method 0: the data as it is.
class CompressorStored : public Compressor
{
public:
    CompressorStored() : Compressor(0, "Stored") {}
    /// A window of the member's bytes; null when they run past the source's end.
    Stream* openReader(const CentralDir& entry, Stream* source) override;
    /// destination itself, unwrapped.
    Stream* openWriter(const CentralDir& entry, Stream* destination) override;
};

/// Method 8: raw deflate data.
class CompressorDeflate : public Compressor
{
public:
    CompressorDeflate() : Compressor(8, "Deflate") {}
    Stream* openReader(const CentralDir& entry, Stream* source) override;
    Stream* openWriter(const CentralDir& entry, Stream* destination) override;
};
} // namespace Zip
