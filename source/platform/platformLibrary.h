// Dynamic libraries and launching other programs.
#pragma once

#include "core/util/refBase.h"

/// A loaded shared library, unloaded with its last reference.
class DLibrary : public StrongRefBase
{
public:
    /// The exported function's address; null when absent or nothing is loaded.
    virtual void* bind(const char* name) = 0;
};

namespace Platform
{
/// The library, or null when it cannot be loaded or its "dllopen" export
/// answers false. Its "dllclose" export runs when it is unloaded.
StrongRef<DLibrary> loadLibrary(const char* fileName);

/// Starts the executable with args split at white space (no shell, no
/// quoting) in directory (empty: the current one) and does not wait. When
/// it ends, the script function onExecuteDone, if there is one, is called
/// with "1" on the main thread. False when it cannot be started.
bool shellExecute(const char* executable, const char* args, const char* directory);
} // namespace Platform
