// TheoraTextureObject's playback control and its registration with scripts
// and the engine interface.
#include "gfx/video/theoraTextureObject.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Offers a video to materials as a named texture target. onAdd registers the name without opening
// the file; play opens it, and from then on the requests for the target's texture drive
// everything, since getTexture is where the video is refreshed, its end noticed and a loop
// restarted. mIsPlaying records that playback is wanted, while TheoraTexture::isPlaying tells
// whether a frame is there and the clock runs. Scripts reach play, stop and pause through the
// small functions at the end.
constexpr const char* kTheoraTextureObjectDoc =
    "@brief Definition of a named texture target playing a Theora video.\n\n"
    "TheoraTextureObject defines a named texture target that may be used in materials to render a Theora "
    "video onto a surface.\n\n"
    "@tsexample\n"
    "// The object that provides the video texture and controls its playback.\n"
    "singleton TheoraTextureObject( TheVideo )\n"
    "{\n"
    "   // Unique name for the texture target for referencing in materials.\n"
    "   texTargetName = \"video\";\n\n"
    "   // Path to the video file.\n"
    "   theoraFile = \"./MyVideo.ogv\";\n"
    "};\n\n"
    "// Material that uses the video texture.\n"
    "singleton Material( TheVideoMaterial )\n"
    "{\n"
    "   // This has to reference the named texture target defined by the\n"
    "   // TheoraTextureObject's 'texTargetName' property.  Prefix with '#' to\n"
    "   // identify as texture target reference.\n"
    "   diffuseMap[ 0 ] = \"#video\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup Rendering\n";
} // namespace

std::int32_t TypeTheoraTextureObjectRef = -1;

ConcreteClassRep<TheoraTextureObject> TheoraTextureObject::sClassRep("TheoraTextureObject",
                                                                     "TypeTheoraTextureObject",
                                                                     &SimObject::sClassRep, "Rendering",
                                                                     kTheoraTextureObjectDoc);

