// Bit-level transfers, the value encodings on top of them, and the growing
// variants. The Huffman string code is in bitStreamHuffman.cpp.
#include "core/stream/bitStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/platformNet.h"

// ---------------------------------------------------------------------------
// BitSet

void BitSet::setSize(std::uint32_t bitCount)
{
    // The count is set before the early returns below, so getSize is right even when the storage
    // does not change. Shrinking keeps the capacity and the old bits.
    mBitCount = bitCount;
    if (bitCount == 0)
    {
        delete[] mData;
        mData = nullptr;
        mCapacity = 0;
        return;
    }
    // Bytes are rounded up to a multiple of 4: 33 bits need 5 bytes and get 8.
    const std::uint32_t needed = ((bitCount + 7) / 8 + 3) & ~3u;
    if (needed <= mCapacity)
        return;
    // The trailing () zeroes the new block, so bits past the copied bytes start out clear.
    auto* grown = new std::uint8_t[needed]();
    if (mData)
        std::memcpy(grown, mData, mCapacity);
    delete[] mData;
    mData = grown;
    mCapacity = needed;
}

// There is no range check: the bit must lie inside the allocated bytes, so setSize comes first.
// Bit 10 is mask 4 in byte 1.
void BitSet::set(std::uint32_t bit, bool value)
{
    if (value)
        mData[bit >> 3] |= std::uint8_t(1u << (bit & 7));
    else
        mData[bit >> 3] &= std::uint8_t(~(1u << (bit & 7)));
}

// ---------------------------------------------------------------------------
// Buffer and bits

namespace
{
// Bit positions are 32-bit signed; no transfer can be larger.
constexpr std::uint32_t kMaxByteTransfer = 0x0FFFFFFF;
} // namespace

BitStream::BitStream(void* buffer, std::int32_t size, std::int32_t maxWriteSize)
{
    setBuffer(buffer, size, maxWriteSize);
    setStatus(Closed);
}

void BitStream::setBuffer(void* buffer, std::int32_t size, std::int32_t maxWriteSize)
{
    mDataPtr = static_cast<std::uint8_t*>(buffer);
    mBufSize = size;
    mMaxReadBitNum = size << 3;
    mMaxWriteBitNum = (maxWriteSize < 0 ? size : maxWriteSize) << 3;
    mBitNum = 0;
    mError = false;
}

namespace
{
struct PacketStream
{
    std::uint8_t buffer[BitStream::PacketBufferSize] = {};
    BitStream stream{buffer, BitStream::PacketBufferSize};
};

PacketStream& packetStream()
{
    // Built on the first call and then shared, so a later user writes over the bytes of the one
    // before.
    static PacketStream packet;
    return packet;
}
} // namespace

BitStream* BitStream::getPacketStream(std::uint32_t writeSize)
{
    std::uint8_t* buffer = packetStream().buffer;
    BitStream& stream = packetStream().stream;
    // writeSize bounds only what can be read. The write limit below stays at the full buffer, so
    // the same stream serves for receiving and for building a packet.
    const std::uint32_t size = writeSize == 0 || writeSize > PacketBufferSize ? PacketBufferSize : writeSize;
    stream.setBuffer(buffer, std::int32_t(size), PacketBufferSize);
    // setBuffer leaves the compression point alone. Without this, points in the new packet would
    // be taken relative to the last packet's point.
    stream.clearCompressionPoint();
    return &stream;
}

NetError BitStream::sendPacketStream(const NetAddress& address)
{
    PacketStream& packet = packetStream();
    // A partly filled last byte is sent whole: 13 bits go out as 2 bytes. The spare high bits hold
    // whatever the buffer had there.
    const std::int32_t bytes = (packet.stream.getBitPosition() + 7) >> 3;
    return Net::sendTo(address, packet.buffer, bytes);
}

// Byte transfers report whether they happened; the bit slots only set the flag.
bool BitStream::read(std::uint32_t size, void* buffer)
{
    // The largest size allowed gives 0x7FFFFFF8 bits, which still fits a signed 32-bit count. A
    // larger one could turn negative, and readBits ignores such counts without setting the flag.
    if (size > kMaxByteTransfer)
    {
        mError = true;
        return false;
    }
    const std::int32_t before = mBitNum;
    readBits(std::int32_t(size * 8), buffer);
    // readBits returns nothing, so success is judged by whether the position moved. A size of 0
    // moves nothing and still counts as success.
    return size == 0 || mBitNum != before;
}

