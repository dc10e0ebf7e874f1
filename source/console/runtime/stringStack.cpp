// The interpreter's text stack, its return texts and the shared scratch buffer.
#include "console/runtime/stringStack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

#include "console/console.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptNumbers.h"
#include "core/strings/textBuilder.h"
#include "core/util/str.h"

// Keeps script texts in one byte buffer addressed by offsets: mStart marks the current text,
// mLength its length, and mStartOffsets the starts saved below it. Setters write at mStart,
// advance and push save the start and move past the text, and rewind or compare return to it.
// mFrameOffsets holds how many starts were saved when a frame opened, so closing one drops its
// texts together. The scratch buffer is separate, and the Con helpers put native results there or
// in return text above mStart.
ScriptStringStack gScriptStringStack;

ScriptStringStack& scriptStringStack()
{
    return gScriptStringStack;
}

namespace
{
// Buffers never reach 4 GiB: offsets are 32-bit and a text that large can only
// come from a runaway script.
constexpr std::uint64_t MaxBufferSize = std::numeric_limits<std::uint32_t>::max() - 4096u;

// newSize must not be below size, as the difference is unsigned. On failure buffer and size stay
// as they were. On success the old address is dead, unlike in growBuffer, which keeps the block it
// leaves.
bool growTo(char*& buffer, std::uint32_t& size, std::uint64_t newSize)
{
    if (newSize > MaxBufferSize)
        return false;
    char* grown = static_cast<char*>(std::realloc(buffer, static_cast<std::size_t>(newSize)));
    if (!grown)
        return false;
    std::memset(grown + size, 0, static_cast<std::size_t>(newSize - size));
    buffer = grown;
    size = static_cast<std::uint32_t>(newSize);
    return true;
}
} // namespace

ScriptStringStack::ScriptStringStack()
{
    init();
}

ScriptStringStack::~ScriptStringStack()
{
    release();
}

void ScriptStringStack::init()
{
    freeRetiredBlocks();
    std::free(mBuffer);
    mBuffer = static_cast<char*>(std::calloc(InitialSize, 1));
    mBufferSize = mBuffer ? InitialSize : 0;
    // A scratch buffer that has grown, say to 7048 bytes, is kept and only cleared; a size of 0,
    // as at construction or after release, leads to a new one of 4096.
    if (mScratchSize < 2048)
    {
        std::free(mScratch);
        mScratch = static_cast<char*>(std::calloc(4096, 1));
        mScratchSize = mScratch ? 4096 : 0;
    }
    else
        std::memset(mScratch, 0, mScratchSize);
    mFrameCount = 0;
    mStart = 0;
    mLength = 0;
    mStartStackSize = 0;
    mReturnTextOffset = 0;
    mMeasuredScratchText = nullptr;
}

// Zeroing the sizes along with the pointers lets a later init allocate both buffers again. The
// offset stacks keep their storage, since only their counts matter.
void ScriptStringStack::release()
{
    freeRetiredBlocks();
    std::free(mBuffer);
    std::free(mScratch);
    mBuffer = nullptr;
    mScratch = nullptr;
    mMeasuredScratchText = nullptr;
    mBufferSize = 0;
    mScratchSize = 0;
    mFrameCount = 0;
    mStart = 0;
    mLength = 0;
    mStartStackSize = 0;
    mReturnTextOffset = 0;
}

bool ScriptStringStack::growBuffer(std::uint64_t newSize)
{
    // At least half again: deep recursion grows the stack frame by frame,
    // and growing by a fixed step would copy it over and over.
    const std::uint64_t geometric = std::uint64_t(mBufferSize) + mBufferSize / 2;
    // From 10240 bytes, a request for 12562 becomes 15360, while one for 20000 is taken as it is.
    // Near the ceiling the larger size is dropped and the plain request is tried.
    if (newSize < geometric && geometric <= MaxBufferSize)
        newSize = geometric;
    // A moved block is kept, not freed: a native running script may hold
    // a pointer to one of its argument texts (a frame below this one).
    char* grown = newSize <= MaxBufferSize ? static_cast<char*>(std::malloc(static_cast<std::size_t>(newSize)))
                                           : nullptr;
    if (grown)
    {
        // The whole block is copied, not just up to the end of the current text, because return
        // texts can lie above it.
        std::memcpy(grown, mBuffer, mBufferSize);
        std::memset(grown + mBufferSize, 0, static_cast<std::size_t>(newSize - mBufferSize));
        if (mBuffer)
            mRetired.push_back(mBuffer);
        mBuffer = grown;
        mBufferSize = static_cast<std::uint32_t>(newSize);
        return true;
    }
    Con::errorLine("ScriptStringStack - cannot grow the string stack to %llu bytes",
                   static_cast<unsigned long long>(newSize));
    return false;
}

