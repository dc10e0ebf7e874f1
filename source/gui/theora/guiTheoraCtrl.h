// GuiTheoraCtrl: plays a Theora video inside a control, stretched over it,
// through a TheoraTexture it owns; a background colour fills it while no
// video is loaded.
//
// Contract: main thread only. Decoding, timing and sound are the texture's;
// the control starts, pauses and stops it (also around wake and sleep),
// sizes itself to the picture when asked and reports the end through
// isPlaybackDone. A named file that gives no video counts as done at once,
// so a script waiting for it goes on.
#pragma once

#include <memory>

#include "core/ogg/oggTheoraDecoder.h"
#include "core/util/str.h"
#include "gfx/video/theoraTexture.h"
#include "gui/core/guiControl.h"
#include "math/mColor.h"

const EngineTypeInfo& engineEnumType(OggTheoraDecoder::ETranscoder);

class GuiTheoraCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiTheoraCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiTheoraCtrl();
    ~GuiTheoraCtrl() override;

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void inspectPostApply() override;

    /// Stops what plays and loads the file; never starts playback.
    void setFile(const String& filename);
    /// Starts or resumes; nothing without a file or while playing.
    void play();
    /// Logs an error when nothing plays.
    void pause();
    /// Closes the video and marks playback done.
    void stop();
    /// Seconds of playback.
    float getCurrentTime();
    bool isPlaybackDone() const { return mDone; }

    TheoraTexture& getTexture() { return *mTexture; }

    String mFilename;
    ColorI mBackgroundColor{0, 0, 0, 255};
    bool mPlayOnWake = true;
    bool mStopOnSleep = false;
    bool mMatchVideoSize = true;
    bool mRenderDebugInfo = false;
    OggTheoraDecoder::ETranscoder mTranscoder = OggTheoraDecoder::TRANSCODER_Auto;

private:
    /// Playing, or started and waiting for its first decoded frame.
    bool isRunning() const;
    void applyVideoSettings();
    void renderDebugInfo(const Point2I& offset);

    std::unique_ptr<TheoraTexture> mTexture;
    bool mDone = false;
    // Set by play until the video closes: the texture reports itself
    // playing only once a frame is on screen.
    bool mStarted = false;
};
