// The bad-word list, its matching and replacement, its script functions and
// the engine module that owns it.
#include "app/badWordFilter.h"

#include <cstring>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "core/module.h"

// The one shared list, owned through this pointer. It is null before create() and after destroy(),
// so callers of get() have to test it.
BadWordFilter* BadWordFilter::smInstance = nullptr;

namespace
{
// Lower-case, 4 to 7 letters, none a prefix of another.
constexpr const char* kBuiltInWords[] = {
    "fuck", "shit", "cunt", "piss", "twat", "bitch", "prick", "wanker", "bastard", "asshole", "jackass",
};

// How far the replacement counter moves after each replaced letter, so that
// one word does not always come out the same.
constexpr std::uint8_t kReplacementSteps[32] = {
    37, 71,  53, 97,  41, 113, 59, 83,  67, 101, 43, 79, 61, 109, 47, 89,
    73, 107, 39, 103, 57, 91,  49, 119, 63, 87,  45, 77, 65, 99,  51, 117,
};

// One run of byte values that fold to the same letter, both ends included: {'A', 192, 198} makes
// the seven values from 192 to 198 count as A.
struct FoldRange
{
    char letter;
    std::uint8_t first;
    std::uint8_t last;
};

// Every byte value that counts as a letter, by the letter it counts as; the
// values 128 to 255 are read as code points U+0080 to U+00FF.
constexpr FoldRange kFoldRanges[] = {
    {'A', 65, 65},   {'A', 97, 97},   {'A', 170, 170}, {'A', 192, 198}, {'A', 224, 230}, {'B', 66, 66},
    {'B', 98, 98},   {'B', 223, 223}, {'C', 67, 67},   {'C', 99, 99},   {'C', 128, 128}, {'C', 140, 140},
    {'C', 156, 156}, {'C', 162, 162}, {'C', 169, 169}, {'C', 199, 199}, {'C', 231, 231}, {'D', 68, 68},
    {'D', 100, 100}, {'D', 208, 208}, {'D', 222, 222}, {'D', 240, 240}, {'D', 254, 254}, {'E', 69, 69},
    {'E', 101, 101}, {'E', 200, 203}, {'E', 232, 235}, {'F', 70, 70},   {'F', 102, 102}, {'F', 131, 131},
    {'G', 71, 71},   {'G', 103, 103}, {'H', 72, 72},   {'H', 104, 104}, {'I', 49, 49},   {'I', 73, 73},
    {'I', 105, 105}, {'I', 185, 185}, {'I', 204, 207}, {'I', 236, 239}, {'J', 74, 74},   {'J', 106, 106},
    {'K', 75, 75},   {'K', 107, 107}, {'L', 76, 76},   {'L', 108, 108}, {'L', 163, 163}, {'M', 77, 77},
    {'M', 109, 109}, {'N', 78, 78},   {'N', 110, 110}, {'N', 209, 209}, {'N', 241, 241}, {'O', 48, 48},
    {'O', 79, 79},   {'O', 111, 111}, {'O', 164, 164}, {'O', 186, 186}, {'O', 210, 214}, {'O', 216, 216},
    {'O', 242, 246}, {'O', 248, 248}, {'P', 80, 80},   {'P', 112, 112}, {'P', 182, 182}, {'Q', 81, 81},
    {'Q', 113, 113}, {'R', 82, 82},   {'R', 114, 114}, {'R', 174, 174}, {'S', 83, 83},   {'S', 115, 115},
    {'S', 138, 138}, {'S', 154, 154}, {'S', 167, 167}, {'T', 84, 84},   {'T', 116, 116}, {'T', 134, 135},
    {'T', 179, 179}, {'U', 85, 85},   {'U', 117, 117}, {'U', 178, 178}, {'U', 181, 181}, {'U', 217, 220},
    {'U', 249, 252}, {'V', 86, 86},   {'V', 118, 118}, {'W', 87, 87},   {'W', 119, 119}, {'X', 88, 88},
    {'X', 120, 120}, {'X', 215, 215}, {'Y', 89, 89},   {'Y', 121, 121}, {'Y', 159, 159}, {'Y', 165, 165},
    {'Y', 221, 221}, {'Y', 253, 253}, {'Y', 255, 255}, {'Z', 90, 90},   {'Z', 122, 122}, {'Z', 142, 142},
    {'Z', 158, 158},
};

// Turns the ranges into a direct lookup by byte value: 0 to 25 for A to Z, -1 for no letter. The
// constexpr constructor lets the whole table be built at compile time.
struct FoldTable
{
    std::int8_t letter[256];
    constexpr FoldTable() : letter{}
    {
        // Zero is the index of A, so the zeroed array must be filled with -1 before the ranges go
        // in; otherwise spaces and punctuation would count as A.
        for (std::int8_t& entry : letter)
            entry = -1;
        // The counter inside is wider than a byte on purpose: for a range ending at 255, a byte
        // counter would wrap to 0 and the loop would never end.
        for (const FoldRange& range : kFoldRanges)
            for (std::uint32_t value = range.first; value <= range.last; ++value)
                letter[value] = static_cast<std::int8_t>(range.letter - 'A');
    }
};
constexpr FoldTable kFoldTable;

/// Length of the well-formed UTF-8 sequence at text and its code point; an
/// ill-formed byte is a sequence of its own that is no character.
std::uint32_t decodeUtf8(const unsigned char* text, std::uint32_t& codePoint)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    std::uint32_t length = 0;
    // The smallest code point that needs this many bytes; the check at the end uses it to refuse
    // overlong forms.
    std::uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    }
    else
    {
        // A continuation byte (0x80 to 0xBF) or a value from 0xF8 up cannot begin a sequence.
        codePoint = 0xFFFFFFFF;
        return 1;
    }
    for (std::uint32_t i = 1; i < length; ++i)
    {
        // This test also keeps the read inside the text: the terminating zero is no continuation
        // byte, so a sequence cut off by the end stops here.
        if ((text[i] & 0xC0) != 0x80)
        {
            codePoint = 0xFFFFFFFF;
            return 1;
        }
        // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes 3 * 64 + 41 =
        // 233, which is U+00E9.
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    // Refuses overlong forms (0xC0 0xAF would give 0x2F, below 0x80), values past the Unicode
    // range and surrogates.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    {
        codePoint = 0xFFFFFFFF;
        // Only the lead byte is consumed, so the caller decodes again from the very next byte and
        // no later character is swallowed.
        return 1;
    }
    return length;
}