bool BitStream::write(std::uint32_t size, const void* buffer)
{
    if (size > kMaxByteTransfer)
    {
        mError = true;
        return false;
    }
    const std::int32_t before = mBitNum;
    writeBits(std::int32_t(size * 8), buffer);
    return size == 0 || mBitNum != before;
}

bool BitStream::setPosition(std::uint32_t position)
{
    // The position is in bytes, and getPosition rounds up. Saving it at bit 13 gives 2, and
    // restoring that lands on bit 16; setBitPosition returns to an exact bit.
    mBitNum = std::int32_t(position << 3);
    return true;
}

void BitStream::writeBits(std::int32_t bitCount, const void* bits)
{
    if (bitCount <= 0)
        return;
    // The count is compared with the room left rather than added to the position, because that sum
    // could overflow for a large count. Nothing is written in part: the whole range fits or the
    // position stays.
    if (mBitNum < 0 || bitCount > mMaxWriteBitNum - mBitNum)
    {
        mError = true;
        return;
    }
    // Whole source bytes are merged into the two stream bytes they straddle;
    // stream bits outside the written range keep their values.
    const auto* source = static_cast<const std::uint8_t*>(bits);
    const std::int32_t wholeBytes = bitCount >> 3;
    const std::int32_t shift = mBitNum & 7;
    std::uint8_t* out = mDataPtr + (mBitNum >> 3);
    if (shift == 0)
    {
        std::memcpy(out, source, std::size_t(wholeBytes));
    }
    else
    {
        // With shift 3 the mask is 7: the first stream byte keeps its low 3 bits and takes the
        // source's low 5 above them. The source's top 3 bits become the low bits of the next byte,
        // where the following round preserves them.
        const std::uint8_t lowMask = std::uint8_t((1u << shift) - 1);
        for (std::int32_t i = 0; i < wholeBytes; ++i)
        {
            const std::uint32_t value = source[i];
            out[i] = std::uint8_t((out[i] & lowMask) | (value << shift));
            out[i + 1] = std::uint8_t((out[i + 1] & ~lowMask) | (value >> (8 - shift)));
        }
    }
    mBitNum += wholeBytes << 3;
    // The extra source byte is loaded only when there are leftover bits, so a source of exactly
    // wholeBytes bytes is not read past its end.
    const std::uint32_t tail = (bitCount & 7) != 0 ? source[wholeBytes] : 0u;
    for (std::int32_t k = 0; k < (bitCount & 7); ++k, ++mBitNum)
    {
        const std::uint8_t mask = std::uint8_t(1u << (mBitNum & 7));
        if ((tail >> k) & 1)
            mDataPtr[mBitNum >> 3] |= mask;
        else
            mDataPtr[mBitNum >> 3] &= std::uint8_t(~mask);
    }
}

void BitStream::readBits(std::int32_t bitCount, void* bits)
{
    if (bitCount <= 0)
        return;
    if (mBitNum < 0 || bitCount > mMaxReadBitNum - mBitNum)
    {
        // The caller's buffer is left untouched here, so a caller that needs a defined value sets
        // it beforehand, as readInt does with its zeroed bytes.
        mError = true;
        return;
    }
    // A byte at a time with a shift; bytes past the buffer read as 0.
    auto byteAt = [this](std::int32_t index) -> std::uint32_t
    { return index < mBufSize ? mDataPtr[index] : 0u; };
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::int32_t first = mBitNum >> 3;
    const std::int32_t shift = mBitNum & 7;
    const std::int32_t bytes = (bitCount + 7) >> 3;
    for (std::int32_t j = 0; j < bytes; ++j)
    {
        std::uint32_t value = byteAt(first + j) >> shift;
        // Off a byte boundary the next byte is loaded even if the wanted bits end in this one. At
        // the end of the buffer that byte does not exist, which is why byteAt checks the index.
        if (shift)
            value |= byteAt(first + j + 1) << (8 - shift);
        out[j] = std::uint8_t(value);
    }
    mBitNum += bitCount;
}

bool BitStream::writeFlag(bool value)
{
    if (mBitNum < 0 || mBitNum + 1 > mMaxWriteBitNum)
    {
        mError = true;
        // Callers branch on the returned value, so a flag that did not fit sends them down the
        // false path, the same one a reader takes when its flag is missing.
        return false;
    }
    if (value)
        mDataPtr[mBitNum >> 3] |= std::uint8_t(1u << (mBitNum & 7));
    else
        mDataPtr[mBitNum >> 3] &= std::uint8_t(~(1u << (mBitNum & 7)));
    ++mBitNum;
    return value;
}

