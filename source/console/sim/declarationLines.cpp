// The chunked lines of a script file being edited, and the Fenwick tree
// that counts them.
#include "console/sim/declarationLines.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
/// Lines a chunk is made with; one that grows past twice this is split.
constexpr std::size_t kChunkLines = 256;

// The lowest set bit of i, by two's complement on an unsigned value: 12 (1100) gives 4. Zero gives
// 0, so the loops that step by it start above 0 or stop there.
std::size_t lowBit(std::size_t i)
{
    return i & (~i + 1);
}
} // namespace

// ---------------------------------------------------------------------------
// PrefixSums

void PrefixSums::assign(const std::vector<std::int64_t>& values)
{
    // The raw values serve as the nodes' starting sums, so one pass builds the tree: {3, 1, 4, 2}
    // becomes {3, 4, 4, 10}.
    mTree = values;
    // Each node passes its sum on to the one node above it.
    for (std::size_t i = 1; i <= mTree.size(); ++i)
        if (const std::size_t parent = i + lowBit(i); parent <= mTree.size())
            mTree[parent - 1] += mTree[i - 1];
}

void PrefixSums::push_back(std::int64_t value)
{
    const std::size_t i = mTree.size() + 1;
    // The new node sums the slots (i - lowbit(i), i].
    mTree.push_back(value + prefix(i - 1) - prefix(i - lowBit(i)));
}

// Slots count from 0 and nodes from 1: in a tree of 8, slot 2 touches nodes 3, 4 and 8. A slot
// past the end changes nothing.
void PrefixSums::add(std::size_t slot, std::int64_t value)
{
    for (std::size_t i = slot + 1; i <= mTree.size(); i += lowBit(i))
        mTree[i - 1] += value;
}

std::int64_t PrefixSums::prefix(std::size_t count) const
{
    std::int64_t sum = 0;
    for (std::size_t i = std::min(count, mTree.size()); i > 0; i -= lowBit(i))
        sum += mTree[i - 1];
    return sum;
}

std::size_t PrefixSums::upperBound(std::int64_t target) const
{
    std::size_t step = 1;
    while (step * 2 <= mTree.size())
        step *= 2;
    // The largest count whose prefix sum does not exceed target.
    std::size_t count = 0;
    for (; step > 0; step /= 2)
        if (count + step <= mTree.size() && mTree[count + step - 1] <= target)
        {
            count += step;
            target -= mTree[count - 1];
        }
    return count;
}

// ---------------------------------------------------------------------------
// DeclarationLines

void DeclarationLines::assign(std::vector<std::string>&& lines)
{
    clear();
    mSize = lines.size();
    for (std::size_t i = 0; i < lines.size(); i += kChunkLines)
    {
        const std::size_t end = std::min(lines.size(), i + kChunkLines);
        mChunks.emplace_back(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(i)),
                             std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    recount();
}

void DeclarationLines::clear()
{
    mChunks.clear();
    mCounts.reset(0);
    mSize = 0;
}

// The tree cannot take a slot in its middle, so it is built anew whenever the number of chunks
// changes.
void DeclarationLines::recount()
{
    std::vector<std::int64_t> counts;
    counts.reserve(mChunks.size());
    for (const std::vector<std::string>& chunk : mChunks)
        counts.push_back(static_cast<std::int64_t>(chunk.size()));
    mCounts.assign(counts);
}

std::pair<std::size_t, std::size_t> DeclarationLines::locate(std::size_t line) const
{
    if (line >= mSize)
        return {mChunks.empty() ? 0 : mChunks.size() - 1, mChunks.empty() ? 0 : mChunks.back().size()};
    // A chunk emptied by erase() counts 0 lines, and the search steps over it, so the chunk found
    // does hold the line.
    const std::size_t chunk = mCounts.upperBound(static_cast<std::int64_t>(line));
    return {chunk, line - static_cast<std::size_t>(mCounts.prefix(chunk))};
}

const std::string& DeclarationLines::operator[](std::size_t line) const
{
    const auto [chunk, index] = locate(line);
    return mChunks[chunk][index];
}

std::string& DeclarationLines::operator[](std::size_t line)
{
    const auto [chunk, index] = locate(line);
    return mChunks[chunk][index];
}

void DeclarationLines::rebalance(std::size_t chunk)
{
    std::vector<std::string>& full = mChunks[chunk];
    if (full.size() <= 2 * kChunkLines)
        return;
    std::vector<std::vector<std::string>> pieces;
    for (std::size_t i = kChunkLines; i < full.size(); i += kChunkLines)
    {
        const std::size_t end = std::min(full.size(), i + kChunkLines);
        pieces.emplace_back(std::make_move_iterator(full.begin() + static_cast<std::ptrdiff_t>(i)),
                            std::make_move_iterator(full.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    // Shortened before the insertion below, which may move mChunks' storage and leave the
    // reference full dangling. A chunk of 600 lines ends up as 256, 256 and 88.
    full.resize(kChunkLines);
    mChunks.insert(mChunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1,
                   std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    recount();
}

void DeclarationLines::insert(std::size_t at, const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    // A file with no chunks gets an empty one, so that locate() has a chunk to name; the missing
    // count slot is made by the recount further down.
    if (mChunks.empty())
        mChunks.emplace_back();
    at = std::min(at, mSize);
    const auto [chunk, index] = locate(at);
    std::vector<std::string>& target = mChunks[chunk];
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(index), lines.begin(), lines.end());
    mSize += lines.size();
    if (mCounts.size() < mChunks.size())
        recount();
    else
        mCounts.add(chunk, static_cast<std::int64_t>(lines.size()));
    rebalance(chunk);
}

void DeclarationLines::insert(std::size_t at, std::string&& line)
{
    std::vector<std::string> one;
    one.push_back(std::move(line));
    insert(at, one);
}

void DeclarationLines::erase(std::size_t first, std::size_t last)
{
    last = std::min(last, mSize);
    // One chunk per turn. Later lines slide down to first, so only last shrinks: with chunks of
    // 256, erasing [250, 520) takes 6, then 256, then 8 lines. Emptied chunks stay in the list
    // with a count of 0.
    while (first < last)
    {
        const auto [chunk, index] = locate(first);
        std::vector<std::string>& lines = mChunks[chunk];
        const std::size_t count = std::min(lines.size() - index, last - first);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index),
                    lines.begin() + static_cast<std::ptrdiff_t>(index + count));
        mCounts.add(chunk, -static_cast<std::int64_t>(count));
        mSize -= count;
        last -= count;
    }
}