void ScriptStringStack::freeRetiredBlocks()
{
    for (char* block : mRetired)
        std::free(block);
    mRetired.clear();
}

void ScriptStringStack::setText(const char* text, std::size_t textLength)
{
    const std::uint64_t length = textLength;
    // The text may lie inside the buffer itself (a caller's earlier string):
    // keep its offset, since growing moves the buffer.
    const bool inside = text >= mBuffer && text < mBuffer + mBufferSize;
    const std::size_t insideOffset = inside ? static_cast<std::size_t>(text - mBuffer) : 0;
    // With mStart at 512, a text of 10000 bytes needs 10514, more than the initial 10240, so 12562
    // are requested.
    if (mBufferSize < length + mStart + 2 && !growBuffer(length + mStart + 2050))
    {
        // When growth fails the current text becomes empty, so a caller never goes on with the
        // text it meant to replace.
        mLength = 0;
        mBuffer[mStart] = 0;
        return;
    }
    if (inside)
        text = mBuffer + insideOffset;
    // The byte at text[length] is copied as the terminator, so it must be readable and zero. The
    // source may overlap the destination, hence memmove.
    std::memmove(mBuffer + mStart, text, static_cast<std::size_t>(length + 1));
    mLength = static_cast<std::uint32_t>(length);
}

void ScriptStringStack::setInt(std::uint32_t value)
{
    if (mBufferSize < std::uint64_t(mStart) + 32 && !growBuffer(std::uint64_t(mStart) + 2080))
        return;
    // The value is printed as signed: 4294967295 comes out as "-1".
    int written = std::snprintf(mBuffer + mStart, 32, "%d", static_cast<std::int32_t>(value));
    mLength = static_cast<std::uint32_t>(written);
}

void ScriptStringStack::setFloat(double value)
{
    if (mBufferSize < std::uint64_t(mStart) + 32 && !growBuffer(std::uint64_t(mStart) + 2080))
        return;
    // Printed straight into its place: the room checked holds the longest.
    static_assert(ScriptNumbers::kFloatTextSize <= 32);
    mLength = ScriptNumbers::formatFloat(
        value, *reinterpret_cast<char(*)[ScriptNumbers::kFloatTextSize]>(mBuffer + mStart));
}

std::int32_t ScriptStringStack::getInt()
{
    // Only a leading decimal number counts: "12abc" gives 12, while "abc", "0x1F" and the empty
    // text give 0.
    return static_cast<std::int32_t>(std::strtol(getText(), nullptr, 10));
}

double ScriptStringStack::getFloat()
{
    return std::atof(getText());
}

// used is the index the next entry will take. Sizes run 1024, 2048 and so on up to 65536. room
// must follow every resize, because the inline pushes check it alone before they index the vector.
bool ScriptStringStack::makeRoom(std::vector<std::uint32_t>& stack, std::uint32_t& room, std::uint32_t used)
{
    if (used < stack.size())
        return true;
    if (used >= MaxStackDepth)
        return false;
    const std::size_t grown = stack.size() < 1024 ? 1024 : stack.size() * 2;
    stack.resize(grown < MaxStackDepth ? grown : MaxStackDepth);
    room = static_cast<std::uint32_t>(stack.size());
    return true;
}

bool ScriptStringStack::saveStart()
{
    if (!makeRoom(mStartOffsets, mStartRoom, mStartStackSize))
    {
        Con::errorLine("ScriptStringStack - string nesting deeper than %u", MaxStackDepth);
        return false;
    }
    mStartOffsets[mStartStackSize++] = mStart;
    return true;
}

