// Sound device providers: one per audio back-end. A provider knows the
// devices its back-end offers and creates a device by name. Every provider
// created joins one list so that all are initialised together; those whose
// initialisation found devices join the list of usable providers, the most
// recently added first.
//
// Contract: main thread only. The lists do not own providers; a provider
// leaves both when it is deleted. A provider owns its device records.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"

class SFXDevice;

/// One device a back-end offers; back-ends may derive their own record.
class SFXDeviceInfo
{
public:
    virtual ~SFXDeviceInfo() = default;

    /// Driver or module name.
    String driver;
    /// The name the device is selected by.
    String name;
    bool hasHardware = false;
    std::int32_t maxBuffers = 0;
};

class SFXProvider
{
public:
    /// Joins the created providers.
    explicit SFXProvider(const String& name);
    SFXProvider(const SFXProvider&) = delete;
    SFXProvider& operator=(const SFXProvider&) = delete;

    /// Detects the back-end's devices; calls addToList when usable.
    virtual void init() = 0;
    /// A device for the record lookupDevice finds; null when none or the
    /// back-end fails.
    virtual SFXDevice* createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers) = 0;

    /// Deletes its device records and leaves both lists.
    virtual ~SFXProvider();

    const String& getName() const { return mName; }
    const Vector<SFXDeviceInfo*>& getDeviceInfo() const { return mDeviceInfo; }
    SFXProvider* nextInList() const { return mNextProvider; }

    /// init on every created provider, in creation order, run the first time
    /// the list is asked about (firstInList, findByName, whyUnavailable).
    static void initAll();
    /// Runs the inits initAll left waiting.
    static void initPending();
    /// Forgets the inits still waiting (the sound system shuts down).
    static void dropPendingInit();
    /// Makes the provider the head of the usable list; one listed already
    /// stays where it is.
    static void addToList(SFXProvider* provider);
    static SFXProvider* firstInList();
    /// The first usable provider, from the head, of that name without case.
    static SFXProvider* findByName(const char* name);
    /// Why no usable provider of that name exists: what the back-end's init
    /// could not load or find, or that no such provider was made.
    static String whyUnavailable(const char* name);

protected:
    /// The record of that name without case; for an empty name the first
    /// record; otherwise null.
    SFXDeviceInfo* lookupDevice(const String& deviceName) const;
    /// Kept for whyUnavailable by an init that leaves the provider unusable.
    void setUnavailable(const String& reason) { mUnavailable = reason; }

    Vector<SFXDeviceInfo*> mDeviceInfo;

private:
    SFXProvider* mNextProvider = nullptr;
    String mName;
    String mUnavailable;

    static SFXProvider* smProviders;
};
