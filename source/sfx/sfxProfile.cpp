// The sound-file track datablock: resource and buffer caching, preload,
// reload on file change and the network form.
#include "sfx/sfxProfile.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "core/util/path.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxDevice.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kProfileDoc =
    "@brief Encapsulates a single sound file for playback by the sound system.\n\n"
    "SFXProfile combines a sound description (SFXDescription) with a sound file such that it can be played "
    "by the sound system.\n\n@ingroup SFX\n@ingroup Datablocks\n";

constexpr float kSubscriptionOrder = 0.5f;
} // namespace

void SFXDeviceBufferRef::set(SFXBuffer* buffer)
{
    // The new buffer is counted before the old one is let go. If both are the same buffer and this
    // reference holds its last count, releasing first would drop the count to zero.
    if (buffer)
        buffer->incRefCount();
    release();
    mBuffer = buffer;
}

void SFXDeviceBufferRef::release()
{
    // The weak pointer reads null once the device has destroyed the buffer, so a dead buffer's
    // count is never touched. The member is cleared before decRefCount, so anything that runs from
    // there already finds this reference empty.
    SFXBuffer* old = mBuffer.getPointer();
    mBuffer = nullptr;
    if (old)
        old->decRefCount();
}

ConcreteClassRep<SFXProfile> SFXProfile::sClassRep("SFXProfile", "TypeSFXProfile", &SFXTrack::sClassRep,
                                                   "SFX", kProfileDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::DataBlockKind);

SFXProfile::SFXProfile(SFXDescription* description, const String& filename, bool preload)
    : SFXTrack(description), mFilename(filename), mPreload(preload)
{
}

SFXProfile::~SFXProfile()
{
    // An owner that subscribed an unregistered profile may not unsubscribe.
    unsubscribe();
    mBuffer.release();
}

const EngineTypeInfo* SFXProfile::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXProfile, _Private::_ConcreteClassBase<SFXProfile>>>
        sType("SFXProfile", &EngineExportScope::root(), kProfileDoc, SFXTrack::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXProfile::getType() const
{
    return staticGetType();
}

void SFXProfile::registerFields()
{
    beginFieldGroup("Sound");
    addTypedField("filename", TypeStringFilename, fieldOffset(&SFXProfile::mFilename),
                  "%Path to the sound file.\nIf the extension is left out, it will be inferred by the sound "
                  "system.  This allows to easily switch the sound format without having to go through the "
                  "profiles and change the filenames there, too.\n");
    addTypedField("preload", TypeBool, fieldOffset(&SFXProfile::mPreload),
                  "Whether to preload sound data when the profile is added to system.\n\n@note This flag is "
                  "ignored by streamed sounds.\n\n@ref SFXProfile_loading");
    endFieldGroup("Sound");
    Parent::registerFields();
}

// A profile without a description, or with a streaming one, never fills the shared buffer:
// bufferForSource() makes a separate buffer for each streamed sound.
bool SFXProfile::preloadsBuffer() const
{
    SFXDescription* description = getDescription();
    return mPreload && description && !description->mIsStreaming;
}

bool SFXProfile::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A failed preload is only reported; the profile is still added and bufferForSource() tries
    // again later. A refused file gets no second message here, because its refusal has been
    // reported already.
    if (SFXSystem::getSingleton() && preloadsBuffer() && !cacheDeviceBuffer() && !mFileRefused)
        Con::errorLine("SFXProfile(%s)::onAdd: The preload failed!",
                       getName().isNull() ? "" : getName().c_str());
    subscribe();
    return true;
}

void SFXProfile::onRemove()
{
    // Unsubscribing comes first so that no device or file event reaches a profile whose parent
    // part is already removed.
    unsubscribe();
    Parent::onRemove();
}

void SFXProfile::subscribe()
{
    if (mSubscribed)
        return;
    // The flag makes repeated calls harmless and lets unsubscribe() run from both onRemove() and
    // the destructor. The device signal is connected only if the sound system exists at this call.
    mSubscribed = true;
    if (SFXSystem* system = SFXSystem::getSingleton())
        system->getEventSignal().subscribe(
            Signal<void(SFXSystemEventType)>::DelegateSig::fromMethod<&SFXProfile::_onDeviceEvent>(this),
            kSubscriptionOrder);
    ResourceManager::get().getChangedSignal().subscribe(
        ResourceManager::ChangedSignal::DelegateSig::fromMethod<&SFXProfile::_onResourceChanged>(this),
        kSubscriptionOrder);
}

void SFXProfile::unsubscribe()
{
    if (!mSubscribed)
        return;
    mSubscribed = false;
    if (SFXSystem* system = SFXSystem::getSingleton())
        system->getEventSignal().removeDelegate(
            Signal<void(SFXSystemEventType)>::DelegateSig::fromMethod<&SFXProfile::_onDeviceEvent>(this));
    if (ResourceManager::isAlive())
        ResourceManager::get().getChangedSignal().removeDelegate(
            ResourceManager::ChangedSignal::DelegateSig::fromMethod<&SFXProfile::_onResourceChanged>(this));
}

bool SFXProfile::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // Servers never check the file, and clients do so only after a download. In that case an empty
    // name or an absent file fails the preload.
    if (server || !NetConnection::filesWereDownloaded())
        return true;
    return !mFilename.isEmpty() && SFXResource::fileExists(mFilename);
}

bool SFXProfile::descriptionLoops() const
{
    SFXDescription* description = getDescription();
    return description && description->mIsLooping;
}

