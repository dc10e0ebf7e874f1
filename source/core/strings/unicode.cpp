// UTF-8 <-> UTF-16 conversion.
#include "core/strings/unicode.h"

#include <cstring>

#include "core/log/log.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/util/hashFunction.h"
#include "core/util/tDictionary.h"

namespace
{
// Sequence length by the first byte shifted right by one.
constexpr std::uint8_t SequenceLength[128] = {
    // 0x00-0x7F
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, //
    // 0x80-0xBF: continuation bytes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    // 0xC0-0xDF
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, //
    // 0xE0-0xEF, 0xF0-0xF7, 0xF8-0xFB, 0xFC-0xFD, 0xFE-0xFF
    3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 6, 0};

// Payload mask of the first byte by sequence length (index 0 unused).
constexpr std::uint8_t LeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

// Smallest code point each sequence length may carry; a smaller one is an
// overlong form, which would let a byte like '/' or a terminator hide from
// checks made on the UTF-8 text.
constexpr std::uint32_t MinimumForLength[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

// Gives 0 for bytes that cannot start a sequence: 0x80-0xBF, 0xFE and 0xFF. Dropping the low bit
// loses nothing because both bytes of each pair share a length; 0xE2 becomes index 113, which
// holds 3.
std::uint32_t sequenceLength(std::uint8_t first)
{
    return SequenceLength[first >> 1];
}

bool isSurrogate(std::uint32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The mask keeps the top six bits, so all of 0xD800-0xDBFF matches; the low half of a pair,
// 0xDC00-0xDFFF, differs in one of them.
bool isHighSurrogate(char16_t unit)
{
    return (unit & 0xFC00) == 0xD800;
}

bool isLowSurrogate(char16_t unit)
{
    return (unit & 0xFC00) == 0xDC00;
}

// Memoised UTF-8 -> UTF-16 conversions, keyed by the lookup2 hash of the
// UTF-8 text. A text whose hash is taken by another text is never cached.
// Entries live until process exit.
class ConversionCache
{
public:
    // Both arrays belong to the cache. The text keeps its terminator because hits are confirmed
    // with strcmp; the units have none, so whoever copies them out must add it.
    struct Entry
    {
        char* text;
        char16_t* units;
        std::uint32_t count;
    };

    ~ConversionCache()
    {
        for (auto& node : mTable)
        {
            delete[] node.value.text;
            delete[] node.value.units;
        }
    }

    // Matches on the hash alone, so the entry may belong to a different text. The caller has to
    // compare the text before using the units.
    const Entry* find(std::uint32_t hash) const
    {
        const auto* node = mTable.find(hash);
        return node != nullptr ? &node->value : nullptr;
    }

    // Call only after find has returned null for this hash. textLength excludes the terminator,
    // which must be present because it is copied too.
    void store(std::uint32_t hash, const char* text, std::size_t textLength, const char16_t* units,
               std::uint32_t count)
    {
        Entry entry{new char[textLength + 1], new char16_t[count], count};
        std::memcpy(entry.text, text, textLength + 1);
        std::memcpy(entry.units, units, count * sizeof(char16_t));
        mTable.insertUnique(hash, entry);
    }

private:
    HashTable<std::uint32_t, Entry> mTable;
};

ConversionCache& conversionCache()
{
    static ConversionCache cache;
    return cache;
}

// Converts text into buffer (count units); *complete tells whether the whole
// text fitted.
std::uint32_t decodeIntoUnits(const char* text, char16_t* buffer, std::uint32_t count, bool* complete)
{
    // Needs a count of at least 1, since count - 1 would wrap at zero; utf8ToUtf16 turns zero
    // away. One unit is kept back for the terminator, and each decoded character takes exactly one
    // unit.
    std::uint32_t units = 0;
    while (*text != '\0' && units < count - 1)
    {
        std::uint32_t used = 1;
        buffer[units++] = toUtf16Unit(decodeUtf8Char(text, &used));
        text += used;
    }
    buffer[units] = 0;
    *complete = *text == '\0';
    return units;
}

// Temporary conversion space: frame scratch memory when it has room, else
// the heap, so that a very long text converts instead of exhausting the
// scratch buffer.
template <typename T>
class TempBuffer
{
public:
    // The size is worked out in 64 bits, and the narrowing cast is reached only once the request
    // is known to fit the scratch space. The watermark is saved before allocating so that the
    // destructor can return to it.
    explicit TempBuffer(std::uint64_t count)
    {
        const std::uint64_t bytes = count * sizeof(T) + 3;
        if (bytes <= FrameScratchBuffer::Size - FrameScratchBuffer::getWatermark())
        {
            mSaved = FrameScratchBuffer::getWatermark();
            mData = static_cast<T*>(FrameScratchBuffer::alloc(static_cast<std::uint32_t>(count * sizeof(T))));
        }
        else
        {
            mHeap = new T[count];
            mData = mHeap;
        }
    }
    // Resetting the watermark also releases whatever was taken from the scratch buffer after this
    // object, so these objects must end in the reverse order of their creation.
    ~TempBuffer()
    {
        if (mHeap != nullptr)
            delete[] mHeap;
        else
            FrameScratchBuffer::setWatermark(mSaved);
    }
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;

    T* get() const { return mData; }

private:
    T* mData = nullptr;
    // Set only when the heap was used; the destructor relies on this to choose between freeing and
    // restoring mSaved.
    T* mHeap = nullptr;
    std::uint32_t mSaved = 0;
};
} // namespace

// Decodes one character from a non-null, terminated text. Results stay within 0xFFFF, so each fits
// one UTF-16 unit; longer code points, surrogates and overlong forms become ReplacementChar. C3 A9
// gives 3 * 64 + 0x29 = 0xE9 with length 2. At the terminator it returns 0 with length 1, so loops
// must test for the end themselves.
std::uint32_t decodeUtf8Char(const char* text, std::uint32_t* outLength)
{
    std::uint32_t length = 1;
    std::uint32_t value = ReplacementChar;
    const auto first = static_cast<std::uint8_t>(text[0]);
    if (first < 0x80)
    {
        value = first;
    }
    else if (const std::uint32_t expected = sequenceLength(first); expected != 0)
    {
        value = first & LeadMask[expected];
        std::uint32_t i = 1;
        for (; i < expected; ++i)
        {
            const auto next = static_cast<std::uint8_t>(text[i]);
            // A terminator is not a continuation byte, so a truncated
            // sequence stops here without reading further.
            if (sequenceLength(next) != 0)
                break;
            value = value * 64 + (next & 0x3F);
        }
        // A sequence cut short uses up only its first byte, so decoding resumes at the next one:
        // in E2 82 41, E2 and 82 each give a replacement and the 'A' survives.
        if (i < expected)
            value = ReplacementChar;
        else
        {
            // A complete but unacceptable sequence is skipped whole and gives one replacement: C0
            // AF decodes to 0x2F, below the minimum of 0x80 for two bytes.
            length = expected;
            if (value >= 0x10000 || isSurrogate(value) || value < MinimumForLength[expected])
                value = ReplacementChar;
        }
    }
    if (outLength != nullptr)
        *outLength = length;
    return value;
}

// A valid surrogate pair lies above 0xFFFF, so it becomes a single ReplacementChar covering two
// units, while a lone surrogate covers one. text[1] is read only after a high surrogate, so the
// read never passes the terminator.
std::uint32_t decodeUtf16Char(const char16_t* text, std::uint32_t* outLength)
{
    std::uint32_t length = 1;
    std::uint32_t value = text[0];
    if (isHighSurrogate(text[0]) && isLowSurrogate(text[1]))
    {
        length = 2;
        value = ReplacementChar;
    }
    else if (isSurrogate(value))
    {
        value = ReplacementChar;
    }
    if (outLength != nullptr)
        *outLength = length;
    return value;
}

// Writes one to three bytes and no terminator; the caller must have room for three.
std::uint32_t encodeUtf8Char(std::uint32_t codePoint, char* buffer)
{
    if (codePoint > 0xFFFF || isSurrogate(codePoint))
        codePoint = ReplacementChar;
    const std::uint32_t bytes = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
    // Filled from the last byte backwards, as each step takes the lowest six bits. 0xE9 puts 0xA9
    // in buffer[1] and leaves 3 for the first byte.
    for (std::uint32_t i = bytes - 1; i > 0; --i)
    {
        buffer[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    const std::uint8_t mask = LeadMask[bytes];
    // The length marker comes from the payload mask: 0x1F inverted and shifted gives 0xC0, 0x0F
    // gives 0xE0, and 0x7F gives 0, which leaves ASCII unchanged. For 0xE9 this makes 0xC3.
    buffer[0] = static_cast<char>((codePoint & mask) | ((~mask << 1) & 0xFF));
    return bytes;
}

char16_t toUtf16Unit(std::uint32_t codePoint)
{
    if (codePoint > 0xFFFF || isSurrogate(codePoint))
        return static_cast<char16_t>(ReplacementChar);
    return static_cast<char16_t>(codePoint);
}

// Returns the units written without the terminator, and cuts the text to count - 1 units if
// needed. A hit copies from the cache; otherwise the text is decoded straight into the caller's
// buffer and then cached from there.
std::uint32_t utf8ToUtf16(const char* text, char16_t* buffer, std::uint32_t count)
{
    if (buffer == nullptr || count == 0)
        return 0;
    if (text == nullptr)
    {
        buffer[0] = 0;
        return 0;
    }

    // The whole text keys the cache, so a small buffer still receives every
    // character that fits rather than a text cut mid-sequence.
    const std::size_t length = std::strlen(text);
    const std::uint32_t hash = hashBytes(text, length);
    ConversionCache& cache = conversionCache();
    const ConversionCache::Entry* cached = cache.find(hash);
    if (cached != nullptr && std::strcmp(cached->text, text) == 0)
    {
        // The cached conversion is whole, so it is trimmed to this buffer: 10 cached units with a
        // count of 5 yield 4 and the terminator.
        const std::uint32_t units = cached->count < count - 1 ? cached->count : count - 1;
        std::memcpy(buffer, cached->units, units * sizeof(char16_t));
        buffer[units] = 0;
        return units;
    }

    bool complete = false;
    const std::uint32_t units = decodeIntoUnits(text, buffer, count, &complete);
    // A truncated result must not be stored, or later callers with larger buffers would get the
    // short text. A non-null cached here means another text holds the hash, and that entry stays.
    if (cached == nullptr && complete)
        cache.store(hash, text, length, buffer, units);
    return units;
}

std::uint32_t utf16ToUtf8(const char16_t* text, char* buffer, std::uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::uint32_t written = 0;
    if (text != nullptr)
    {
        // Four free bytes cover the longest encoding plus the terminator, so no character is ever
        // split. The test ignores the actual length: a 4-byte buffer takes one ASCII character and
        // then stops.
        while (*text != 0 && size - written >= 4)
        {
            std::uint32_t used = 1;
            const std::uint32_t codePoint = decodeUtf16Char(text, &used);
            text += used;
            written += encodeUtf8Char(codePoint, buffer + written);
        }
    }
    if (written > size - 1)
        written = size - 1;
    buffer[written] = '\0';
    return written;
}

// The caller owns the result and releases it with delete[]. Converting into worst-case temporary
// space first lets the returned array be exactly as long as the text needs.
char16_t* utf8ToNewUtf16(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::uint64_t length = std::strlen(text);
    // length + 1 is passed on as a 32-bit count and would become zero at this length.
    if (length >= 0xFFFFFFFFu)
        return nullptr;
    // A UTF-8 text never has more characters than bytes.
    TempBuffer<char16_t> scratch(length + 1);
    const std::uint32_t units = utf8ToUtf16(text, scratch.get(), static_cast<std::uint32_t>(length + 1));
    char16_t* result = new char16_t[units + 1];
    std::memcpy(result, scratch.get(), (units + 1) * sizeof(char16_t));
    return result;
}

char* utf16ToNewUtf8(const char16_t* text)
{
    if (text == nullptr)
        return nullptr;
    // This size also satisfies the four-byte test in utf16ToUtf8 up to the end: with k units left
    // at least 3k + 1 bytes are free, so nothing is cut off.
    const std::uint64_t size = 3 * static_cast<std::uint64_t>(utf16Length(text)) + 1;
    if (size > 0xFFFFFFFFu)
        return nullptr;
    // Three bytes per unit at most, plus the terminator.
    TempBuffer<char> scratch(size);
    const std::uint32_t bytes = utf16ToUtf8(text, scratch.get(), static_cast<std::uint32_t>(size));
    char* result = new char[bytes + 1];
    std::memcpy(result, scratch.get(), bytes + 1);
    return result;
}

// Steps over a first byte and the continuation bytes after it without validating them, and stops
// early at the terminator. In "a", C3 A9, "b", skipping 2 lands on the "b" at offset 3.
const char* skipUtf8Chars(const char* text, std::uint32_t n)
{
    if (text == nullptr)
        return nullptr;
    for (; n > 0 && *text != '\0'; --n)
    {
        ++text;
        while ((static_cast<std::uint8_t>(*text) & 0xC0) == 0x80)
            ++text;
    }
    return text;
}

// Counts units, not characters, so a surrogate pair adds two. utf16ToNewUtf8 sizes its space from
// this.
std::uint32_t utf16Length(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    std::uint32_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

const char16_t* findLastSlashUtf16(const char16_t* text)
{
    const char16_t* found = nullptr;
    for (; text != nullptr && *text != 0; ++text)
    {
        if (*text == u'/')
            found = text;
    }
    return found;
}

const char16_t* findFirstSlashUtf16(const char16_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
    {
        if (*text == u'/')
            return text;
    }
    return nullptr;
}

// outStart is set before any check, so it is usable whatever the result: past the mark on true,
// the unchanged text on false. The unsupported UTF-16 marks only cause a warning and are not
// skipped.
bool chompUtf8Bom(const char* text, const char** outStart)
{
    if (outStart != nullptr)
        *outStart = text;
    // Tested in order so that nothing beyond the terminator is read. A text holding only the three
    // mark bytes passes and leaves an empty text.
    if (text == nullptr || text[0] == '\0' || text[1] == '\0' || text[2] == '\0')
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        if (outStart != nullptr)
            *outStart = text + 3;
        return true;
    }
    if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        Log::warnLine(
            "Encountered a UTF16 BE BOM in this file; Quenor does NOT support this file encoding. Use UTF8!");
    else if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        Log::warnLine(
            "Encountered a UTF16 LE BOM in this file; Quenor does NOT support this file encoding. Use UTF8!");
    return false;
}

// Always reads four bytes and needs no terminator, unlike chompUtf8Bom. False covers both an
// unsupported mark, which is logged, and no mark at all, which is not.
bool isValidUtf8Bom(const std::uint8_t bytes[4])
{
    if (bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF)
    {
        Log::warnLine(
            "Encountered a UTF32 BE BOM in this file; Quenor does NOT support this file encoding. Use UTF8!");
        return false;
    }
    if (bytes[0] == 0xFF && bytes[1] == 0xFE)
    {
        // The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE one, so the next two bytes
        // decide which encoding is named.
        if (bytes[2] != 0 || bytes[3] != 0)
            Log::warnLine("Encountered a UTF16 LE BOM in this file; Quenor does NOT support this file "
                          "encoding. Use UTF8!");
        else
            Log::warnLine("Encountered a UTF32 LE BOM in this file; Quenor does NOT support this file "
                          "encoding. Use UTF8!");
        return false;
    }
    if (bytes[0] == 0xFE && bytes[1] == 0xFF)
    {
        Log::warnLine(
            "Encountered a UTF16 BE BOM in this file; Quenor does NOT support this file encoding. Use UTF8!");
        return false;
    }
    return bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}
