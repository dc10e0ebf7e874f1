// The script value cell: a text (owned, referenced or on the string stack), a
// float, an int, or native storage of a console type; and the references to
// cells that script calls take.
//
// Contract: a cell's numeric readings are those of its text, read once and
// kept. Failures are neutral results (the empty text, 0). Main thread only;
// no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/strings/stringTable.h"

struct EnumTable;

/// One script value: a text (owned, referenced or on the string stack), a
/// float, an int, or native storage of a console type (kind = the type id).
class ScriptValue
{
public:
    enum Kind : std::int32_t
    {
        KindText = -1,
        KindReferencedText = -2,
        KindStringStack = -3,
        KindFloat = -4,
        KindInt = -5,
    };

    /// Texts of at least this many characters carry no numeric readings.
    static constexpr std::uint32_t MaxCachedTextLength = 256;
    /// The length of a string-stack text made without one.
    static constexpr std::uint32_t kUnmeasured = 0xFFFFFFFFu;

    /// Every call's parameters are made anew: inline.
    ScriptValue() : mText(const_cast<char*>(StringTable::get().getEmptyName().c_str())) {}
    /// Inline: most cells own nothing, and every closing call frame destroys its parameters.
    ~ScriptValue()
    {
        if (mBufferSize != 0)
            freeOwnedText();
    }
    ScriptValue(const ScriptValue&) = delete;
    ScriptValue& operator=(const ScriptValue&) = delete;

