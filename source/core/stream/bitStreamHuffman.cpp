// Strings in a bit stream: a fixed Huffman code built from a table of
// character frequencies (raw bytes whenever the code would not be shorter),
// optionally sent as a change to the previous string.
#include <cstring>

#include "core/stream/bitStream.h"

namespace
{
// Character frequencies the code is built from; the table fixes the code
// both ends use, so it never changes.
struct Frequency
{
    // Also the index into the leaves, so the order of the table's entries has no effect on the
    // code.
    std::uint8_t character;
    std::uint32_t count;
};
constexpr Frequency kFrequencies[] = {
    {9, 329},   {10, 21},    {32, 2809},  {33, 68},    {35, 27},    {37, 58},    {38, 3},     {39, 62},
    {40, 4},    {41, 7},     {44, 15},    {45, 65},    {46, 554},   {47, 3},     {48, 394},   {49, 404},
    {50, 189},  {51, 117},   {52, 30},    {53, 51},    {54, 27},    {55, 15},    {56, 34},    {57, 32},
    {58, 80},   {59, 1},     {60, 142},   {61, 3},     {62, 142},   {63, 39},    {65, 144},   {66, 125},
    {67, 44},   {68, 122},   {69, 275},   {70, 70},    {71, 135},   {72, 61},    {73, 127},   {74, 8},
    {75, 12},   {76, 113},   {77, 246},   {78, 122},   {79, 36},    {80, 185},   {81, 1},     {82, 149},
    {83, 309},  {84, 335},   {85, 12},    {86, 11},    {87, 14},    {88, 54},    {89, 151},   {92, 2},
    {95, 211},  {97, 2090},  {98, 344},   {99, 736},   {100, 993},  {101, 2872}, {102, 701},  {103, 605},
    {104, 646}, {105, 1552}, {106, 328},  {107, 305},  {108, 1240}, {109, 735},  {110, 1533}, {111, 1713},
    {112, 562}, {113, 3},    {114, 1775}, {115, 1149}, {116, 1469}, {117, 979},  {118, 407},  {119, 553},
    {120, 59},  {121, 279},  {122, 31},   {126, 68},
};

struct HuffLeaf
{
    // Byte values missing from the table keep a weight of 1, so each of the 256 still gets a code
    // and any text can be sent.
    std::uint32_t weight = 0;
    std::uint8_t codeLength = 0;
    std::uint8_t symbol = 0;
    std::uint32_t code = 0;
};

/// A child index >= 0 is a node; a negative one is the leaf ~index.
struct HuffNode
{
    std::uint32_t weight = 0;
    std::int16_t child0 = 0;
    std::int16_t child1 = 0;
};

class HuffmanTables
{
public:
    HuffLeaf leaves[256];
    // An exact fit: joining 256 leaves takes 255 merges, stored in nodes 1 to 255, and node 0 is
    // kept for the root.
    HuffNode nodes[256];

    static const HuffmanTables& get()
    {
        static const HuffmanTables tables;
        return tables;
    }

private:
    HuffmanTables()
    {
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            leaves[i].weight = 1;
            leaves[i].symbol = std::uint8_t(i);
        }
        for (const Frequency& frequency : kFrequencies)
            leaves[frequency.character].weight = frequency.count + 1;

        // The working list holds child indices: leaves first, merged nodes
        // replacing the two lightest entries until one is left.
        std::int16_t list[256];
        // Complement rather than minus, so that leaf 0 becomes -1 and cannot be confused with node
        // 0.
        for (std::int16_t i = 0; i < 256; ++i)
            list[i] = std::int16_t(~i);
        std::uint32_t listSize = 256;
        std::uint32_t nodeCount = 1; // node 0 receives the root at the end
        while (listSize > 1)
        {
            // Both start above any real weight, so the first two entries scanned always replace
            // them.
            std::uint32_t smallest = 0xFFFFFFFEu, second = 0xFFFFFFFFu;
            std::int32_t smallestAt = -1, secondAt = -1;
            for (std::uint32_t i = 0; i < listSize; ++i)
            {
                const std::uint32_t weight = weightOf(list[i]);
                // The strict comparisons settle ties in favour of the earlier entry. Many weights
                // are equal, so this choice shapes the tree; changing it on one end would give the
                // two ends different codes.
                if (weight < smallest)
                {
                    second = smallest;
                    secondAt = smallestAt;
                    smallest = weight;
                    smallestAt = std::int32_t(i);
                }
                else if (weight < second)
                {
                    second = weight;
                    secondAt = std::int32_t(i);
                }
            }
            HuffNode& node = nodes[nodeCount];
            node.weight = weightOf(list[smallestAt]) + weightOf(list[secondAt]);
            node.child0 = list[smallestAt];
            node.child1 = list[secondAt];
            // The merged node takes the lower slot and the last entry fills the higher one, so the
            // list stays dense. These positions also decide later ties and are therefore part of
            // the code both ends share.
            const std::int32_t low = smallestAt < secondAt ? smallestAt : secondAt;
            const std::int32_t high = smallestAt < secondAt ? secondAt : smallestAt;
            list[low] = std::int16_t(nodeCount);
            if (secondAt != std::int32_t(listSize - 1))
                list[high] = list[listSize - 1];
            --listSize;
            ++nodeCount;
        }
        // Copying the root to node 0 lets a decoder start at index 0 without knowing how many
        // nodes there are.
        nodes[0] = nodes[nodeCount - 1];
        assignCodes(0, 0, 0);
    }

