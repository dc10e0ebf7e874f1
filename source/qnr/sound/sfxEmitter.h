// SFXEmitter: an invisible scene object of a level that plays a sound at
// its place, either a track datablock or a sound file of its own with its
// own playback settings. The server object only keeps the settings and
// sends them, and play and stop requests, to its ghosts; only a client
// ghost owns a sound source. While the level editor runs it draws a marker
// cube and, on request, its audible range.
//
// Contract: main thread only. The source is owned by the ghost and deleted
// with it. Every settings change travels in each connection's own update
// mask, so every client receives every change.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/gfxStateBlock.h"
#include "scene/sceneObject.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxTrack.h"

class BaseMatInstance;
struct DelegateRenderInst;

class SFXEmitter : public SceneObject
{
    using Parent = SceneObject;

public:
    /// Settings that changed (bits of the dirty word).
    enum : std::uint32_t
    {
        Track = 0x1,
        Filename = 0x4,
        Volume = 0x10,
        IsLooping = 0x20,
        Is3D = 0x40,
        ReferenceDistance = 0x80,
        MaxDistance = 0x100,
        ConeInsideAngle = 0x200,
        ConeOutsideAngle = 0x400,
        ConeOutsideVolume = 0x800,
        Transform = 0x1000,
        SourceGroup = 0x2000,
        OutsideAmbient = 0x4000,
        IsStreaming = 0x8000,
        FadeInTime = 0x10000,
        FadeOutTime = 0x20000,
        Pitch = 0x40000,
        ScatterDistance = 0x80000,
        TrackOnly = 0x100000,
        AllSettings = 0x1FFFFF,
        /// A change that needs a new source.
        SourceChanging = Track | Filename | IsLooping | Is3D | IsStreaming | TrackOnly,
    };
    /// Bits of the ghost update.
    enum : std::uint32_t
    {
        InitialUpdateMask = 1,
        TransformUpdateMask = 2,
        DirtyUpdateMask = 4,
        SourcePlayMask = 8,
        SourceStopMask = 16,
        /// Settings bits ride in the mask from here on, one per connection.
        SettingsShift = 11,
    };

    static ConcreteClassRep<SFXEmitter> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    /// The editor drawing's script variables.
    static void consoleInit();

    /// The steps of the range drawing's point cloud and the points they
    /// make: angles in degrees, distance in metres.
    struct RenderSteps
    {
        float radial = 0.0f;
        float sweep = 0.0f;
        float distance = 0.0f;
        float points = 0.0f;
    };
    /// The script variables' steps, each at least a small positive one,
    /// coarsened until fewer than 65,536 points remain.
    static RenderSteps renderSteps(float maxDistance);

    SFXEmitter();
    ~SFXEmitter() override;

    bool onAdd() override;
    void onRemove() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;
    void setScale(const Point3F& scale) override;
    bool isPointInside(const Point3F& point) const override { return false; }
    /// Only in the editor: one "Editor" instance that draws the emitter.
    void prepareRender(SceneRenderState* state) override;
    /// The marker cube and, when selected or asked for, the range.
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    /// With a source: plays it; on the server: every ghost plays.
    void play();
    /// With a source: stops it; on the server: every ghost stops.
    void stop();
    SFXSource* getSource() const { return mSource.getPointer(); }
    SFXTrack* getTrack() const { return mTrack.getPointer(); }
    const SFXDescription& getDescription() const { return mDescription; }
    const String& getFileName() const { return mFileName; }
    bool getPlayOnAdd() const { return mPlayOnAdd; }
    bool getUseTrackDescriptionOnly() const { return mUseTrackDescriptionOnly; }
    std::uint32_t getDirty() const { return mDirty; }

private:
    /// Client: makes the source anew when needed and applies the changes.
    void _update();
    /// The maxDistance that the scale mirrors.
    float rangeMaxDistance() const;
    void mirrorRangeInScale();
    /// Play or stop (the mask bit of the request) the source or the ghosts.
    void requestPlayback(std::uint32_t request);
    /// The emitter whose sound the drawing shows: this one, or on the
    /// server its ghost on the local client.
    SFXEmitter* soundStateEmitter();
    /// One cone pass of the point cloud; adds no more than room points.
    void renderConePass(const RenderSteps& steps, float startAngle, float stopAngle, float startVolume,
                        float stopVolume, const ColorI& color, std::uint32_t& room);

    std::uint32_t mDirty = 0;
    WeakRefPtr<SFXSource> mSource;
    WeakRefPtr<SFXTrack> mTrack;
    bool mUseTrackDescriptionOnly = false;
    SFXDescription mDescription;
    SFXProfile mLocalProfile;
    String mFileName;
    bool mPlayOnAdd = true;
    GFXStateBlockRef mRenderStateBlock;
};

/// Console type of a reference to an emitter by name or id.
extern std::int32_t TypeSFXEmitterRef;
