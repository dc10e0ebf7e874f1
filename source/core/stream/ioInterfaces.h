// The small element-stream interfaces that decoders, frame streams, encoders
// and sound streams implement. They hold no data; a class offers the ones it
// supports, and users find them by dynamic_cast.
#pragma once

#include <cstdint>

/// A source of elements.
template <class T>
class IInputStream
{
public:
    virtual ~IInputStream() = default;
    /// Reads up to count elements into buffer; the number read (0 at the end
    /// or on an error).
    virtual std::uint32_t read(T* buffer, std::uint32_t count) = 0;
};

/// A sink of elements.
template <class T>
class IOutputStream
{
public:
    virtual ~IOutputStream() = default;
    virtual void write(const T* buffer, std::uint32_t count) = 0;
};

/// A stream that reads its elements from another one.
template <class T, class Source>
class IInputStreamFilter
{
public:
    virtual ~IInputStreamFilter() = default;
    virtual const Source& getSourceStream() const = 0;
};

template <class P>
class IPositionable
{
public:
    virtual ~IPositionable() = default;
    virtual P getPosition() = 0;
    virtual void setPosition(P position) = 0;
};

class IProcess
{
public:
    virtual ~IProcess() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
};

class IResettable
{
public:
    virtual ~IResettable() = default;
    virtual void reset() = 0;
};

template <class S>
class ISizeable
{
public:
    virtual ~ISizeable() = default;
    virtual S getSize() = 0;
};
