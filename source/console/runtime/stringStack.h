// The interpreter's text stack: every intermediate script text lives in one
// growable byte buffer, addressed by offsets, and is discarded when its call
// frame closes. Native functions build their result texts on top of it.
//
// Contract: texts are kept by offset because the buffer moves when it grows.
// A pointer from getText, textAt or a return text still reads the text it read
// after the buffer grew: the old block is kept, as it stood, until the next
// outermost script run starts, so a native may hold its argument texts across
// the script it runs (eval, call, a callback) however deep that goes. What is
// written through such a pointer after a growth lands in the old block only.
// Return texts stay valid until script code runs again. Main thread only, like
// the interpreter.
//
// The current text's length is kept, and joins add lengths rather than
// measure: code that writes into the current text through getText must
// leave it as long as getLength says, or empty it first (a frame closed,
// emptyCurrentText), when the text found there is measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/runtime/scriptNumbers.h"
#include "core/strings/stringTable.h"

class String;
class TextBuilder;
class Namespace;

/// Copies n bytes, at most 16, from source to out as memmove does (the two
/// may overlap): every byte read before any is written, and none read or
/// written beyond the n, without a call. For the short texts scripts join
/// and store by the million.
[[gnu::always_inline]] inline void moveShortText(char* out, const char* source, std::size_t n)
{
    auto move = [&](auto word)
    {
        constexpr std::size_t size = sizeof(word);
        decltype(word) tail;
        std::memcpy(&word, source, size);
        std::memcpy(&tail, source + n - size, size);
        std::memcpy(out, &word, size);
        std::memcpy(out + n - size, &tail, size);
    };
    if (n >= 8)
        move(std::uint64_t{});
    else if (n >= 4)
        move(std::uint32_t{});
    else if (n >= 2)
        move(std::uint16_t{});
    else if (n == 1)
        *out = *source;
}

/// Whether two texts are the same without regard to ASCII case, as
/// strcasecmp compares them in the "C" locale the program runs in. Most
/// texts a script compares ("{", "true", a unit's kind) differ, or end,
/// within their first bytes, which are compared here without a call.
inline bool equalWithoutCase(const char* a, const char* b)
{
    for (std::size_t i = 0; i < 16; ++i)
    {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
        {
            const auto lowerA = ca >= 'A' && ca <= 'Z' ? ca | 0x20u : ca;
            const auto lowerB = cb >= 'A' && cb <= 'Z' ? cb | 0x20u : cb;
            if (lowerA != lowerB)
                return false;
        }
        else if (ca == 0)
            return true;
    }
    return strcasecmp(a + 16, b + 16) == 0;
}

/// strlen of text, its first bytes looked at inline: most are that short.
[[gnu::always_inline]] inline std::size_t shortTextLength(const char* text)
{
    for (std::size_t i = 0; i < 8; ++i)
        if (text[i] == '\0')
            return i;
    return 8 + std::strlen(text + 8);
}

class ScriptStringStack
{
public:
    /// Capacity of the frame and start-offset stacks, which grow on demand: far
    /// beyond what calls nested to the interpreter's depth limit need. Pushes
    /// beyond it are refused.
    static constexpr std::uint32_t MaxStackDepth = 65536;
    static constexpr std::uint32_t InitialSize = 10240;
    /// Room left between a caller's text and the first text of a new frame, so
    /// that a native function's return text never overlaps the caller's.
    static constexpr std::uint32_t FrameGap = 512;

    ScriptStringStack();
    ~ScriptStringStack();
    ScriptStringStack(const ScriptStringStack&) = delete;
    ScriptStringStack& operator=(const ScriptStringStack&) = delete;

    void init();
    void release();

