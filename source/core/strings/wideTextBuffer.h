// An editable UTF-16 text (the form text-editing controls work in) with a
// UTF-8 copy rebuilt on demand. Indices and counts are in UTF-16 units; the
// unit array always ends with one zero unit. Main thread only (conversions
// use the frame scratch buffer).
#pragma once

#include <cstdint>

#include "core/util/tVector.h"

class WideTextBuffer
{
public:
    /// Units getCopy writes.
    static constexpr std::uint32_t CopySize = 1024;

    WideTextBuffer();
    WideTextBuffer(const WideTextBuffer& other);
    explicit WideTextBuffer(const char* utf8);
    explicit WideTextBuffer(const char16_t* utf16);
    WideTextBuffer& operator=(const WideTextBuffer& other);

    void set(const WideTextBuffer& other);
    /// An empty or unconvertible text gives the empty buffer.
    void set(const char* utf8);
    void set(const char16_t* utf16);

    void append(const WideTextBuffer& other);
    void append(const char* utf8);
    void append(const char16_t* utf16);
    void append(const char16_t* units, std::uint32_t count);

    /// Before index when it lies before the terminator, else appended.
    void insert(std::uint32_t index, const WideTextBuffer& other);
    void insert(std::uint32_t index, const char* utf8);
    void insert(std::uint32_t index, const char16_t* utf16);
    void insert(std::uint32_t index, const char16_t* units, std::uint32_t count);

    /// Removes count units at start (clamped to the text; the terminator stays).
    void cut(std::uint32_t start, std::uint32_t count);
    /// count units from start (clamped); empty when start is at or past the end.
    WideTextBuffer substring(std::uint32_t start, std::uint32_t count) const;
    /// The same substring as a new UTF-8 text (free with delete[]).
    [[nodiscard]] char* createSubstring8(std::uint32_t start, std::uint32_t count) const;

    /// The unit at index; 0 at or past the end.
    char16_t getChar(std::uint32_t index) const;
    /// The text as UTF-8 in buffer (size bytes); bytes written.
    std::uint32_t getCopy8(char* buffer, std::uint32_t size) const;
    /// The text as a new UTF-8 text (free with delete[]).
    [[nodiscard]] char* createCopy8() const;
    /// Up to CopySize units into buffer (CopySize units); its last unit is zeroed.
    void getCopy(char16_t* buffer) const;
    /// The UTF-8 copy, rebuilt when the text changed since the last call.
    const char* getPtr8();
    const char16_t* getPtr() const { return mUnits.address(); }

    /// Units without the terminator.
    std::uint32_t length() const { return mUnits.size() - 1; }

private:
    void clear();
    // Converts utf8 and calls use(units, count) with the result.
    template <class Use>
    static void withUnits(const char* utf8, Use use);

    Vector<char16_t> mUnits;
    Vector<char> mUtf8;
    bool mDirty = true;
};
