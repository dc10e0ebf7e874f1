// The video control: its class records, the playback calls, wake and sleep,
// and the drawing of the frame or the background.
#include "gui/theora/guiTheoraCtrl.h"

#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr EnumTable::Value kTranscoderValues[] = {
    {OggTheoraDecoder::TRANSCODER_Auto, "Auto", "Automatically detect most appropriate setting."},
    {OggTheoraDecoder::TRANSCODER_Generic, "Generic",
     "Slower but beneric transcoder that can convert all Y'CbCr input formats to RGB or RGBA output."},
    {OggTheoraDecoder::TRANSCODER_SSE2420RGBA, "SSE2420RGBA",
     "Fast SSE2-based transcoder with fixed conversion from 4:2:0 Y'CbCr to RGBA."},
};
// The count is written by hand and has to grow with kTranscoderValues.
constexpr EnumTable kTranscoderTable{3, kTranscoderValues};
static_assert(OggTheoraDecoder::TRANSCODER_SSE2420RGBA == 2, "script values of the transcoder are fixed");

// The type object below gets this variable's address, and registerFields reads it as the type of
// the "transcoder" field, so the id must be set before the fields are registered.
std::int32_t gTypeGuiTheoraTranscoder = -1;
constexpr const char* kTheoraDoc = "A control to playing Theora videos.";
} // namespace

// The unnamed argument only selects the overload for this enum; its value is never read.
const EngineTypeInfo& engineEnumType(OggTheoraDecoder::ETranscoder)
{
    // The first call comes from the initialiser of gGuiTheoraTranscoderType, during static
    // initialisation. The value table is constexpr, so it is ready by then.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<OggTheoraDecoder::ETranscoder>> sType(
        "GuiTheoraTranscoder", &EngineExportScope::root(),
        "Routine to use for converting Theora's Y'CbCr pixel format to RGB color space.\n\n@ingroup "
        "GuiImages",
        EngineTypeKindEnum, &kTranscoderTable);
    return *sType;
}

namespace
{
EnumConsoleBaseType gGuiTheoraTranscoderType(&gTypeGuiTheoraTranscoder, "TypeGuiTheoraTranscoder",
                                             "GuiTheoraTranscoder",
                                             &engineEnumType(OggTheoraDecoder::ETranscoder{}));
} // namespace

ConcreteClassRep<GuiTheoraCtrl> GuiTheoraCtrl::sClassRep("GuiTheoraCtrl", "TypeGuiTheoraCtrl",
                                                         &GuiControl::sClassRep, "Gui Images",
                                                         "A control for playing Theora videos.");
std::int32_t TypeGuiTheoraCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTheoraCtrl> gTypeGuiTheoraCtrlRef(&TypeGuiTheoraCtrlRef,
                                                                 "TypeGuiTheoraCtrlRef");

const EngineTypeInfo* GuiTheoraCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiTheoraCtrl, _Private::_ConcreteClassBase<GuiTheoraCtrl>>>
        sType("GuiTheoraCtrl", &EngineExportScope::root(), kTheoraDoc, GuiControl::staticGetType());
    return &*sType;
}

void GuiTheoraCtrl::registerFields()
{
    using C = GuiTheoraCtrl;
    // These fields are registered by offset without a setter, so a new "theoraFile" loads nothing
    // by itself. onWake and play load it when no video is open, inspectPostApply when the name
    // differs from the texture's.
    beginFieldGroup("Playback");
    addTypedField("theoraFile", TypeStringFilename, fieldOffset(&C::mFilename), "Theora video file to play.");
    addTypedField("backgroundColor", TypeColorI, fieldOffset(&C::mBackgroundColor),
                  "Fill color when video is not playing.");
    addTypedField("playOnWake", TypeBool, fieldOffset(&C::mPlayOnWake),
                  "Whether to start playing video when control is woken up.");
    addTypedField(
        "stopOnSleep", TypeBool, fieldOffset(&C::mStopOnSleep),
        "Whether to stop video when control is set to sleep.\n\nIf this is not set to true, the video "
        "will be paused when the control is put to sleep.");
    // This and "transcoder" take effect in applyVideoSettings, which runs after a load and after
    // an inspector change.
    addTypedField("matchVideoSize", TypeBool, fieldOffset(&C::mMatchVideoSize),
                  "Whether to automatically match control extents to the video size.");
    addTypedField("renderDebugInfo", TypeBool, fieldOffset(&C::mRenderDebugInfo),
                  "If true, displays an overlay on top of the video with useful debugging information.");
    addTypedField("transcoder", gTypeGuiTheoraTranscoder, fieldOffset(&C::mTranscoder),
                  "The routine to use for Y'CbCr to RGB conversion.");
    endFieldGroup("Playback");
    Parent::registerFields();
}

