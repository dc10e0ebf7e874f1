// SFXProfile: the track datablock that names one sound file and pairs it
// with a description. It loads the file's record from the resource cache on
// demand, keeps one shared device buffer for non-streamed playback (made
// again after the device deleted it, or at once for a preloading profile
// when a new device is created) and reloads when the file changes on disk,
// telling the sounds that play it through reloadedSignal.
//
// Also here: SFXDeviceBufferRef, the counted buffer reference that reads
// null once the device destroyed its buffer.
//
// Contract: main thread only. Profiles built with the three-argument
// constructor are not registered: they subscribe only when their owner
// asks. File names (also those a server sends) are opened through the
// mounted file system, which keeps them inside the mounted roots.
#pragma once

#include "core/resource.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxResource.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"

namespace Quenor
{
class Path;
}

/// A counted reference to a device buffer that reads null once the device
/// destroyed the buffer (a device frees its buffers whoever counts them).
class SFXDeviceBufferRef
{
public:
    SFXDeviceBufferRef() = default;
    SFXDeviceBufferRef(const SFXDeviceBufferRef&) = delete;
    SFXDeviceBufferRef& operator=(const SFXDeviceBufferRef&) = delete;
    ~SFXDeviceBufferRef() { release(); }

    void set(SFXBuffer* buffer);
    void release();
    SFXBuffer* get() const { return mBuffer.getPointer(); }

private:
    WeakRefPtr<SFXBuffer> mBuffer;
};

class SFXProfile : public SFXTrack
{
    using Parent = SFXTrack;

public:
    using ReloadedSignal = Signal<void(SFXProfile*)>;

    SFXProfile() = default;
    /// An unregistered profile; onAdd, preload and the subscriptions run
    /// only when the owner asks.
    SFXProfile(SFXDescription* description, const String& filename, bool preload);
    ~SFXProfile() override;

    static ConcreteClassRep<SFXProfile> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// The track's defaults and set, then the preload, then subscribe.
    bool onAdd() override;
    void onRemove() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// After a file download a client needs the sound file.
    bool preload(bool server, String& errorText) override;

    virtual bool descriptionLoops() const;

    /// The buffer a new sound plays: a new one for each streamed sound, the
    /// shared one otherwise; null when none can be made.
    SFXBuffer* bufferForSource();
    /// Loads the file's record once; empty when the file does not open. A
    /// file that is there but refused (its reader or the sound system has
    /// said why, once) is not read again until it changes.
    Resource<SFXResource>& loadResource();
    bool isFileRefused() const { return mFileRefused; }
    /// Seconds of sample data; 0 when the file does not open.
    float getSoundDuration();

    void subscribe();
    void unsubscribe();

    const String& getFilename() const { return mFilename; }
    void setFilename(const String& filename)
    {
        mFilename = filename;
        mFileRefused = false;
    }
    /// Forgets the loaded file and its buffer, so the next sound reads the
    /// file again.
    void resetLoadedData()
    {
        mResource = Resource<SFXResource>();
        mBuffer.release();
        mFileRefused = false;
    }
    bool getPreload() const { return mPreload; }
    SFXBuffer* getCachedBuffer() const { return mBuffer.get(); }
    ReloadedSignal& getReloadedSignal() { return mReloadedSignal; }

private:
    bool preloadsBuffer() const;
    bool cacheDeviceBuffer();
    SFXBuffer* makeDeviceBuffer();
    void _onDeviceEvent(SFXSystemEventType event);
    void _onResourceChanged(const Quenor::Path& path);

    Resource<SFXResource> mResource;
    String mFilename;
    bool mPreload = false;
    SFXDeviceBufferRef mBuffer;
    ReloadedSignal mReloadedSignal;
    bool mSubscribed = false;
    bool mFileRefused = false;
};

/// Console type of a reference to a profile by name or id.
extern std::int32_t TypeSFXProfileRef;
