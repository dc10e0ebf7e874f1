// A first-in first-out queue kept in one growing array. An empty queue holds
// no memory, so objects that carry a queue they seldom use (every character
// has queues of AI commands and signals) cost nothing to make; taking from
// the front moves nothing until the queue empties or the taken part
// outweighs the rest, so n items pass through in O(n).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class FifoQueue
{
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    bool empty() const { return mHead == mItems.size(); }
    std::size_t size() const { return mItems.size() - mHead; }

    T& front() { return mItems[mHead]; }
    const T& front() const { return mItems[mHead]; }
    T& operator[](std::size_t index) { return mItems[mHead + index]; }
    const T& operator[](std::size_t index) const { return mItems[mHead + index]; }

    iterator begin() { return mItems.begin() + std::ptrdiff_t(mHead); }
    iterator end() { return mItems.end(); }
    const_iterator begin() const { return mItems.begin() + std::ptrdiff_t(mHead); }
    const_iterator end() const { return mItems.end(); }

    void push_back(T item) { mItems.push_back(std::move(item)); }

    void pop_front()
    {
        ++mHead;
        if (mHead == mItems.size())
            clear();
        else if (mHead >= 16 && mHead * 2 >= mItems.size())
        {
            mItems.erase(mItems.begin(), mItems.begin() + std::ptrdiff_t(mHead));
            mHead = 0;
        }
    }

    void clear()
    {
        mItems.clear();
        mHead = 0;
    }

private:
    std::vector<T> mItems;
    std::size_t mHead = 0;
};
