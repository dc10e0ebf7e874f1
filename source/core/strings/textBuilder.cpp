// Growable printf-style text.
#include "core/strings/textBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log/log.h"

// Builds text by appending raw bytes or printf output to a buffer that starts inline and moves to
// the heap once. The format calls all end in appendFormatV, which, like append, passes fitsLimit
// and then reserve before a longer text goes in. A null mHeap is what selects the inline buffer,
// so buffer() must be asked again after reserve. A refused or failed append keeps the old text and
// returns the old length.
TextBuilder::TextBuilder()
{
    mInline[0] = '\0';
}

TextBuilder::TextBuilder(const char* format, ...)
{
    mInline[0] = '\0';
    std::va_list args;
    va_start(args, format);
    appendFormatV(format, args);
    va_end(args);
}

TextBuilder::~TextBuilder()
{
    std::free(mHeap);
}

bool TextBuilder::fitsLimit(std::uint64_t newLength)
{
    if (newLength <= MaxLength)
        return true;
    Log::errorLine("TextBuilder::append - text of %llu bytes exceeds the limit of %u",
                   static_cast<unsigned long long>(newLength), MaxLength);
    return false;
}

bool TextBuilder::reserve(std::uint32_t newLength)
{
    if (mHeap == nullptr && newLength < InlineSize)
        return true;
    std::uint32_t capacity = mHeap != nullptr ? mCapacity : FirstHeapSize;
    // Capacity must exceed newLength to leave a byte for the terminator: 4,096 characters need
    // 8,192 bytes. With MaxLength checked first, doubling ends at 0x40000000 at the latest, so it
    // cannot wrap.
    while (capacity <= newLength)
        capacity *= 2;
    if (mHeap != nullptr && capacity == mCapacity)
        return true;

    char* grown = static_cast<char*>(std::realloc(mHeap, capacity));
    if (grown == nullptr)
    {
        Log::errorLine("TextBuilder::append - out of memory for %u bytes", capacity);
        return false;
    }
    // realloc carries over an earlier heap text, so only the first move has to copy the inline
    // one.
    if (mHeap == nullptr)
        std::memcpy(grown, mInline, mLength + 1);
    mHeap = grown;
    mCapacity = capacity;
    return true;
}

std::uint32_t TextBuilder::append(const char* text, std::uint32_t length)
{
    if (text == nullptr || length == 0)
        return mLength;
    const std::uint64_t newLength = static_cast<std::uint64_t>(mLength) + length;
    if (!fitsLimit(newLength) || !reserve(static_cast<std::uint32_t>(newLength)))
        return mLength;
    char* out = buffer();
    std::memmove(out + mLength, text, length);
    mLength = static_cast<std::uint32_t>(newLength);
    out[mLength] = '\0';
    return mLength;
}

std::uint32_t TextBuilder::appendFormat(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::uint32_t length = appendFormatV(format, args);
    va_end(args);
    return length;
}

std::uint32_t TextBuilder::appendFormatV(const char* format, std::va_list args)
{
    char* out = buffer();
    const std::uint32_t room = (mHeap != nullptr ? mCapacity : InlineSize) - mLength;
    std::va_list attempt;
    // vsnprintf uses up the list it is given, and a second pass may be needed, so each pass works
    // on its own copy.
    va_copy(attempt, args);
    const int added = std::vsnprintf(out + mLength, room, format, attempt);
    va_end(attempt);

    if (added < 0)
    {
        out[mLength] = '\0';
        return mLength;
    }
    // The count excludes the terminator, so equality is already too long: at length 2,000 the
    // inline room is 48, and 48 new characters would lose their last one.
    if (static_cast<std::uint32_t>(added) < room)
    {
        mLength += static_cast<std::uint32_t>(added);
        return mLength;
    }

    // Did not fit (the inline buffer never takes a text that reaches its
    // size): restore the text, grow to the size the C library reported and
    // format again.
    out[mLength] = '\0';
    const std::uint64_t newLength = static_cast<std::uint64_t>(mLength) + static_cast<std::uint32_t>(added);
    if (!fitsLimit(newLength))
        return mLength;
    if (!reserve(static_cast<std::uint32_t>(newLength)))
        return mLength;
    out = buffer();
    va_copy(attempt, args);
    // mCapacity is set even if the text began inline: not fitting there means newLength is at
    // least InlineSize, which makes reserve allocate.
    std::vsnprintf(out + mLength, mCapacity - mLength, format, attempt);
    va_end(attempt);
    mLength = static_cast<std::uint32_t>(newLength);
    return mLength;
}

void TextBuilder::setFormat(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    setFormatV(format, args);
    va_end(args);
}

void TextBuilder::setFormatV(const char* format, std::va_list args)
{
    // The old text is dropped first, so a format that fails leaves an empty text, not the previous
    // one.
    mLength = 0;
    buffer()[0] = '\0';
    appendFormatV(format, args);
}

void TextBuilder::copy(char* buffer) const
{
    std::memcpy(buffer, data(), mLength + 1);
}