bool BitStream::readFlag()
{
    if (mBitNum < 0 || mBitNum + 1 > mMaxReadBitNum)
    {
        mError = true;
        return false;
    }
    const bool value = (mDataPtr[mBitNum >> 3] >> (mBitNum & 7)) & 1;
    ++mBitNum;
    return value;
}

// ---------------------------------------------------------------------------
// Integers and floats

void BitStream::writeInt(std::int32_t value, std::int32_t bitCount)
{
    const std::uint32_t bits = std::uint32_t(value);
    // The value is split by shifts, so the stream has the low byte first on any host. Bits above
    // bitCount are dropped: 0x1234 in 12 bits sends 0x234.
    const std::uint8_t bytes[4] = {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16),
                                   std::uint8_t(bits >> 24)};
    writeBits(std::min(bitCount, 32), bytes);
}

std::int32_t BitStream::readInt(std::int32_t bitCount)
{
    if (bitCount <= 0)
        return 0;
    bitCount = std::min(bitCount, 32);
    std::uint8_t bytes[4] = {};
    if (bitCount > mMaxReadBitNum - mBitNum)
    {
        mError = true;
        return 0;
    }
    readBits(bitCount, bytes);
    std::uint32_t value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
    // readBits leaves the stream's following bits in the top of the last byte, and they are masked
    // off here. 32 is left out because shifting a 32-bit value by 32 is undefined.
    if (bitCount != 32)
        value &= (1u << bitCount) - 1;
    return std::int32_t(value);
}

void BitStream::writeSignedInt(std::int32_t value, std::int32_t bitCount)
{
    const bool negative = writeFlag(value < 0);
    // Negating as unsigned avoids signed overflow for the lowest int. In 8 bits, -5 is sent as a
    // set flag and then 5 in 7 bits, so values from -127 to 127 fit.
    const std::uint32_t magnitude = negative ? 0u - std::uint32_t(value) : std::uint32_t(value);
    writeInt(std::int32_t(magnitude), bitCount - 1);
}

std::int32_t BitStream::readSignedInt(std::int32_t bitCount)
{
    const bool negative = readFlag();
    const std::uint32_t magnitude = std::uint32_t(readInt(bitCount - 1));
    return std::int32_t(negative ? 0u - magnitude : magnitude);
}

namespace
{
// Bits for a range of rangeSize values: log2 of the next power of two.
std::int32_t rangeBits(std::uint32_t rangeMin, std::uint32_t rangeMax)
{
    // The size is computed in 64 bits, since the full range 0 to 0xFFFFFFFF has 2^32 values and
    // would wrap to 0 in 32. A range of 0 to 5 has 6 values, rounds up to 8 and takes 3 bits; a
    // single value takes none.
    const std::uint64_t size = std::uint64_t(rangeMax) - rangeMin + 1;
    return std::int32_t(std::bit_width(std::bit_ceil(size)) - 1);
}

std::uint32_t fullScale(std::int32_t bitCount)
{
    // Keeps the shift below defined for any bitCount and matches the 32-bit cap in writeInt and
    // readInt. 8 bits give 255.
    bitCount = std::clamp(bitCount, 0, 32);
    return std::uint32_t((std::uint64_t(1) << bitCount) - 1);
}
} // namespace

void BitStream::writeRangedValue(std::uint32_t value, std::uint32_t rangeMin, std::uint32_t rangeMax)
{
    writeInt(std::int32_t(value - rangeMin), rangeBits(rangeMin, rangeMax));
}

std::uint32_t BitStream::readRangedValue(std::uint32_t rangeMin, std::uint32_t rangeMax)
{
    // A range of one value reads no bits, and readInt then returns 0, which gives rangeMin. The
    // result is not limited to rangeMax: with 6 values in 3 bits, a raw 7 comes back as rangeMin +
    // 7.
    return rangeMin + std::uint32_t(readInt(rangeBits(rangeMin, rangeMax)));
}

void BitStream::writeFloat(float f, std::int32_t bitCount)
{
    const float scale = float(fullScale(bitCount));
    // Outside [0, 1] (and NaN) the conversion would be undefined.
    const float scaled = std::isnan(f) ? 0.0f : std::clamp(f * scale, 0.0f, scale);
    // The cast truncates, so 0.5 in 8 bits becomes 127 and reads back as about 0.498, while 0 and
    // 1 survive exactly.
    writeInt(std::int32_t(std::uint32_t(scaled)), bitCount);
}

