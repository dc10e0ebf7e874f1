// The list of words that chat and other player-visible texts should not show,
// and the filter that finds them and replaces their letters.
//
// Contract: one instance, made and destroyed by the engine module
// "BadWordFilter" (or by a test through create/destroy). Words are stored as
// a tree of letter nodes; matching folds every character to one of the
// letters A to Z or to no letter, so case, accents, 0 for O, 1 for I and the
// characters between letters do not hide a word. Texts are UTF-8: a
// character U+0080 to U+00FF folds by its code point, and a match replaces
// the whole character, so the result stays valid UTF-8. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/util/str.h"

class BadWordFilter
{
public:
    static constexpr std::uint16_t TerminateNotFound = 0xFFFE;
    static constexpr std::uint16_t TerminateFound = 0xFFFF;
    /// Nodes stay below the two markers, so every index fits a slot.
    static constexpr std::uint32_t MaxNodes = TerminateNotFound;
    static constexpr std::uint32_t MaxBadWordLength = 32;
    static constexpr const char* DefaultReplacements = "knqwrtlzs";

    /// Makes the instance (once) with its root node and the built-in words.
    static void create();
    static void destroy();
    /// Null while there is none.
    static BadWordFilter* get() { return smInstance; }

    BadWordFilter();

    /// False for a word over 32 characters, with a character that is no
    /// letter, that begins with a listed word, that is already listed, or
    /// that would need more nodes than a slot can name. The empty word and a
    /// prefix of a listed word are accepted and change nothing.
    [[nodiscard]] bool addBadWord(const char* word);
    [[nodiscard]] bool containsBadWords(const char* text) const;
    /// A copy of text with the letters of every listed word replaced, in
    /// turn, by the letters of replacements (the default letters when null
    /// or empty). The replacement counter carries over between calls.
    String filterString(const char* text, const char* replacements = nullptr);
    /// The same rules, writing the result back into text.
    void filterInPlace(std::string& text, const char* replacements = nullptr);

    std::uint32_t getNodeCount() const { return static_cast<std::uint32_t>(mNodes.size()); }

    /// The letter (0 to 25) a code point folds to, or -1.
    static std::int32_t foldLetter(std::uint32_t codePoint);

private:
    using Node = std::array<std::uint16_t, 26>;

    /// One character of a text: where its bytes are and the letter it folds to.
    struct Character
    {
        std::uint32_t offset;
        std::uint32_t length;
        std::int32_t letter;
    };
    static std::vector<Character> splitCharacters(const char* text);
    /// For each letter of the text (as indices into characters), whether a
    /// listed word covers it; matches are found as the walk of the list
    /// finds them, each attempt starting after the last match.
    std::vector<bool> findMatches(const std::vector<std::uint32_t>& letters,
                                  const std::vector<Character>& characters) const;
    std::string filter(const char* text, const char* replacements);

    std::vector<Node> mNodes;
    std::uint32_t mCurReplacement = 0;

    static BadWordFilter* smInstance;
};