    /// Stores an owned copy (null means empty); a typed cell parses it into its storage.
    void setText(const char* text);
    /// As setText for a text whose length the caller knows.
    void setText(const char* text, std::size_t length);
    /// As setText for a text whose readings the caller passes, equal to
    /// what reading the text would give (a typed cell parses the text).
    void setTextWithReadings(const char* text, std::size_t length, float floatReading, std::uint32_t intReading)
    {
        setText(text, length);
        if (!isTyped() && length < MaxCachedTextLength)
            mCache = Readings{intReading, floatReading};
    }
    /// Appends the separator (none when 0) and text (length bytes, not the
    /// cell's own) to a text cell's text, as setText of the joined text
    /// would leave it, in the cell's own buffer: the buffer grows by half
    /// again at least, so appending to one text over and over costs what
    /// the appended characters cost. False, with nothing done, for a
    /// number, string-stack or typed cell.
    bool appendText(char separator, const char* text, std::size_t length);
    /// Refers to the caller's text without copying; the caller keeps it alive.
    /// Every call names its function this way, and most arguments and
    /// returns are string-stack texts: a cell that owns nothing takes them
    /// inline.
    [[gnu::always_inline]] void setInternedText(const char* text)
    {
        if (mKind < 0 && mBufferSize == 0 && text && *text)
        {
            mKind = KindReferencedText;
            mText = const_cast<char*>(text);
            markUnread();
        }
        else
            setInternedTextSlow(text);
    }
    /// As setInternedText for a text whose readings the caller passes,
    /// equal to what reading the text would give.
    [[gnu::always_inline]] void setInternedNumberText(const char* text, float floatReading,
                                                      std::uint32_t intReading)
    {
        if (mKind < 0 && mBufferSize == 0 && text && *text)
        {
            mCache = Readings{intReading, floatReading};
            mKind = KindReferencedText;
            mText = const_cast<char*>(text);
        }
        else
            setInternedTextSlow(text);
    }
    /// Refers to the text at an offset of the script string stack, with the
    /// length the stack kept for it when the caller gives one (a return
    /// gives its current text's getLength): what stores the text need not
    /// measure it. A text written in place after the stack emptied it does
    /// not end at that length, and is measured.
    [[gnu::always_inline]] void setStringStackText(std::uint32_t offset, std::uint32_t length = kUnmeasured)
    {
        if (mKind < 0 && mBufferSize == 0)
        {
            mKind = KindStringStack;
            mStackText = StackText{offset, length};
            markUnread();
        }
        else
            setStringStackTextSlow(offset);
    }
    /// As setStringStackText for a text the caller printed from a number and
    /// whose readings it passes, equal to what reading the text would give.
    [[gnu::always_inline]] void setStringStackNumberText(std::uint32_t offset, float floatReading,
                                                         std::uint32_t intReading)
    {
        if (mKind < 0 && mBufferSize == 0)
        {
            mCache.floatReading = floatReading;
            mCache.intReading = intReading;
            mKind = KindStringStack;
            mStackText = StackText{offset, kUnmeasured};
        }
        else
            setStringStackNumberTextSlow(offset, floatReading, intReading);
    }
    /// Inline for the common cell that owns no buffer; the rest goes out of
    /// line. Forced inline: the interpreter's body exceeds the compiler's
    /// inlining budget, and these run on every numeric store.
    [[gnu::always_inline]] void setInt(std::uint32_t value)
    {
        storeInt(mKind < 0 && mBufferSize == 0, value);
    }
    [[gnu::always_inline]] void setFloat(float value) { storeFloat(mKind < 0 && mBufferSize == 0, value); }
    /// The number of an int or float cell (number.getKind() is KindInt or
    /// KindFloat), taken with the readings it already has: the same as
    /// setInt(number.getInt()) or setFloat(number.getFloat()) without reading
    /// or converting again. Every numeric argument a call binds comes this way.
    [[gnu::always_inline]] void setNumberFrom(const ScriptValue& number)
    {
        if (mKind < 0 && mBufferSize == 0)
        {
            mCache.floatReading = number.mCache.floatReading;
            mCache.intReading = number.mCache.intReading;
            mKind = number.mKind;
        }
        else if (number.mKind == KindInt)
            setIntSlow(number.mCache.intReading);
        else
            setFloatSlow(number.mCache.floatReading);
    }
    /// A cell just made (an empty text owning nothing) takes an argument's number, or its string-stack text
    /// by its place (which stays put while a parameter lasts), with what is known of its length and
    /// readings, without testing its own state. False, with nothing done, for a text of another kind.
    [[gnu::always_inline]] bool takeArgument(const ScriptValue& argument)
    {
        if (argument.mKind == KindInt || argument.mKind == KindFloat)
        {
            mKind = argument.mKind;
            mCache = argument.mCache;
            return true;
        }
        if (argument.mKind != KindStringStack)
            return false;
        mKind = KindStringStack;
        mStackText = argument.mStackText;
        mCache = argument.mCache;
        return true;
    }
    /// Stored as a float of the same number, as scripts expect of signed values.
    void setSignedInt(std::int32_t value) { setFloat(static_cast<float>(value)); }
    /// As setInt and setFloat, keeping the small buffer a number's text was
    /// printed into for the next one's: the value stack's cells take one
    /// number after another (results read as texts by engine code), and
    /// printing each then allocates nothing.
    [[gnu::always_inline]] void setIntKeepingNumberBuffer(std::uint32_t value)
    {
        storeInt(mKind < 0 && (mBufferSize == 0 || holdsNumberBuffer()), value);
    }
    [[gnu::always_inline]] void setFloatKeepingNumberBuffer(float value)
    {
        storeFloat(mKind < 0 && (mBufferSize == 0 || holdsNumberBuffer()), value);
    }