float BitStream::readFloat(std::int32_t bitCount)
{
    return float(std::uint32_t(readInt(bitCount))) / float(fullScale(bitCount));
}

void BitStream::writeSignedFloat(float f, std::int32_t bitCount)
{
    const double scale = double(fullScale(bitCount));
    // Maps [-1, 1] onto [0, scale], in double because a float cannot hold a 32-bit scale exactly.
    // Both ends come back exact but 0 does not: in 9 bits it becomes 255 of 511 and reads back as
    // about -0.002.
    const double scaled = std::isnan(f) ? 0.0 : std::clamp(scale * ((double(f) + 1.0) * 0.5), 0.0, scale);
    writeInt(std::int32_t(std::uint32_t(scaled)), bitCount);
}

float BitStream::readSignedFloat(std::int32_t bitCount)
{
    return float(2.0 * double(std::uint32_t(readInt(bitCount))) / double(fullScale(bitCount)) - 1.0);
}

// ---------------------------------------------------------------------------
// Vectors, rotations and points

void BitStream::writeNormalVector(const Point3F& vector, std::int32_t bitCount)
{
    const double pi = M_PI;
    const double phi = std::atan2(double(vector.x), double(vector.y));
    const double theta =
        std::atan2(double(vector.z), std::sqrt(double(vector.x) * vector.x + double(vector.y) * vector.y));
    // phi spans a full turn and theta half of one, so phi gets one bit more to keep the angular
    // steps about equal. Only the direction is sent; the reader gets a vector of unit length.
    writeSignedFloat(float(phi / pi), bitCount + 1);
    writeSignedFloat(float(theta / (pi / 2.0)), bitCount);
}

void BitStream::readNormalVector(Point3F* vector, std::int32_t bitCount)
{
    const double phi = double(readSignedFloat(bitCount + 1)) * M_PI;
    const double theta = double(readSignedFloat(bitCount)) * (M_PI / 2.0);
    vector->x = float(std::sin(phi) * std::cos(theta));
    vector->y = float(std::cos(phi) * std::cos(theta));
    vector->z = float(std::sin(theta));
}

void BitStream::writeVector(const Point3F& vector, float maxMagnitude, std::int32_t magnitudeBits)
{
    const float magnitude = std::sqrt(vector.lenSquared());
    // A NaN length also compares false, so such a vector is sent as zero and never reaches the
    // division below.
    if (!writeFlag(magnitude > 0.0f))
        return;
    // The strict comparison keeps the ratio below 1. A length of maxMagnitude or more goes as a
    // full float instead of being clamped.
    if (writeFlag(magnitude < maxMagnitude))
        writeFloat(magnitude / maxMagnitude, magnitudeBits);
    else
        Stream::write(magnitude);
    const float inverse = 1.0f / magnitude;
    writeNormalVector(Point3F(vector.x * inverse, vector.y * inverse, vector.z * inverse), 9);
}

void BitStream::readVector(Point3F* vector, float maxMagnitude, std::int32_t magnitudeBits)
{
    if (!readFlag())
    {
        *vector = Point3F(0.0f, 0.0f, 0.0f);
        return;
    }
    float magnitude = 0.0f;
    if (readFlag())
        magnitude = readFloat(magnitudeBits) * maxMagnitude;
    else if (!readFinite(&magnitude))
        magnitude = 0.0f;
    Point3F normal;
    // Read even when the magnitude was refused, so the position still moves past the fields the
    // writer sent. The width of 9 must match writeVector.
    readNormalVector(&normal, 9);
    *vector = Point3F(normal.x * magnitude, normal.y * magnitude, normal.z * magnitude);
}

bool BitStream::readFinite(float* value)
{
    float read = 0.0f;
    // The qualified call matters: this class's own read(float*) calls readFinite, so an
    // unqualified one would recurse without end.
    if (!Stream::read(&read))
        return false;
    if (!std::isfinite(read))
    {
        mError = true;
        return false;
    }
    *value = read;
    return true;
}

bool BitStream::readFinite(Point3F* point)
{
    Point3F read;
    // Three separate calls instead of one && chain, so that a bad x does not stop y and z from
    // being consumed.
    const bool x = readFinite(&read.x);
    const bool y = readFinite(&read.y);
    const bool z = readFinite(&read.z);
    if (!x || !y || !z)
        return false;
    *point = read;
    return true;
}

