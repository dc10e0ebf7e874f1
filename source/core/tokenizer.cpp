// Forward and backward tokenizing of a text file held in memory.
#include "core/tokenizer.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/stream/fileStream.h"
#include "platform/platformAssert.h"

namespace
{
// Loads a text file whole and cuts it into tokens in either direction. openFile takes over the
// text and records line starts, which getLineAt searches to turn a position into a line. nextToken
// scans right from mCurrentPosition, previousToken left from mTokenStart; both fill the one mToken
// buffer, so a new token replaces the last. Quote errors and overlong tokens go through fail,
// which empties the token and ends the scan. setTokenIsCurrent hands a token back to whichever
// scan is called next.
bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// CR LF and LF CR are one line break.
bool isBreakPair(char first, char second)
{
    // Two equal characters are no pair: LF LF is two line breaks.
    return (first == '\r' && second == '\n') || (first == '\n' && second == '\r');
}
} // namespace

Tokenizer::~Tokenizer()
{
    reset();
}

bool Tokenizer::openFile(const char* fileName)
{
    if (!fileName)
        return false;
    // The new text is read completely before the old one is dropped, so a failed open or read
    // leaves the previous text and scan position as they were.
    FileStream stream;
    if (!stream.open(String(fileName), Quenor::FS::AccessMode::Read))
        return false;
    const std::uint32_t size = stream.getStreamSize();
    char* text = size > 0 ? new char[size] : nullptr;
    if (size > 0 && !stream.read(size, text))
    {
        delete[] text;
        return false;
    }
    stream.close();

    // A text opened before is dropped rather than leaked.
    char* singleTokens = mSingleTokens;
    // reset deletes mSingleTokens too; with the member nulled, the set held aside survives. reset
    // must also run before mText is assigned, since it deletes that as well.
    mSingleTokens = nullptr;
    reset();
    mSingleTokens = singleTokens;

    std::snprintf(mFileName, sizeof(mFileName), "%s", fileName);
    mText = text;
    mTextSize = size;
    buildLinePositions();
    return true;
}

bool Tokenizer::reset()
{
    delete[] mText;
    mText = nullptr;
    mTextSize = 0;
    // The positions must not outlast the text: previousToken indexes mText from mTokenStart.
    rewind();
    while (!mLinePositions.empty())
        mLinePositions.pop_back();
    mFileName[0] = '\0';
    delete[] mSingleTokens;
    mSingleTokens = nullptr;
    return true;
}

bool Tokenizer::rewind()
{
    mCurrentPosition = 0;
    mTokenStart = 0;
    clearToken();
    // A mark left set would make the next call return true with the token just cleared.
    mTokenIsCurrent = false;
    return true;
}

void Tokenizer::clearToken()
{
    mToken[0] = '\0';
    mTokenIsQuoted = false;
}

void Tokenizer::setSingleTokens(const char* chars)
{
    delete[] mSingleTokens;
    mSingleTokens = nullptr;
    if (chars)
    {
        const std::size_t length = std::strlen(chars);
        mSingleTokens = new char[length + 1];
        std::memcpy(mSingleTokens, chars, length + 1);
    }
}

bool Tokenizer::isSingleToken(char c) const
{
    // strchr also finds the set's terminator, so without the zero check a zero byte in the text
    // would count as a single token.
    return mSingleTokens && c != '\0' && std::strchr(mSingleTokens, c) != nullptr;
}

// For a CR LF b LF c the recorded starts are 0, 3 and 5. They ascend, as the binary search in
// getLineAt needs.
void Tokenizer::buildLinePositions()
{
    if (mTextSize == 0)
        return;
    mLinePositions.push_back(0);
    for (std::uint32_t i = 0; i + 1 < mTextSize;)
    {
        if (isBreakPair(mText[i], mText[i + 1]))
        {
            mLinePositions.push_back(i + 2);
            i += 2;
        }
        else if (isLineBreak(mText[i]))
        {
            mLinePositions.push_back(i + 1);
            i += 1;
        }
        else
            i += 1;
    }
}

