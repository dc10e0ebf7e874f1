// The cache of loaded files: one header per path (case ignored), shared by
// every handle of that path. A change of the file moves the live header
// aside, so handles keep the old object and the next load reads the file
// again. Created on first use, freed at exit. Main thread only.
#pragma once

#include <cstdint>

#include "core/resource.h"
#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"

class ResourceManager
{
public:
    using ChangedSignal = Signal<void(const Quenor::Path&)>;

    static ResourceManager& get();
    /// False once the manager was destroyed at exit.
    static bool isAlive();

    /// A handle on the live header of path, created empty (and registered
    /// for change notification) when the path is new. Nothing is read here.
    ResourceBase load(const Quenor::Path& path);
    /// The live header of path, or the null header.
    ResourceBase find(const Quenor::Path& path);
    /// Walks the live headers whose signature equals filter (-1: all); the
    /// null header marks the end.
    ResourceBase startResourceList(ResourceBase::Signature filter = 0xFFFFFFFF);
    ResourceBase nextResource();

    /// Takes an unreferenced header out of its table and withdraws its
    /// change notification; an unknown header logs an error and gives false.
    bool remove(ResourceBase::Header* header);
    /// The file of path changed: its live header moves to the previous
    /// versions and the change signal fires.
    void notifiedFileChanged(const Quenor::Path& path, bool log);
    ChangedSignal& getChangedSignal() { return mChangeSignal; }

private:
    ResourceManager() = default;
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    /// The change notifier's delegate.
    void onFileChanged(const Quenor::Path& path) { notifiedFileChanged(path, true); }
    void watch(const Quenor::Path& path, bool add);

    using HeaderTable = HashTable<String, ResourceBase::Header*, StringNoCaseKeyTraits>;
    HeaderTable mResourceHeaderMap;
    /// Headers whose file changed while they were in use. A path can hold
    /// several when it changes again before the older handles go.
    HeaderTable mPrevResourceHeaderMap;

    /// The walk works on a snapshot of the paths, so headers released
    /// during it cannot leave it pointing at freed entries.
    Vector<String> mIterPaths;
    std::uint32_t mIterIndex = 0;
    ResourceBase::Signature mIterSigFilter = 0xFFFFFFFF;

    ChangedSignal mChangeSignal;

    friend struct ResourceManagerOwner;
};