/// The UTF-8 characters of a replacement text, each as its bytes.
std::vector<std::string> splitReplacements(const char* replacements)
{
    std::vector<std::string> letters;
    const auto* bytes = reinterpret_cast<const unsigned char*>(replacements);
    for (std::uint32_t at = 0; bytes[at];)
    {
        std::uint32_t codePoint = 0;
        const std::uint32_t length = decodeUtf8(bytes + at, codePoint);
        // An ill-formed byte would make the output ill-formed; skip it.
        if (codePoint != 0xFFFFFFFF)
            letters.emplace_back(replacements + at, length);
        at += length;
    }
    // Empty when the text holds no well-formed character; filter() relies on being able to see
    // that.
    return letters;
}
} // namespace

// Gives the index of the letter, 0 to 25, that a character counts as, or -1. Matching and adding
// both go through it, so look-alikes are equal everywhere: "1" counts as I, "0" as O and U+00E9 as
// E.
std::int32_t BadWordFilter::foldLetter(std::uint32_t codePoint)
{
    if (codePoint < 256)
        return kFoldTable.letter[codePoint];
    // The letters of the Windows code page's bytes 128 to 159 (Š, Œ, Ž, Ÿ,
    // €, ...), which UTF-8 writes by their own code points, fold as those
    // bytes do.
    static constexpr struct
    {
        std::uint16_t codePoint;
        std::uint8_t byte;
    } kCodePage[] = {
        {0x20AC, 128}, {0x0192, 131}, {0x2020, 134}, {0x2021, 135}, {0x0160, 138}, {0x0152, 140},
        {0x017D, 142}, {0x0161, 154}, {0x0153, 156}, {0x017E, 158}, {0x0178, 159},
    };
    for (const auto& entry : kCodePage)
        if (entry.codePoint == codePoint)
            return kFoldTable.letter[entry.byte];
    // Characters of other scripts end here. They are skipped in a searched text and make a new
    // word unacceptable.
    return -1;
}

