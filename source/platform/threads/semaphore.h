// Counting semaphore: the hand-over tool between the engine's threads.
#pragma once

#include <cstdint>
#include <memory>

/// A counting semaphore with a maximum count of 0x7FFFFFFF. Safe to use from
/// any thread; not copyable. Destroying it while a thread waits is a misuse.
class Semaphore
{
public:
    explicit Semaphore(std::int32_t initialCount);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    /// Waits without time-out until the count is above 0 and takes one; returns true.
    bool acquire();
    /// Raises the count by 1 (a count already at the maximum stays there).
    void release();

    static constexpr std::int32_t MaxCount = 0x7FFFFFFF;

private:
    struct Holder;
    std::unique_ptr<Holder> mHolder;
};