    /// The current text becomes a copy of text (null: the empty text). The
    /// texts scripts load and join are mostly short: measured and copied
    /// inline, without a second call.
    void setText(const char* text)
    {
        if (text)
        {
            setShortOrLongText(text, std::strlen(text));
            return;
        }
        mLength = 0;
        mBuffer[mStart] = 0;
    }
    /// setText of a native's result (not null), measured by resultTextLength.
    void setResultText(const char* text) { setShortOrLongText(text, resultTextLength(text)); }
    /// As setText for a text whose length (no terminator among its first
    /// length bytes) the caller knows.
    void setText(const char* text, std::size_t length);
    /// setText of a text of length bytes ending there: a short one copied inline.
    [[gnu::always_inline]] void setShortOrLongText(const char* text, std::size_t length)
    {
        if (length < 16 && std::uint64_t(mStart) + 16 <= mBufferSize)
        {
            // text may lie in the buffer, even overlap the current
            // text: every byte is read before any is written.
            moveShortText(mBuffer + mStart, text, length + 1);
            mLength = static_cast<std::uint32_t>(length);
            return;
        }
        setText(text, length);
    }
    void setInt(std::uint32_t value);
    void setFloat(double value);
    /// The current text becomes base followed by the decimal digits of
    /// number, as joining the two texts would make it; false (nothing
    /// written) when the buffer has no room for it without growing.
    bool setJoinedNumber(const char* base, std::size_t baseLength, std::uint32_t number)
    {
        if (std::uint64_t(mStart) + baseLength + 12 > mBufferSize)
            return false;
        // The digits are copied as ten bytes whatever their count, a copy
        // of fixed size that needs no call; the room checked above covers
        // them, and the terminator goes after the digits. (Written in place
        // two at a time, they would make the joined text's next wide read,
        // its store, wait on more pieces.)
        char digits[20];
        const char* const first = ScriptNumbers::writeDigitsBefore(digits + 10, number);
        const auto digitCount = static_cast<std::size_t>(digits + 10 - first);
        char* out = mBuffer + mStart;
        if (baseLength <= 16)
            moveShortText(out, base, baseLength);
        else
            std::memcpy(out, base, baseLength);
        std::memcpy(out + baseLength, first, 10);
        out[baseLength + digitCount] = 0;
        mLength = static_cast<std::uint32_t>(baseLength + digitCount);
        return true;
    }

    /// The current text becomes "%d" of value, printed in its place.
    void setDecimal(std::int32_t value)
    {
        if (std::uint64_t(mStart) + 12 > mBufferSize)
        {
            setInt(static_cast<std::uint32_t>(value));
            return;
        }
        char* out = mBuffer + mStart;
        const std::uint32_t magnitude =
            value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        const std::uint32_t sign = value < 0 ? 1 : 0;
        *out = '-';
        const std::uint32_t length = sign + ScriptNumbers::digitCountOf(magnitude);
        ScriptNumbers::writeDigitsBefore(out + length, magnitude);
        out[length] = 0;
        mLength = length;
    }

    /// Appends the decimal digits of number to the current text, as joining
    /// the number's text to it would; false (nothing written) when the
    /// buffer has no room for them without growing.
    bool appendDigits(std::uint32_t number)
    {
        if (std::uint64_t(mStart) + mLength + 12 > mBufferSize)
            return false;
        const std::uint32_t digitCount = ScriptNumbers::digitCountOf(number);
        ScriptNumbers::writeDigitsBefore(mBuffer + mStart + mLength + digitCount, number);
        mLength += digitCount;
        mBuffer[mStart + mLength] = 0;
        return true;
    }

    /// The current text becomes text (length bytes) followed by the decimal
    /// digits of number, the stack standing as the words would leave it that
    /// set text, advance, set the number's text and rewind; advances counts
    /// such advances, one inside the other ("$t" @ "k" @ %i makes two). False
    /// (nothing written) when any of those would grow a store.
    bool setTextJoinedNumber(const char* text, std::size_t length, std::uint32_t number,
                             std::uint32_t advances = 1)
    {
        return std::uint64_t(mStartStackSize) + advances <= mStartRoom &&
               setJoinedNumber(text, length, number);
    }