namespace
{
float rebuildW(float x, float y, float z, bool negative)
{
    // Quantised components can have squares that add up to slightly more than 1. The min keeps the
    // root's argument from going negative, which would give NaN.
    const float w = std::sqrt(1.0f - std::min(1.0f, x * x + y * y + z * z));
    return negative ? -w : w;
}
} // namespace

void BitStream::writeQuat(const QuaternionF& quaternion)
{
    writeSignedFloat(quaternion.x, 9);
    writeSignedFloat(quaternion.y, 9);
    writeSignedFloat(quaternion.z, 9);
    // A unit quaternion's w follows from x, y and z except for its sign, so one flag replaces a
    // fourth component: 28 bits in all.
    writeFlag(quaternion.w < 0.0f);
}

void BitStream::readQuat(QuaternionF* quaternion)
{
    quaternion->x = readSignedFloat(9);
    quaternion->y = readSignedFloat(9);
    quaternion->z = readSignedFloat(9);
    quaternion->w = rebuildW(quaternion->x, quaternion->y, quaternion->z, readFlag());
}

void BitStream::writeTransform(const MatrixF& matrix)
{
    const Point3F position = matrix.getPosition();
    Stream::write(position.x);
    Stream::write(position.y);
    Stream::write(position.z);
    QuaternionF rotation(matrix);
    // The reader rebuilds w from x, y and z, which holds only for a quaternion of unit length.
    rotation.normalize();
    Stream::write(rotation.x);
    Stream::write(rotation.y);
    Stream::write(rotation.z);
    writeFlag(rotation.w < 0.0f);
}

void BitStream::readTransform(MatrixF* matrix)
{
    float values[6] = {};
    // A refused float becomes 0 and the loop goes on, so the matrix still gets finite values. The
    // error flag stays set for the owner to see.
    for (float& value : values)
        if (!readFinite(&value))
            value = 0.0f;
    QuaternionF rotation(values[3], values[4], values[5], 0.0f);
    rotation.w = rebuildW(rotation.x, rotation.y, rotation.z, readFlag());
    rotation.setMatrix(*matrix);
    matrix->setPosition(Point3F(values[0], values[1], values[2]));
}

namespace
{
// Widths include the sign flag: 16 bits leave 15 for the magnitude, which matches the 32768 limit
// of class 0. The other two limits are 2^17 and 2^19 in the same way.
constexpr std::int32_t kPointBits[3] = {16, 18, 20};
} // namespace

void BitStream::writeCompressedPoint(const Point3F& point, float scale)
{
    const Point3F delta = point - mCompressionPoint;
    const float inverse = 1.0f / scale;
    const float distance = std::sqrt(delta.lenSquared()) * inverse;
    // Class 3 is the default, so a NaN distance, which fails each comparison, takes the absolute
    // form. At scale 0.001, class 0 reaches 32.768 units and costs 50 bits with the class.
    std::int32_t sizeClass = 3;
    if (distance < 32768.0f)
        sizeClass = 0;
    else if (distance < 131072.0f)
        sizeClass = 1;
    else if (distance < 524288.0f)
        sizeClass = 2;
    writeInt(sizeClass, 2);
    if (sizeClass == 3)
    {
        Stream::write(point.x);
        Stream::write(point.y);
        Stream::write(point.z);
        return;
    }
    const std::int32_t bits = kPointBits[sizeClass];
    // Rounding can carry a coordinate just below the class limit one past the
    // magnitude bits; it is held at the largest magnitude they carry.
    const std::int32_t largest = (1 << (bits - 1)) - 1;
    // Each coordinate goes to the nearest step. Truncating after adding a
    // half would move a negative coordinate a whole step towards zero: -3 at
    // scale 0.5 arrived as -2.5.
    for (const float coordinate : {delta.x, delta.y, delta.z})
    {
        // -3 at scale 0.5 gives floor(-5.5) = -6, which reads back as -3. A coordinate of 32767.7
        // steps rounds to 32768 and is then held at 32767.
        const std::int32_t quantised = std::int32_t(std::floor(coordinate * inverse + 0.5f));
        writeSignedInt(std::clamp(quantised, -largest, largest), bits);
    }
}