// The words form a letter tree kept in one vector. A node has a slot per letter, holding the index
// of the next node, TerminateFound where a word ends, or TerminateNotFound where no word goes on.
// Node 0 is the root and always exists, since every walk starts there.
BadWordFilter::BadWordFilter()
{
    Node root;
    root.fill(TerminateNotFound);
    mNodes.push_back(root);
}

// Calling it again while the list exists changes nothing, so words added since the first call
// stay.
void BadWordFilter::create()
{
    if (smInstance)
        return;
    smInstance = new BadWordFilter;
    for (const char* word : kBuiltInWords)
        (void)smInstance->addBadWord(word);
}

// Words added by script go with the list; a later create() starts again from the built-in ones.
void BadWordFilter::destroy()
{
    delete smInstance;
    smInstance = nullptr;
}

// Cuts a zero-terminated text into characters with their offset, byte length and folded letter.
// The pieces follow each other without gaps, which lets filter() rebuild the text from them.
std::vector<BadWordFilter::Character> BadWordFilter::splitCharacters(const char* text)
{
    std::vector<Character> characters;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::uint32_t at = 0; bytes[at];)
    {
        std::uint32_t codePoint = 0;
        const std::uint32_t length = decodeUtf8(bytes + at, codePoint);
        // A byte that begins no UTF-8 character is a Latin-1 letter of its
        // own ("\xda" folds to U), as texts from older files hold them.
        if (codePoint == 0xFFFFFFFF)
            codePoint = bytes[at];
        characters.push_back({at, length, foldLetter(codePoint)});
        at += length;
    }
    return characters;
}

// Adds a word to the tree. With "darn" listed, "darned" is refused, because the shorter word
// already covers it, while "dar" returns true but is not listed. An empty word also returns true;
// null, a word that is too long and a full tree return false.
bool BadWordFilter::addBadWord(const char* word)
{
    if (!word)
        return false;
    const std::vector<Character> characters = splitCharacters(word);
    // The limit counts characters, not bytes, so accented letters cost no more than plain ones.
    if (characters.size() > MaxBadWordLength)
        return false;
    if (characters.empty())
        return true;
    // Besides refusing words with spaces or signs, this keeps the letter values valid as slot
    // indexes in the walk below.
    for (const Character& character : characters)
        if (character.letter < 0)
            return false;

    // Walk first without changing anything, so a refusal leaves the list as it was.
    std::uint32_t node = 0;
    std::size_t depth = 0;
    for (; depth < characters.size(); ++depth)
    {
        const std::uint16_t slot = mNodes[node][static_cast<std::size_t>(characters[depth].letter)];
        if (slot == TerminateFound)
            return false;
        if (slot == TerminateNotFound)
            break;
        node = slot;
    }
    if (depth == characters.size())
        return true; // a prefix of a listed word: nothing to mark
    // The last letter needs only a mark in its parent's slot. "darn" in an empty tree needs 4 - 0
    // - 1 = 3 nodes; "dart" after it shares three letters and needs none.
    const std::size_t newNodes = characters.size() - depth - 1;
    // Checked before the first node is added, so a word is stored whole or not at all.
    if (mNodes.size() + newNodes > MaxNodes)
        return false;

    for (; depth + 1 < characters.size(); ++depth)
    {
        // The size before push_back is the index the new node will get.
        const auto next = static_cast<std::uint16_t>(mNodes.size());
        Node fresh;
        fresh.fill(TerminateNotFound);
        mNodes.push_back(fresh);
        // The parent is looked up by index after push_back, because growing the vector can move
        // its nodes and leave an earlier reference dangling.
        mNodes[node][static_cast<std::size_t>(characters[depth].letter)] = next;
        node = next;
    }
    mNodes[node][static_cast<std::size_t>(characters[depth].letter)] = TerminateFound;
    return true;
}