    std::uint32_t weightOf(std::int16_t index) const
    {
        return index < 0 ? leaves[~index].weight : nodes[index].weight;
    }

    // The first branch from the root is the code's least significant bit.
    void assignCodes(std::int16_t index, std::uint32_t code, std::uint8_t depth)
    {
        // Left is 0 and right is 1 at bit number depth. The path left, right, right gives code 6
        // with length 3, and writeInt sends its bits as 0, 1, 1, the order in which readHuffBuffer
        // walks down.
        if (index < 0)
        {
            leaves[~index].code = code;
            leaves[~index].codeLength = depth;
            return;
        }
        const HuffNode& node = nodes[index];
        assignCodes(node.child0, code, std::uint8_t(depth + 1));
        assignCodes(node.child1, code | (1u << depth), std::uint8_t(depth + 1));
    }
};
} // namespace

void BitStream::writeHuffBuffer(const char* text, std::uint32_t maxLength)
{
    if (!text)
    {
        // Null is sent as a raw text of length 0, so the reader gets an empty string and cannot
        // tell the two apart.
        writeFlag(false);
        writeInt(0, 8);
        return;
    }
    const HuffmanTables& tables = HuffmanTables::get();
    const std::uint32_t length = std::uint32_t(std::strlen(text));
    // The length goes out in 8 bits, so maxLength must not exceed 255; writeString sees to that.
    const std::uint32_t count = length < maxLength ? length : maxLength;
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        total += tables.leaves[std::uint8_t(text[i])].codeLength;

    // The cost is summed before anything is written, because the flag comes first. An empty text
    // compares 0 < 0 and takes the raw form.
    if (writeFlag(total < 8 * count))
    {
        writeInt(std::int32_t(count), 8);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const HuffLeaf& leaf = tables.leaves[std::uint8_t(text[i])];
            writeInt(std::int32_t(leaf.code), leaf.codeLength);
        }
    }
    else
    {
        writeInt(std::int32_t(count), 8);
        writeBits(std::int32_t(count * 8), text);
    }
}

bool BitStream::readHuffBuffer(char* out, std::uint32_t room)
{
    const bool coded = readFlag();
    const std::uint32_t count = std::uint32_t(readInt(8));
    // The count is checked before anything but a terminator is stored in out. An error left from
    // an earlier field also refuses the text, since a count read after it cannot be relied on.
    if (mError || count > room)
    {
        mError = true;
        out[0] = '\0';
        return false;
    }
    if (!coded)
    {
        readBits(std::int32_t(count * 8), out);
    }
    else
    {
        const HuffmanTables& tables = HuffmanTables::get();
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // A stream that runs dry reads 0 bits, which still reach a leaf.
            std::int16_t index = 0;
            // Starts at the root and takes one flag for each level until the index turns negative,
            // which marks a leaf.
            while (index >= 0)
                index = readFlag() ? tables.nodes[index].child1 : tables.nodes[index].child0;
            out[i] = char(tables.leaves[~index].symbol);
        }
    }
    out[count] = '\0';
    // Running dry partway drops the whole text, so the caller never sees half a string.
    if (mError)
    {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool BitStream::writeString(const char* text, std::uint32_t maxLength)
{
    if (maxLength > StringBufferSize - 1)
        maxLength = StringBufferSize - 1;
    if (!mStringBuffer)
    {
        writeHuffBuffer(text, maxLength);
        return !mError;
    }
    // The match must be measured before the copy below overwrites the previous string. It stops at
    // the end of either text, and null gives 0, so text + prefix is never formed from null.
    std::uint32_t prefix = 0;
    if (text)
        while (prefix < maxLength && mStringBuffer[prefix] && mStringBuffer[prefix] == text[prefix])
            ++prefix;
    // The buffer now holds what the reader will hold.
    std::strncpy(mStringBuffer, text ? text : "", maxLength);
    mStringBuffer[maxLength] = '\0';

    // Sending the prefix length costs 8 bits, so matches of one or two characters are sent whole.
    // After "player1", the text "player2" goes as prefix 6 and then "2".
    if (writeFlag(prefix > 2))
    {
        writeInt(std::int32_t(prefix), 8);
        writeHuffBuffer(text + prefix, maxLength - prefix);
    }
    else
        writeHuffBuffer(text, maxLength);
    return !mError;
}

bool BitStream::readString(char buffer[256])
{
    // This flag is in the stream only when the writer has a string buffer attached. Both ends must
    // attach one or neither, or the fields after it are read from the wrong bits.
    if (mStringBuffer && readFlag())
    {
        const std::uint32_t prefix = std::uint32_t(readInt(8));
        // The peer chooses both the prefix and the length: together they
        // must stay inside the 256-character buffer.
        if (prefix > StringBufferSize - 1 ||
            !readHuffBuffer(mStringBuffer + prefix, StringBufferSize - 1 - prefix))
        {
            mError = true;
            buffer[0] = '\0';
            return false;
        }
        // The new tail was decoded in place behind the kept prefix, so mStringBuffer already holds
        // the whole text. The copy is a fixed 256 bytes, which the caller's buffer must have.
        std::memcpy(buffer, mStringBuffer, StringBufferSize);
        return true;
    }
    if (!readHuffBuffer(buffer, StringBufferSize - 1))
        return false;
    // A text sent whole becomes the base for the next change, as it does in writeString. It fits,
    // being at most 255 characters and a terminator.
    if (mStringBuffer)
        std::strcpy(mStringBuffer, buffer);
    return true;
}
