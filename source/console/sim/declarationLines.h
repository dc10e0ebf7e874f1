// The lines of a script file being edited, and the running sums that find
// a line or a declaration's pending move without a walk over the file.
//
// Contract: DeclarationLines holds the lines in chunks of a few hundred, so
// that inserting or erasing lines costs in proportion to the lines changed
// (and the logarithm of the file's size), not to the lines after them.
// PrefixSums is a Fenwick tree: adding to one slot and summing a prefix both
// cost the logarithm of its size. Neither is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PrefixSums
{
public:
    /// n slots, all 0.
    void reset(std::size_t n) { mTree.assign(n, 0); }
    /// Slots holding the values given.
    void assign(const std::vector<std::int64_t>& values);
    std::size_t size() const { return mTree.size(); }
    /// A new last slot holding value.
    void push_back(std::int64_t value);
    void add(std::size_t slot, std::int64_t value);
    /// The sum of slots [0, count).
    std::int64_t prefix(std::size_t count) const;
    /// The first slot whose prefix sum including it exceeds target (the
    /// values must not be negative); size() when there is none.
    std::size_t upperBound(std::int64_t target) const;

private:
    /// 1-based tree: node i sums the slots (i - lowbit(i), i].
    std::vector<std::int64_t> mTree;
};

class DeclarationLines
{
public:
    /// Takes the lines of a file as they were read.
    void assign(std::vector<std::string>&& lines);
    void clear();
    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    const std::string& operator[](std::size_t line) const;
    std::string& operator[](std::size_t line);
    const std::string& back() const { return (*this)[mSize - 1]; }
    /// Inserts the lines before line at (at may be size()).
    void insert(std::size_t at, const std::vector<std::string>& lines);
    void insert(std::size_t at, std::string&& line);
    /// Erases the lines [first, last).
    void erase(std::size_t first, std::size_t last);
    /// Calls f with every line in order.
    template <typename F>
    void forEach(F&& f) const
    {
        for (const std::vector<std::string>& chunk : mChunks)
            for (const std::string& line : chunk)
                f(line);
    }

private:
    /// The chunk holding line and the line's place in it; for line ==
    /// size(), the end of the last chunk.
    std::pair<std::size_t, std::size_t> locate(std::size_t line) const;
    /// Splits an overfull chunk and rebuilds the counts.
    void rebalance(std::size_t chunk);
    void recount();

    std::vector<std::vector<std::string>> mChunks;
    PrefixSums mCounts;
    std::size_t mSize = 0;
};
