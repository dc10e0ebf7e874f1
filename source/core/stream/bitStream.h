// The bit-packed stream of network packets and object updates: single bits,
// integers of any width up to 32 bits, quantised floats, normals, points
// relative to a compression point, transforms and Huffman-coded strings, all
// without alignment between fields.
//
// Contract: a read or write past its limit never touches memory outside the
// buffer; it transfers nothing and sets the error flag, which stays set until
// the stream is given a buffer again or rewound to a mark taken before it was
// set. Owners check the flag after a packet.
// Bit n of the stream is bit n % 8 of byte n / 8, least significant first.
// The packet stream and the Huffman tables are shared: one thread only.
#pragma once

#include <cstdint>

#include "core/stream/stream.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"

enum class NetError : std::int32_t;
struct NetAddress;

/// The bit array readBitSet fills: bytes owned by the set.
class BitSet
{
public:
    BitSet() = default;
    ~BitSet() { delete[] mData; }
    BitSet(const BitSet&) = delete;
    BitSet& operator=(const BitSet&) = delete;

    /// Bits are stored like the stream's: bit i is bit i % 8 of byte i / 8.
    /// Grows (keeping the bytes) to hold bitCount bits; 0 frees the bytes.
    void setSize(std::uint32_t bitCount);
    bool test(std::uint32_t bit) const { return (mData[bit >> 3] >> (bit & 7)) & 1; }
    void set(std::uint32_t bit, bool value);

    std::uint8_t* getData() { return mData; }
    const std::uint8_t* getData() const { return mData; }
    std::uint32_t getCapacity() const { return mCapacity; }
    std::uint32_t getSize() const { return mBitCount; }

private:
    std::uint8_t* mData = nullptr;
    std::uint32_t mCapacity = 0;
    std::uint32_t mBitCount = 0;
};

class BitStream : public Stream
{
public:
    using Stream::read;
    using Stream::readString;
    using Stream::write;
    using Stream::writeString;

    /// Size of the buffer an attached string buffer must have.
    static constexpr std::uint32_t StringBufferSize = 256;
    /// Bytes of the shared packet buffer.
    static constexpr std::uint32_t PacketBufferSize = 10000;

    /// maxWriteSize < 0 lets writes fill the whole buffer.
    BitStream(void* buffer, std::int32_t size, std::int32_t maxWriteSize = -1);

    // Stream slots: bytes are whole groups of 8 bits.

    /// False, with the error flag set, when the bytes are not all there.
    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    /// False, with the error flag set, when they do not all fit.
    bool write(std::uint32_t size, const void* buffer) override;
    bool hasCapability(std::uint32_t) const override { return true; }
    /// Bytes begun so far.
    std::uint32_t getPosition() const override { return std::uint32_t(mBitNum + 7) >> 3; }
    bool setPosition(std::uint32_t position) override;
    std::uint32_t getStreamSize() override { return std::uint32_t(mBufSize); }
    /// The Huffman form, or the delta form when a string buffer is attached.
    /// A text that cannot be read whole gives the empty text, with the error flag set.
    bool readString(char buffer[256]) override;
    bool writeString(const char* text, std::uint32_t maxLength = 255) override;
    Stream* clone() const override { return nullptr; }

    // Bit slots.

    virtual void writeBits(std::int32_t bitCount, const void* bits);
    /// Fills (bitCount + 7) / 8 bytes; the unused high bits of the last one
    /// hold the stream's following bits, so callers mask.
    virtual void readBits(std::int32_t bitCount, void* bits);
    /// The flag written; false when it did not fit.
    virtual bool writeFlag(bool value);
    /// False when no bit is left.
    virtual bool readFlag();

    // Buffer.

    /// As the constructor; the string buffer and compression point stay.
    void setBuffer(void* buffer, std::int32_t size, std::int32_t maxWriteSize = -1);
    std::uint8_t* getBuffer() { return mDataPtr; }
    std::int32_t getBitPosition() const { return mBitNum; }
    void setBitPosition(std::int32_t bit) { mBitNum = bit; }
    std::int32_t getReadByteSize() const { return (mMaxReadBitNum >> 3) - std::int32_t(getPosition()); }
    std::int32_t getWriteByteSize() const { return (mMaxWriteBitNum >> 3) - std::int32_t(getPosition()); }
    bool hasError() const { return mError; }
    /// Bits a writer may still add before the write limit.
    std::int32_t getWriteBitsLeft() const { return mMaxWriteBitNum - mBitNum; }

    /// A place a writer can come back to, dropping what it wrote since: the
    /// bit position, the error flag and the compression point return to what
    /// they were (an attached string buffer is not covered).
    struct WriteMark
    {
        std::int32_t bitPosition = 0;
        bool error = false;
        Point3F compressionPoint = Point3F(0.0f, 0.0f, 0.0f);
    };
    WriteMark markWrite() const { return {mBitNum, mError, mCompressionPoint}; }
    void rewindWrite(const WriteMark& mark)
    {
        mBitNum = mark.bitPosition;
        mError = mark.error;
        mCompressionPoint = mark.compressionPoint;
    }
    /// Marks the stream bad, as a failed read does (for readers that find a
    /// value out of range).
    void setError() { mError = true; }
    /// A 256-character buffer both ends keep to send strings as changes to
    /// the previous one; null detaches it.
    void setStringBuffer(char buffer[StringBufferSize]) { mStringBuffer = buffer; }
    void setCompressionPoint(const Point3F& point) { mCompressionPoint = point; }
    void clearCompressionPoint() { mCompressionPoint = Point3F(0.0f, 0.0f, 0.0f); }