    /// The current text becomes the first length characters of a small
    /// buffer outside the stack (a printed number): copied whole, without
    /// measuring it. Inline, unlike setText, for the numbers scripts print.
    template <std::size_t Size>
    void setShortText(const char (&text)[Size], std::uint32_t length)
    {
        if (length >= Size || std::uint64_t(mStart) + Size > mBufferSize)
        {
            setText(text);
            return;
        }
        std::memcpy(mBuffer + mStart, text, Size);
        mBuffer[mStart + length] = 0;
        mLength = length;
    }

    char* getText() { return mBuffer + mStart; }
    std::int32_t getInt();
    double getFloat();

    std::uint32_t getStart() const { return mStart; }
    std::uint32_t getLength() const { return mLength; }
    /// getLength of a current text about to be stored, which may have been
    /// written in place after it was emptied (a native's result): measured
    /// when the text there does not end at the length kept.
    std::uint32_t getStoredLength()
    {
        if (std::uint64_t(mStart) + mLength < mBufferSize && mBuffer[mStart + mLength] == 0)
            return mLength;
        return measureCurrentText();
    }
    /// Offset of the string below the current one; the current start when none is saved.
    std::uint32_t getPreviousStart() const { return mStartStackSize ? mStartOffsets[mStartStackSize - 1] : mStart; }
    /// The text at an offset; the empty text for an offset beyond the buffer.
    const char* textAt(std::uint32_t offset) const { return offset < mBufferSize ? mBuffer + offset : ""; }

    /// The next string starts right after the current text, with no
    /// terminator between. Every "@" join comes here: inline.
    bool advance()
    {
        if (mStartStackSize < mStartRoom)
            mStartOffsets[mStartStackSize++] = mStart;
        else if (!saveStartGrowing())
            return false;
        mStart += mLength;
        mLength = 0;
        return true;
    }
    /// As advance, with one separator character (and a terminator) written
    /// between. Every argument and join comes here: inline while nothing grows.
    bool advanceChar(char c)
    {
        if (mStartStackSize < mStartRoom && std::uint64_t(mStart) + mLength + 2 <= mBufferSize)
        {
            mStartOffsets[mStartStackSize++] = mStart;
            mStart += mLength;
            mBuffer[mStart] = c;
            mBuffer[mStart + 1] = 0;
            mStart += 1;
            mLength = 0;
            return true;
        }
        return advanceCharGrowing(c);
    }
    /// Terminates the current text and starts a new string after it.
    bool push() { return advanceChar(0); }
    /// Returns to the string below, which now also holds everything appended
    /// after it. When nothing ended the string below (an advance, or a
    /// separator other than a terminator) and the current text still ends
    /// at its length, the joined length is known without a measure: inline.
    void rewind()
    {
        const std::uint32_t end = mStart + mLength;
        if (mStartStackSize != 0 && end < mBufferSize && mBuffer[end] == 0)
        {
            const std::uint32_t below = mStartOffsets[mStartStackSize - 1];
            if (mStart == below || mBuffer[mStart - 1] != 0)
            {
                --mStartStackSize;
                mLength = end - below;
                mStart = below;
                return;
            }
        }
        rewindMeasuring();
    }
    /// Throws away the current text and returns to the string below, cut at its own end.
    void rewindTerminate();
    /// rewindTerminate when the string below is known to hold length bytes
    /// and no terminator among them: it need not be measured again.
    void rewindTerminateMeasured(std::uint32_t length)
    {
        if (mStartStackSize == 0)
        {
            rewindTerminate();
            return;
        }
        mBuffer[mStart] = 0;
        mStart = mStartOffsets[--mStartStackSize];
        mLength = length;
    }
    /// Compares the string below with the current one without case and drops both.
    bool compare();
    /// compare of left and right set as the two texts, without copying them
    /// (the current text emptied); false, with nothing done, where those
    /// copies would grow the buffer, a store that could fail.
    [[gnu::always_inline]] bool compareInPlace(const char* left, const char* right, bool& equal)
    {
        if (std::uint64_t(mStart) + shortTextLength(left) + shortTextLength(right) + 3 > mBufferSize ||
            mStartStackSize + 1 >= MaxStackDepth)
            return false;
        equal = equalWithoutCase(left, right);
        clearCurrentText();
        return true;
    }

