// String buffers, editing, searching, formatting and the intern table.
#include "core/util/str.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/log/log.h"
#include "core/strings/stringFunctions.h"
#include "core/strings/textBuilder.h"
#include "core/strings/unicode.h"
#include "core/util/chunkAllocator.h"
#include "core/util/hashFunction.h"
#include "platform/threads/mutex.h"

namespace
{
// The empty buffer points its UTF-16 copy here, so utf16() on an empty String finds a non-null
// pointer and allocates nothing. Its count of -1 makes release() return early, before the delete[]
// that must not see this array.
char16_t gEmptyUtf16[1] = {0};

// Longest text a String holds; the length field is 32 bits.
constexpr std::uint64_t MaxLength = 0xFFFFFFFEu;

// A String too long for its length field cannot be represented; like running
// out of memory this ends the process.
std::uint32_t checkedLength(std::uint64_t length)
{
    // Callers add lengths in 64 bits and narrow them here, so an oversized sum arrives intact
    // instead of wrapping to a small allocation that the copies would then overrun.
    if (length > MaxLength)
    {
        Log::errorLine("String - text of %llu bytes exceeds the String size limit",
                       static_cast<unsigned long long>(length));
        std::fprintf(stderr, "String - text of %llu bytes exceeds the String size limit\n",
                     static_cast<unsigned long long>(length));
        std::abort();
    }
    return static_cast<std::uint32_t>(length);
}

// A position or count outside the text breaks the caller's contract. Debug
// builds stop there so the faulty call is found; release builds clamp.
void checkRange(bool inside, const char* operation, std::uint32_t position, std::uint32_t count,
                std::uint32_t length)
{
#ifdef QUENOR_DEBUG
    if (!inside)
    {
        Log::errorLine("%s - position %u and count %u lie outside the text of %u bytes", operation, position,
                       count, length);
        std::fprintf(stderr, "%s - position %u and count %u lie outside the text of %u bytes\n", operation,
                     position, count, length);
        std::abort();
    }
#endif
}

// Clamps position and count to the text, checking the contract first.
void clampRange(const char* operation, std::uint32_t& position, std::uint32_t& count, std::uint32_t length)
{
    // Written with a subtraction because position + count could wrap in 32 bits. The first test
    // guards the second, since length - position is meaningful only when position is not past the
    // end.
    const bool inside = position <= length && count <= length - position;
    checkRange(inside, operation, position, count, length);
    // Position is settled before count, which depends on it. With a length of 8, position 3 and
    // count 10 become 3 and 5, while position 10 and count 5 become 8 and 0.
    if (position > length)
        position = length;
    if (count > length - position)
        count = length - position;
}

char lowerChar(char c)
{
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, and bytes of multi-byte UTF-8 characters are negative where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// UTF-16 copy made without the shared scratch buffer and conversion cache, so
// that any thread may ask a buffer for it.
char16_t* makeUtf16Copy(const char* text)
{
    // The first pass counts the decoded characters and the second stores them. Each decoded
    // character takes exactly one array element, so both loops must advance in the same way or the
    // copy would overrun the allocation.
    std::uint32_t units = 0;
    for (const char* p = text; *p != '\0'; ++units)
    {
        std::uint32_t used = 1;
        decodeUtf8Char(p, &used);
        p += used;
    }
    char16_t* copy = new char16_t[units + 1];
    std::uint32_t i = 0;
    for (const char* p = text; *p != '\0'; ++i)
    {
        std::uint32_t used = 1;
        copy[i] = toUtf16Unit(decodeUtf8Char(p, &used));
        p += used;
    }
    copy[units] = 0;
    return copy;
}

// Builds a heap buffer of length bytes whose text the caller fills in.
String::StringData* newBuffer(std::uint32_t length)
{
    // Header, text and terminator share one allocation, because data() finds the text directly
    // behind the header. Plain operator new is used so that release() can hand the block to plain
    // operator delete.
    void* memory = ::operator new(sizeof(String::StringData) + length + 1);
    // With a null text the constructor writes just the terminator. The caller must fill all length
    // bytes before the buffer is used, and owns the one reference it starts with.
    auto* data = new (memory) String::StringData(nullptr, length, false);
    return data;
}

// ---- Intern table ----------------------------------------------------------

// Keys are buffers compared by their text, bucketed by the cached hash.
struct InternKeyTraits
{
    static std::uint32_t hash(String::StringData* key)
    {
        // This uses the same function, bytes and cache field as getHashCaseSensitive(), so a hash
        // computed by either serves both. A relaxed store is enough because threads that race here
        // compute the same value.
        std::uint32_t h = key->hashCaseSensitive.load(std::memory_order_relaxed);
        if (h == String::StringData::NoHash)
        {
            h = hashBytes(key->data(), key->length);
            key->hashCaseSensitive.store(h, std::memory_order_relaxed);
        }
        return h;
    }
    static bool equal(String::StringData* a, String::StringData* b)
    {
        // Differing lengths settle the question without touching the text.
        return a->length == b->length && std::strcmp(a->data(), b->data()) == 0;
    }
};

struct InternTable
{
    static constexpr std::size_t TextBlockSize = 16376;

    // Key and value are the same buffer: a lookup goes in with some other buffer of equal text and
    // comes out with the permanent one.
    HashTable<String::StringData*, String::StringData*, InternKeyTraits> table;
    // Held by intern() from the lookup to the insertion; it covers both the table and the
    // allocator below.
    Mutex mutex;
    ChunkAllocator texts{TextBlockSize};
};

// Interned buffers live for the whole process, also while static Strings are
// destroyed at exit, so the table is never torn down.
InternTable& internTable()
{
    // A function-local static is initialized once even when several threads arrive together, and
    // on first use, so Strings interned during static initialization find the table ready.
    static InternTable* table = new InternTable;
    return *table;
}
} // namespace

// ---- Buffers ---------------------------------------------------------------

constinit String::EmptyBuffer String::smEmptyBuffer{{-1, 0, 0, gEmptyUtf16, true}, {0}};
constinit const String String::EmptyString;

// Both hashes start as NoHash and the UTF-16 copy as null, which mark them as not yet made; they
// are filled in on demand by the const accessors.
String::StringData::StringData(const char* text, std::uint32_t textLength, bool isInterned)
    : refCount(isInterned ? -1 : 1), length(textLength), hashCaseSensitive(NoHash),
      hashCaseInsensitive(NoHash), utf16(nullptr), interned(isInterned ? 1 : 0)
{
    if (text != nullptr)
        std::memcpy(data(), text, textLength);
    data()[textLength] = '\0';
}

void String::StringData::release()
{
    // Permanent buffers leave here. Interned ones come from the chunk allocator and the empty one
    // is static, so neither may reach the operator delete below.
    if (refCount == -1)
        return;
    if (--refCount == 0)
    {
        // The acquire load pairs with the exchange in utf16() that installed the copy. Deleting
        // null is harmless when no copy was ever requested.
        delete[] utf16.load(std::memory_order_acquire);
        this->~StringData();
        ::operator delete(this);
    }
}

namespace
{
String::StringData* copyText(const char* text, std::uint32_t length)
{
    String::StringData* data = newBuffer(length);
    std::memcpy(data->data(), text, length);
    return data;
}
} // namespace

// Delegating to String() first points mData at the shared empty buffer, so null and "" need no
// further work. The other converting constructors follow the same pattern.
String::String(const char* text) : String()
{
    if (!isEmpty(text))
        mData = copyText(text, checkedLength(std::strlen(text)));
}

String::String(const char* text, std::uint32_t count) : String()
{
    // Exactly count bytes are copied without looking for a terminator among them. A count of 0
    // must stay on the shared buffer, as isEmpty() relies on that.
    if (!isEmpty(text) && count != 0)
        mData = copyText(text, count);
}

String::String(const char16_t* text) : String()
{
    if (text == nullptr || *text == 0)
        return;
    char* converted = utf16ToNewUtf8(text);
    if (converted != nullptr && *converted != '\0')
        mData = copyText(converted, checkedLength(std::strlen(converted)));
    // The converted text is a separate heap array owned by this constructor, and copyText has
    // already duplicated it.
    delete[] converted;
}

String::String(const TextBuilder& builder) : String()
{
    if (builder.length() != 0)
        mData = copyText(builder.data(), builder.length());
}

String::String(String&& other) noexcept : mData(other.mData)
{
    // The reference moves over without any counting, and the source is left as a valid empty
    // String.
    other.mData = &smEmptyBuffer.header;
}

String& String::operator=(const String& other) noexcept
{
    // Taking the new reference before dropping the old one matters for self-assignment: with a
    // count of 1, releasing first would free the buffer about to be kept.
    other.mData->addRef();
    mData->release();
    mData = other.mData;
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    // Without this test a self-move would release the buffer and then go on pointing at it.
    if (this != &other)
    {
        mData->release();
        mData = other.mData;
        other.mData = &smEmptyBuffer.header;
    }
    return *this;
}

String& String::operator=(const char* text)
{
    if (text == c_str())
        return *this;
    // The argument is evaluated before adopt() releases the old buffer, so text may point into the
    // middle of this String's own text.
    adopt(isEmpty(text) ? &smEmptyBuffer.header : copyText(text, checkedLength(std::strlen(text))));
    return *this;
}

void String::adopt(StringData* data)
{
    // Takes over the caller's reference without adding one. The new buffer must be completely
    // built by now, since the release may free the text it was copied from.
    mData->release();
    mData = data;
}

bool String::isEmpty() const
{
    // A pointer comparison suffices because every path that could produce a zero-length text uses
    // the shared buffer instead. A new editing method has to keep this rule, or its empty results
    // would not count as empty.
    return mData == &smEmptyBuffer.header;
}

const char16_t* String::utf16() const
{
    char16_t* current = mData->utf16.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    // Built without a lock, so several threads may each make a copy; the exchange below lets one
    // of them win. The returned pointer belongs to the buffer and lasts as long as the buffer
    // does.
    char16_t* made = makeUtf16Copy(c_str());
    // On failure compare_exchange_strong writes the pointer it found into current, which is why
    // current can be returned after the redundant copy is deleted.
    if (mData->utf16.compare_exchange_strong(current, made, std::memory_order_acq_rel))
        return made;
    delete[] made; // another thread installed its copy first
    return current;
}

std::uint32_t String::getHashCaseSensitive() const
{
    std::uint32_t hash = mData->hashCaseSensitive.load(std::memory_order_relaxed);
    if (hash == StringData::NoHash)
    {
        // A text whose real hash equals NoHash is simply hashed again on each call; the result is
        // still right.
        hash = hashBytes(c_str(), length());
        mData->hashCaseSensitive.store(hash, std::memory_order_relaxed);
    }
    return hash;
}

std::uint32_t String::getHashCaseInsensitive() const
{
    std::uint32_t hash = mData->hashCaseInsensitive.load(std::memory_order_relaxed);
    if (hash != StringData::NoHash)
        return hash;

    char small[256] = {};
    // Texts up to 255 bytes are lowered on the stack and longer ones on the heap. No terminator is
    // written, as hashBytes is given the length.
    char* lowered = length() < sizeof(small) ? small : new char[length()];
    for (std::uint32_t i = 0; i < length(); ++i)
        lowered[i] = lowerChar(c_str()[i]);
    hash = hashBytes(lowered, length());
    if (lowered != small)
        delete[] lowered;
    mData->hashCaseInsensitive.store(hash, std::memory_order_relaxed);
    return hash;
}

String String::intern() const
{
    // The flag is set when a buffer is constructed and does not change afterwards, so it can be
    // read without the lock. The empty buffer carries it too, so empty Strings never enter the
    // table.
    if (isInterned())
        return *this;
    InternTable& intern = internTable();
    intern.mutex.lock(true);
    String result;
    // The lookup hashes this String's buffer through InternKeyTraits and leaves the hash cached
    // there.
    if (auto* node = intern.table.find(mData))
    {
        result = String(node->value);
    }
    else
    {
        // The block has the same layout as one from newBuffer but lives in the table's own
        // allocator, which is never torn down. The count of -1 keeps release() away from it.
        void* memory = intern.texts.alloc(sizeof(StringData) + length() + 1);
        auto* data = new (memory) StringData(c_str(), length(), true);
        data->hashCaseSensitive.store(getHashCaseSensitive(), std::memory_order_relaxed);
        // Lookup and insertion happen under one lock, so two threads cannot both add the same
        // text. operator== depends on this when it calls two different interned buffers unequal.
        intern.table.insertUnique(data, data);
        result = String(data);
    }
    intern.mutex.unlock();
    return result;
}

// ---- Comparison ------------------------------------------------------------

int String::compare(const char* text, std::uint32_t count, std::uint32_t mode) const
{
    if (text == nullptr)
        text = "";
    const char* mine = c_str();
    if (text == mine)
        return 0;

    if ((mode & Right) != 0)
    {
        // Both texts are advanced to their last n bytes. Comparing "texture.png" with "png" and a
        // count of 3 gives n = 3, so mine moves on by 8 and "png" meets "png".
        const std::uint32_t n = count < length() ? count : length();
        const std::size_t theirLength = std::strlen(text);
        mine += length() - n;
        // A shorter argument is compared whole rather than read before its start.
        text += theirLength >= n ? theirLength - n : 0;
    }

    if ((mode & NoCase) != 0)
    {
        std::uint32_t i = 0;
        // A count of 0 runs until a difference or the terminator. Testing one side for the
        // terminator is enough, because a shorter argument already differs at that index.
        for (; count == 0 || i < count; ++i)
        {
            if (lowerChar(mine[i]) != lowerChar(text[i]) || mine[i] == '\0')
                break;
        }
        // All count bytes matched; the bytes at index count are outside the comparison and must
        // not decide the result.
        if (count != 0 && i == count)
            return 0;
        // Subtracting as unsigned char places bytes from 0x80 upwards after ASCII, whatever the
        // signedness of char.
        return static_cast<unsigned char>(lowerChar(mine[i])) -
               static_cast<unsigned char>(lowerChar(text[i]));
    }
    // Counted comparisons stop at a terminator, so a short text is never read past.
    return count != 0 ? std::strncmp(mine, text, count) : std::strcmp(mine, text);
}

int String::compare(const String& other, std::uint32_t count, std::uint32_t mode) const
{
    if (mData == other.mData)
        return 0;
    return compare(other.c_str(), count, mode);
}

bool String::equalBytes(const String& a, const String& b)
{
    // Reads a.length() bytes from both texts, so the lengths must already be known to be equal, as
    // operator== ensures before calling.
    return std::memcmp(a.c_str(), b.c_str(), a.length()) == 0;
}

bool String::equal(const String& other, std::uint32_t mode) const
{
    if (mode == Case)
        return *this == other;
    if (mData == other.mData)
        return true;
    // Lower-casing works byte for byte and keeps the length, so texts of different lengths cannot
    // match without case either.
    if (length() != other.length())
        return false;
    // The hashes are used only if both are already cached; computing them here would cost more
    // than the comparison they might save.
    const std::uint32_t hashA = mData->hashCaseInsensitive.load(std::memory_order_relaxed);
    const std::uint32_t hashB = other.mData->hashCaseInsensitive.load(std::memory_order_relaxed);
    if (hashA != StringData::NoHash && hashB != StringData::NoHash && hashA != hashB)
        return false;
    // The length passed as count is not 0 here: two empty Strings share one buffer and were found
    // equal above.
    return compare(other.c_str(), length(), mode) == 0;
}

bool operator<(const String& a, const String& b)
{
    return compareNatural(a.c_str(), b.c_str(), false) < 0;
}

bool String::startsWith(const char* text) const
{
    return startsWithNoCase(c_str(), text);
}

bool String::endsWith(const char* text) const
{
    return endsWithNoCase(c_str(), text);
}

// ---- Searching -------------------------------------------------------------

std::uint32_t String::find(char c, std::uint32_t start, std::uint32_t mode) const
{
    const char* found = findChar(c_str(), c, start, mode);
    return found != nullptr ? static_cast<std::uint32_t>(found - c_str()) : NPos;
}

std::uint32_t String::find(const char* text, std::uint32_t start, std::uint32_t mode) const
{
    const char* found = findSubstring(c_str(), text, start, mode);
    return found != nullptr ? static_cast<std::uint32_t>(found - c_str()) : NPos;
}

std::uint32_t String::find(const String& text, std::uint32_t start, std::uint32_t mode) const
{
    return find(text.c_str(), start, mode);
}

// ---- Editing ---------------------------------------------------------------

String& String::insert(std::uint32_t position, const char* text, std::uint32_t count)
{
    if (count == 0 || text == nullptr)
        return *this;
    // An insertion has a position but no range, so a zero count lets clampRange check the position
    // alone. A position equal to the length is valid and appends.
    std::uint32_t none = 0;
    clampRange("String::insert", position, none, length());
    StringData* data = newBuffer(checkedLength(static_cast<std::uint64_t>(length()) + count));
    char* out = data->data();
    std::memcpy(out, c_str(), position);
    std::memcpy(out + position, text, count);
    std::memcpy(out + position + count, c_str() + position, length() - position);
    // The old buffer is released after the last copy, so text may lie inside this String.
    adopt(data);
    return *this;
}

String& String::insert(std::uint32_t position, const String& text)
{
    return insert(position, text.c_str(), text.length());
}

String& String::erase(std::uint32_t position, std::uint32_t count)
{
    if (count == 0)
        return *this;
    // Clamping here as well makes a debug message name erase; the second clamp inside replaceRange
    // then finds nothing to change.
    clampRange("String::erase", position, count, length());
    return replaceRange(position, count, "");
}

String& String::replaceRange(std::uint32_t position, std::uint32_t count, const char* text)
{
    if (text == nullptr)
        text = "";
    clampRange("String::replaceRange", position, count, length());
    const std::uint32_t textLength = checkedLength(std::strlen(text));
    // Replacing 4 bytes of a 10-byte text with 6 gives 10 - 4 + 6 = 12. Count was clamped to the
    // text, so the subtraction cannot go below zero.
    const std::uint32_t newLength = checkedLength(static_cast<std::uint64_t>(length()) - count + textLength);
    if (newLength == 0)
    {
        adopt(&smEmptyBuffer.header);
        return *this;
    }
    StringData* data = newBuffer(newLength);
    char* out = data->data();
    std::memcpy(out, c_str(), position);
    std::memcpy(out + position, text, textLength);
    std::memcpy(out + position + textLength, c_str() + position + count, length() - position - count);
    adopt(data);
    return *this;
}

String& String::replaceRange(std::uint32_t position, std::uint32_t count, const String& text)
{
    // Copy first: text may share this String's buffer.
    const String keep(text);
    return replaceRange(position, count, keep.c_str());
}

String& String::replace(char from, char to)
{
    // strchr would find the terminator when asked for '\0', so that case is excluded beforehand.
    const char* first = from != '\0' ? std::strchr(c_str(), from) : nullptr;
    if (first == nullptr || from == to)
        return *this;
    StringData* data = copyText(c_str(), length());
    // Starts at the first match, since the bytes before it are known not to contain from.
    for (char* p = data->data() + (first - c_str()); *p != '\0'; ++p)
    {
        if (*p == from)
            *p = to;
    }
    adopt(data);
    return *this;
}

namespace
{
// The first occurrence of needle (n > 0 bytes) in [p, end), or null.
const char* findBytes(const char* p, const char* end, const char* needle, std::size_t n)
{
    while (static_cast<std::size_t>(end - p) >= n)
    {
        // The scan covers just the starts that leave room for the whole needle: with 5 bytes left
        // and a needle of 3, the first 3 positions. The memcmp below therefore stays before end.
        p = static_cast<const char*>(std::memchr(p, needle[0], static_cast<std::size_t>(end - p) - n + 1));
        if (p == nullptr)
            return nullptr;
        if (std::memcmp(p + 1, needle + 1, n - 1) == 0)
            return p;
        // Moves on by one byte, not by n, so a match overlapping a failed candidate is found, such
        // as "ab" in "aab".
        ++p;
    }
    return nullptr;
}
} // namespace

String& String::replace(const String& from, const String& to)
{
    if (from.isEmpty() || isEmpty())
        return *this;
    const char* const begin = c_str();
    const char* const end = begin + length();
    const char* const needle = from.c_str();
    const std::size_t fromLength = from.length();

    // The first matches are remembered so that building the result need not
    // search again; texts with more matches search again past the last one.
    constexpr std::uint32_t Remembered = 64;
    const char* matches[Remembered];
    std::uint32_t occurrences = 0;
    // Resuming fromLength bytes after a match keeps matches from overlapping: "aa" occurs twice in
    // "aaaa", not three times.
    for (const char* p = findBytes(begin, end, needle, fromLength); p != nullptr;
         p = findBytes(p + fromLength, end, needle, fromLength))
    {
        if (occurrences < Remembered)
            matches[occurrences] = p;
        ++occurrences;
    }
    if (occurrences == 0)
        return *this;

    // The difference may be negative; added to the unsigned length it wraps modulo 2^64 to the
    // right total. Removing one "XX" from "aXXb" gives 4 + 1 * (0 - 2) = 2.
    const std::uint64_t newLength =
        static_cast<std::uint64_t>(length()) +
        static_cast<std::int64_t>(occurrences) * (static_cast<std::int64_t>(to.length()) - from.length());
    if (newLength == 0)
    {
        adopt(&smEmptyBuffer.header);
        return *this;
    }
    StringData* data = newBuffer(checkedLength(newLength));
    char* out = data->data();
    const char* in = begin;
    for (std::uint32_t i = 0; i < occurrences; ++i)
    {
        // Past the remembered matches the search resumes at in, just behind the previous match.
        // That repeats the steps of the counting loop, so it finds the same positions and cannot
        // return null here.
        const char* match = i < Remembered ? matches[i] : findBytes(in, end, needle, fromLength);
        std::memcpy(out, in, match - in);
        out += match - in;
        std::memcpy(out, to.c_str(), to.length());
        out += to.length();
        in = match + fromLength;
    }
    std::memcpy(out, in, end - in);
    // Either argument may be this very String, so its buffer must survive until the tail has been
    // copied.
    adopt(data);
    return *this;
}

String String::substr(std::uint32_t position, std::uint32_t count) const
{
    if (count == NPos)
    {
        // NPos is turned into a real count first, because clampRange would take it for a range
        // outside the text. For "hello" and position 3 the count becomes 2, giving "lo".
        checkRange(position <= length(), "String::substr", position, count, length());
        count = position <= length() ? length() - position : 0;
    }
    clampRange("String::substr", position, count, length());
    if (count == 0)
        return String();
    // The whole text is wanted, so the result shares this buffer instead of copying it.
    if (position == 0 && count == length())
        return *this;
    return String(copyText(c_str() + position, count));
}

String String::trim() const
{
    const char* begin = c_str();
    const char* end = begin + length();
    while (begin < end && isWhiteSpace(*begin))
        ++begin;
    // For a text of nothing but white space the first loop has already reached end, and the end >
    // begin test keeps this one from stepping back past it.
    while (end > begin && isWhiteSpace(end[-1]))
        --end;
    if (begin == c_str() && end == c_str() + length())
        return *this;
    if (begin == end)
        return String();
    return String(copyText(begin, static_cast<std::uint32_t>(end - begin)));
}

void String::split(const char* separator, Vector<String>& out) const
{
    if (isEmpty())
        return;
    const std::size_t separatorLength = separator != nullptr ? std::strlen(separator) : 0;
    const char* pieceStart = c_str();
    // With a null or empty separator the loop is skipped and the whole text becomes a single
    // piece. Otherwise "a,,b," split at "," gives "a", "" and "b": inner empty pieces stay, the
    // last is dropped.
    if (separatorLength != 0)
    {
        for (const char* p = pieceStart; *p != '\0';)
        {
            // A mismatch moves on by one byte, so an occurrence that overlaps
            // a partial match is still found.
            if (std::strncmp(p, separator, separatorLength) == 0)
            {
                out.push_back(String(pieceStart, static_cast<std::uint32_t>(p - pieceStart)));
                p += separatorLength;
                pieceStart = p;
            }
            else
                ++p;
        }
    }
    if (*pieceStart != '\0')
        out.push_back(String(pieceStart));
}

String String::toLower() const
{
    if (isEmpty())
        return String();
    // The change is made in a private copy, because other Strings may share this buffer and its
    // cached hashes describe the unchanged text.
    StringData* data = copyText(c_str(), length());
    toLowerInPlace(data->data());
    return String(data);
}

String String::toUpper() const
{
    if (isEmpty())
        return String();
    StringData* data = copyText(c_str(), length());
    toUpperInPlace(data->data());
    return String(data);
}

namespace
{
String::StringData* joinTexts(const char* a, std::uint32_t aLength, const char* b, std::uint32_t bLength)
{
    // The sum is formed in 64 bits so that checkedLength sees its true size. Both inputs are only
    // read, which lets += join a String with itself before adopt() drops the old buffer.
    String::StringData* data = newBuffer(checkedLength(static_cast<std::uint64_t>(aLength) + bLength));
    std::memcpy(data->data(), a, aLength);
    std::memcpy(data->data() + aLength, b, bLength);
    return data;
}
} // namespace

String& String::operator+=(const char* text)
{
    if (isEmpty(text))
        return *this;
    adopt(joinTexts(c_str(), length(), text, checkedLength(std::strlen(text))));
    return *this;
}

String& String::operator+=(const String& text)
{
    if (text.isEmpty())
        return *this;
    adopt(joinTexts(c_str(), length(), text.c_str(), text.length()));
    return *this;
}

String& String::operator+=(char c)
{
    adopt(joinTexts(c_str(), length(), &c, 1));
    return *this;
}

String operator+(const String& a, const String& b)
{
    // When one side is empty the other is returned as a String sharing its buffer, with no new
    // text built. This also keeps two empty operands on the shared empty buffer.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return String(joinTexts(a.c_str(), a.length(), b.c_str(), b.length()));
}

String operator+(const String& a, const char* b)
{
    if (String::isEmpty(b))
        return a;
    if (a.isEmpty())
        return String(b);
    return String(joinTexts(a.c_str(), a.length(), b, checkedLength(std::strlen(b))));
}

String operator+(const char* a, const String& b)
{
    if (String::isEmpty(a))
        return b;
    if (b.isEmpty())
        return String(a);
    return String(joinTexts(a, checkedLength(std::strlen(a)), b.c_str(), b.length()));
}

String operator+(const String& a, char c)
{
    return String(joinTexts(a.c_str(), a.length(), &c, 1));
}

// ---- Formatting ------------------------------------------------------------

String String::format(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    String result = formatV(format, args);
    va_end(args);
    return result;
}

String String::formatV(const char* format, std::va_list args)
{
    TextBuilder builder;
    builder.appendFormatV(format, args);
    return String(builder);
}

String String::fromBool(bool value)
{
    static const String trueText("true");
    static const String falseText("false");
    return value ? trueText : falseText;
}

String String::splitTrailingNumber(const String& name, std::int32_t& number)
{
    if (name.isEmpty())
        return EmptyString;
    const char* text = name.c_str();
    // Trailing white space is skipped to find the digits, but a name without a number is returned
    // unchanged, with that white space still in place.
    std::uint32_t end = name.length();
    while (end > 0 && isWhiteSpace(text[end - 1]))
        --end;
    if (end == 0 || !isDigit(text[end - 1]))
        return name;

    // Steps back to the first digit of the run, so [digits, end) holds exactly the number. For
    // "Box -12" digits is 5 and end is 7.
    std::uint32_t digits = end - 1;
    while (digits > 0 && isDigit(text[digits - 1]))
        --digits;

    // Saturates rather than overflowing on an absurdly long run of digits.
    std::int64_t value = 0;
    for (std::uint32_t i = digits; i < end; ++i)
    {
        value = value * 10 + (text[i] - '0');
        // The cap is one above the int32 maximum, 2147483648, so that its negation still reaches
        // the int32 minimum. Capping after every digit keeps the next multiplication far inside 64
        // bits.
        if (value > std::numeric_limits<std::int32_t>::max())
            value = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    }

    std::uint32_t cut = digits;
    if (digits > 0 && text[digits - 1] == '-')
    {
        // The sign is cut off along with the digits: "Box -12" stores -12, cut becomes 4, and the
        // loop below drops the space to return "Box".
        cut = digits - 1;
        number = static_cast<std::int32_t>(-value);
    }
    else
    {
        // A positive result gives up the extra one from the cap and ends at 2147483647.
        number = static_cast<std::int32_t>(value > std::numeric_limits<std::int32_t>::max()
                                               ? std::numeric_limits<std::int32_t>::max()
                                               : value);
    }

    while (cut > 0 && isWhiteSpace(text[cut - 1]))
        --cut;
    // Nothing but the number was there, as in "42": the number is stored and the remaining name is
    // empty.
    if (cut == 0)
        return EmptyString;
    return name.substr(0, cut);
}
