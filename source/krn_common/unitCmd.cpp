#include "krn_common/unitCmd.h"

#include "core/stream/stream.h"
#include "krn_common/gameIO.h"

std::int32_t unitCmd::getParam(std::int32_t key) const
{
    const auto it = mIntParams.find(key);
    if (it != mIntParams.end())
        return it->second;
    CIO::warning("%s - param is missing.", "unitCmd::getParam");
    return -1;
}

float unitCmd::getParamF(std::int32_t key) const
{
    const auto it = mFloatParams.find(key);
    if (it != mFloatParams.end())
        return it->second;
    CIO::warning("%s - param is missing.", "unitCmd::getParamF");
    return -1.0f;
}

String unitCmd::getParamS(std::int32_t key) const
{
    const auto it = mTextParams.find(key);
    if (it != mTextParams.end())
        return it->second;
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
    mIntParams[key] = value;
}

bool unitCmd::operator==(const unitCmd& other) const
{
    return mCode == other.mCode && mCategory == other.mCategory && mIntParams == other.mIntParams &&
           mFloatParams == other.mFloatParams && mTextParams == other.mTextParams;
}

void unitCmd::saveToStream(Stream& stream) const
{
    stream.write(mCode);
    stream.write(mCategory);
    stream.write(static_cast<std::uint32_t>(mIntParams.size()));
    for (const auto& [key, value] : mIntParams)
    {
        stream.write(key);
        stream.write(value);
    }
    stream.write(static_cast<std::uint32_t>(mFloatParams.size()));
    for (const auto& [key, value] : mFloatParams)
    {
        stream.write(key);
        stream.write(value);
    }
    stream.write(static_cast<std::uint32_t>(mTextParams.size()));
    for (const auto& [key, value] : mTextParams)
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
    const std::uint64_t left = size > position ? size - position : 0;
    return std::uint64_t(count) * pairSize <= left;
}
} // namespace

bool unitCmd::loadFromStream(Stream& stream)
{
    mIntParams.clear();
    mFloatParams.clear();
    mTextParams.clear();
    if (!stream.read(&mCode) || !stream.read(&mCategory))
        return failLoad("truncated");

    std::uint32_t count = 0;
    if (!readCount(stream, 8, count))
        return failLoad("count exceeds data");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::int32_t key = 0, value = 0;
        if (!stream.read(&key) || !stream.read(&value))
            return failLoad("truncated");
        mIntParams[key] = value;
    }
    if (!readCount(stream, 8, count))
        return failLoad("count exceeds data");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::int32_t key = 0;
        float value = 0;
        if (!stream.read(&key) || !stream.read(&value))
            return failLoad("truncated");
        mFloatParams[key] = value;
    }
    // A text pair takes at least its key and one length byte.
    if (!readCount(stream, 5, count))
        return failLoad("count exceeds data");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::int32_t key = 0;
        String value;
        if (!stream.read(&key) || !stream.readString(value))
            return failLoad("truncated");
        mTextParams[key] = value;
    }
    // A save never decides what script runs.
    if (mCategory == CategoryAnimation && mTextParams.erase(KeyStartScript) != 0)
        CIO::warning("%s - dropped the start script of a saved animation command %d.",
                     "unitCmd::loadFromStream", mCode);
    return true;
}