    /// Every script call opens and closes a frame: the common case, with room
    /// in both offset stacks and the buffer, stays inline.
    bool pushFrame()
    {
        if (frameFitsInPlace())
        {
            mFrameOffsets[mFrameCount++] = mStartStackSize;
            mStartOffsets[mStartStackSize++] = mStart;
            mStart += FrameGap;
            mBuffer[mStart] = 0;
            return true;
        }
        return pushFrameSlow();
    }
    /// Whether pushFrame opens a frame without growing anything. A call that
    /// leaves the stack alone may then skip its frame: opening and closing it
    /// at once only empties the current text, as emptyCurrentText does.
    bool frameFitsInPlace() const
    {
        return mFrameCount < mFrameRoom && mStartStackSize < mStartRoom &&
               std::uint64_t(mStart) + FrameGap + 2 <= mBufferSize;
    }
    /// Whether two frames, one inside the other, open without growing anything.
    bool twoFramesFitInPlace() const
    {
        return mFrameCount + 1 < mFrameRoom && mStartStackSize + 1 < mStartRoom &&
               std::uint64_t(mStart) + 2 * FrameGap + 2 <= mBufferSize;
    }
    void emptyCurrentText() { mLength = 0; }
    /// The current text becomes the empty text (the start lies in the buffer).
    [[gnu::always_inline]] void clearCurrentText()
    {
        mBuffer[mStart] = 0;
        mLength = 0;
    }
    void popFrame()
    {
        if (mFrameCount == 0)
        {
            reportNoFrame();
            return;
        }
        mStartStackSize = mFrameOffsets[--mFrameCount];
        mStart = mStartOffsets[mStartStackSize];
        mLength = 0;
    }

    /// Where the stack stands, to return to it after a script run that ended early.
    struct Mark
    {
        std::uint32_t frameCount;
        std::uint32_t startStackSize;
        std::uint32_t start;
    };
    Mark mark() const { return {mFrameCount, mStartStackSize, mStart}; }
    /// Closes every frame and string opened since the mark; the current text is empty.
    void unwindTo(const Mark& mark);

    std::uint32_t getFrameCount() const { return mFrameCount; }
    std::uint32_t getStartStackSize() const { return mStartStackSize; }
    std::uint32_t getBufferSize() const { return mBufferSize; }
    std::uint32_t getReturnTextOffset() const { return mReturnTextOffset; }
    /// The interpreter calls this whenever a run starts: return texts handed out
    /// before are invalid from then on.
    void clearReturnText() { mReturnTextOffset = 0; }

    /// Frees the blocks the buffer left when it grew; called where an
    /// outermost run starts, when no native of an earlier run holds a text.
    void releaseRetiredBlocks()
    {
        if (!mRetired.empty())
            freeRetiredBlocks();
    }
    std::size_t getRetiredBlockCount() const { return mRetired.size(); }

