/*
 * Hands out pointers straight into a loaded shape block and, on the writing side, appends the same
 * kinds of units. The typed reads go through words, and words, halves and bytes all end in take,
 * the one place where a cursor moves or a request past its part is refused. After a failure take
 * refuses everything, so a chain of reads can be tested once. Nothing is copied, so the block must
 * outlive the reader and its spans. For sharing, resetShared and setCurrentSlot come before
 * takeShared.
 */
#include "ts/tsShapeStream.h"

#include <cstring>

#include "ts/tsMesh.h"

// Each end is counted in units of its own part. With total 10, start16 4 and start8 7 there are 4
// words, 6 halves and 12 bytes.
TSBlockReader::TSBlockReader(const std::uint32_t* block, std::uint32_t total, std::uint32_t start16,
                             std::uint32_t start8, std::int32_t version)
    : mBlock(block), mBlock16(reinterpret_cast<const std::uint16_t*>(block + start16)),
      mBlock8(reinterpret_cast<const std::uint8_t*>(block + start8)), mEnd32(start16),
      mEnd16((start8 - start16) * 2u), mEnd8((total - start8) * 4u), mVersion(version)
{
}

// Defined here because the header only declares TSMesh, and destroying the scratch meshes needs
// the complete type.
TSBlockReader::~TSBlockReader() = default;

template <class Unit>
bool TSBlockReader::take(const Unit* part, std::uint32_t& position, std::uint32_t end, std::uint64_t count,
                         const Unit*& out, const char* reason)
{
    if (failed())
        return false;
    // Comparing with what is left avoids a sum that could overflow, and makes the narrowing of
    // count below lossless.
    if (count > end - position)
        return fail(reason);
    out = part + position;
    position += static_cast<std::uint32_t>(count);
    return true;
}

bool TSBlockReader::words(std::uint64_t count, const std::uint32_t*& out)
{
    return take(mBlock, mPos32, mEnd32, count, out, "32-bit data past its part");
}

bool TSBlockReader::halves(std::uint64_t count, const std::uint16_t*& out)
{
    return take(mBlock16, mPos16, mEnd16, count, out, "16-bit data past its part");
}

bool TSBlockReader::bytes(std::uint64_t count, const std::uint8_t*& out)
{
    return take(mBlock8, mPos8, mEnd8, count, out, "8-bit data past its part");
}

bool TSBlockReader::read(std::uint32_t& out)
{
    const std::uint32_t* word = nullptr;
    if (!words(1, word))
        return false;
    out = *word;
    return true;
}

bool TSBlockReader::read(std::int32_t& out)
{
    std::uint32_t value = 0;
    if (!read(value))
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool TSBlockReader::read(float& out)
{
    std::uint32_t value = 0;
    if (!read(value))
        return false;
    out = std::bit_cast<float>(value);
    return true;
}

bool TSBlockReader::readCount(std::int32_t& out, std::uint32_t wordsEach)
{
    if (!read(out))
        return false;
    if (out < 0)
        return fail("negative count");
    // With 10 words left and 3 words each, a count of 3 passes and 4 is refused. A wordsEach of 0
    // checks the sign only.
    if (wordsEach && std::uint64_t(out) * wordsEach > words32Left())
        return fail("count exceeds data");
    return true;
}

bool TSBlockReader::guard()
{
    const std::uint32_t* w = nullptr;
    const std::uint16_t* h = nullptr;
    const std::uint8_t* b = nullptr;
    return words(1, w) && halves(1, h) && bytes(1, b);
}

void TSBlockReader::resetShared(std::uint32_t count)
{
    for (std::vector<TSSharedSpan>& table : mShared)
        table.assign(count, TSSharedSpan());
}

bool TSBlockReader::takeShared(SharedKind kind, std::int32_t sharedFrom, std::uint64_t count,
                               TSSharedSpan& out)
{
    std::vector<TSSharedSpan>& table = mShared[kind];
    out = TSSharedSpan();
    if (sharedFrom < 0)
    {
        const std::uint32_t* data = nullptr;
        if (!words(count, data))
            return false;
        out = {data, static_cast<std::uint32_t>(count)};
    }
    else
    {
        // Sharing only looks back to a lower slot, so its span is already recorded. With no
        // current slot (-1) any sharing fails.
        if (sharedFrom >= mSlot || std::uint32_t(sharedFrom) >= table.size())
            return fail("shared mesh at or after its slot");
        const TSSharedSpan& from = table[sharedFrom];
        if (from.data)
        {
            if (from.words < count)
                return fail("shared array shorter than its count");
            out = {from.data, static_cast<std::uint32_t>(count)};
        }
    }
    // Shared spans are recorded too, so a later slot can share from this one, limited to the count
    // taken here.
    if (mSlot >= 0 && std::uint32_t(mSlot) < table.size())
        table[mSlot] = out;
    return true;
}

void TSBlockWriter::writeWords(const void* data, std::uint32_t count)
{
    grow(m32, count);
    const std::size_t at = m32.size();
    m32.resize(at + count);
    if (count)
        std::memcpy(static_cast<void*>(m32.data() + at), data, count * 4u);
}

void TSBlockWriter::writeBytes(const void* data, std::uint32_t count)
{
    grow(m8, count);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m8.insert(m8.end(), bytes, bytes + count);
}

void TSBlockWriter::guard()
{
    write(mGuard);
    // The narrower parts keep only the low bits of the number: guard 300 is written as 44 in the
    // 8-bit part.
    write16(static_cast<std::uint16_t>(mGuard));
    write8(static_cast<std::uint8_t>(mGuard));
    ++mGuard;
}