// The texture exists from construction on, which is why the methods use mTexture without a null
// test.
GuiTheoraCtrl::GuiTheoraCtrl() : mTexture(std::make_unique<TheoraTexture>()) {}

GuiTheoraCtrl::~GuiTheoraCtrl() = default;

// ---- Playback -------------------------------------------------------------------------

bool GuiTheoraCtrl::isRunning() const
{
    // A started video counts as running while its texture is open and not paused, even if the
    // texture does not report playing. It stops counting once it closes, is paused or mStarted is
    // cleared.
    return mTexture->isPlaying() || (mStarted && mTexture->isOpen() && !mTexture->isPaused());
}

void GuiTheoraCtrl::applyVideoSettings()
{
    // Size and decoder belong to an open video, so after a failed load the control keeps its
    // extent.
    if (!mTexture->isOpen())
        return;
    if (mMatchVideoSize)
        (void)setExtent(Point2I(static_cast<std::int32_t>(mTexture->getWidth()),
                                static_cast<std::int32_t>(mTexture->getHeight())));
    // An open texture may still have no decoder to set.
    if (OggTheoraDecoder* decoder = mTexture->getDecoder())
        decoder->setTranscoder(mTranscoder);
}

void GuiTheoraCtrl::setFile(const String& filename)
{
    // Both flags start over before the load, as the new file has neither begun nor ended. Loading
    // does not start playback: mStarted stays false until play.
    mDone = false;
    mStarted = false;
    mFilename = filename;
    (void)mTexture->setFile(mFilename);
    // The texture has told why; a named file without a video is over
    // before it began, so whoever waits for its end goes on.
    if (!mFilename.isEmpty() && !mTexture->isOpen())
        mDone = true;
    // Has to follow the load, since it reads the new video's size and decoder.
    applyVideoSettings();
}

void GuiTheoraCtrl::play()
{
    // Returning early while running leaves the position and flags alone, so repeated calls do not
    // restart the video.
    if (mFilename.isEmpty() || isRunning())
        return;
    // Cleared before the attempt; a failure below sets it again.
    mDone = false;
    // The texture keeps the last name it could open: after a failed load
    // its own reopen would play the previous video, so try the control's file.
    if (!mTexture->isOpen() && !mTexture->getFilename().equal(mFilename, String::NoCase))
        setFile(mFilename);
    // Play is passed on for an open video, or for a closed one that is the control's own file. If
    // "b.ogv" failed to load and the texture still holds a closed "a.ogv", neither test passes:
    // nothing plays, mStarted becomes false and mDone true.
    if (mTexture->isOpen() || mTexture->getFilename().equal(mFilename, String::NoCase))
        mTexture->play();
    // Whether the texture is open after the call tells if playback could begin.
    mStarted = mTexture->isOpen();
    if (!mStarted)
        mDone = true;
}

void GuiTheoraCtrl::pause()
{
    // onSleep makes this same test and then pauses the texture directly, so going to sleep never
    // logs this error.
    if (!isRunning())
    {
        Con::errorLine("GuiTheoraCtrl::pause - not playing");
        return;
    }
    // mStarted stays true, which tells a paused video from a stopped one.
    mTexture->pause();
}

void GuiTheoraCtrl::stop()
{
    // mDone is set here too, so a stop counts as an end just as running out does, even if nothing
    // was playing.
    mTexture->stop();
    mStarted = false;
    mDone = true;
}

