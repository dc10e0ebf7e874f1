// String: the engine's text value. An immutable, reference-counted byte string
// (UTF-8 by convention) whose copies share one heap buffer; editing builds a
// new buffer and releases the old one. The buffer caches its hashes and a
// UTF-16 copy, and interning makes equal texts share one permanent buffer.
//
// Threads: a String and its copies are used by one thread at a time (the
// reference count is a plain integer). utf16() and intern() are safe to call
// from several threads on shared buffers. Construction from UTF-16 converts
// through the shared scratch buffer and is for the main thread only.
//
// Positions and counts given to the editing operations must lie within the
// text. Debug builds stop at a call that breaks this; release builds clamp to
// the text.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "core/util/tDictionary.h"
#include "core/util/tVector.h"

class TextBuilder;

class String
{
public:
    /// The result of a search that found nothing.
    static constexpr std::uint32_t NPos = 0xFFFFFFFF;

    /// Mode bits of compare, equal and find.
    enum Mode : std::uint32_t
    {
        Case = 0,
        /// Ignore case (the standard library's lower-casing).
        NoCase = 1,
        /// compare: only the trailing bytes. find: search backwards.
        Right = 2,
    };

    /// The heap block of a String: this header, then the text and a zero
    /// byte. Permanent buffers (the empty one, interned ones) have a
    /// reference count of -1 and are never counted or freed.
    struct StringData
    {
        static constexpr std::uint32_t NoHash = 0xFFFFFFFF;

        std::int32_t refCount;
        std::uint32_t length;
        std::atomic<std::uint32_t> hashCaseSensitive;
        std::atomic<std::uint32_t> hashCaseInsensitive;
        std::atomic<char16_t*> utf16;
        std::uint8_t interned;

        constexpr StringData(std::int32_t count, std::uint32_t textLength, std::uint32_t hash, char16_t* wide,
                             bool isInterned)
            : refCount(count), length(textLength), hashCaseSensitive(hash), hashCaseInsensitive(hash),
              utf16(wide), interned(isInterned ? 1 : 0)
        {
        }
        /// A fresh buffer for text (length bytes): reference count 1, or -1
        /// when interned; the text is copied and terminated.
        StringData(const char* text, std::uint32_t textLength, bool isInterned);

        char* data() { return reinterpret_cast<char*>(this + 1); }
        const char* data() const { return reinterpret_cast<const char*>(this + 1); }
        void addRef()
        {
            if (refCount != -1)
                ++refCount;
        }
        /// Lowers the count and frees the buffer (and its UTF-16 copy) at 0.
        void release();
    };

    /// A process-wide String holding the empty buffer.
    static const String EmptyString;

    constexpr String() noexcept;
    String(const char* text);
    /// The first count bytes of text (which must hold that many).
    String(const char* text, std::uint32_t count);
    /// Converted from UTF-16.
    String(const char16_t* text);
    String(const TextBuilder& builder);
    String(const String& other) noexcept : mData(other.mData) { mData->addRef(); }
    String(String&& other) noexcept;
    // The shared empty text is never released, and saying so here spares the
    // common empty case the call.
    ~String()
    {
        if (mData != &smEmptyBuffer.header)
            mData->release();
    }

    String& operator=(const String& other) noexcept;
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    const char* c_str() const { return mData->data(); }
    std::uint32_t length() const { return mData->length; }
    /// Length plus the terminator.
    std::uint32_t size() const { return mData->length + 1; }
    bool isEmpty() const;
    static bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

    /// The zero-terminated UTF-16 copy, made on first use and kept with the buffer.
    const char16_t* utf16() const;
    std::uint32_t getHashCaseSensitive() const;
    std::uint32_t getHashCaseInsensitive() const;

    bool isInterned() const { return mData->interned != 0; }
    /// The String sharing the one permanent buffer of this text (case-sensitive).
    String intern() const;

