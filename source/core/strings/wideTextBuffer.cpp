// Editable UTF-16 text with a cached UTF-8 copy.
#include "core/strings/wideTextBuffer.h"

#include <cstring>

#include "core/strings/frameScratchBuffer.h"
#include "core/strings/unicode.h"

// Edits UTF-16 text in place and builds UTF-8 from it on request. UTF-8 input is converted by
// withUnits in scratch memory and then takes the same path as UTF-16 input: append and insert both
// end in the insert that takes units and a count. The zero unit stays last through each edit,
// because length() is derived from the array's size. A change sets mDirty, which makes getPtr8
// rebuild its cached copy; getCopy8 and createCopy8 convert afresh on each call.
WideTextBuffer::WideTextBuffer()
{
    // With no unit at all, length() would compute 0 - 1 and wrap to 4294967295.
    mUnits.push_back(0);
}

// The UTF-8 cache is not copied: mDirty starts true, so the copy builds its own at the first
// getPtr8.
WideTextBuffer::WideTextBuffer(const WideTextBuffer& other) : mUnits(other.mUnits) {}

WideTextBuffer::WideTextBuffer(const char* utf8) : WideTextBuffer()
{
    set(utf8);
}

WideTextBuffer::WideTextBuffer(const char16_t* utf16) : WideTextBuffer()
{
    set(utf16);
}

WideTextBuffer& WideTextBuffer::operator=(const WideTextBuffer& other)
{
    set(other);
    return *this;
}

void WideTextBuffer::clear()
{
    mUnits.setSize(1);
    mUnits[0] = 0;
    mDirty = true;
}

// For a null, empty or overlong text use is not called, so append and insert leave the buffer as
// it was, while set has already emptied it.
template <class Use>
void WideTextBuffer::withUnits(const char* utf8, Use use)
{
    if (utf8 == nullptr || *utf8 == '\0')
        return;
    const std::size_t length = std::strlen(utf8);
    if (length >= FrameScratchBuffer::Size / sizeof(char16_t) - 2)
        return; // far beyond any editable text; treated as unconvertible
    // A UTF-8 text never has more characters than bytes.
    FrameScratchTemp<char16_t> scratch(static_cast<std::uint32_t>(length + 1));
    const std::uint32_t units = utf8ToUtf16(utf8, scratch, static_cast<std::uint32_t>(length + 1));
    use(scratch.get(), units);
}

void WideTextBuffer::set(const WideTextBuffer& other)
{
    if (this == &other)
        return;
    mUnits = other.mUnits;
    mDirty = true;
}

void WideTextBuffer::set(const char* utf8)
{
    clear();
    withUnits(utf8, [this](const char16_t* units, std::uint32_t count) { append(units, count); });
}

void WideTextBuffer::set(const char16_t* utf16)
{
    clear();
    append(utf16);
}

void WideTextBuffer::append(const WideTextBuffer& other)
{
    // Inserting shifts the very units being read, so a buffer appended to itself is copied first.
    if (this == &other)
    {
        const WideTextBuffer copy(other);
        append(copy.getPtr(), copy.length());
        return;
    }
    append(other.getPtr(), other.length());
}

void WideTextBuffer::append(const char* utf8)
{
    withUnits(utf8, [this](const char16_t* units, std::uint32_t count) { append(units, count); });
}

void WideTextBuffer::append(const char16_t* utf16)
{
    append(utf16, utf16Length(utf16));
}

void WideTextBuffer::append(const char16_t* units, std::uint32_t count)
{
    insert(length(), units, count);
}

void WideTextBuffer::insert(std::uint32_t index, const WideTextBuffer& other)
{
    const WideTextBuffer copy(other); // other may be this buffer
    insert(index, copy.getPtr(), copy.length());
}

void WideTextBuffer::insert(std::uint32_t index, const char* utf8)
{
    withUnits(utf8,
              [this, index](const char16_t* units, std::uint32_t count) { insert(index, units, count); });
}

void WideTextBuffer::insert(std::uint32_t index, const char16_t* utf16)
{
    insert(index, utf16, utf16Length(utf16));
}

void WideTextBuffer::insert(std::uint32_t index, const char16_t* units, std::uint32_t count)
{
    if (units == nullptr || count == 0)
        return;
    const std::uint32_t oldLength = length();
    if (index > oldLength)
        index = oldLength;
    mUnits.increment(count);
    // Fetched after increment, which may move the array. Inserting 2 units at index 1 of "abcd"
    // then moves 4 + 1 - 1 = 4 units, "bcd" and the zero, from 1 to 3.
    char16_t* data = mUnits.address();
    // The tail (with the terminator) moves right to make room.
    std::memmove(data + index + count, data + index, (oldLength + 1 - index) * sizeof(char16_t));
    std::memcpy(data + index, units, count * sizeof(char16_t));
    mDirty = true;
}

void WideTextBuffer::cut(std::uint32_t start, std::uint32_t count)
{
    const std::uint32_t textLength = length();
    if (start >= textLength || count == 0)
        return;
    // Written as a subtraction because start + count could overflow; start < textLength keeps the
    // difference above 0.
    if (count > textLength - start)
        count = textLength - start;
    char16_t* data = mUnits.address();
    // Cutting 3 units at 1 from "hello" moves 5 + 1 - 1 - 3 = 2 units, "o" and the zero, down to 1
    // and leaves "ho".
    std::memmove(data + start, data + start + count, (textLength + 1 - start - count) * sizeof(char16_t));
    mUnits.decrement(count);
    mDirty = true;
}

WideTextBuffer WideTextBuffer::substring(std::uint32_t start, std::uint32_t count) const
{
    WideTextBuffer result;
    const std::uint32_t textLength = length();
    if (start >= textLength || count == 0)
        return result;
    if (count > textLength - start)
        count = textLength - start;
    result.append(getPtr() + start, count);
    return result;
}

char* WideTextBuffer::createSubstring8(std::uint32_t start, std::uint32_t count) const
{
    return substring(start, count).createCopy8();
}

char16_t WideTextBuffer::getChar(std::uint32_t index) const
{
    return index < length() ? mUnits[index] : 0;
}

std::uint32_t WideTextBuffer::getCopy8(char* buffer, std::uint32_t size) const
{
    return utf16ToUtf8(getPtr(), buffer, size);
}

char* WideTextBuffer::createCopy8() const
{
    return utf16ToNewUtf8(getPtr());
}

void WideTextBuffer::getCopy(char16_t* buffer) const
{
    // size() counts the zero unit, so up to 1023 units are copied with their terminator; a longer
    // text is cut to 1023 by the zero written last.
    const std::uint32_t units = mUnits.size() < CopySize ? mUnits.size() : CopySize;
    std::memcpy(buffer, getPtr(), units * sizeof(char16_t));
    buffer[CopySize - 1] = 0;
}

const char* WideTextBuffer::getPtr8()
{
    if (mDirty || mUtf8.empty())
    {
        // A unit needs at most 3 bytes, so n units get 3n + 1. That leaves the 4 bytes utf16ToUtf8
        // requires even before the last character; an empty text gets 1 byte for its terminator.
        const std::uint32_t size = 3 * mUnits.size() - 2;
        mUtf8.setSize(size);
        const std::uint32_t bytes = utf16ToUtf8(getPtr(), mUtf8.address(), size);
        mUtf8.setSize(bytes + 1);
        mDirty = false;
    }
    return mUtf8.address();
}