const EngineTypeInfo* TheoraTextureObject::staticGetType()
{
    // Built on the first call, which fetches the parent's type as an argument, so the parent's
    // exists first whatever the order of static initialisation.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TheoraTextureObject, _Private::_ConcreteClassBase<TheoraTextureObject>>>
        sType("TheoraTextureObject", &EngineExportScope::root(), kTheoraTextureObjectDoc,
              SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TheoraTextureObject::getType() const
{
    return staticGetType();
}

void TheoraTextureObject::registerFields()
{
    beginFieldGroup("Theora");
    // The open video does not follow a change of this field by itself: play compares the name with
    // the one loaded and opens the new file then.
    addTypedField("theoraFile", TypeStringFilename, fieldOffset(&TheoraTextureObject::mFilename),
                  "Theora video file to play.");
    addTypedField("texTargetName", TypeRealString, fieldOffset(&TheoraTextureObject::mTexTargetName),
                  "Name of the texture target by which the texture can be referenced in materials.");
    addTypedField("sfxDescription", TypeSFXDescriptionName,
                  fieldOffset(&TheoraTextureObject::mSFXDescription),
                  "Sound description to use for the video's audio channel.\n\n"
                  "If not set, will use a default one.");
    // Read by getTexture, which restarts a finished video. It is separate from the description's
    // mIsLooping, which TheoraTexture passes to its frame stream.
    addTypedField("loop", TypeBool, fieldOffset(&TheoraTextureObject::mLoop), "Should the video loop.");
    endFieldGroup("Theora");
    Parent::registerFields();
}

// The null clock makes TheoraTexture use its tick-count clock.
TheoraTextureObject::TheoraTextureObject() : TheoraTextureObject(nullptr) {}

TheoraTextureObject::TheoraTextureObject(std::unique_ptr<TheoraTexture::Clock> clock)
    : mTheoraTexture(std::move(clock))
{
    // Binds the target to this object's address, so the destructor has to take the source away
    // again.
    mTexTarget.setTextureSource(
        NamedTexTarget::TextureSource::fromMethod<&TheoraTextureObject::getTexture>(this));
}

TheoraTextureObject::~TheoraTextureObject()
{
    // The target may be asked for its texture until it is gone.
    mTexTarget.setTextureSource(NamedTexTarget::TextureSource());
    // onRemove does this too; here it covers an object destroyed without having been removed.
    mTexTarget.unregisterName();
}

// The name is registered as the last step, so a refusal by the checks before it leaves no target
// behind.
bool TheoraTextureObject::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (mFilename.isEmpty())
    {
        Con::errorLine("TheoraTextureObject::onAdd - 'filename' must be set");
        return false;
    }
    if (mTexTargetName.isEmpty())
    {
        Con::errorLine("TheoraTextureObject::onAdd - 'texTargetName' not set");
        return false;
    }
    if (!mTexTarget.registerName(mTexTargetName.c_str()))
    {
        Con::errorLine("TheoraTextureObject::onAdd - Could not register texture target '%s",
                       mTexTargetName.c_str());
        return false;
    }
    return true;
}

// The video stops first, which waits for a decode in flight, and the parent's part comes last.
void TheoraTextureObject::onRemove()
{
    mTheoraTexture.stop();
    mTexTarget.unregisterName();
    Parent::onRemove();
}

void TheoraTextureObject::play()
{
    const String& current = mTheoraTexture.getFilename();
    // Loads only when nothing was loaded yet or the name has changed. With the same name the open
    // video is kept, and one closed by stop is reopened by TheoraTexture::play from its stored
    // name.
    if (current.isEmpty() || current != mFilename)
    {
        if (!mTheoraTexture.setFile(mFilename, mSFXDescription.getPointer()))
        {
            Con::errorLine("TheoraTextureObject::play - Could not load video '%s'", mFilename.c_str());
            return;
        }
    }
    // Set at the request, as TheoraTexture reports playing only after its first frame.
    mIsPlaying = true;
    mTheoraTexture.play();
}

void TheoraTextureObject::stop()
{
    mTheoraTexture.stop();
    // Keeps the loop branch of getTexture from starting the video again.
    mIsPlaying = false;
}

void TheoraTextureObject::pause()
{
    mTheoraTexture.pause();
    // To getTexture a paused video looks like a finished one, since isPlaying is false for both.
    // Were the flag left set, a looping video would be started again at the next request.
    mIsPlaying = false;
}

GFXTextureObject* TheoraTextureObject::getTexture(std::uint32_t)
{
    // Must precede the test: refresh delivers the first frame and also closes a video that has
    // ended.
    mTheoraTexture.refresh();
    if (mTheoraTexture.isPlaying())
        return mTheoraTexture.getTexture().getPointer();
    // Reached when the video has ended, is paused or has no frame yet. After an end, play reopens
    // the file from its beginning. Without a loop only the flag falls: a first frame that arrives
    // late is still shown, because the test above asks the texture and not the flag.
    if (mIsPlaying && mLoop)
        play();
    else
        mIsPlaying = false;
    // Also the answer in the call that restarts a loop; the picture returns with a later request,
    // once a frame is decoded.
    return nullptr;
}

// ---------------------------------------------------------------------------
// Script methods and engine exports

namespace
{
// The script macros below take free functions with the object as their argument, so each method
// gets a forwarder like this one.
void theoraObjectPlay(TheoraTextureObject* object)
{
    object->play();
}

void theoraObjectStop(TheoraTextureObject* object)
{
    object->stop();
}

void theoraObjectPause(TheoraTextureObject* object)
{
    object->pause();
}

// Is given the address of the id variable, whose -1 is a constant and therefore in place before
// this object is constructed.
SimObjectRefConsoleBaseType<TheoraTextureObject> gTypeTheoraTextureObjectRef(&TypeTheoraTextureObjectRef,
                                                                             "TypeTheoraTextureObjectRef");
} // namespace

ENGINE_EXPORT_CREATE(TheoraTextureObject);
ENGINE_EXPORT_STATIC_GET_TYPE(TheoraTextureObject);
ENGINE_SCRIPT_METHOD0(TheoraTextureObject, play, theoraObjectPlay, "virtual void play()",
                      "Start playback of the video.");
ENGINE_SCRIPT_METHOD0(TheoraTextureObject, stop, theoraObjectStop, "virtual void stop()",
                      "Stop playback of the video.");
ENGINE_SCRIPT_METHOD0(TheoraTextureObject, pause, theoraObjectPause, "virtual void pause()",
                      "Pause playback of the video.");