bool ScriptStringStack::saveStartGrowing()
{
    return saveStart();
}

// Everything that can fail comes before the first change to the text, and saveStart comes last
// because it alone pushes an entry. With "ab" at offset 0, the separator goes to offset 2 and the
// new text starts at 3.
bool ScriptStringStack::advanceCharGrowing(char c)
{
    // The separator and its terminator need two bytes beyond the current text.
    if ((mBufferSize < std::uint64_t(mStart) + mLength + 2 &&
         !growBuffer(std::uint64_t(mStart) + mLength + 2050)) ||
        !saveStart())
        return false;
    mStart += mLength;
    mBuffer[mStart] = c;
    mBuffer[mStart + 1] = 0;
    mStart += 1;
    mLength = 0;
    return true;
}

void ScriptStringStack::rewindMeasuring()
{
    if (mStartStackSize == 0)
    {
        Con::errorLine("ScriptStringStack::rewind - no string to return to");
        return;
    }
    // Code may write a text in place at the current start without saying its
    // length (a native's result left where the caller reads it), and a
    // terminator may lie between: the string below is measured then.
    mStart = mStartOffsets[--mStartStackSize];
    // After push, "ab" and "cd" are parted by a zero and this gives 2; had a space parted them, it
    // would give 5.
    measureCurrentText();
}

std::uint32_t ScriptStringStack::measureCurrentText()
{
    // The limit keeps the search inside the buffer when no terminator is found.
    mLength = static_cast<std::uint32_t>(strnlen(mBuffer + mStart, mBufferSize - mStart));
    return mLength;
}

void ScriptStringStack::rewindTerminate()
{
    // Clearing must come first: the zero at the current start is what ends the string below. "ab"
    // advanced and followed by "cd" becomes "ab" again, but a separator written by advanceChar
    // stays part of it.
    clearCurrentText();
    rewind();
}

bool ScriptStringStack::compare()
{
    if (mStartStackSize == 0)
    {
        Con::errorLine("ScriptStringStack::compare - no string to compare with");
        return false;
    }
    const std::uint32_t previous = mStartOffsets[--mStartStackSize];
    // The string below is read up to its terminator, so the two must have been parted by push.
    // After a plain advance, "ab" and "cd" would be compared as "abcd" and "cd".
    const bool equal = equalWithoutCase(mBuffer + previous, getText());
    mStart = previous;
    mLength = 0;
    mBuffer[mStart] = 0;
    return equal;
}

bool ScriptStringStack::pushFrameSlow()
{
    // Room is made in both stacks before either count changes, so a refused frame leaves the stack
    // standing as it was.
    if (!makeRoom(mFrameOffsets, mFrameRoom, mFrameCount) ||
        !makeRoom(mStartOffsets, mStartRoom, mStartStackSize))
    {
        Con::errorLine("ScriptStringStack::pushFrame - more than %u nested frames", MaxStackDepth);
        return false;
    }
    if (mBufferSize < std::uint64_t(mStart) + FrameGap + 2 &&
        !growBuffer(std::uint64_t(mStart) + FrameGap + 2050))
        return false;
    // The count is stored before the start is pushed. With 3 starts saved, the frame records 3 and
    // mStart goes into slot 3; popFrame sets the count back to 3 and reads its start from that
    // same slot.
    mFrameOffsets[mFrameCount++] = mStartStackSize;
    mStartOffsets[mStartStackSize++] = mStart;
    mStart += FrameGap;
    mBuffer[mStart] = 0;
    return true;
}

void ScriptStringStack::reportNoFrame()
{
    Con::errorLine("ScriptStringStack::popFrame - no frame is open");
}

void ScriptStringStack::unwindTo(const Mark& mark)
{
    // A mark above the present state cannot be returned to and is ignored. Growth does not spoil a
    // mark, since it holds offsets and counts.
    if (mark.frameCount > mFrameCount || mark.startStackSize > mStartStackSize || mark.start >= mBufferSize)
        return;
    mFrameCount = mark.frameCount;
    mStartStackSize = mark.startStackSize;
    mStart = mark.start;
    mLength = 0;
    mBuffer[mStart] = 0;
}

