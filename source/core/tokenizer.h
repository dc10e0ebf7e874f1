// Splits a whole text file into tokens, forwards and backwards, and tells the
// line and column where the current token starts. It knows blanks, line
// breaks, quoted strings, "//" and "/* */" comments and a caller-chosen set
// of characters that always stand alone; nothing of any language.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"

/// Quote errors and tokens longer than MaxTokenLength are reported as ISV
/// assertions (text from outside the program broke them); the scan then
/// stops with an empty token and a false result, never reading outside the
/// text. Main thread only.
class Tokenizer
{
public:
    static constexpr std::uint32_t MaxTokenLength = 1023;
    static constexpr std::uint32_t MaxFileNameLength = 1023;

    Tokenizer() = default;
    ~Tokenizer();
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    /// Reads the whole file through a file stream; false when it cannot be
    /// opened or read. Drops any text opened before (the single-token set
    /// stays). A longer file name is kept cut to MaxFileNameLength.
    bool openFile(const char* fileName);
    /// Frees the text, the lines, the file name and the single-token set.
    bool reset();
    /// Back to the start of the same text.
    bool rewind();
    /// Characters that always form tokens of their own; null for none.
    void setSingleTokens(const char* chars);

    /// The next token; true while the scan has not reached the end of the
    /// text (false after a last token that ends exactly at the end).
    bool nextToken();
    /// The token before the current one; false when there is none.
    bool previousToken();
    const char* getToken() const { return mToken; }
    const char* getNextToken();
    /// Equal without regard to case.
    bool tokenEquals(const char* text) const;
    bool tokenIsQuoted() const { return mTokenIsQuoted; }
    /// When set, the next nextToken or previousToken keeps the current token
    /// and only clears the mark (a parser handing a token back).
    void setTokenIsCurrent(bool current) { mTokenIsCurrent = current; }
    bool endOfFile() const { return mCurrentPosition >= mTextSize; }

    /// The zero-based line of a position; binary search between the lines
    /// low and high (-1: the last line).
    std::uint32_t getLineAt(std::uint32_t position, std::uint32_t low = 0, std::int32_t high = -1) const;
    std::uint32_t getCurrentLine() const { return getLineAt(mTokenStart); }
    std::uint32_t getTokenColumn() const;
    std::uint32_t getTokenStart() const { return mTokenStart; }
    const char* getFileName() const { return mFileName; }

private:
    void buildLinePositions();
    bool isSingleToken(char c) const;
    enum class Problem
    {
        QuoteAtEnd,
        QuoteAtLineEnd,
        NoBeginQuote,
        TooLong,
    };
    /// Reports a broken input and ends the scan.
    bool fail(Problem problem, std::uint32_t line);
    void clearToken();

    char mFileName[MaxFileNameLength + 1] = {};
    char* mText = nullptr;
    std::uint32_t mTextSize = 0;
    std::uint32_t mCurrentPosition = 0;
    std::uint32_t mTokenStart = 0;
    bool mTokenIsQuoted = false;
    char mToken[MaxTokenLength + 1] = {};
    bool mTokenIsCurrent = false;
    char* mSingleTokens = nullptr;
    Vector<std::uint32_t> mLinePositions;
};