// Marks the letters that belong to listed words. "letters" holds indexes into "characters", and
// the result runs parallel to "letters", not to "characters". Since other characters are left out,
// "d-a.r n" matches "darn", and so do the first four letters of "darning".
std::vector<bool> BadWordFilter::findMatches(const std::vector<std::uint32_t>& letters,
                                             const std::vector<Character>& characters) const
{
    // Only letters take part in a walk, so an attempt from a character that
    // is no letter finds what the attempt from the next letter finds; walking
    // the letters alone keeps each attempt within the deepest word.
    std::vector<bool> matched(letters.size(), false);
    std::size_t start = 0;
    while (start < letters.size())
    {
        std::uint32_t node = 0;
        std::size_t end = start;
        bool found = false;
        for (; end < letters.size(); ++end)
        {
            const std::int32_t letter = characters[letters[end]].letter;
            const std::uint16_t slot = mNodes[node][static_cast<std::size_t>(letter)];
            // The first end reached is the only one on this path, because a slot either ends a
            // word or leads on, never both.
            if (slot == TerminateFound)
            {
                found = true;
                break;
            }
            if (slot == TerminateNotFound)
                break;
            node = slot;
        }
        if (!found)
        {
            // Moves on by one letter only, as a word may begin inside the failed attempt: in
            // "ddarn" the walk from the first d fails and the one from the second succeeds.
            ++start;
            continue;
        }
        for (std::size_t i = start; i <= end; ++i)
            matched[i] = true;
        // The search goes on behind the match, so matches never overlap.
        start = end + 1;
    }
    return matched;
}

// Uses the same matching as filter(), so the two agree on what counts as a bad word. Null text
// contains none.
bool BadWordFilter::containsBadWords(const char* text) const
{
    if (!text)
        return false;
    const std::vector<Character> characters = splitCharacters(text);
    std::vector<std::uint32_t> letters;
    for (std::uint32_t i = 0; i < characters.size(); ++i)
        if (characters[i].letter >= 0)
            letters.push_back(i);
    for (const bool covered : findMatches(letters, characters))
        if (covered)
            return true;
    return false;
}

// Swaps each matched letter for one replacement character and copies everything else, including
// signs inside a match. It is not const: the counter carries over between calls, so the same text
// can come out differently the next time.
std::string BadWordFilter::filter(const char* text, const char* replacements)
{
    if (!text)
        return {};
    std::vector<std::string> replacementLetters =
        splitReplacements(replacements && *replacements ? replacements : DefaultReplacements);
    // A replacement text made only of ill-formed bytes leaves no characters, and the modulo below
    // would then divide by zero.
    if (replacementLetters.empty())
        replacementLetters = splitReplacements(DefaultReplacements);

    const std::vector<Character> characters = splitCharacters(text);
    std::vector<std::uint32_t> letters;
    for (std::uint32_t i = 0; i < characters.size(); ++i)
        if (characters[i].letter >= 0)
            letters.push_back(i);
    const std::vector<bool> matched = findMatches(letters, characters);

    std::string result;
    result.reserve(std::strlen(text));
    std::size_t nextLetter = 0;
    for (std::uint32_t i = 0; i < characters.size(); ++i)
    {
        const Character& character = characters[i];
        const bool isLetter = nextLetter < letters.size() && letters[nextLetter] == i;
        // The index moves on for every letter, matched or not, but not for other characters,
        // because && skips the increment for them. That keeps it in step with "letters".
        if (isLetter && matched[nextLetter++])
        {
            result += replacementLetters[mCurReplacement % replacementLetters.size()];
            // The step depends on the counter itself. From 0 with three replacement characters,
            // the counter goes 0, 37, 150 and picks characters 0, 1 and 0. All steps are odd, so
            // with an even number of characters two picks in a row never take the same position.
            mCurReplacement += kReplacementSteps[mCurReplacement % 32];
            continue;
        }
        // Copies the original bytes rather than the decoded character, so ill-formed bytes pass
        // through unchanged.
        result.append(text + character.offset, character.length);
    }
    return result;
}