char* ScriptStringStack::reserveReturnText(std::uint32_t n)
{
    // Return texts pile up until clearReturnText: two requests for 32 bytes lie at 0 and 32 above
    // mStart.
    const std::uint64_t end = std::uint64_t(mStart) + mReturnTextOffset + n;
    if (mBufferSize < end && !growBuffer(end + 2048))
        return nullptr;
    // The address is taken only after any growth, so the caller writes into the present block.
    char* text = mBuffer + mStart + mReturnTextOffset;
    // A return text at the current start is written over the current text,
    // in place: from then on that text is as long as what lies there.
    if (mReturnTextOffset == 0)
        mLength = 0;
    mReturnTextOffset += n;
    return text;
}

char* ScriptStringStack::growScratch(std::uint32_t n)
{
    // A request for 5000 bytes yields 7048, so slightly longer texts that follow need no further
    // growth.
    if (!growTo(mScratch, mScratchSize, std::uint64_t(n) + 2048))
    {
        Con::errorLine("ScriptStringStack::reserveScratch - cannot grow the scratch buffer to %u bytes", n);
        return nullptr;
    }
    return mScratch;
}

namespace Con
{
char* reserveReturnText(std::uint32_t n)
{
    return gScriptStringStack.reserveReturnText(n);
}

char* formatIntReturn(std::int32_t value)
{
    // The longest result, "-2147483648", takes 12 bytes with its terminator.
    char* text = reserveReturnText(32);
    if (text)
        std::snprintf(text, 32, "%d", value);
    return text;
}

char* formatBoolReturn(bool value)
{
    return formatIntReturn(value ? 1 : 0);
}

char* formatFloatReturn(double value)
{
    char* text = reserveReturnText(32);
    if (text)
    {
        char number[ScriptNumbers::kFloatTextSize];
        // formatFloat runs while the arguments are evaluated, so number is filled before memcpy
        // reads it. The added 1 takes the terminator along.
        std::memcpy(text, number, ScriptNumbers::formatFloat(value, number) + 1);
    }
    return text;
}

char* copyStringToReturnText(const String& text)
{
    char* copy = reserveReturnText(text.length() + 1);
    if (copy)
        std::memcpy(copy, text.c_str(), text.length() + 1);
    return copy;
}

namespace
{
char* copyToScratch(const char* text, std::size_t length)
{
    // This bound also keeps length + 1 within the 32 bits reserveScratch takes.
    if (length >= MaxBufferSize)
        return nullptr;
    char* scratch = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(length + 1));
    if (!scratch)
        return nullptr;
    // text may already lie in the scratch buffer, so both branches allow overlap, and the
    // terminator is written only after the copy.
    if (length <= 16)
        moveShortText(scratch, text, length);
    else
        std::memmove(scratch, text, length);
    scratch[length] = 0;
    return scratch;
}
} // namespace

char* copyToScratchText(const char* text)
{
    if (!text)
        text = "";
    return copyToScratch(text, std::strlen(text));
}

char* copyStringToScratchText(const String& text)
{
    return copyToScratch(text.c_str(), text.length());
}

char* copyBuilderToScratchText(const TextBuilder& builder)
{
    return copyToScratch(builder.data(), builder.length());
}
} // namespace Con

namespace
{
const char* nameOf(const Namespace* ns)
{
    return ns->mName ? static_cast<const char*>(ns->mName) : "";
}
} // namespace

const char* formatNamespaceChain(const Namespace* ns)
{
    // One byte is for the terminator, and each name is counted with a separator, the first too. "A
    // -> B" reserves 11 bytes and uses 7; a null ns reserves 1 and yields the empty text.
    std::uint64_t needed = 1;
    for (const Namespace* walk = ns; walk; walk = walk->mParent)
        needed += std::strlen(nameOf(walk)) + 4;
    char* scratch = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(needed));
    if (!scratch)
        return "";
    scratch[0] = 0;
    char* end = scratch;
    for (const Namespace* walk = ns; walk; walk = walk->mParent)
    {
        if (walk != ns)
        {
            std::memcpy(end, " -> ", 4);
            end += 4;
        }
        const std::size_t length = std::strlen(nameOf(walk));
        std::memcpy(end, nameOf(walk), length);
        end += length;
        *end = 0;
    }
    return scratch;
}