bool SFXProfile::cacheDeviceBuffer()
{
    // The new buffer is made while the old one is still held. When making fails, set(nullptr) also
    // drops the old one, so the cache never keeps a stale buffer.
    mBuffer.set(makeDeviceBuffer());
    return mBuffer.get() != nullptr;
}

// Tries two routes in order: the device opens the file by name, or else the sound system builds a
// buffer from a sample stream of the cached record. The caller decides who counts the result.
SFXBuffer* SFXProfile::makeDeviceBuffer()
{
    SFXSystem* system = SFXSystem::getSingleton();
    if (mFileRefused)
        return nullptr;
    // Only a name that is a mounted file exactly as written takes the device route. One written
    // without its extension is left to the sound file readers further down.
    if (system && !mFilename.isEmpty() && Quenor::FS::getMountSystem().isFile(Quenor::Path(mFilename)))
    {
        // A device that reads files itself gets the name as written.
        if (SFXDevice* device = system->getDevice())
        {
            // A null result is no failure yet; control falls through to the stream route.
            if (SFXBuffer* buffer = device->createBuffer(mFilename, getDescription()))
                return buffer;
        }
        else
            Con::errorLine("SFXSystem::_createBuffer - No sound device initialized!!");
    }
    Resource<SFXResource>& resource = loadResource();
    if (resource.isNull() || !system)
        return nullptr;
    // Each buffer reads from its own newly opened stream, so buffers of one file do not share a
    // read position.
    const SFXStreamRef stream = resource->newStream();
    if (!stream)
        return nullptr;
    bool refused = false;
    SFXBuffer* buffer = system->_createBuffer(stream, getDescription(), mFilename.c_str(), &refused);
    // Remembering the refusal makes later calls return null at the top, without reading the file
    // or reporting it again. setFilename(), resetLoadedData() and a change of the file clear it.
    mFileRefused = refused;
    return buffer;
}

SFXBuffer* SFXProfile::bufferForSource()
{
    SFXDescription* description = getDescription();
    if (description && description->mIsStreaming)
        return SFXSystem::getSingleton() ? makeDeviceBuffer() : nullptr;
    // The cache reads null before the first use, after a failure and after the device destroyed
    // the buffer; each case makes it again here.
    if (!mBuffer.get())
        cacheDeviceBuffer();
    return mBuffer.get();
}

Resource<SFXResource>& SFXProfile::loadResource()
{
    if (mResource.isNull() && !mFilename.isEmpty() && !mFileRefused)
    {
        mResource = ResourceManager::get().load(Quenor::Path(mFilename));
        // The reader has said why it refused a file that is there.
        mFileRefused = mResource.isNull() && SFXResource::fileExists(mFilename);
    }
    return mResource;
}

float SFXProfile::getSoundDuration()
{
    Resource<SFXResource>& resource = loadResource();
    // The record counts milliseconds: 2500 becomes 2.5 seconds.
    return resource.isNull() ? 0.0f : static_cast<float>(resource->getDuration()) * 0.001f;
}

void SFXProfile::_onDeviceEvent(SFXSystemEventType event)
{
    // Only the creation of a device matters here, since a new device has no buffer for this
    // profile yet.
    if (event != SFXEventDeviceCreated || !preloadsBuffer())
        return;
    if (!cacheDeviceBuffer() && !mFileRefused)
        Con::errorLine("SFXProfile::_onDeviceEvent: The preload failed! %s",
                       getName().isNull() ? "" : getName().c_str());
}

void SFXProfile::_onResourceChanged(const Quenor::Path& path)
{
    // Both sides are compared as full paths, so the stored name goes through Path first.
    if (mFilename.isEmpty() || path.getFullPath() != Quenor::Path(mFilename).getFullPath())
        return;
    // The old record, buffer and refusal must all go before loadResource(), which returns a record
    // it still holds and skips a refused file.
    mResource = Resource<SFXResource>();
    mBuffer.release();
    mFileRefused = false;
    loadResource();
    if (preloadsBuffer() && !cacheDeviceBuffer() && !mFileRefused)
        Con::errorLine("SFXProfile::_onResourceChanged() - failed to preload '%s'",
                       NetConnection::printablePeerText(mFilename.c_str()).c_str());
    // Sent last, so listeners that ask for a buffer get one made from the new file.
    mReloadedSignal.notify(this);
}

void SFXProfile::packData(BitStream* stream)
{
    Parent::packData(stream);
    // unpackData() must read in this same order. The limit of 255 characters plus the terminator
    // fills its 256-byte array exactly.
    stream->writeString(mFilename.c_str(), 255);
    stream->writeFlag(mPreload);
}

void SFXProfile::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    char filename[256] = {};
    // A name that cannot be read becomes empty, which the rest of the class treats as having no
    // file.
    if (!stream->readString(filename))
        filename[0] = '\0';
    mFilename = filename;
    mPreload = stream->readFlag();
}

std::int32_t TypeSFXProfileRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SFXProfile> gTypeSFXProfileRef(&TypeSFXProfileRef, "TypeSFXProfileRef");

float profileGetSoundDuration(SFXProfile* profile)
{
    return profile->getSoundDuration();
}
} // namespace

ENGINE_EXPORT_CREATE(SFXProfile);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXProfile);
ENGINE_SCRIPT_METHOD0(
    SFXProfile, getSoundDuration, profileGetSoundDuration, "virtual F32 getSoundDuration()",
    "Return the length of the sound data in seconds.\n\n@return The length of the sound data "
    "in seconds or 0 if the sound referenced by the profile could not be found.");