float GuiTheoraCtrl::getCurrentTime()
{
    // The position is in milliseconds: 2500 gives 2.5.
    return static_cast<float>(mTexture->getPosition()) / 1000.0f;
}

// ---- Wake, sleep and the inspector ------------------------------------------------------

bool GuiTheoraCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // A video that onSleep only paused is still open, so it is not loaded again and keeps its
    // place. With none open, each wake tries the file again, and setFile clears mDone when that
    // succeeds.
    if (!mTexture->isOpen())
        setFile(mFilename);
    // With mPlayOnWake off nothing is started here, and a video paused by onSleep waits for a call
    // to play.
    if (mPlayOnWake && !isRunning())
        play();
    return true;
}

void GuiTheoraCtrl::onSleep()
{
    Parent::onSleep();
    // Without this return, stop would mark a video that never started as done.
    if (!isRunning())
        return;
    // Stopping sets mDone and clears mStarted; pausing leaves both as they are.
    if (mStopOnSleep)
        stop();
    else
        mTexture->pause();
}

void GuiTheoraCtrl::inspectPostApply()
{
    // The inspector may have written mFilename directly, so the texture's name shows whether the
    // video is still the right one. Case is ignored: "Intro.ogv" and "intro.ogv" do not cause a
    // reload.
    if (!mFilename.equal(mTexture->getFilename(), String::NoCase))
    {
        // The stop must come before setFile: it sets mDone, which setFile then clears for the new
        // video. The other way round, the new video would count as over at once.
        stop();
        setFile(mFilename);
        if (mPlayOnWake && !isRunning())
            play();
    }
    // Also needed when the file stayed the same, since mMatchVideoSize or mTranscoder may have
    // changed. After a reload it sets the same values again.
    applyVideoSettings();
    Parent::inspectPostApply();
}

// ---- Drawing --------------------------------------------------------------------------

void GuiTheoraCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    const Point2I extent = getExtent();
    // With no video open the whole extent gets the background colour; the lower right corner is
    // inclusive, hence the -1.
    if (!mTexture->isOpen())
    {
        if (draw)
            draw->fillRect(offset, Point2I(offset.x + extent.x - 1, offset.y + extent.y - 1),
                           mBackgroundColor);
    }
    else
    {
        // Refreshing comes before the state tests because it can change the state: a video that
        // ends in this call is noticed in the same frame. It happens even without a draw helper,
        // so playback does not depend on drawing.
        mTexture->refresh();
        // A paused video is left out, so it goes on showing its frame and is not marked as done.
        if (!isRunning() && !mTexture->isPaused())
        {
            // The frame in which the video ends, or one waiting for play.
            mDone = true;
            // The texture was open above, so a closed one here was closed by the refresh. mStarted
            // is cleared to match, and the next render fills the background.
            if (!mTexture->isOpen())
                mStarted = false;
        }
        else if (draw)
        {
            // Clears a tint left by earlier drawing, which would colour the video.
            draw->clearBitmapModulation();
            const GFXTexHandle frame = mTexture->getTexture();
            // There may be no picture yet. When there is, the whole frame is stretched to the
            // control's extent, so its proportions hold only if the extent has the same ones, as
            // with mMatchVideoSize.
            if (!frame.isNull())
                draw->drawBitmapStretchRegion(frame, guiRectF(RectI(offset, extent)),
                                              guiRectF(RectI(0, 0, frame->getWidth(), frame->getHeight())),
                                              GFXDrawHelper::FlipNone, GFXTextureFilterPoint);
            // Reached only while running or paused, so the overlay is absent over the plain
            // background.
            if (mRenderDebugInfo)
                renderDebugInfo(offset);
        }
    }
    // Children come last in every state, so they lie over the video or the background.
    renderChildren(offset, updateRect);
}