// low and high only narrow the search, so the line sought must lie between them. A low that is not
// below the upper bound is replaced by 0.
std::uint32_t Tokenizer::getLineAt(std::uint32_t position, std::uint32_t low, std::int32_t high) const
{
    const std::uint32_t count = mLinePositions.size();
    if (count < 2)
        return 0;
    if (position >= mLinePositions[count - 1])
        return count - 1;
    std::uint32_t hi = high < 0 || std::uint32_t(high) >= count ? count - 1 : std::uint32_t(high);
    std::uint32_t lo = low < hi ? low : 0;
    // The last line whose start is at or before position.
    while (lo < hi)
    {
        const std::uint32_t mid = lo + (hi - lo + 1) / 2;
        if (mLinePositions[mid] <= position)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

std::uint32_t Tokenizer::getTokenColumn() const
{
    if (mLinePositions.empty())
        return mTokenStart;
    const std::uint32_t lineStart = mLinePositions[getCurrentLine()];
    return mTokenStart <= lineStart ? 0 : mTokenStart - lineStart;
}

bool Tokenizer::fail(Problem problem, std::uint32_t line)
{
    char message[MaxFileNameLength + 256];
    const int number = int(line);
    switch (problem)
    {
    case Problem::QuoteAtEnd:
        std::snprintf(message, sizeof(message), "End of file before quote closed.  Quote started: (%s: %d)",
                      mFileName, number);
        break;
    case Problem::QuoteAtLineEnd:
        std::snprintf(message, sizeof(message),
                      "End of line reached before end of quote.  Quote started: (%s: %d)", mFileName, number);
        break;
    case Problem::NoBeginQuote:
        std::snprintf(message, sizeof(message),
                      "Beginning of file reached before finding begin quote.  Quote ended: (%s: %d)",
                      mFileName, number);
        break;
    case Problem::TooLong:
        std::snprintf(message, sizeof(message), "Token too long.  Token started: (%s: %d)", mFileName,
                      number);
        break;
    }
    // The rest of the text cannot be read reliably: the scan ends here.
    mCurrentPosition = mTextSize;
    clearToken();
    QUENOR_ASSERT_ISV(false, message);
    return false;
}

// An empty result can mean the end of the text, a failure or an empty quoted string; tokenIsQuoted
// is true only for the last.
const char* Tokenizer::getNextToken()
{
    nextToken();
    return mToken;
}

bool Tokenizer::tokenEquals(const char* text) const
{
    return text && strcasecmp(mToken, text) == 0;
}

// token -> single | quoted | word ; blanks, line breaks and comments between
bool Tokenizer::nextToken()
{
    if (mTokenIsCurrent)
    {
        // The mark serves one call. Token and positions stay untouched, and the result is true
        // even at the end of the text.
        mTokenIsCurrent = false;
        return true;
    }
    clearToken();
    mTokenStart = mCurrentPosition;
    std::uint32_t length = 0;
    auto append = [&](char c)
    {
        // Stopping at 1023 characters keeps the last element of mToken free for the terminator.
        if (length >= MaxTokenLength)
            return false;
        mToken[length++] = c;
        return true;
    };

    while (mCurrentPosition < mTextSize)
    {
        const char c = mText[mCurrentPosition];
        if (isSingleToken(c))
        {
            // The character is left unread and ends the word: with "{" in the set, "a{" gives "a"
            // now and "{" on the next call.
            if (length > 0)
                break;
            append(c);
            ++mCurrentPosition;
            break;
        }
        if (c == ' ' || c == '\t')
        {
            ++mCurrentPosition;
            if (length > 0)
                break;
            continue;
        }
        if (isLineBreak(c))
        {
            const bool pair = mCurrentPosition + 1 < mTextSize && isBreakPair(c, mText[mCurrentPosition + 1]);
            mCurrentPosition += pair ? 2 : 1;
            continue;
        }
        if (isQuote(c))
        {
            const std::uint32_t line = getLineAt(mTokenStart);
            ++mCurrentPosition;
            mTokenStart = mCurrentPosition;
            for (;;)
            {
                if (mCurrentPosition >= mTextSize)
                    return fail(Problem::QuoteAtEnd, line);
                // Only the character that opened the string closes it, so "it's" in double quotes
                // keeps its apostrophe. A backslash has no special meaning.
                const char inside = mText[mCurrentPosition];
                if (inside == c)
                    break;
                if (isLineBreak(inside))
                    return fail(Problem::QuoteAtLineEnd, line);
                if (!append(inside))
                    return fail(Problem::TooLong, line);
                ++mCurrentPosition;
            }
            mTokenIsQuoted = true;
            ++mCurrentPosition;
            break;
        }
        if (c == '/' && mCurrentPosition + 1 < mTextSize && mText[mCurrentPosition + 1] == '/')
        {
            while (mCurrentPosition < mTextSize && !isLineBreak(mText[mCurrentPosition]))
                ++mCurrentPosition;
            if (length > 0)
                break;
            continue;
        }
        if (c == '/' && mCurrentPosition + 1 < mTextSize && mText[mCurrentPosition + 1] == '*')
        {
            // Both opening characters are passed first, so that in slash, star, slash the one star
            // cannot open and close the comment.
            mCurrentPosition += 2;
            while (mCurrentPosition + 1 < mTextSize &&
                   !(mText[mCurrentPosition] == '*' && mText[mCurrentPosition + 1] == '/'))
                ++mCurrentPosition;
            // An unclosed comment runs to the end of the text.
            mCurrentPosition = mCurrentPosition + 1 < mTextSize ? mCurrentPosition + 2 : mTextSize;
            if (length > 0)
                break;
            continue;
        }
        if (length == 0)
            mTokenStart = mCurrentPosition;
        if (!append(c))
            return fail(Problem::TooLong, getLineAt(mTokenStart));
        ++mCurrentPosition;
    }
    mToken[length] = '\0';
    // For the text "a b" the second call returns false although mToken holds "b", so a caller has
    // to look at the token as well as the result.
    return mCurrentPosition != mTextSize;
}

// The same grammar read from right to left; block comments are not
// recognised backwards.
bool Tokenizer::previousToken()
{
    if (mTokenIsCurrent)
    {
        mTokenIsCurrent = false;
        return true;
    }
    mCurrentPosition = mTokenStart;
    clearToken();
    // Collected right to left, reversed at the end.
    char collected[MaxTokenLength + 1];
    std::uint32_t length = 0;
    // Signed, so that stepping left of the first character gives -1 and ends the loop. When
    // mTokenStart is 0 the loop does not run, and the result is false with an empty token.
    std::int64_t p = std::int64_t(mTokenStart) - 1;
    std::int64_t start = p;
    auto collect = [&](char c)
    {
        if (length >= MaxTokenLength)
            return false;
        collected[length++] = c;
        return true;
    };
    auto failBackward = [&](Problem problem, std::uint32_t line)
    {
        // fail leaves the scan at the end of the text, but a backward scan ends at the beginning:
        // both positions go to 0, and a further previousToken returns false.
        fail(problem, line);
        mCurrentPosition = 0;
        mTokenStart = 0;
        return false;
    };

    while (p >= 0)
    {
        const char c = mText[p];
        if (isSingleToken(c))
        {
            if (length > 0)
                break;
            collect(c);
            start = p - 1;
            break;
        }
        if (c == ' ' || c == '\t')
        {
            start = p - 1;
            --p;
            if (length > 0)
                break;
            continue;
        }
        if (isLineBreak(c))
        {
            if (length > 0)
                break;
            // The pair is tested in text order, p - 1 before p, and p > 0 keeps the test from
            // reading before the text.
            p -= p > 0 && isBreakPair(mText[p - 1], c) ? 2 : 1;
            start = p;
            continue;
        }
        if (isQuote(c))
        {
            const std::uint32_t line = getLineAt(std::uint32_t(p));
            std::int64_t q = p - 1;
            for (;; --q)
            {
                if (q < 0)
                    return failBackward(Problem::NoBeginQuote, line);
                if (mText[q] == c)
                    break;
                if (!collect(mText[q]))
                    return failBackward(Problem::TooLong, line);
            }
            mTokenIsQuoted = true;
            // This puts mTokenStart on the opening quote, so the next backward call begins left of
            // it and not inside the string.
            start = q - 1;
            break;
        }
        if (c == '/' && p > 0 && mText[p - 1] == '/')
        {
            length = 0;
            p -= 2;
            continue;
        }
        if (!collect(c))
            return failBackward(Problem::TooLong, getLineAt(std::uint32_t(p)));
        --p;
        --start;
    }

    // For "cd" the scan collected d, then c, so collected[1] is copied first.
    for (std::uint32_t i = 0; i < length; ++i)
        mToken[i] = collected[length - 1 - i];
    mToken[length] = '\0';
    // start is -1 when the scan ran to the beginning; adding 1 before the conversion keeps the
    // unsigned value from wrapping.
    mTokenStart = std::uint32_t(start + 1);
    return mTokenStart != mCurrentPosition;
}
