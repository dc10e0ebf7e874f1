// Growable printf-style text. Most texts fit the 2,048-byte inline buffer and
// cost no heap allocation; longer ones move to a heap buffer that starts at
// 4,096 bytes and doubles. The text is always zero-terminated.
#pragma once

#include <cstdarg>
#include <cstdint>

class TextBuilder
{
public:
    static constexpr std::uint32_t InlineSize = 2048;
    static constexpr std::uint32_t FirstHeapSize = 4096;
    /// Longest text a builder holds; appends beyond it are refused with an error line.
    static constexpr std::uint32_t MaxLength = 0x3FFFFFFF;

    TextBuilder();
    /// Formats at once.
    explicit TextBuilder(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ~TextBuilder();
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    /// Appends length bytes of text; returns the new length.
    std::uint32_t append(const char* text, std::uint32_t length);
    /// Appends printf-formatted text; returns the new length. A format the C
    /// library cannot render leaves the text unchanged.
    std::uint32_t appendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::uint32_t appendFormatV(const char* format, std::va_list args) __attribute__((format(printf, 2, 0)));
    /// Empties the text (keeping any heap buffer) and formats into it.
    void setFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void setFormatV(const char* format, std::va_list args) __attribute__((format(printf, 2, 0)));

    const char* data() const { return mHeap != nullptr ? mHeap : mInline; }
    std::uint32_t length() const { return mLength; }
    /// Copies the text and its terminator (length() + 1 bytes) into buffer.
    void copy(char* buffer) const;

private:
    char* buffer() { return mHeap != nullptr ? mHeap : mInline; }
    // Logs and refuses a text longer than MaxLength.
    static bool fitsLimit(std::uint64_t newLength);
    // Makes room for a text of newLength bytes plus the terminator.
    bool reserve(std::uint32_t newLength);

    char mInline[InlineSize];
    char* mHeap = nullptr;
    std::uint32_t mCapacity = 0;
    std::uint32_t mLength = 0;
};
