// Process-wide services of the sound data path: the list of objects the
// sound update polls, the slot of the update thread that polls it, the
// operation that wakes that thread, the buffers waiting to be deleted and
// the sound thread pool that reads stream packets.
//
// Contract: the list is lock-free for adds from any thread; the thread slot
// is read by an atomic load-and-count and replaced by atomic exchange, so a
// wake is safe while the main thread installs or removes the thread.
#pragma once

#include "platform/threads/asyncUpdate.h"
#include "platform/threads/lockFreeDeque.h"
#include "platform/threads/threadPool.h"
#include "platform/threads/threadSafeRefCount.h"

class SFXBuffer;

namespace SFXInternal
{
/// The one update list; made on first use, never replaced.
AsyncUpdateList* getUpdateList();

/// The installed update thread; empty when none.
ThreadSafeRef<AsyncUpdateThread>& updateThread();

/// Signals the installed update thread (it then runs one pass); false, and
/// nothing done, when none is installed.
bool wakeUpdateThread();

/// Dead buffers whose asynchronous work has ended; not counted, and those
/// still listed at program exit are not deleted.
LockFreeDeque<SFXBuffer*>& retiredBuffers();
/// Deletes every retired buffer; main thread only.
void deleteRetiredBuffers();

/// The pool stream reads run on ("SFX"); null until the sound module or a
/// test installs one, in which case reads use the global pool.
ThreadPool* getThreadPool();
void setThreadPool(ThreadPool* pool);
} // namespace SFXInternal
