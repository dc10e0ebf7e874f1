/*
 * Keeps a command's named parameters in three key-sorted lists, for integers, floats and texts,
 * and writes them to and reads them from a save record. The lists sit in one block that is made on
 * the first write through params(), while reads go through view(), which stands in an empty block
 * when there is none. A missing block and an emptied one therefore count as the same thing in
 * copying, comparing and saving. Loading must read the fields in exactly the order in which saving
 * wrote them.
 */
#include "krn_common/unitCmd.h"

#include "core/stream/stream.h"
#include "krn_common/gameIO.h"

unitCmd::Params& unitCmd::params()
{
    if (!mParams)
        mParams = std::make_unique<Params>();
    return *mParams;
}

const unitCmd::Params& unitCmd::view() const
{
    // One shared empty block serves every command without parameters, so a const read allocates
    // nothing. It must stay const, or a write would show up in all of them.
    static const Params none;
    return mParams ? *mParams : none;
}

unitCmd::unitCmd(const unitCmd& other)
    : mServerExecCount(other.mServerExecCount), mClientExecCount(other.mClientExecCount), mCode(other.mCode),
      mCategory(other.mCategory)
{
    // A block whose parameters were all removed is not copied; the copy goes back to holding none.
    if (other.mParams && !other.mParams->empty())
        mParams = std::make_unique<Params>(*other.mParams);
}

unitCmd& unitCmd::operator=(const unitCmd& other)
{
    if (this == &other)
        return *this;
    mServerExecCount = other.mServerExecCount;
    mClientExecCount = other.mClientExecCount;
    mCode = other.mCode;
    mCategory = other.mCategory;
    // An existing block is assigned into, not replaced, which spares an allocation when a queue
    // slot is reused.
    if (!other.mParams || other.mParams->empty())
        mParams.reset();
    else if (mParams)
        *mParams = *other.mParams;
    else
        mParams = std::make_unique<Params>(*other.mParams);
    return *this;
}

std::int32_t unitCmd::getParam(std::int32_t key) const
{
    // A stored -1 looks the same as a missing key to the caller; hasParam tells them apart.
    if (const auto* value = view().ints.find(key))
        return *value;
    CIO::warning("%s - param is missing.", "unitCmd::getParam");
    return -1;
}

float unitCmd::getParamF(std::int32_t key) const
{
    if (const auto* value = view().floats.find(key))
        return *value;
    CIO::warning("%s - param is missing.", "unitCmd::getParamF");
    return -1.0f;
}

String unitCmd::getParamS(std::int32_t key) const
{
    if (const auto* value = view().texts.find(key))
        return *value;
    CIO::warning("%s - param is missing.", "unitCmd::getParamS");
    return String();
}

void unitCmd::setParam(std::int32_t key, std::int32_t value)
{
    if (key == ReservedKey || value == ReservedValue)
    {
        CIO::warning("%s - using reserved values, ignoring param.", "unitCmd::setParam");
        return;
    }
    params().ints[key] = value;
}

bool unitCmd::operator==(const unitCmd& other) const
{
    const Params& mine = view();
    const Params& theirs = other.view();
    return mCode == other.mCode && mCategory == other.mCategory && mine.ints == theirs.ints &&
           mine.floats == theirs.floats && mine.texts == theirs.texts;
}

void unitCmd::saveToStream(Stream& stream) const
{
    // Each list is led by its count, even when it is 0, so a command without parameters takes 20
    // bytes: code, category and three zero counts.
    const Params& held = view();
    stream.write(mCode);
    stream.write(mCategory);
    stream.write(static_cast<std::uint32_t>(held.ints.size()));
    for (const auto& [key, value] : held.ints)
    {
        stream.write(key);
        stream.write(value);
    }
    stream.write(static_cast<std::uint32_t>(held.floats.size()));
    for (const auto& [key, value] : held.floats)
    {
        stream.write(key);
        stream.write(value);
    }
    stream.write(static_cast<std::uint32_t>(held.texts.size()));
    for (const auto& [key, value] : held.texts)
    {
        stream.write(key);
        stream.writeString(value);
    }
}

namespace
{
bool failLoad(const char* reason)
{
    CIO::warning("%s - %s.", "unitCmd::loadFromStream", reason);
    return false;
}

/// A count of pairs of at least pairSize bytes each must fit in the bytes
/// left, so a damaged count never drives a long loop.
bool readCount(Stream& stream, std::uint32_t pairSize, std::uint32_t& count)
{
    if (!stream.read(&count))
        return false;
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t position = stream.getPosition();
    // A position past the end counts as nothing left, where the unsigned subtraction would wrap.
    // The product below is 64-bit for the same reason: 536870912 pairs of 8 bytes would wrap to 0
    // in 32 bits and pass.
    const std::uint64_t left = size > position ? size - position : 0;
    return std::uint64_t(count) * pairSize <= left;
}
} // namespace

bool unitCmd::loadFromStream(Stream& stream)
{
    // The old parameters go before anything is read, so none of them survive into the loaded
    // command, even when the load fails.
    if (mParams)
        *mParams = Params();
    if (!stream.read(&mCode) || !stream.read(&mCategory))
        return failLoad("truncated");

    std::uint32_t count = 0;
    if (!readCount(stream, 8, count))
        return failLoad("count exceeds data");
    // params() would make the block, so it is left alone for a count of 0.
    if (count > 0)
        params().ints.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::int32_t key = 0, value = 0;
        if (!stream.read(&key) || !stream.read(&value))
            return failLoad("truncated");
        // Goes through the sorted insert, so keys out of order still end up ascending, and a
        // repeated key keeps its last value.
        params().ints[key] = value;
    }
    if (!readCount(stream, 8, count))
        return failLoad("count exceeds data");
    if (count > 0)
        params().floats.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::int32_t key = 0;
        float value = 0;
        if (!stream.read(&key) || !stream.read(&value))
            return failLoad("truncated");
        params().floats[key] = value;
    }
    // A text pair takes at least its key and one length byte.
    if (!readCount(stream, 5, count))
        return failLoad("count exceeds data");
    if (count > 0)
        params().texts.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::int32_t key = 0;
        String value;
        if (!stream.read(&key) || !stream.readString(value))
            return failLoad("truncated");
        params().texts[key] = value;
    }
    // A save never decides what script runs.
    if (mCategory == CategoryAnimation && mParams && mParams->texts.erase(KeyStartScript) != 0)
        CIO::warning("%s - dropped the start script of a saved animation command %d.",
                     "unitCmd::loadFromStream", mCode);
    return true;
}
