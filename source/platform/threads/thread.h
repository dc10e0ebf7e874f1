// Native threads: a Thread runs its run() on a thread of its own, and the
// process-wide ThreadRegistry lists the Thread objects that are running.
//
// Contract: start() blocks while a previous run of the same object is still
// going; join() and the destructor wait for the end of a current run. A
// subclass whose run() may still be going when it is destroyed must wait for
// it in its own destructor (join()), because the base destructor runs after
// the subclass is gone. A thread object with deleteWhenDone set deletes itself
// when its run ends and must not be touched by its creator afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/threads/mutex.h"

struct ThreadData;

class Thread
{
public:
    using ThreadRunFunction = void (*)(void* argument);

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// The thread's work. The base body calls the run function when there is
    /// one and does nothing otherwise.
    virtual void run(void* argument = nullptr);

    /// Starts a native thread that calls run(); waits first while a previous
    /// run is still going.
    void start();
    /// Waits for the end of a current run; returns true (at once when none runs).
    bool join();
    /// True unless a run has ended since the last start (true when never started).
    bool isUnfinished() const;
    /// The native id of the thread of the last run; 0 before the first start.
    std::uint32_t getId() const;

    /// Set by the destructor; a run routine that polls it ends itself.
    std::atomic<std::uint32_t> stopRequested{0};
    /// When set before start, the object deletes itself when its run ends.
    bool deleteWhenDone = false;

private:
    ThreadData* mData;
};

/// The running Thread objects by native thread id. One process-wide
/// instance: constructing it makes it the instance ThreadRegistry::get
/// returns, destroying it clears that. Threads may run only while it exists.
class ThreadRegistry
{
public:
    ThreadRegistry();
    ~ThreadRegistry();
    ThreadRegistry(const ThreadRegistry&) = delete;
    ThreadRegistry& operator=(const ThreadRegistry&) = delete;

    /// The registry, or null before it is created and after it is destroyed.
    static ThreadRegistry* get();

    /// Lists the thread unless one with the same id is listed already.
    void add(Thread* thread);
    /// Unlists the oldest listed thread with the same id as thread.
    void remove(Thread* thread);
    /// The newest listed thread with that id, or null.
    Thread* findById(std::uint32_t id);

    /// The calling thread's native id.
    static std::uint32_t currentThreadId();
    static bool idsEqual(std::uint32_t a, std::uint32_t b) { return a == b; }

private:
    static constexpr std::size_t kExpectedThreads = 256;

    std::vector<Thread*> mThreads;
    Mutex mMutex;
};