    /// The value as text; for numbers a text kept in the cell's own buffer.
    /// A text cell's, the most read, is given without a call.
    const char* getText()
    {
        if (mKind == KindText || mKind == KindReferencedText)
            return mText;
        return getTextOfOtherKind();
    }
    std::uint32_t getInt()
    {
        if (isTyped())
            return getTypedInt();
        if (readingsPending())
            readNumbers();
        return mCache.intReading;
    }
    /// getInt of a cell known to be of KindInt, whose reading is always current.
    std::uint32_t getIntOfIntCell() const { return mCache.intReading; }
    /// getText of a cell known to be of KindText or KindReferencedText.
    const char* getTextOfTextCell() const { return mText; }
    std::int32_t getSignedInt();
    float getFloat()
    {
        if (isTyped())
            return getTypedFloat();
        if (readingsPending())
            readNumbers();
        return mCache.floatReading;
    }
    /// getFloat of a cell known not to be typed, always inline: a loop's
    /// bound is read so on every turn.
    [[gnu::always_inline]] float getUntypedFloat()
    {
        if (readingsPending())
            readNumbers();
        return mCache.floatReading;
    }
    bool getBool();
    /// The string-stack offset of a kind -3 cell, else -1. Every argument
    /// and object selection of a text on the string stack asks: inline.
    std::int32_t getStackStringOffset() const
    {
        return mKind == KindStringStack ? static_cast<std::int32_t>(mStackText.offset) : -1;
    }
    /// The length a kind -3 cell was made with (setStringStackText), else kUnmeasured.
    std::uint32_t getStackTextLength() const
    {
        return mKind == KindStringStack ? mStackText.length : kUnmeasured;
    }
    /// strlen of a kind -3 cell's text, given its getStackTextLength.
    [[gnu::always_inline]] static std::size_t textLengthOf(const char* text, std::uint32_t kept)
    {
        return kept != kUnmeasured && text[kept] == '\0' ? kept : std::strlen(text);
    }

    /// Turns the cell into a view of native storage of a console type.
    void bindTyped(std::int32_t typeId, void* storage, const EnumTable* table);
    /// Back to an empty text cell, freeing owned storage.
    void clear();

    std::int32_t getKind() const { return mKind; }
    /// True when getInt and getFloat answer without reading the text.
    bool readingsKnown() const { return !readingsPending(); }
    bool isTyped() const { return mKind >= 0; }
    /// Bytes of the owned text buffer, 0 when the text is not owned.
    std::uint32_t getBufferSize() const { return mBufferSize; }

    /// The integer reading of a float: truncated toward zero, 0 beyond the
    /// int range, where the truncation is undefined. Every float stored
    /// takes it: a negative number and a positive one both truncate to the
    /// low 32 bits of the same 64-bit integer, so the sign costs no branch
    /// (a store's sign follows its data and is not predicted).
    [[gnu::always_inline]] static std::uint32_t intReadingOf(float value)
    {
        const bool inRange = value >= -2147483648.0f && value < 4294967296.0f;
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(inRange ? value : 0.0f));
    }