void BitStream::readCompressedPoint(Point3F* point, float scale)
{
    // Scale and compression point are not in the stream, so both ends must use the same ones. On a
    // stream with no bits left, the class and steps read as 0 and the result is the compression
    // point, with the error flag set.
    const std::int32_t sizeClass = readInt(2);
    if (sizeClass == 3)
    {
        float values[3] = {};
        for (float& value : values)
            if (!readFinite(&value))
                value = 0.0f;
        *point = Point3F(values[0], values[1], values[2]);
        return;
    }
    const std::int32_t bits = kPointBits[sizeClass];
    point->x = float(readSignedInt(bits)) * scale + mCompressionPoint.x;
    point->y = float(readSignedInt(bits)) * scale + mCompressionPoint.y;
    point->z = float(readSignedInt(bits)) * scale + mCompressionPoint.z;
}

// ---------------------------------------------------------------------------
// Bit sets

void BitStream::writeBitSet(const BitSet& bits)
{
    const std::uint32_t count = bits.getSize();
    // Up to 127 bits, the flag and count together take 8 bits. An empty set ends there, since
    // writeBits returns on a count of 0 before it looks at the data pointer.
    if (writeFlag(count < 128))
        writeInt(std::int32_t(count), 7);
    else
        Stream::write(count);
    writeBits(std::int32_t(count), bits.getData());
}

void BitStream::readBitSet(BitSet* bits)
{
    std::uint32_t count = 0;
    if (readFlag())
        count = std::uint32_t(readInt(7));
    else if (!Stream::read(&count))
        return;
    // The count comes from the peer: never allocate for bits that are not there.
    if (mError || count > std::uint32_t(mMaxReadBitNum - mBitNum))
    {
        mError = true;
        return;
    }
    // Sized before the read, because readBits fills whole bytes. For 10 bits it writes 2, and the
    // top 6 bits of the second belong to the next field, so only bits below getSize mean anything.
    bits->setSize(count);
    if (count > 0)
        readBits(std::int32_t(count), bits->getData());
}

// ---------------------------------------------------------------------------
// Growing streams

ResizeBitStream::ResizeBitStream(std::uint32_t minSpace, std::uint32_t initialSize)
    : BitStream(nullptr, 0), mMinSpace(minSpace)
{
    // The base starts with a null buffer, for which realloc acts as malloc. The defaults give 3000
    // bytes.
    resize(initialSize ? initialSize : minSpace * 2);
}

ResizeBitStream::~ResizeBitStream()
{
    // The buffer comes from realloc in resize, so it is released with free and not delete[].
    std::free(mDataPtr);
}

void ResizeBitStream::resize(std::uint32_t bytes)
{
    // The result goes into a local first, because on failure realloc returns null while the old
    // block stays valid. On success the block may have moved, so pointers taken earlier from
    // getBuffer no longer hold.
    auto* grown = static_cast<std::uint8_t*>(std::realloc(mDataPtr, bytes));
    if (!grown)
    {
        // The old buffer stays; writes past it fail as on any full stream.
        mError = true;
        return;
    }
    if (std::int32_t(bytes) > mBufSize)
        std::memset(grown + mBufSize, 0, bytes - std::uint32_t(mBufSize));
    mDataPtr = grown;
    mBufSize = std::int32_t(bytes);
    mMaxReadBitNum = mBufSize << 3;
    mMaxWriteBitNum = mBufSize << 3;
}

void ResizeBitStream::validate()
{
    // Growing to twice the margin spares a reallocation on each call. With a margin of 1500 at
    // byte 2000, a 3000-byte buffer is too small and becomes 5000.
    if (std::uint32_t(mBufSize) < getPosition() + mMinSpace)
        resize(getPosition() + 2 * mMinSpace);
}

void InfiniteBitStream::validate(std::uint32_t upcomingBytes)
{
    const std::uint32_t needed = getPosition() + upcomingBytes + mMinSpace;
    if (std::uint32_t(mBufSize) < needed)
        resize(needed);
}

// The value writers end in the virtual writeBits and writeFlag, so growing in these two overrides
// covers integers, floats and the types built on them.
void InfiniteBitStream::writeBits(std::int32_t bitCount, const void* bits)
{
    // Dividing and adding 1 never falls short: 10 bits ask for 2 bytes, and 16 ask for 3, one to
    // spare.
    validate(std::uint32_t(bitCount > 0 ? bitCount : 0) / 8 + 1);
    ResizeBitStream::writeBits(bitCount, bits);
}

bool InfiniteBitStream::writeFlag(bool value)
{
    const std::uint32_t needed = getPosition() + mMinSpace + 1;
    if (std::uint32_t(mBufSize) < needed)
        resize(needed);
    return ResizeBitStream::writeFlag(value);
}
