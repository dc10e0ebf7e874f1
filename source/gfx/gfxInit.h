// The registry of display adapters and the factory of the graphics device.
// Device back ends subscribe to the registration signal and append the
// adapters they find; GFXInit lists them, picks one from the preferences or
// the best one, and creates the device on it.
//
// Contract: main thread only. The registry owns its adapters until cleanup;
// devices copy the adapter they were made from. Failures are logged and
// answered with null or -1; nothing throws.
#pragma once

#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "gfx/gfxAdapter.h"

class GFXDevice;

class GFXInit
{
public:
    using RegisterDeviceSignal = Signal<void(Vector<GFXAdapter*>&)>;
    using AdapterListener = Delegate<void(Vector<GFXAdapter*>&)>;

    /// A back end's listener, made at program start: it joins the
    /// registration signal whenever the signal is made, so a registry that
    /// was cleaned up and started again still finds every back end.
    struct BackendRegistration
    {
        BackendRegistration(AdapterListener listener, float order);
        AdapterListener mListener;
        float mOrder;
        BackendRegistration* mNext;
    };

    /// Once per process until cleanup: the adapters are probed and logged
    /// when first asked for (probeIfPending).
    static void init();
    /// The probe and its log that init left waiting, if it waits.
    static void probeIfPending();
    /// Deletes every adapter and the registration signal.
    static void cleanup();
    /// Back ends append their adapters when it is triggered.
    static RegisterDeviceSignal& getRegisterDeviceSignal();
    /// Fills the adapter list when it is empty.
    static void enumerateAdapters();
    static void getAdapters(Vector<GFXAdapter*>* adapters);
    static std::uint32_t getAdapterCount();
    /// The adapter at a list index; null when out of range.
    static GFXAdapter* getAdapter(std::int32_t index);

    /// The first adapter of the type whose output name is empty or begins
    /// outputDevice (any output when outputDevice is empty); null.
    static GFXAdapter* getAdapterOfType(GFXAdapterType type, const char* outputDevice);
    /// The adapter of the type, else OpenGL, else the null device.
    static GFXAdapter* chooseAdapter(GFXAdapterType type, const char* outputDevice);
    /// The adapter the preferences name, else the best one found.
    static GFXAdapter* getBestAdapterChoice();
    static const char* getAdapterNameFromType(GFXAdapterType type);
    static GFXAdapterType getAdapterTypeFromName(const char* name);

    /// Creates a device on the adapter; raises the create event either way.
    static GFXDevice* createDevice(GFXAdapter* adapter);
    /// Makes (or reuses) the device of headless runs and switches its
    /// rendering off.
    static void createNullDevice();
    /// 800 x 600 x 32 at 60 Hz windowed, overlaid by "$pref::Video::mode".
    static GFXVideoMode getInitialVideoMode();
};
