// Where each named shader constant sits in a block of constant bytes, and
// the block itself, which copies a new value only when it differs so the
// device uploads only the bytes that changed.
//
// Contract: main thread only. A layout read from a stream is bounded by the
// stream: a count or a parameter range it cannot hold is refused with an
// error line. setParameter never writes past the parameter's own bytes.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"

class Stream;

struct ConstBufferParam
{
    String name;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t constType = 0;
    std::uint32_t arraySize = 0;
    std::uint32_t elementSize = 0;
    std::uint32_t index = 0;
};

class GenericConstBufferLayout
{
public:
    /// The shader constant types; 4 to 6 are the three matrix forms.
    enum ConstType : std::uint32_t
    {
        Float = 0,
        Float2 = 1,
        Float3 = 2,
        Float4 = 3,
        Float2x2 = 4,
        Float3x3 = 5,
        Float4x4 = 6,
        Int = 7,
        Int2 = 8,
        Int3 = 9,
        Int4 = 10,
    };

    /// Bytes of every record of the stream form.
    static constexpr std::uint32_t StreamRecordSize = 32;

    GenericConstBufferLayout() = default;
    virtual ~GenericConstBufferLayout() = default;

    /// Compares size bytes at basePointer + param.offset with data and copies
    /// on a difference; true when it copied. Matrices go to
    /// setMatrixParameter. A size beyond the parameter's is refused (false).
    virtual bool setParameter(const ConstBufferParam& param, std::uint32_t constType, std::uint32_t size,
                              const void* data, std::uint8_t* basePointer);
    virtual bool setMatrixParameter(const ConstBufferParam& param, std::uint32_t constType, std::uint32_t size,
                                    const void* data, std::uint8_t* basePointer);

    /// Appends a parameter numbered by the order of adding; false (nothing
    /// added) when offset + size does not fit 32 bits.
    bool addParameter(const String& name, std::uint32_t constType, std::uint32_t offset, std::uint32_t size,
                      std::uint32_t arraySize, std::uint32_t elementSize);
    /// False when index is not below the parameter count.
    bool getParameter(std::uint32_t index, ConstBufferParam& out) const;
    std::uint32_t getParameterCount() const { return mParams.size(); }
    std::uint32_t getBufferSize() const { return mBufferSize; }
    std::uint32_t getClearCount() const { return mClearCount; }

    /// The stream form of compiled-shader cache files; false on a bad or
    /// short stream, keeping the records read before the failure.
    bool read(Stream& stream);
    void clear();

protected:
    Vector<ConstBufferParam> mParams;
    std::uint32_t mBufferSize = 0;
    std::uint32_t mNextIndex = 0;
    std::uint32_t mClearCount = 0;
};

/// One block of constant values laid out by a layout made complete before.
class GenericConstBuffer
{
public:
    /// Every byte 0xFF, so the first value set counts as a change.
    explicit GenericConstBuffer(GenericConstBufferLayout* layout);
    ~GenericConstBuffer();
    GenericConstBuffer(const GenericConstBuffer&) = delete;
    GenericConstBuffer& operator=(const GenericConstBuffer&) = delete;

    /// Sets the value of a parameter of the layout and widens the dirty range
    /// to the whole parameter when it changed; false when unchanged or refused.
    bool set(const ConstBufferParam& param, std::uint32_t constType, std::uint32_t size, const void* data);

    /// The changed bytes since the last take (null and 0 when none); the
    /// range becomes empty.
    const std::uint8_t* takeDirty(std::uint32_t& offset, std::uint32_t& size);
    void setDirty(bool dirty);
    bool isDirty() const { return mDirtyStart != NotDirty; }
    std::uint32_t getDirtyStart() const { return mDirtyStart; }
    std::uint32_t getDirtyEnd() const { return mDirtyEnd; }
    const std::uint8_t* getBytes() const { return mBytes; }
    std::uint32_t getSize() const { return mSize; }
    bool isEqual(const GenericConstBuffer& other) const;

private:
    static constexpr std::uint32_t NotDirty = 0xFFFFFFFF;

    GenericConstBufferLayout* mLayout;
    std::uint8_t* mBytes = nullptr;
    std::uint32_t mSize = 0;
    std::uint32_t mDirtyStart = NotDirty;
    std::uint32_t mDirtyEnd = 0;
};