    /// The shared packet stream over the 10,000-byte packet buffer, reset:
    /// readable up to writeSize bytes (0 for all of them), writable up to 10,000.
    static BitStream* getPacketStream(std::uint32_t writeSize = 0);
    /// Sends what the packet stream holds, its whole bytes up to the bit
    /// position, as one datagram from the engine's port.
    static NetError sendPacketStream(const NetAddress& address);

    // Values.

    void writeInt(std::int32_t value, std::int32_t bitCount);
    /// The low bitCount bits; 0 when they are not there.
    std::int32_t readInt(std::int32_t bitCount);
    /// A sign flag, then the magnitude in bitCount - 1 bits.
    void writeSignedInt(std::int32_t value, std::int32_t bitCount);
    std::int32_t readSignedInt(std::int32_t bitCount);
    /// value - min in just enough bits for the range rounded up to a power of two.
    void writeRangedValue(std::uint32_t value, std::uint32_t rangeMin, std::uint32_t rangeMax);
    std::uint32_t readRangedValue(std::uint32_t rangeMin, std::uint32_t rangeMax);
    /// A whole 32-bit float as every update reads one: false, with *value
    /// as it was, when it is not there or is not a finite number. No peer
    /// sends a NaN or an infinity, so one also sets the error flag and the
    /// connection refuses the packet.
    [[nodiscard]] bool readFinite(float* value);
    /// Three of them; the point stays as it was unless all three are read.
    [[nodiscard]] bool readFinite(Point3F* point);
    /// Every float an update reads through the stream is read as above.
    [[nodiscard]] bool read(float* value) { return readFinite(value); }
    /// f in [0, 1] in bitCount bits (values outside are clamped).
    void writeFloat(float f, std::int32_t bitCount);
    float readFloat(std::int32_t bitCount);
    /// f in [-1, 1] in bitCount bits (values outside are clamped).
    void writeSignedFloat(float f, std::int32_t bitCount);
    float readSignedFloat(std::int32_t bitCount);
    /// A class id in the class registry's width for the group and kind.
    void writeClassId(std::uint32_t classId, std::uint32_t classType, std::uint32_t classGroup);
    /// -1 for an id the registry does not have.
    std::int32_t readClassId(std::uint32_t classType, std::uint32_t classGroup);
    void writeNormalVector(const Point3F& vector, std::int32_t bitCount);
    void readNormalVector(Point3F* vector, std::int32_t bitCount);
    void writeVector(const Point3F& vector, float maxMagnitude, std::int32_t magnitudeBits);
    void readVector(Point3F* vector, float maxMagnitude, std::int32_t magnitudeBits);
    void writeQuat(const QuaternionF& quaternion);
    void readQuat(QuaternionF* quaternion);
    void writeTransform(const MatrixF& matrix);
    void readTransform(MatrixF* matrix);
    /// Relative to the compression point in 16, 18 or 20 bits per coordinate
    /// by distance; absolute floats when farther.
    void writeCompressedPoint(const Point3F& point, float scale = 0.001f);
    void readCompressedPoint(Point3F* point, float scale = 0.001f);
    void writeBitSet(const BitSet& bits);
    /// A bit count larger than the bits left sets the error flag and leaves the set as it was.
    void readBitSet(BitSet* bits);

protected:
    std::uint8_t* mDataPtr = nullptr;
    std::int32_t mBitNum = 0;
    std::int32_t mBufSize = 0;
    bool mError = false;
    std::int32_t mMaxReadBitNum = 0;
    std::int32_t mMaxWriteBitNum = 0;
    char* mStringBuffer = nullptr;
    Point3F mCompressionPoint = Point3F(0.0f, 0.0f, 0.0f);

private:
    /// The Huffman buffer form of at most maxLength characters.
    void writeHuffBuffer(const char* text, std::uint32_t maxLength);
    /// Reads the Huffman buffer form into out, which has room for room
    /// characters and a terminator; a longer text sets the error flag.
    bool readHuffBuffer(char* out, std::uint32_t room);
};

/// A bit stream over a buffer of its own that the owner grows on request.
class ResizeBitStream : public BitStream
{
public:
    ResizeBitStream(std::uint32_t minSpace = 1500, std::uint32_t initialSize = 0);
    ~ResizeBitStream() override;

    /// Makes sure the minimum free space is left after the position.
    void validate();

protected:
    void resize(std::uint32_t bytes);

    std::uint32_t mMinSpace;
};

/// A bit stream that grows on every write.
class InfiniteBitStream : public ResizeBitStream
{
public:
    InfiniteBitStream() = default;

    /// Makes room for upcomingBytes and the minimum free space after the position.
    void validate(std::uint32_t upcomingBytes);
    void writeBits(std::int32_t bitCount, const void* bits) override;
    bool writeFlag(bool value) override;
};