    /// n bytes of return text above the current start; null when n cannot be had.
    char* reserveReturnText(std::uint32_t n);
    /// The shared conversion scratch buffer, at least n bytes; null when n
    /// cannot be had. Inline: most natives of texts put their result there.
    char* reserveScratch(std::uint32_t n)
    {
        mMeasuredScratchText = nullptr;
        if (n <= mScratchSize)
            return mScratch;
        return growScratch(n);
    }
    /// Notes the length of a native's result just written into the scratch
    /// buffer (no terminator among its bytes), until the next reserveScratch.
    void noteScratchTextLength(const char* text, std::uint32_t length)
    {
        mMeasuredScratchText = text;
        mMeasuredScratchLength = length;
    }
    /// strlen of a native's result: the length noted, for the text noted
    /// when it still ends there.
    [[gnu::always_inline]] std::size_t resultTextLength(const char* text) const
    {
        if (text == mMeasuredScratchText && text[mMeasuredScratchLength] == '\0')
            return mMeasuredScratchLength;
        return std::strlen(text);
    }
    std::uint32_t getScratchSize() const { return mScratchSize; }
    /// Whether text lies in the scratch buffer, which the next reserveScratch may overwrite or move.
    bool isScratchText(const char* text) const
    {
        return mScratch && text >= mScratch && text < mScratch + mScratchSize;
    }

private:
    /// Grows the buffer to at least newSize bytes; false when that is impossible.
    bool growBuffer(std::uint64_t newSize);
    void freeRetiredBlocks();
    bool saveStart();
    /// saveStart out of line, where the offset stack grows: the paths that
    /// find room save no registers for it.
    [[gnu::noinline]] bool saveStartGrowing();
    /// advanceChar where the buffer or the offset stack must grow first.
    [[gnu::noinline]] bool advanceCharGrowing(char c);
    /// rewind where the string below must be measured, or there is none.
    [[gnu::noinline]] void rewindMeasuring();
    /// Takes the current text's length from what lies in the buffer; out of
    /// line, so that the joins that need no measure save no registers for it.
    [[gnu::noinline]] std::uint32_t measureCurrentText();
    bool pushFrameSlow();
    [[gnu::noinline]] char* growScratch(std::uint32_t n);
    static void reportNoFrame();
    /// Room for one more entry in a growable offset stack, whose size room
    /// then holds; false at MaxStackDepth.
    static bool makeRoom(std::vector<std::uint32_t>& stack, std::uint32_t& room, std::uint32_t used);

    char* mBuffer = nullptr;
    std::uint32_t mBufferSize = 0;
    /// Blocks the buffer grew out of, kept for the texts still pointing into them.
    std::vector<char*> mRetired;
    std::vector<std::uint32_t> mFrameOffsets;
    std::vector<std::uint32_t> mStartOffsets;
    /// The sizes of the two offset stacks: every push of a text or a frame
    /// compares with them, and a vector's size is two loads and a division.
    std::uint32_t mFrameRoom = 0;
    std::uint32_t mStartRoom = 0;
    std::uint32_t mFrameCount = 0;
    std::uint32_t mStart = 0;
    std::uint32_t mLength = 0;
    std::uint32_t mStartStackSize = 0;
    std::uint32_t mReturnTextOffset = 0;
    std::uint32_t mScratchSize = 0;
    char* mScratch = nullptr;
    const char* mMeasuredScratchText = nullptr;
    std::uint32_t mMeasuredScratchLength = 0;
};

/// The one string stack of the script engine, hidden in the library as
/// gEvalState is; programs and tests reach it by scriptStringStack().
extern ScriptStringStack gScriptStringStack [[gnu::visibility("hidden")]];
ScriptStringStack& scriptStringStack();

namespace Con
{
/// n bytes of return text for a native function's result, valid until script runs again.
char* reserveReturnText(std::uint32_t n);
char* formatIntReturn(std::int32_t value);
char* formatBoolReturn(bool value);
char* formatFloatReturn(double value);
char* copyStringToReturnText(const String& text);

char* copyToScratchText(const char* text);
char* copyStringToScratchText(const String& text);
char* copyBuilderToScratchText(const TextBuilder& builder);
} // namespace Con

/// "A -> B -> C": the names of a namespace and its parents, in the scratch buffer.
const char* formatNamespaceChain(const Namespace* ns);