private:
    /// getText of a cell that is not a text cell.
    const char* getTextOfOtherKind();
    /// Most bytes an owned text takes: its size is kept in 32 bits.
    static constexpr std::uint64_t kMaxOwnedText = 0xFFFFFFF0u;
    /// Most bytes formatNumberText takes for a number's text.
    static constexpr std::uint32_t kNumberBufferSize = 32;
    /// True for an int or float cell whose owned buffer holds its printed text.
    bool holdsNumberBuffer() const
    {
        return (mKind == KindInt || mKind == KindFloat) && mBufferSize != 0 &&
               mBufferSize <= kNumberBufferSize;
    }
    /// The number stored in place when inPlace (the cell keeps what it
    /// owns), else by the slow setter, which frees it.
    [[gnu::always_inline]] void storeInt(bool inPlace, std::uint32_t value)
    {
        if (inPlace)
        {
            mCache.intReading = value;
            mCache.floatReading = static_cast<float>(value);
            mKind = KindInt;
        }
        else
            setIntSlow(value);
    }
    [[gnu::always_inline]] void storeFloat(bool inPlace, float value)
    {
        if (inPlace)
        {
            mCache.floatReading = value;
            mCache.intReading = intReadingOf(value);
            mKind = KindFloat;
        }
        else
            setFloatSlow(value);
    }
    void setIntSlow(std::uint32_t value);
    void setFloatSlow(float value);
    void setInternedTextSlow(const char* text);
    void setStringStackTextSlow(std::uint32_t offset);
    void setStringStackNumberTextSlow(std::uint32_t offset, float floatReading, std::uint32_t intReading);
    std::uint32_t getTypedInt();
    float getTypedFloat();
    void freeOwnedText();
    /// Reads the numbers of the text the cell holds into the caches.
    void readNumbers();
    /// Copies the number text of length characters into the cell's buffer.
    const char* formatNumberText(const char* text, std::size_t length);

    /// The numeric readings of a text or number cell.
    struct Readings
    {
        std::uint32_t intReading;
        float floatReading;
    };

    // Texts are read as numbers on first use only: most stored texts (names,
    // object ids, returned texts) are never read as numbers at all. A text
    // cell whose readings wait holds this float reading, a signalling NaN:
    // reading a text, converting a number and arithmetic all give quiet
    // ones, so no reading a text cell takes is this. (A caller passing it as
    // a text's reading only has the text read again: every NaN prints "nan".)
    static constexpr std::uint32_t kUnreadBits = 0x7F800001u;
    [[gnu::always_inline]] void markUnread()
    {
        mCache.intReading = 0;
        std::memcpy(&mCache.floatReading, &kUnreadBits, sizeof(kUnreadBits));
    }
    [[gnu::always_inline]] bool readingsPending() const
    {
        std::uint32_t bits;
        std::memcpy(&bits, &mCache.floatReading, sizeof(bits));
        // Text kinds only (KindText, KindReferencedText, KindStringStack).
        return static_cast<std::uint32_t>(mKind - KindStringStack) < 3u && bits == kUnreadBits;
    }

    // Ordered so that a cell fills 24 bytes: array elements are made by the
    // million, each a variable holding one cell.
    std::int32_t mKind = KindText;
    std::uint32_t mBufferSize = 0;
    /// A string-stack text: its offset, and its length when it was given.
    struct StackText
    {
        std::uint32_t offset;
        std::uint32_t length;
    };
    union
    {
        char* mText;
        StackText mStackText;
        void* mData;
    };
    // A typed cell reads its storage, never the readings: it keeps the
    // enumeration table of its console type in their place.
    union
    {
        Readings mCache{0, 0.0f};
        const EnumTable* mEnumTable;
    };
};
static_assert(sizeof(ScriptValue) <= 24, "a variable holds one cell, and arrays hold a million variables");

/// A reference to a value cell; script calls take arrays of them. Assigning
/// a value stores it into the referenced cell; copying a reference copies
/// the pointer.
class ScriptValueRef
{
public:
    ScriptValueRef() = default;
    ScriptValueRef(ScriptValue* value) : mValue(value) {}
    ScriptValueRef(const ScriptValueRef&) = default;
    ScriptValueRef& operator=(const ScriptValueRef&) = default;

    ScriptValueRef& operator=(const char* text)
    {
        mValue->setText(text);
        return *this;
    }
    /// Signed numbers are stored as floats, as scripts expect of them.
    ScriptValueRef& operator=(std::int32_t number)
    {
        mValue->setFloat(static_cast<float>(number));
        return *this;
    }
    ScriptValueRef& operator=(std::uint32_t number)
    {
        mValue->setInt(number);
        return *this;
    }
    ScriptValueRef& operator=(float number)
    {
        mValue->setFloat(number);
        return *this;
    }

    ScriptValue* getValue() const { return mValue; }
    ScriptValue* operator->() const { return mValue; }
    bool isNull() const { return mValue == nullptr; }

    const char* getText() const { return mValue ? mValue->getText() : ""; }
    std::uint32_t getInt() const { return mValue ? mValue->getInt() : 0; }
    float getFloat() const { return mValue ? mValue->getFloat() : 0.0f; }
    bool getBool() const { return mValue && mValue->getBool(); }

private:
    ScriptValue* mValue = nullptr;
};
