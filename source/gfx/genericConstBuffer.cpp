// Constant buffer layouts, their stream form and the blocks they lay out.
#include "gfx/genericConstBuffer.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "core/stream/stream.h"

namespace
{
// The least bytes one record of the stream form takes: an empty name's
// length byte and six 32-bit values.
constexpr std::uint32_t kMinRecordBytes = 1 + 6 * 4;

bool fitsIn32Bits(std::uint32_t offset, std::uint32_t size)
{
    return size <= 0xFFFFFFFFu - offset;
}
} // namespace

bool GenericConstBufferLayout::setParameter(const ConstBufferParam& param, std::uint32_t constType,
                                            std::uint32_t size, const void* data, std::uint8_t* basePointer)
{
    if (param.constType == Float2x2 || param.constType == Float3x3 || param.constType == Float4x4)
        return setMatrixParameter(param, constType, size, data, basePointer);
    // A value larger than its parameter would write into its neighbours or
    // past the block.
    if (size > param.size)
    {
        Con::errorLine("GenericConstBufferLayout::setParameter - %u bytes for '%s', which holds %u", size,
                       param.name.c_str(), param.size);
        return false;
    }
    std::uint8_t* target = basePointer + param.offset;
    if (std::memcmp(target, data, size) == 0)
        return false;
    std::memcpy(target, data, size);
    return true;
}

bool GenericConstBufferLayout::setMatrixParameter(const ConstBufferParam& param, std::uint32_t,
                                                  std::uint32_t size, const void* data, std::uint8_t* basePointer)
{
    if (size > param.size)
    {
        Con::errorLine("GenericConstBufferLayout::setMatrixParameter - %u bytes for '%s', which holds %u", size,
                       param.name.c_str(), param.size);
        return false;
    }
    std::uint8_t* target = basePointer + param.offset;
    if (std::memcmp(target, data, size) == 0)
        return false;
    std::memcpy(target, data, size);
    return true;
}

bool GenericConstBufferLayout::addParameter(const String& name, std::uint32_t constType, std::uint32_t offset,
                                            std::uint32_t size, std::uint32_t arraySize,
                                            std::uint32_t elementSize)
{
    if (!fitsIn32Bits(offset, size))
    {
        Con::errorLine("GenericConstBufferLayout::addParameter - '%s' ends past 4 GB", name.c_str());
        return false;
    }
    ConstBufferParam param;
    param.name = name;
    param.offset = offset;
    param.size = size;
    param.constType = constType;
    param.arraySize = arraySize;
    param.elementSize = elementSize;
    param.index = mNextIndex++;
    mParams.push_back(param);
    mBufferSize = std::max(mBufferSize, offset + size);
    return true;
}

bool GenericConstBufferLayout::getParameter(std::uint32_t index, ConstBufferParam& out) const
{
    if (index >= mParams.size())
        return false;
    out = mParams[index];
    return true;
}

// layout -> U32 recordSize(32) U32 count { string name, U32 offset, U32 size,
//           U32 constType, U32 arraySize, U32 elementSize, U32 index }*count
bool GenericConstBufferLayout::read(Stream& stream)
{
    std::uint32_t recordSize = 0;
    if (!stream.read(&recordSize) || recordSize != StreamRecordSize)
        return false;
    std::uint32_t count = 0;
    if (!stream.read(&count))
        return false;

    // The count comes from a file: records join the list as they are read,
    // so a count the bytes cannot hold ends at the stream's end instead of
    // in one huge allocation.
    mParams.clear();
    mParams.reserve(std::min(count, stream.getStreamSize() / kMinRecordBytes));
    mBufferSize = 0;
    mNextIndex = 0;
    std::uint32_t largestIndex = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ConstBufferParam param;
        if (!stream.readString(param.name) || !stream.read(&param.offset) || !stream.read(&param.size) ||
            !stream.read(&param.constType) || !stream.read(&param.arraySize) || !stream.read(&param.elementSize) ||
            !stream.read(&param.index))
        {
            Con::errorLine("GenericConstBufferLayout::read - truncated after %u of %u parameters", i, count);
            return false;
        }
        if (!fitsIn32Bits(param.offset, param.size))
        {
            Con::errorLine("GenericConstBufferLayout::read - parameter '%s' ends past 4 GB", param.name.c_str());
            return false;
        }
        mBufferSize = std::max(mBufferSize, param.offset + param.size);
        largestIndex = std::max(largestIndex, param.index);
        mParams.push_back(param);
    }
    mNextIndex = largestIndex == 0xFFFFFFFFu ? largestIndex : largestIndex + 1;
    return true;
}

void GenericConstBufferLayout::clear()
{
    mParams.clear();
    mBufferSize = 0;
    mNextIndex = 0;
    ++mClearCount;
}

GenericConstBuffer::GenericConstBuffer(GenericConstBufferLayout* layout) : mLayout(layout)
{
    if (layout && layout->getBufferSize() > 0)
    {
        mSize = layout->getBufferSize();
        mBytes = new std::uint8_t[mSize];
        std::memset(mBytes, 0xFF, mSize);
    }
}

GenericConstBuffer::~GenericConstBuffer()
{
    delete[] mBytes;
}

bool GenericConstBuffer::set(const ConstBufferParam& param, std::uint32_t constType, std::uint32_t size,
                             const void* data)
{
    // The block has the layout's size at the time it was made: a parameter
    // added later may lie outside it.
    if (!mLayout || !mBytes || param.offset > mSize || param.size > mSize - param.offset)
        return false;
    if (!mLayout->setParameter(param, constType, size, data, mBytes))
        return false;
    mDirtyStart = std::min(mDirtyStart, param.offset);
    mDirtyEnd = std::max(mDirtyEnd, param.offset + param.size);
    return true;
}

const std::uint8_t* GenericConstBuffer::takeDirty(std::uint32_t& offset, std::uint32_t& size)
{
    if (!mBytes || mDirtyStart == NotDirty)
    {
        offset = 0;
        size = 0;
        return nullptr;
    }
    offset = mDirtyStart;
    size = mDirtyEnd - mDirtyStart;
    mDirtyStart = NotDirty;
    mDirtyEnd = 0;
    return mBytes + offset;
}

void GenericConstBuffer::setDirty(bool dirty)
{
    if (!mBytes)
        return;
    mDirtyStart = dirty ? 0 : NotDirty;
    mDirtyEnd = dirty ? mSize : 0;
}

bool GenericConstBuffer::isEqual(const GenericConstBuffer& other) const
{
    if (mSize != other.mSize)
        return false;
    return mSize == 0 || std::memcmp(mBytes, other.mBytes, mSize) == 0;
}
