// Forwarding bodies shared by every filter stream.
#include "core/stream/filterStream.h"

// Passes each call to whatever getStream returns at that moment, holding no position or size of
// its own, so moving the inner stream also moves the filter.
bool FilterStream::read(std::uint32_t size, void* buffer)
{
    Stream* inner = getStream();
    if (!inner)
    {
        setStatus(Closed);
        return false;
    }
    const bool ok = inner->read(size, buffer);
    // Copied on success as well, so the filter's status also recovers once the inner stream's
    // does.
    setStatus(inner->getStatus());
    return ok;
}

bool FilterStream::write(std::uint32_t, const void*)
{
    return false;
}

bool FilterStream::hasCapability(std::uint32_t bits) const
{
    const Stream* inner = getStream();
    return inner && inner->hasCapability(bits);
}

std::uint32_t FilterStream::getPosition() const
{
    const Stream* inner = getStream();
    return inner ? inner->getPosition() : 0;
}

bool FilterStream::setPosition(std::uint32_t position)
{
    Stream* inner = getStream();
    return inner && inner->setPosition(position);
}

std::uint32_t FilterStream::getStreamSize()
{
    Stream* inner = getStream();
    return inner ? inner->getStreamSize() : 0;
}
