// The engine's growable array. Storage grows in fixed steps of 16 elements,
// which keeps the many small vectors tight; large ones are sized once with
// setSize or increment.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

/// Elements are added to the capacity in steps of this many.
constexpr std::uint32_t VectorBlockSize = 16;

/// The one storage routine behind every Vector of plain elements. New count 0
/// frees the array and zeroes all three fields; otherwise the capacity becomes
/// newCount rounded up to VectorBlockSize and the array is reallocated to it.
/// Always returns true (running out of memory ends the process).
bool resizeVectorStorage(std::uint32_t& capacity, std::uint32_t& count, void*& array, std::uint32_t newCount,
                         std::uint32_t elementSize);

/// Growable array holding its elements by value. Used by one thread at a
/// time. Indices are checked by assertion; operations given an index out of
/// range leave the vector unchanged.
template <class T>
class Vector
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Vector() = default;
    explicit Vector(std::uint32_t initialSize) { setSize(initialSize); }
    Vector(const Vector& other) { copyFrom(other); }
    Vector(Vector&& other) noexcept
        : mCount(std::exchange(other.mCount, 0)), mCapacity(std::exchange(other.mCapacity, 0)),
          mArray(std::exchange(other.mArray, nullptr))
    {
    }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other)
    {
        if (this != &other)
        {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            mCount = std::exchange(other.mCount, 0);
            mCapacity = std::exchange(other.mCapacity, 0);
            mArray = std::exchange(other.mArray, nullptr);
        }
        return *this;
    }

    std::uint32_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    std::uint32_t capacity() const { return mCapacity; }
    /// The element array; null when nothing was ever allocated.
    T* address() { return mArray; }
    const T* address() const { return mArray; }

    T& operator[](std::uint32_t index)
    {
        assert(index < mCount && "Vector: index out of range");
        return mArray[index];
    }
    const T& operator[](std::uint32_t index) const
    {
        assert(index < mCount && "Vector: index out of range");
        return mArray[index];
    }
    T& first() { return (*this)[0]; }
    const T& first() const { return (*this)[0]; }
    T& last() { return (*this)[mCount - 1]; }
    const T& last() const { return (*this)[mCount - 1]; }
    T& front() { return first(); }
    T& back() { return last(); }

    iterator begin() { return mArray; }
    iterator end() { return mArray + mCount; }
    const_iterator begin() const { return mArray; }
    const_iterator end() const { return mArray + mCount; }

    /// Grows by one block of 16 when full, then stores the element at the end.
    void push_back(const T& element)
    {
        if (mCount == mCapacity && isInside(&element))
        {
            T copy(element); // the element would move with the storage
            new (appendSlot()) T(std::move(copy));
        }
        else
            new (appendSlot()) T(element);
    }
    void push_back(T&& element)
    {
        if (mCount == mCapacity && isInside(&element))
        {
            T moved(std::move(element));
            new (appendSlot()) T(std::move(moved));
        }
        else
            new (appendSlot()) T(std::move(element));
    }
    void pop_back()
    {
        if (mCount)
            decrement(1);
    }

    /// Moves the elements from index one place up and stores the element at
    /// index; index may equal the count (appending).
    void insert(std::uint32_t index, const T& element)
    {
        assert(index <= mCount && "Vector::insert - index out of range");
        if (index > mCount)
            return;
        T copy(element); // element may live in this vector
        new (appendSlot()) T();
        for (std::uint32_t i = mCount - 1; i > index; --i)
            mArray[i] = std::move(mArray[i - 1]);
        mArray[index] = std::move(copy);
    }

    /// Moves the elements after index one place down.
    void erase(std::uint32_t index)
    {
        assert(index < mCount && "Vector::erase - index out of range");
        if (index >= mCount)
            return;
        for (std::uint32_t i = index; i + 1 < mCount; ++i)
            mArray[i] = std::move(mArray[i + 1]);
        mArray[--mCount].~T();
    }

    /// Moves the last element into the hole; the order is not kept.
    void erase_fast(std::uint32_t index)
    {
        assert(index < mCount && "Vector::erase_fast - index out of range");
        if (index >= mCount)
            return;
        if (index + 1 < mCount)
            mArray[index] = std::move(mArray[mCount - 1]);
        mArray[--mCount].~T();
    }

    /// Growing adds value-initialised elements (resizing the storage only
    /// when n exceeds the capacity); shrinking only lowers the count.
    void setSize(std::uint32_t n)
    {
        if (n > mCount)
            increment(n - mCount);
        else
            decrement(mCount - n);
    }

    /// Adds n value-initialised elements at the end.
    void increment(std::uint32_t n = 1)
    {
        const std::uint32_t oldCount = mCount;
        const std::uint32_t newCount = oldCount + n;
        assert(newCount >= oldCount && "Vector::increment - size overflow");
        if (newCount < oldCount)
            return;
        if (newCount > mCapacity)
            reallocate(newCount);
        for (std::uint32_t i = oldCount; i < newCount; ++i)
            new (mArray + i) T();
        mCount = newCount;
    }

    /// Drops n elements from the end, but never below empty.
    void decrement(std::uint32_t n = 1)
    {
        const std::uint32_t newCount = n < mCount ? mCount - n : 0;
        for (std::uint32_t i = newCount; i < mCount; ++i)
            mArray[i].~T();
        mCount = newCount;
    }

    /// Shrinks the storage to the count rounded up to 16; frees it when empty.
    void compact()
    {
        if (mCount == 0)
            freeStorage();
        else
            reallocate(mCount);
    }

    /// Makes room for n elements without changing the count.
    void reserve(std::uint32_t n)
    {
        if (n > mCapacity)
            reallocate(n);
    }

    /// Destroys every element and frees the storage.
    void clear()
    {
        decrement(mCount);
        freeStorage();
    }

private:
    bool isInside(const T* element) const { return mArray && element >= mArray && element < mArray + mCount; }

    void freeStorage()
    {
        std::uint32_t count = 0;
        void* array = mArray;
        resizeVectorStorage(mCapacity, count, array, 0, sizeof(T));
        mArray = nullptr;
    }

    T* appendSlot()
    {
        if (mCount == mCapacity)
            reallocate(mCount + 1);
        return mArray + mCount++;
    }

    /// Sizes the storage for n elements by the 16-step rule, keeping the
    /// elements. Plain elements take the shared realloc path; others are moved.
    void reallocate(std::uint32_t n)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::uint32_t count = mCount;
            void* array = mArray;
            resizeVectorStorage(mCapacity, count, array, n, sizeof(T));
            mArray = static_cast<T*>(array);
        }
        else
        {
            std::uint32_t capacity = 0;
            std::uint32_t count = 0;
            void* fresh = nullptr;
            resizeVectorStorage(capacity, count, fresh, n, sizeof(T));
            T* array = static_cast<T*>(fresh);
            for (std::uint32_t i = 0; i < mCount; ++i)
            {
                new (array + i) T(std::move(mArray[i]));
                mArray[i].~T();
            }
            std::free(mArray);
            mArray = array;
            mCapacity = capacity;
        }
    }

    void copyFrom(const Vector& other)
    {
        if (other.mCount == 0)
            return;
        reallocate(other.mCount);
        for (std::uint32_t i = 0; i < other.mCount; ++i)
            new (mArray + i) T(other.mArray[i]);
        mCount = other.mCount;
    }

    std::uint32_t mCount = 0;
    std::uint32_t mCapacity = 0;
    T* mArray = nullptr;
};