    /// Negative, zero or positive. count 0 compares whole texts, otherwise at
    /// most count bytes; see Mode for the bits.
    int compare(const char* text, std::uint32_t count = 0, std::uint32_t mode = Case) const;
    int compare(const String& other, std::uint32_t count = 0, std::uint32_t mode = Case) const;
    /// Mode 0 is operator==; NoCase compares without case.
    bool equal(const String& other, std::uint32_t mode = Case) const;
    /// Shared buffers, the interned flags, the lengths and the cached hashes
    /// decide most comparisons without reading the text.
    friend bool operator==(const String& a, const String& b)
    {
        if (a.mData == b.mData)
            return true;
        // Two interned buffers never hold the same text.
        if ((a.mData->interned & b.mData->interned) != 0 || a.mData->length != b.mData->length)
            return false;
        const std::uint32_t hashA = a.mData->hashCaseSensitive.load(std::memory_order_relaxed);
        const std::uint32_t hashB = b.mData->hashCaseSensitive.load(std::memory_order_relaxed);
        if (hashA != hashB && hashA != StringData::NoHash && hashB != StringData::NoHash)
            return false;
        return equalBytes(a, b);
    }
    friend bool operator!=(const String& a, const String& b) { return !(a == b); }
    /// Natural order (digit runs as numbers), case-sensitive.
    friend bool operator<(const String& a, const String& b);

    /// Prefix and suffix tests without case.
    bool startsWith(const char* text) const;
    bool endsWith(const char* text) const;

    /// Byte index of the match or NPos. Right searches backwards from
    /// start - 1 (from the last byte when start is 0).
    std::uint32_t find(char c, std::uint32_t start = 0, std::uint32_t mode = Case) const;
    std::uint32_t find(const char* text, std::uint32_t start = 0, std::uint32_t mode = Case) const;
    std::uint32_t find(const String& text, std::uint32_t start = 0, std::uint32_t mode = Case) const;

    String& insert(std::uint32_t position, const char* text, std::uint32_t count);
    String& insert(std::uint32_t position, const String& text);
    String& erase(std::uint32_t position, std::uint32_t count);
    String& replaceRange(std::uint32_t position, std::uint32_t count, const char* text);
    String& replaceRange(std::uint32_t position, std::uint32_t count, const String& text);
    /// Every occurrence of from becomes to; a String without one keeps its buffer.
    String& replace(char from, char to);
    /// Every non-overlapping occurrence (left to right), built in one allocation.
    String& replace(const String& from, const String& to);

    /// count NPos runs to the end.
    String substr(std::uint32_t position, std::uint32_t count = NPos) const;
    /// Without leading and trailing white space; the same buffer when there is none.
    String trim() const;
    /// Appends the pieces between occurrences of separator to out; an empty
    /// last piece is left out, an empty String gives nothing.
    void split(const char* separator, Vector<String>& out) const;
    String toLower() const;
    String toUpper() const;

    String& operator+=(const char* text);
    String& operator+=(const String& text);
    String& operator+=(char c);
    friend String operator+(const String& a, const String& b);
    friend String operator+(const String& a, const char* b);
    friend String operator+(const char* a, const String& b);
    friend String operator+(const String& a, char c);

    static String format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static String formatV(const char* format, std::va_list args) __attribute__((format(printf, 1, 0)));
    /// One of two process-wide Strings, "true" and "false".
    static String fromBool(bool value);
    /// name without a trailing decimal number (an optional '-' and white
    /// space before it go with it); the number is stored only when found.
    static String splitTrailingNumber(const String& name, std::int32_t& number);

private:
    struct EmptyBuffer
    {
        StringData header;
        char text[1];
    };
    static EmptyBuffer smEmptyBuffer;

    explicit String(StringData* data) noexcept : mData(data) {}
    static bool equalBytes(const String& a, const String& b);
    // Replaces the buffer with a new one, releasing the old.
    void adopt(StringData* data);

    StringData* mData;
};

constexpr String::String() noexcept : mData(&smEmptyBuffer.header) {}

/// String keys hash with the case-sensitive hash cached in the buffer.
template <>
struct HashKeyTraits<String>
{
    static std::uint32_t hash(const String& key) { return key.getHashCaseSensitive(); }
    static bool equal(const String& a, const String& b) { return a == b; }
};

/// For tables whose String keys ignore case.
struct StringNoCaseKeyTraits
{
    static std::uint32_t hash(const String& key) { return key.getHashCaseInsensitive(); }
    static bool equal(const String& a, const String& b) { return a.equal(b, String::NoCase); }
};
