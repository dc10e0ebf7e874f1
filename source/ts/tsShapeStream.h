// The block of a shape file seen by its reader and its writer: a 32-bit, a
// 16-bit and an 8-bit part, each walked by its own cursor. The reader is
// bounded: every take is checked against the end of its part, and the first
// refusal stops the read with a short reason.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

static_assert(std::endian::native == std::endian::little, "shape files are read in place as little-endian");

class TSMesh;

/// Where one mesh's array was read from, so a later mesh sharing the slot
/// can copy it. Null data: the slot held no such array.
struct TSSharedSpan
{
    const std::uint32_t* data = nullptr;
    std::uint32_t words = 0;
};

class TSBlockReader
{
public:
    /// The kinds of arrays later meshes may share, one table each.
    enum SharedKind : std::uint32_t
    {
        SharedPositions,
        SharedTexCoords,
        SharedTexCoords2,
        SharedColors,
        SharedNormals,
        SharedInitialTransforms,
        SharedVertexIndices,
        SharedBoneIndices,
        SharedWeights,
        SharedNodeIndices,
        SharedKindCount
    };

    /// block holds total words; the 16-bit part starts at word start16, the
    /// 8-bit one at start8 (checked by the caller: start16 <= start8 <= total).
    TSBlockReader(const std::uint32_t* block, std::uint32_t total, std::uint32_t start16,
                  std::uint32_t start8, std::int32_t version);
    ~TSBlockReader();

    std::int32_t getVersion() const { return mVersion; }
    bool failed() const { return mReason != nullptr; }
    const char* getReason() const { return mReason; }
    /// Records the first reason; always false.
    bool fail(const char* reason)
    {
        if (!mReason)
            mReason = reason;
        return false;
    }

    // Counts are 64-bit so that a product of file values cannot wrap.
    [[nodiscard]] bool words(std::uint64_t count, const std::uint32_t*& out);
    [[nodiscard]] bool halves(std::uint64_t count, const std::uint16_t*& out);
    [[nodiscard]] bool bytes(std::uint64_t count, const std::uint8_t*& out);
    [[nodiscard]] bool read(std::int32_t& out);
    [[nodiscard]] bool read(std::uint32_t& out);
    [[nodiscard]] bool read(float& out);
    /// A count that must be 0 or more and whose elements of wordsEach words
    /// can still be in the 32-bit part (the cap on what a count allocates).
    [[nodiscard]] bool readCount(std::int32_t& out, std::uint32_t wordsEach = 0);
    /// Steps over one guard of each part.
    [[nodiscard]] bool guard();
    std::uint32_t words32Left() const { return mEnd32 - mPos32; }
    std::uint32_t halvesLeft() const { return mEnd16 - mPos16; }
    std::uint32_t bytesLeft() const { return mEnd8 - mPos8; }

    // ---- Sharing between mesh slots ------------------------------------------
    /// Sizes every table to count slots of nothing.
    void resetShared(std::uint32_t count);
    void setCurrentSlot(std::int32_t slot) { mSlot = slot; }
    std::int32_t getCurrentSlot() const { return mSlot; }
    /// words words of kind for a mesh: from the 32-bit part when sharedFrom
    /// is -1, else the span recorded for slot sharedFrom (empty when that
    /// slot has none). Records what it took at the current slot.
    [[nodiscard]] bool takeShared(SharedKind kind, std::int32_t sharedFrom, std::uint64_t words,
                                  TSSharedSpan& out);

    /// The reader's one mesh of a type code (0 to 3) for the records that
    /// are read only to be stepped over: every such record of the type goes
    /// into it. Empty until its first use fills it.
    std::unique_ptr<TSMesh>& scratchMesh(std::uint32_t type) { return mScratch[type & 3u]; }

private:
    template <class Unit>
    [[nodiscard]] bool take(const Unit* part, std::uint32_t& position, std::uint32_t end, std::uint64_t count,
                            const Unit*& out, const char* reason);

    const std::uint32_t* mBlock;
    const std::uint16_t* mBlock16;
    const std::uint8_t* mBlock8;
    std::uint32_t mPos32 = 0, mEnd32 = 0;
    std::uint32_t mPos16 = 0, mEnd16 = 0;
    std::uint32_t mPos8 = 0, mEnd8 = 0;
    std::int32_t mVersion;
    const char* mReason = nullptr;
    std::int32_t mSlot = -1;
    std::vector<TSSharedSpan> mShared[SharedKindCount];
    std::unique_ptr<TSMesh> mScratch[4];
};

/// out gets count elements copied from a shared span, or becomes empty when
/// the span holds nothing.
template <class T>
void copyShared(std::vector<T>& out, const TSSharedSpan& span, std::uint32_t count)
{
    static_assert(sizeof(T) % 4 == 0, "shared arrays are whole words per element");
    out.clear();
    if (!span.data || !count)
        return;
    out.resize(count);
    std::memcpy(static_cast<void*>(out.data()), span.data, std::size_t(count) * sizeof(T));
}

class TSBlockWriter
{
public:
    void write(std::uint32_t value) { grow(m32, 1).push_back(value); }
    void write(std::int32_t value) { write(static_cast<std::uint32_t>(value)); }
    void write(float value) { write(std::bit_cast<std::uint32_t>(value)); }
    void writeWords(const void* data, std::uint32_t count);
    void write16(std::uint16_t value) { grow(m16, 1).push_back(value); }
    void write8(std::uint8_t value) { grow(m8, 1).push_back(value); }
    void writeBytes(const void* data, std::uint32_t count);
    /// The next guard number in all three parts.
    void guard();

    const std::vector<std::uint32_t>& part32() const { return m32; }
    const std::vector<std::uint16_t>& part16() const { return m16; }
    const std::vector<std::uint8_t>& part8() const { return m8; }

private:
    /// Capacity at least doubles when it runs out (from 1024 elements), so
    /// that writing a mesh costs time linear in its size: steps of a fixed
    /// size copied the whole part again every thousand values.
    template <class T>
    static std::vector<T>& grow(std::vector<T>& part, std::size_t more)
    {
        const std::size_t capacity = part.capacity();
        if (part.size() + more > capacity)
            part.reserve(std::max({part.size() + more, capacity * 2, std::size_t(1024)}));
        return part;
    }

    std::vector<std::uint32_t> m32;
    std::vector<std::uint16_t> m16;
    std::vector<std::uint8_t> m8;
    std::uint32_t mGuard = 0;
};

/// value truncated toward zero, saturated to the 32-bit range (0 for NaN),
/// for the float fields the file stores as integers.
inline std::int32_t truncToInt32(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}
