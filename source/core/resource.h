// Shared loaded files. A handle (Resource<T>) points at the one header of a
// path, which keeps the path, the type's four-character signature and the
// loaded object; the first handle bound to a header loads the object, the
// last to let go destroys it and takes the path out of the ResourceManager.
// Handles that refer to nothing point at the permanent null header. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/util/path.h"
#include "core/util/refBase.h"
#include "core/util/tSignal.h"

/// Owns one loaded object; the per-type subclass deletes it as its type.
/// Holders are 16-byte objects recycled through one process-wide free list.
class ResourceHolderBase
{
public:
    ResourceHolderBase() = default;
    ResourceHolderBase(const ResourceHolderBase&) = delete;
    ResourceHolderBase& operator=(const ResourceHolderBase&) = delete;
    virtual ~ResourceHolderBase() = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    void* mResource = nullptr;
};

template <class T>
class ResourceHolder final : public ResourceHolderBase
{
public:
    explicit ResourceHolder(T* object) { mResource = object; }
    ~ResourceHolder() override { delete static_cast<T*>(mResource); }
};

class ResourceBase
{
public:
    /// Four characters, the first in the lowest byte.
    using Signature = std::uint32_t;
    /// Listeners may load the object for a path into the slot and return
    /// false, which stops the signal and supplies the object.
    using LoadSignal = Signal<bool(const Quenor::Path&, void**)>;
    /// Called with the path and the object just before the object is destroyed.
    using UnloadNotifier = void (*)(const Quenor::Path&, void*);

    static constexpr Signature makeSignature(char a, char b, char c, char d)
    {
        return static_cast<Signature>(static_cast<std::uint8_t>(a)) |
               static_cast<Signature>(static_cast<std::uint8_t>(b)) << 8 |
               static_cast<Signature>(static_cast<std::uint8_t>(c)) << 16 |
               static_cast<Signature>(static_cast<std::uint8_t>(d)) << 24;
    }

    /// The record every handle of one path shares.
    class Header : public StrongRefBase
    {
    public:
        explicit Header(const Quenor::Path& path = Quenor::Path()) : mPath(path) {}
        ~Header() override;

        /// 0 when nothing is loaded (yet, or the load failed).
        Signature getSignature() const { return mSignature; }
        const Quenor::Path& getPath() const { return mPath; }
        void* getResource() const { return mResource ? mResource->mResource : nullptr; }

    protected:
        /// The last handle let go: notify, destroy the object, leave the
        /// manager, delete the header.
        void destroySelf() override;

    private:
        friend class ResourceBase;
        friend class ResourceManager;

        Signature mSignature = 0;
        ResourceHolderBase* mResource = nullptr;
        Quenor::Path mPath;
        UnloadNotifier mNotifyUnload = nullptr;
    };

    /// A handle on the null header.
    ResourceBase();
    /// A handle on header (the null header for null); nothing is loaded.
    explicit ResourceBase(Header* header);
    ResourceBase(const ResourceBase& other) : mResourceHeader(other.mResourceHeader) {}
    ResourceBase& operator=(const ResourceBase& other)
    {
        mResourceHeader = other.mResourceHeader;
        return *this;
    }
    virtual ~ResourceBase() = default;

    /// A holder owning object; null in the base.
    virtual ResourceHolderBase* createHolder(void* object);
    /// The type's loader; null in the base.
    virtual void* create(const Quenor::Path& path);
    virtual Signature getSignature() const { return mResourceHeader->getSignature(); }
    virtual LoadSignal& getLoadSignal();
    /// Fires the type's "loaded" signal with this handle.
    virtual void notifyLoaded() {}
    virtual UnloadNotifier getUnloadNotifier() { return nullptr; }

    /// Binds this handle to source's header and, unless it is loaded or
    /// the null header, loads it: through object when given, else a load
    /// listener, else the type's loader. A failed load logs a warning (unless
    /// the loader has said why itself) and leaves the header empty.
    void assignAndCreate(const ResourceBase& source, void* object = nullptr);
    /// Called by a loader that has logged why it refused a file, so that
    /// the failure gets no second, vaguer line. Main thread.
    static void failureExplained();
    /// The checksum of the header's file (cached by its node); 0 with an
    /// error line when the file cannot be reached.
    std::uint32_t getChecksum() const;

    Header* getHeader() const { return mResourceHeader; }
    const Quenor::Path& getPath() const { return mResourceHeader->getPath(); }
    bool isNull() const { return mResourceHeader->getResource() == nullptr; }

    /// The permanent header of handles that refer to nothing.
    static Header* getNullHeader();

protected:
    StrongRef<Header> mResourceHeader;
};

/// A handle typed to its loaded object. Each type provides, by explicit
/// specialisation, its signature and its loader:
///   template <> ResourceBase::Signature Resource<GFont>::signature() { ... }
///   template <> void* Resource<GFont>::create(const Quenor::Path& path) { ... }
template <class T>
class Resource : public ResourceBase
{
public:
    using LoadedSignal = Signal<void(Resource<T>&)>;
    using UnloadedSignal = Signal<void(const Quenor::Path&, T*)>;

    Resource() = default;
    Resource(const ResourceBase& source) : ResourceBase() { assignAndCreate(source); }
    Resource(const Resource& source) : ResourceBase() { assignAndCreate(source); }
    Resource& operator=(const ResourceBase& source)
    {
        assignAndCreate(source);
        return *this;
    }
    Resource& operator=(const Resource& source)
    {
        assignAndCreate(source);
        return *this;
    }

    T* getPointer() const { return static_cast<T*>(mResourceHeader->getResource()); }
    T* operator->() const { return getPointer(); }
    T& operator*() const { return *getPointer(); }
    operator T*() const { return getPointer(); }

    static Signature signature();
    static LoadSignal& getStaticLoadSignal()
    {
        static LoadSignal sSignal;
        return sSignal;
    }
    static LoadedSignal& getLoadedSignal()
    {
        static LoadedSignal sSignal;
        return sSignal;
    }
    static UnloadedSignal& getUnloadedSignal()
    {
        static UnloadedSignal sSignal;
        return sSignal;
    }

    ResourceHolderBase* createHolder(void* object) override
    {
        return new ResourceHolder<T>(static_cast<T*>(object));
    }
    void* create(const Quenor::Path& path) override;
    Signature getSignature() const override { return signature(); }
    LoadSignal& getLoadSignal() override { return getStaticLoadSignal(); }
    void notifyLoaded() override { getLoadedSignal().notify(*this); }
    UnloadNotifier getUnloadNotifier() override { return &notifyUnloaded; }

private:
    static void notifyUnloaded(const Quenor::Path& path, void* object)
    {
        getUnloadedSignal().notify(path, static_cast<T*>(object));
    }
};
