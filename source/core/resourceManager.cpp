// Resource handles, headers, the holder pool and the manager's tables.
#include "core/resourceManager.h"

#include "core/fileSystemChangeNotifier.h"
#include "core/log/log.h"
#include "core/mountSystem.h"
#include "core/util/chunkAllocator.h"
#include "platform/platformAssert.h"

using Quenor::Path;

// ---- Holder pool -----------------------------------------------------------

namespace
{
/// Holders are cut from 16,376-byte blocks and recycled through a free
/// list; the blocks stay until the process ends.
class HolderPool
{
public:
    static constexpr std::size_t ElementSize = 16;

    HolderPool() : mAllocator(16376) {}

    void* alloc()
    {
        if (mFreeList)
        {
            FreeNode* node = mFreeList;
            mFreeList = node->next;
            return node;
        }
        return mAllocator.alloc(ElementSize);
    }
    void release(void* memory)
    {
        auto* node = static_cast<FreeNode*>(memory);
        node->next = mFreeList;
        mFreeList = node;
    }

private:
    struct FreeNode
    {
        FreeNode* next;
    };
    ChunkAllocator mAllocator;
    FreeNode* mFreeList = nullptr;
};

// The pool lives as long as the process: a holder may still be held by
// whatever a fatal exit leaves in place when the static objects go, in
// whichever order the program's objects and libraries are finalised, and a
// holder the pool still holds keeps its resource reachable to the leak
// checker.
HolderPool& holderPool()
{
    static HolderPool* sPool = new HolderPool;
    return *sPool;
}

/// Made during static initialisation, before any holder.
const bool sPoolReady = (holderPool(), true);
} // namespace

static_assert(sizeof(ResourceHolder<int>) <= HolderPool::ElementSize);

void* ResourceHolderBase::operator new(std::size_t size)
{
    (void)sPoolReady;
    if (size > HolderPool::ElementSize)
        return ::operator new(size);
    return holderPool().alloc();
}

void ResourceHolderBase::operator delete(void* memory)
{
    if (memory)
        holderPool().release(memory);
}

// ---- Headers and handles ---------------------------------------------------

ResourceBase::Header::~Header() = default;

void ResourceBase::Header::destroySelf()
{
    if (mNotifyUnload)
        mNotifyUnload(mPath, getResource());
    delete mResource;
    mResource = nullptr;
    // A handle that outlives the manager at exit has no table to leave.
    if (ResourceManager::isAlive())
        ResourceManager::get().remove(this);
    delete this;
}

ResourceBase::Header* ResourceBase::getNullHeader()
{
    struct NullHeader : Header
    {
        NullHeader() { incRefCount(); }
    };
    static NullHeader sNullHeader;
    return &sNullHeader;
}

ResourceBase::ResourceBase() : mResourceHeader(getNullHeader()) {}

ResourceBase::ResourceBase(Header* header) : mResourceHeader(header ? header : getNullHeader()) {}

ResourceHolderBase* ResourceBase::createHolder(void*)
{
    return nullptr;
}

void* ResourceBase::create(const Path&)
{
    return nullptr;
}

ResourceBase::LoadSignal& ResourceBase::getLoadSignal()
{
    static LoadSignal sSignal;
    return sSignal;
}

namespace
{
/// Set by the loader running now when it has said why it failed.
thread_local bool tFailureExplained = false;
} // namespace

void ResourceBase::failureExplained()
{
    tFailureExplained = true;
}

void ResourceBase::assignAndCreate(const ResourceBase& source, void* object)
{
    mResourceHeader = source.mResourceHeader;
    Header* header = mResourceHeader;
    if (!header || header == getNullHeader() || header->mSignature != 0)
        return;

    header->mSignature = getSignature();
    if (!object)
    {
        // A listener that loads the object stores it and returns false; one
        // returning true has not loaded it, whatever it put in the slot.
        void* slot = nullptr;
        tFailureExplained = false;
        if (!getLoadSignal().notify(header->mPath, &slot) && slot)
            object = slot;
        else
            object = create(header->mPath);
        if (!object)
        {
            if (!tFailureExplained)
                Log::warnLine("Failed to create resource: [%s]", header->mPath.getFullPath().c_str());
            tFailureExplained = false;
            header->mSignature = 0;
            return;
        }
    }
    header->mResource = createHolder(object);
    header->mNotifyUnload = getUnloadNotifier();
    notifyLoaded();
}

std::uint32_t ResourceBase::getChecksum() const
{
    const Path& path = mResourceHeader->getPath();
    Quenor::FS::FileNodeRef node = Quenor::FS::getMountSystem().getFileNode(path);
    if (node.isNull())
    {
        Log::errorLine("ResourceBase::getChecksum could not access file: [%s]", path.getFullPath().c_str());
        return 0;
    }
    return node->getChecksum();
}