String BadWordFilter::filterString(const char* text, const char* replacements)
{
    return String(filter(text, replacements).c_str());
}

void BadWordFilter::filterInPlace(std::string& text, const char* replacements)
{
    // The result is built in full before the assignment, so the text being read is not overwritten
    // meanwhile.
    text = filter(text.c_str(), replacements);
}

// ---------------------------------------------------------------------------
// Script interface and module

namespace
{
// Texts arrive as String, so the exported forms take them as UTF-16.
bool scriptAddBadWord(String badWord)
{
    BadWordFilter* filter = BadWordFilter::get();
    return filter && filter->addBadWord(badWord.c_str());
}

String scriptFilterString(String baseString, String replacementChars)
{
    BadWordFilter* filter = BadWordFilter::get();
    // With no list, the text goes back unfiltered; the other two script functions answer false in
    // that case.
    if (!filter)
        return baseString;
    return filter->filterString(baseString.c_str(), replacementChars.c_str());
}

bool scriptContainsBadWords(String text)
{
    const BadWordFilter* filter = BadWordFilter::get();
    return filter && filter->containsBadWords(text.c_str());
}

bool gEnableBadWordFilter = true;
} // namespace

ENGINE_SCRIPT_FUNCTION(addBadWord, scriptAddBadWord, "bool addBadWord(const char* badWord)",
                       "(string badWord)\n@brief Add a string to the bad word filter\n\n"
                       "The bad word filter is a table containing words which will not be displayed in chat "
                       "windows. Instead, a designated replacement string will be displayed.\n"
                       "@param badWord Exact text of the word to restrict.\n"
                       "@return True if word was successfully added, false if the word or a subset of it "
                       "already exists in the table\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION(filterString, scriptFilterString,
                       "const char * filterString(const char* baseString, const char* replacementChars)",
                       "(string baseString, string replacementChars)\n"
                       "@brief Replaces the characters in a string with designated text\n\n"
                       "Uses the bad word filter to determine which characters within the string will be "
                       "replaced.\n@param baseString The original string to filter.\n"
                       "@param replacementChars A string containing letters you wish to swap in the "
                       "baseString.\n@return The new scrambled string \n@ingroup Game",
                       "");
ENGINE_SCRIPT_FUNCTION(
    containsBadWords, scriptContainsBadWords, "bool containsBadWords(const char* text)",
    "(string text)\n@brief Checks to see if text is a bad word\n\n"
    "The text is considered to be a bad word if it has been added to the bad word filter.\n"
    "@param text Text to scan for bad words\n"
    "@return True if the text has bad word(s), false if it is clean\n@ingroup Game");

namespace _BadWordFilter
{
// Ties the list's lifetime to the engine's start and stop.
struct _ModuleInst final : Module
{
    const char* getName() const override { return "BadWordFilter"; }
    void initialize() override
    {
        // Set again here so that a second start in the same process begins with the default, not
        // with a value left from the first.
        gEnableBadWordFilter = true;
        Con::addVariable("pref::enableBadWordFilter", TypeBool, &gEnableBadWordFilter,
                         "If true, the bad word filter will be enabled.\n@ingroup Game");
        BadWordFilter::create();
    }
    void shutdown() override
    {
        // From here on get() gives null, and the script functions take their paths for a missing
        // list.
        BadWordFilter::destroy();
        (void)Con::removeVariable("pref::enableBadWordFilter");
    }
} gModuleInst;
} // namespace _BadWordFilter