void GuiTheoraCtrl::renderDebugInfo(const Point2I& offset)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile || !mProfile->mFont)
        return;
    // Without a current frame the number and time print as 0, while the position and the dropped
    // count still come from the texture.
    const TheoraTextureFrame* frame = mTexture->getCurrentFrame();
    char text[256];
    // snprintf cuts the text to the buffer and ends it with a zero. A position of 2500 ms prints
    // as "2.50s".
    std::snprintf(text, sizeof(text),
                  "Frame Number: %i | Frame Time: %.2fs | Playback Time: %.2fs | Dropped: %i",
                  frame ? static_cast<int>(frame->mFrameNumber) : 0,
                  frame ? static_cast<double>(frame->mFrameTime) : 0.0,
                  static_cast<double>(mTexture->getPosition()) / 1000.0,
                  static_cast<int>(mTexture->getNumDroppedFrames()));
    (void)offset;
    draw->setModulationColor(mProfile->mFontColors[0]);
    (void)draw->drawText(mProfile->mFont, getGlobalPosition(), text, mProfile->mFontColors);
}

// ---- Script interface -------------------------------------------------------------------

namespace
{
void theoraSetFile(GuiTheoraCtrl* self, String filename)
{
    guiExportDo(self, [&](GuiTheoraCtrl& c) { c.setFile(filename); });
}
void theoraPlay(GuiTheoraCtrl* self)
{
    guiExportDo(self, [&](GuiTheoraCtrl& c) { c.play(); });
}
void theoraPause(GuiTheoraCtrl* self)
{
    guiExportDo(self, [&](GuiTheoraCtrl& c) { c.pause(); });
}
void theoraStop(GuiTheoraCtrl* self)
{
    guiExportDo(self, [&](GuiTheoraCtrl& c) { c.stop(); });
}
float theoraGetCurrentTime(GuiTheoraCtrl* self)
{
    return guiExportCall(self, 0.0f, [&](GuiTheoraCtrl& c) { return c.getCurrentTime(); });
}
bool theoraIsPlaybackDone(GuiTheoraCtrl* self)
{
    return guiExportCall(self, false, [&](GuiTheoraCtrl& c) { return c.isPlaybackDone(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiTheoraCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTheoraCtrl);
ENGINE_SCRIPT_METHOD_HEADED(
    GuiTheoraCtrl, setFile, theoraSetFile, "virtual void setFile(const char* filename)",
    "Set the video file to play.  If a video is already playing, playback is stopped and the new "
    "video file is loaded.\n\n@param filename The video file to load.");
// The methods without arguments are registered with a header, which gives
// them the console counts 0 and 0: the console does not check those.
namespace
{
constexpr const char* kPlayDoc =
    "Start playing the video.  If the video is already playing, the call is ignored.";
constexpr const char* kPauseDoc =
    "Pause playback of the video.  If the video is not currently playing, the call is "
    "ignored.\n\nWhile stopped, the control displays the last frame.";
constexpr const char* kStopDoc =
    "Stop playback of the video.  The next call to play() will then start playback from "
    "the beginning of the video.\n\nWhile stopped, the control renders empty with just "
    "the background color.";
constexpr const char* kCurrentTimeDoc =
    "Get the current playback time.\n\n@return The elapsed playback time in "
    "seconds.";
constexpr const char* kDoneDoc =
    "Test whether the video has finished playing.\n\n@return True if the video has "
    "finished playing, false otherwise.";
} // namespace

// The prototypes here are plain strings, so a changed signature has to be changed in its string as
// well.
ENGINE_SCRIPT_METHOD0_HEADED(GuiTheoraCtrl, play, theoraPlay, "virtual void play()", kPlayDoc);
ENGINE_SCRIPT_METHOD0_HEADED(GuiTheoraCtrl, pause, theoraPause, "virtual void pause()", kPauseDoc);
ENGINE_SCRIPT_METHOD0_HEADED(GuiTheoraCtrl, stop, theoraStop, "virtual void stop()", kStopDoc);
ENGINE_SCRIPT_METHOD0_HEADED(GuiTheoraCtrl, getCurrentTime, theoraGetCurrentTime,
                             "virtual F32 getCurrentTime()", kCurrentTimeDoc);
ENGINE_SCRIPT_METHOD0_HEADED(GuiTheoraCtrl, isPlaybackDone, theoraIsPlaybackDone,
                             "virtual bool isPlaybackDone()", kDoneDoc);
