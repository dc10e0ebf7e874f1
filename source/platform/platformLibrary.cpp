// Shared libraries, loaded with dlopen or built into the program.
#include "platform/platformLibrary.h"

#include <dlfcn.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Owns a dlopen handle, which must not be closed elsewhere: the destructor gives it back.
class Win32DLibrary : public DLibrary
{
public:
    explicit Win32DLibrary(void* handle) : mHandle(handle) {}
    ~Win32DLibrary() override
    {
        if (!mHandle)
            return;
        // The library's own clean-up runs while its code is still mapped, so it has to come before
        // dlclose. A library without this export is just closed.
        if (auto close = reinterpret_cast<void (*)()>(dlsym(mHandle, "dllclose")))
            close();
        dlclose(mHandle);
    }
    void* bind(const char* name) override { return mHandle && name ? dlsym(mHandle, name) : nullptr; }

private:
    void* mHandle;
};

// Keeps the fileName pointer, not a copy, so the text must outlive the list; a string literal
// does.
struct BuiltInLibraryEntry
{
    const char* fileName;
    Platform::BuiltInLibraryBind bind;
};

// A function-local static exists from its first use, so registrations made during static
// initialisation find a constructed list whatever order the files start in.
std::vector<BuiltInLibraryEntry>& builtInLibraries()
{
    static std::vector<BuiltInLibraryEntry> libraries;
    return libraries;
}

// Has no handle to close, and loadLibrary calls neither "dllopen" nor "dllclose" for it.
class BuiltInDLibrary : public DLibrary
{
public:
    explicit BuiltInDLibrary(Platform::BuiltInLibraryBind bind) : mBind(bind) {}
    void* bind(const char* name) override { return name ? mBind(name) : nullptr; }

private:
    Platform::BuiltInLibraryBind mBind;
};
} // namespace

namespace Platform
{
void registerBuiltInLibrary(const char* fileName, BuiltInLibraryBind bind)
{
    builtInLibraries().push_back({fileName, bind});
}

StrongRef<DLibrary> loadLibrary(const char* fileName)
{
    // Built-in names win over files on disk, and of two entries with the same name the first
    // registered one answers.
    for (const BuiltInLibraryEntry& library : builtInLibraries())
        if (fileName && strcasecmp(fileName, library.fileName) == 0)
            return StrongRef<DLibrary>(new BuiltInDLibrary(library.bind));
    void* handle = fileName ? dlopen(fileName, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!handle)
        return StrongRef<DLibrary>();
    // A refusal closes the handle directly; no wrapper exists yet, so "dllclose" does not run.
    if (auto open = reinterpret_cast<bool (*)()>(dlsym(handle, "dllopen")); open && !open())
    {
        dlclose(handle);
        return StrongRef<DLibrary>();
    }
    return StrongRef<DLibrary>(new Win32DLibrary(handle));
}

DLibrary* systemLibrary(const char* fileName, bool shareSymbols)
{
    static std::mutex guard;
    // Never unloaded: a library may keep threads or handlers of its own
    // (OpenMP's runtime does) that must not outlive its code.
    static auto* loaded = new std::map<std::string, StrongRef<DLibrary>>;
    if (!fileName)
        return nullptr;
    // Held across the load, so two threads asking for one name load it once.
    const std::lock_guard<std::mutex> lock(guard);
    auto found = loaded->find(fileName);
    if (found == loaded->end())
    {
        StrongRef<DLibrary> library;
        if (!shareSymbols)
            library = loadLibrary(fileName);
        else if (void* handle = dlopen(fileName, RTLD_NOW | RTLD_GLOBAL))
            library = new Win32DLibrary(handle);
        // A failed load is stored as a null reference too, so later calls answer null without
        // trying again.
        found = loaded->emplace(fileName, library).first;
    }
    return found->second.getPointer();
}
} // namespace Platform
