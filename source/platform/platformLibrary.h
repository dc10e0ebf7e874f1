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
/// answers false. Its "dllclose" export runs when it is unloaded. A name
/// registered as built in (compared without case) opens that library.
StrongRef<DLibrary> loadLibrary(const char* fileName);

/// A library compiled into the program, standing in for a Windows one:
/// its bind answers the address of an exported name, or null.
using BuiltInLibraryBind = void* (*)(const char* name);
/// Makes loadLibrary(fileName) open the built-in library; call it during
/// start-up (static registration), before any thread loads libraries.
void registerBuiltInLibrary(const char* fileName, BuiltInLibraryBind bind);

/// A library of the system (by its file name, such as "libpci.so.3"),
/// loaded the first time a caller asks for it and kept to the program's end:
/// a start then loads none of the libraries that only some runs use. Null
/// when it cannot be loaded. With shareSymbols, libraries loaded later see
/// its symbols (for one that leaves them to the program to bring, as
/// Theora's encoder does its decoder's); the first call for a name decides.
/// Any thread.
DLibrary* systemLibrary(const char* fileName, bool shareSymbols = false);

/// The function of that name in the library as a pointer of type Function;
/// null without a library or without the function.
template <typename Function>
Function bindFunction(DLibrary* library, const char* name)
{
    return library ? reinterpret_cast<Function>(library->bind(name)) : nullptr;
}

/// Defined with the script side (platform/script/platformLibraryScript.cpp),
/// whose function hears of the program's end.
/// Starts the executable with args split at white space (no shell, no
/// quoting) in directory (empty: the current one) and does not wait. When
/// it ends, the script function onExecuteDone, if there is one, is called
/// with "1" on the main thread. False when it cannot be started.
bool shellExecute(const char* executable, const char* args, const char* directory);
/// True while a program shellExecute started has not had its onExecuteDone
/// call yet (it still runs, or its event waits in the queue).
bool hasPendingExecutes();
} // namespace Platform