// ---- Manager ---------------------------------------------------------------

namespace
{
ResourceManager* sManager = nullptr;
bool sManagerGone = false;
} // namespace

/// Frees the manager at exit. Constructed after the mount system (get
/// touches it first), so it is destroyed before it.
struct ResourceManagerOwner
{
    ResourceManagerOwner() { sManager = new ResourceManager; }
    ~ResourceManagerOwner()
    {
        delete sManager;
        sManager = nullptr;
        sManagerGone = true;
    }
};

ResourceManager& ResourceManager::get()
{
    Quenor::FS::getMountSystem();
    static ResourceManagerOwner sOwner;
    return *sManager;
}

bool ResourceManager::isAlive()
{
    return !sManagerGone;
}

ResourceManager::~ResourceManager()
{
    mChangeSignal.removeAll();
    // The headers belong to their handles; only the tables go.
    mPrevResourceHeaderMap.clear();
    mResourceHeaderMap.clear();
}

void ResourceManager::watch(const Path& path, bool add)
{
    Quenor::FS::FileSystemRef fs = Quenor::FS::getMountSystem().getFileSystemFor(path);
    if (fs.isNull() || !fs->getChangeNotifier())
        return;
    const auto callback =
        Quenor::FS::FileSystemChangeNotifier::ChangeDelegate::fromMethod<&ResourceManager::onFileChanged>(
            this);
    if (add)
        fs->getChangeNotifier()->addNotification(path, callback);
    else
        fs->getChangeNotifier()->removeNotification(path, callback);
}

ResourceBase ResourceManager::load(const Path& path)
{
    const String& key = path.getFullPath();
    auto* node = mResourceHeaderMap.find(key);
    if (!node)
    {
        node = mResourceHeaderMap.insertUnique(key, new ResourceBase::Header(path)).first;
        watch(path, true);
    }
    ResourceBase::Header* header = node->value;
    if (!header->getResource())
        header->mPath = path;
    return ResourceBase(header);
}

ResourceBase ResourceManager::find(const Path& path)
{
    auto* node = mResourceHeaderMap.find(path.getFullPath());
    return ResourceBase(node ? node->value : nullptr);
}

ResourceBase ResourceManager::startResourceList(ResourceBase::Signature filter)
{
    mIterPaths.clear();
    for (const auto& entry : mResourceHeaderMap)
        mIterPaths.push_back(entry.key);
    mIterIndex = 0;
    mIterSigFilter = filter;
    return nextResource();
}

ResourceBase ResourceManager::nextResource()
{
    while (mIterIndex < mIterPaths.size())
    {
        auto* node = mResourceHeaderMap.find(mIterPaths[mIterIndex++]);
        if (!node)
            continue;
        if (mIterSigFilter == 0xFFFFFFFF || node->value->getSignature() == mIterSigFilter)
            return ResourceBase(node->value);
    }
    return ResourceBase();
}

bool ResourceManager::remove(ResourceBase::Header* header)
{
    const String& key = header->getPath().getFullPath();
    HeaderTable* table = nullptr;
    HeaderTable::Node* found = nullptr;
    for (HeaderTable* candidate : {&mResourceHeaderMap, &mPrevResourceHeaderMap})
    {
        // Equal keys sit together in one chain.
        for (auto* node = candidate->find(key); node && !found; node = node->next)
            if (node->value == header)
                found = node;
            else if (!StringNoCaseKeyTraits::equal(node->key, key))
                break;
        if (found)
        {
            table = candidate;
            break;
        }
    }
    if (!found)
    {
        Log::errorLine("ResourceManager::remove : Trying to remove non-existent resource [%s]",
                       header->getPath().getFullPath().c_str());
        return false;
    }
    QUENOR_ASSERT_ISV(header->getRefCount() == 0,
                      "ResourceManager error: trying to remove resource which is still in use.");
    table->erase(found);
    watch(header->getPath(), false);
    return true;
}

void ResourceManager::notifiedFileChanged(const Path& path, bool log)
{
    if (log)
        Log::warnLine("[ResourceManager::notifiedFileChanged] : File changed [%s]",
                      path.getFullPath().c_str());
    auto* node = mResourceHeaderMap.find(path.getFullPath());
    if (node)
    {
        ResourceBase::Header* header = node->value;
        const String key = node->key;
        mResourceHeaderMap.erase(node);
        // Older versions of the path may still be held; they stay listed so
        // that their release finds them.
        mPrevResourceHeaderMap.insertEqual(key, header);
    }
    mChangeSignal.notify(path);
}
