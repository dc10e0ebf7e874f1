// The script methods of ShapeBase: thin layers over the object's slots,
// threads, images, eye, cloak, names, meshes and materials that check slot
// ranges and decide on which side a call acts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "math/mQuat.h"
#include "math/mTransform.h"
#include "math/mathTypes.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "scene/sceneContainer.h"
#include "sfx/sfxTrack.h"
#include "sim/netStringTable.h"

namespace
{
// The cast to unsigned folds both bounds into one comparison: -1 becomes 4294967295 and fails, 4
// fails, and 0 to 3 pass. Sound slots, threads, image slots and generic trigger numbers share this
// test, so a change of the limit moves the range of all of them together.
bool slotInRange(std::int32_t slot)
{
    return static_cast<std::uint32_t>(slot) < 4u;
}

/// The network string of a tag text ("\x01" and its number), else none.
NetStringRef tagHandle(const char* text)
{
    // Text without the marker is not looked up or added as a string; it gives the same empty
    // handle as null. A script that passes a plain skin name or prefix therefore passes none.
    if (!text || text[0] != NetStringTable::TagMarker)
        return NetStringRef();
    // Parsing starts behind the marker and stops at the first character that is not a digit, so
    // the marker followed by "27" gives string number 27. A marker with no digits behind it gives
    // 0.
    return NetStringRef(static_cast<std::uint32_t>(std::strtoul(text + 1, nullptr, 10)));
}

// Turns a matrix into the position and axis-angle form that scripts receive. The rotation goes
// through a quaternion on the way, and the position is taken from the matrix unchanged. Slot and
// eye transforms both leave through here, so they reach scripts in the same form.
TransformF transformOf(const MatrixF& m)
{
    QuaternionF rotation;
    rotation.set(m);
    AngAxisF orientation;
    AngAxis::fromQuaternion(orientation, rotation);
    return TransformF(m.getPosition(), orientation);
}

// ---- Visibility ----

void sbSetHidden(ShapeBase* object, bool show)
{
    // The parameter's name reads the other way round from its effect: true hides the object and
    // false shows it.
    object->setHidden(show);
}
bool sbIsHidden(ShapeBase* object)
{
    return object->isHidden();
}
void sbSetSilhouette(ShapeBase* object, bool selected)
{
    object->setSilhouette(selected);
}

// ---- Sound slots ----

bool sbPlayAudio(ShapeBase* object, std::int32_t slot, SFXTrack* track)
{
    // The track is tested as well as the slot, so a script that names a missing track gets false
    // and whatever the slot is playing goes on undisturbed.
    if (!track || !slotInRange(slot))
        return false;
    object->playSlotSound(slot, track);
    // True means that the request was passed on. playSlotSound's own outcome is not reported.
    return true;
}
bool sbStopAudio(ShapeBase* object, std::int32_t slot)
{
    // False is reserved for a slot outside 0 to 3. Stopping a slot that plays nothing still
    // answers true, because the slot's content is not looked at.
    if (!slotInRange(slot))
        return false;
    object->stopSlotSound(slot);
    return true;
}

// ---- Threads ----

bool sbPlayThread(ShapeBase* object, std::int32_t slot, const char* name)
{
    if (!slotInRange(slot))
        return false;
    // Null is tested before the first character is read, so the order of the two conditions
    // matters. An unknown name is left to setScriptThreadSequenceByName, whose result goes back to
    // the script.
    if (name && *name)
        return object->setScriptThreadSequenceByName(slot, name);
    return object->playScriptThread(slot);
}
// This and the thread calls that follow share one pattern: && stops at a bad slot, so the object's
// method runs with a slot from 0 to 3 or not at all. False can thus mean either a bad slot or a
// refusal by the object.
bool sbSetThreadDir(ShapeBase* object, std::int32_t slot, bool fwd)
{
    return slotInRange(slot) && object->setScriptThreadDir(slot, fwd);
}
bool sbSetThreadTimeScale(ShapeBase* object, std::int32_t slot, float scale)
{
    return slotInRange(slot) && object->setScriptThreadTimeScale(slot, scale);
}
// The position is handed on as given, without clamping here. The help text gives 0 to 1 as its
// range.
bool sbSetThreadPosition(ShapeBase* object, std::int32_t slot, float pos)
{
    return slotInRange(slot) && object->setScriptThreadPosition(slot, pos);
}
bool sbStopThread(ShapeBase* object, std::int32_t slot)
{
    return slotInRange(slot) && object->stopScriptThread(slot);
}
// Differs from stopThread in what is left behind: according to the help texts, stopping leaves the
// thread at its end, while destroying drops the thread together with its sequence, so a later
// playThread without a name has no sequence to resume.
bool sbDestroyThread(ShapeBase* object, std::int32_t slot)
{
    return slotInRange(slot) && object->destroyScriptThread(slot);
}
bool sbPauseThread(ShapeBase* object, std::int32_t slot)
{
    return slotInRange(slot) && object->pauseScriptThread(slot);
}

// ---- Images ----

bool sbMountImage(ShapeBase* object, ShapeBaseImageData* image, std::int32_t slot, bool loaded,
                  const char* skinTag)
{
    if (!image || !slotInRange(slot))
        return false;
    return object->mountImage(image, slot, loaded, tagHandle(skinTag));
}
bool sbUnmountImage(ShapeBase* object, std::int32_t slot)
{
    return slotInRange(slot) && object->unmountImage(slot);
}
std::int32_t sbGetMountedImage(ShapeBase* object, std::int32_t slot)
{
    // A bad slot and an empty slot both end as a null datablock here, so the id conversion below
    // needs a single test and a script sees 0 in both cases.
    ShapeBaseImageData* data = slotInRange(slot) ? object->getMountedImage(slot) : nullptr;
    return data ? static_cast<std::int32_t>(data->getId()) : 0;
}
std::int32_t sbGetPendingImage(ShapeBase* object, std::int32_t slot)
{
    // Works like sbGetMountedImage but asks for the image that is waiting to replace the present
    // one. The two ids can therefore differ for the same slot while a change is pending.
    ShapeBaseImageData* data = slotInRange(slot) ? object->getPendingImage(slot) : nullptr;
    return data ? static_cast<std::int32_t>(data->getId()) : 0;
}
bool sbIsImageFiring(ShapeBase* object, std::int32_t slot)
{
    return slotInRange(slot) && object->isImageFiring(slot);
}
bool sbIsImageMounted(ShapeBase* object, ShapeBaseImageData* image)
{
    // Any slot number from 0 up means mounted, so the comparison must be >= 0: an image in slot 0
    // would be missed by a plain truth test. A null image answers false without a search.
    return image && object->getImageMountSlot(image) >= 0;
}
std::int32_t sbGetMountSlot(ShapeBase* object, ShapeBaseImageData* image)
{
    // Gives -1 for a null image as well as for one that is not mounted, because 0 is a valid slot
    // and cannot stand for none.
    return image ? object->getImageMountSlot(image) : -1;
}
// The answer has three cases: -1 for a slot out of range, 0 for a slot without an image, and
// otherwise the index of the skin's network string. Scripts that want a name have to resolve the
// index themselves.
std::int32_t sbGetImageSkinTag(ShapeBase* object, std::int32_t slot)
{
    if (!slotInRange(slot))
        return -1;
    const MountedImage& image = object->getImageSlot(slot);
    // The datablock is tested first, so a skin handle found in a slot without an image is not
    // reported.
    return image.dataBlock ? static_cast<std::int32_t>(image.skinNameHandle.getIndex()) : 0;
}
const char* sbGetImageState(ShapeBase* object, std::int32_t slot)
{
    // The slot goes on as it came, so the "Error" text promised for a bad slot has to come from
    // the object's getImageState and not from this layer.
    return object->getImageState(slot);
}
bool sbHasImageState(ShapeBase* object, std::int32_t slot, const char* state)
{
    // An empty name names no state, also where a state's name was written as empty text.
    if (!slotInRange(slot) || !state || !*state)
        return false;
    // A slot without an image has a null datablock. It answers false just like an image that has
    // states but none with this name.
    const ShapeBaseImageData* data = object->getImageSlot(slot).dataBlock;
    if (!data)
        return false;
    // Walks the datablock's whole state array instead of stopping at the first unnamed entry, so
    // gaps between states do matter to nobody. Unnamed entries are skipped before the text is
    // compared, and case is ignored: "fire" finds a state named "Fire".
    for (const ShapeBaseImageData::StateData& entry : data->state)
        if (!entry.name.isNull() && strcasecmp(entry.name.c_str(), state) == 0)
            return true;
    return false;
}
/// A trigger as the server holds it; clients and empty slots answer false.
bool imageTrigger(ShapeBase* object, std::int32_t slot, bool alternate)
{
    return alternate ? object->getImageAltTriggerState(slot) : object->getImageTriggerState(slot);
}
// Shared by the main and alternate triggers, with the flag choosing the pair of object methods.
// The slot is checked before anything is written, and a bad one gives false.
bool setImageTrigger(ShapeBase* object, std::int32_t slot, bool state, bool alternate)
{
    if (!slotInRange(slot))
        return false;
    if (alternate)
        object->setImageAltTriggerState(slot, state);
    else
        object->setImageTriggerState(slot, state);
    // Reads the trigger back instead of returning the requested state, so the script learns what
    // the object now holds. Setting true on an empty slot answers false, since there is no image
    // to hold the trigger.
    return imageTrigger(object, slot, alternate);
}
bool sbGetImageTrigger(ShapeBase* object, std::int32_t slot)
{
    return imageTrigger(object, slot, false);
}
bool sbSetImageTrigger(ShapeBase* object, std::int32_t slot, bool state)
{
    return setImageTrigger(object, slot, state, false);
}
bool sbGetImageAltTrigger(ShapeBase* object, std::int32_t slot)
{
    return imageTrigger(object, slot, true);
}
bool sbSetImageAltTrigger(ShapeBase* object, std::int32_t slot, bool state)
{
    return setImageTrigger(object, slot, state, true);
}
bool sbGetImageGenericTrigger(ShapeBase* object, std::int32_t slot, std::int32_t trigger)
{
    // The trigger number goes through the slot test too, since the generic triggers are also
    // numbered 0 to 3. This check is what keeps the index into genericTrigger in range.
    if (!slotInRange(slot) || !slotInRange(trigger))
        return false;
    const MountedImage& image = object->getImageSlot(slot);
    // The flag counts only while an image is mounted; a value left in a slot without a datablock
    // reads as false.
    return image.dataBlock && image.genericTrigger[trigger];
}
// Returns a number where the other setters return a bool, so that a bad argument (-1) can be told
// from a trigger that is now off (0) or on (1). In script, -1 counts as true in a plain condition,
// so compare the number.
std::int32_t sbSetImageGenericTrigger(ShapeBase* object, std::int32_t slot, std::int32_t trigger, bool state)
{
    if (!slotInRange(slot) || !slotInRange(trigger))
        return -1;
    object->setImageGenericTriggerState(slot, trigger, state);
    // Like setImageTrigger, this reports the value read back after the write, so a set that did
    // not take effect shows as 0.
    return sbGetImageGenericTrigger(object, slot, trigger) ? 1 : 0;
}
bool sbGetImageAmmo(ShapeBase* object, std::int32_t slot)
{
    // The datablock test comes before the flag, so a slot without an image reports no ammo
    // whatever its record holds. The loaded and target getters follow the same order.
    return slotInRange(slot) && object->getImageSlot(slot).dataBlock && object->getImageSlot(slot).ammo;
}
bool sbSetImageAmmo(ShapeBase* object, std::int32_t slot, bool state)
{
    if (!slotInRange(slot))
        return false;
    // An image that uses energy keeps its ammo flag.
    object->setImageAmmoState(slot, state);
    // This is the requested state and not the stored flag. For an image that uses energy the two
    // can differ; call getImageAmmo to learn what the slot holds.
    return state;
}
bool sbGetImageLoaded(ShapeBase* object, std::int32_t slot)
{
    return slotInRange(slot) && object->getImageSlot(slot).dataBlock && object->getImageSlot(slot).loaded;
}
bool sbSetImageLoaded(ShapeBase* object, std::int32_t slot, bool state)
{
    if (!slotInRange(slot))
        return false;
    object->setImageLoadedState(slot, state);
    // Echoes the request, unlike the trigger setters, which read the slot again. False therefore
    // means either a bad slot or a request for false.
    return state;
}
bool sbGetImageTarget(ShapeBase* object, std::int32_t slot)
{
    return slotInRange(slot) && object->getImageSlot(slot).dataBlock && object->getImageSlot(slot).target;
}
bool sbSetImageTarget(ShapeBase* object, std::int32_t slot, bool state)
{
    if (!slotInRange(slot))
        return false;
    object->setImageTargetState(slot, state);
    // The return value is the argument once more; getImageTarget gives the stored flag.
    return state;
}
const char* sbGetImageScriptAnimPrefix(ShapeBase* object, std::int32_t slot)
{
    if (!slotInRange(slot) || !object->getImageSlot(slot).dataBlock)
        return "";
    // The prefix is held as a network string, whose text can be null. The next line turns that
    // into empty text, so callers get a valid pointer on every path.
    const char* text = object->getImageSlot(slot).scriptAnimPrefix.getString();
    return text ? text : "";
}
// The prefix has to be a tagged string. Plain or empty text becomes the empty handle, which makes
// an empty text the way to clear the prefix. A bad slot is ignored without any answer to the
// script.
void sbSetImageScriptAnimPrefix(ShapeBase* object, std::int32_t slot, const char* prefix)
{
    if (slotInRange(slot))
        object->setImageScriptAnimPrefix(slot, tagHandle(prefix));
}

// ---- Muzzle, slots, motion and eye ----

Point3F sbGetMuzzleVector(ShapeBase* object, std::int32_t slot)
{
    if (!slotInRange(slot))
        return Point3F(0.0f, 1.0f, 0.0f);
    // Starts out as the same direction that a bad slot gives, so the result is defined even if
    // getMuzzleVector leaves it alone.
    VectorF forward(0.0f, 1.0f, 0.0f);
    object->getMuzzleVector(slot, &forward);
    return forward;
}
Point3F sbGetMuzzlePoint(ShapeBase* object, std::int32_t slot)
{
    // A bad slot gives the world origin, which is also a possible muzzle position. A script that
    // must tell them apart has to check the slot number first.
    if (!slotInRange(slot))
        return Point3F(0.0f, 0.0f, 0.0f);
    return object->getMuzzlePoint(slot);
}
TransformF sbGetSlotTransform(ShapeBase* object, std::int32_t slot)
{
    if (!slotInRange(slot))
        return TransformF();
    MatrixF mount(true);
    // The identity passed as the local transform adds no offset of its own, so the result is the
    // mount node itself. An image's mountOffset is not applied here, and the slot number is used
    // as a mount node number whether or not an image is mounted.
    object->computeMountTransform(slot, MatrixF(true), &mount);
    return transformOf(mount);
}
Point3F sbGetVelocity(ShapeBase* object)
{
    return object->getVelocity();
}
bool sbSetVelocity(ShapeBase* object, Point3F vel)
{
    object->setVelocity(vel);
    // True on every call; the method has no failure to report. sbApplyImpulse answers in the same
    // way.
    return true;
}
bool sbApplyImpulse(ShapeBase* object, Point3F pos, Point3F vec)
{
    object->applyImpulse(pos, vec);
    return true;
}
Point3F sbGetEyeVector(ShapeBase* object)
{
    MatrixF eye(true);
    object->getEyeTransform(&eye);
    Point3F forward;
    // Column 1 is the matrix's Y axis, which is forward in this engine. It matches the 0 1 0 that
    // getMuzzleVector uses as its default, and getLookAtPoint takes its ray direction from the
    // same column.
    eye.getColumn(1, forward);
    return forward;
}
Point3F sbGetEyePoint(ShapeBase* object)
{
    MatrixF eye(true);
    object->getEyeTransform(&eye);
    return eye.getPosition();
}
TransformF sbGetEyeTransform(ShapeBase* object)
{
    MatrixF eye(true);
    object->getEyeTransform(&eye);
    return transformOf(eye);
}
const char* sbGetLookAtPoint(ShapeBase* object, float distance, std::int32_t typeMask)
{
    // Scripts hand over a signed 32-bit number, so the mask is converted back to unsigned bits.
    // The default 0xFFFFFFFF arrives as -1 and becomes all 32 bits set again, which means every
    // object type.
    return object->getLookAtPoint(distance, static_cast<std::uint32_t>(typeMask));
}

// ---- Control ----

std::int32_t sbGetControllingClient(ShapeBase* object)
{
    // The connection may be null, for instance when no player controls the object, so its id is
    // read only after the test. 0 is the answer for none.
    GameConnection* connection = object->getControllingClient();
    return connection ? static_cast<std::int32_t>(connection->getId()) : 0;
}
std::int32_t sbGetControllingObject(ShapeBase* object)
{
    GameBase* controller = object->getControllingObject();
    return controller ? static_cast<std::int32_t>(controller->getId()) : 0;
}

// ---- Cloak, white-out, camera and fade ----

bool sbCanCloak(ShapeBase*)
{
    // Answers without looking at the object, so the cloakable field of a mounted image has no
    // influence on it.
    return true;
}
void sbSetCloaked(ShapeBase* object, bool cloak)
{
    // Called on a client object this does nothing and gives the script no sign of it. The
    // white-out and field of view setters are guarded in the same way, while isCloaked and
    // getWhiteOut may be read on either side.
    if (object->isServerObject())
        object->setCloakedState(cloak);
}
bool sbIsCloaked(ShapeBase* object)
{
    return object->isCloaked();
}
void sbSetWhiteOut(ShapeBase* object, float level)
{
    if (object->isServerObject())
        object->setWhiteOut(level);
}
float sbGetWhiteOut(ShapeBase* object)
{
    return object->getWhiteOut();
}
float sbGetDefaultCameraFov(ShapeBase* object)
{
    // The 0 stands for "not a server object" and is not a field of view. Scripts on a client must
    // not use it as an angle.
    return object->isServerObject() ? object->getDefaultCameraFov() : 0.0f;
}
float sbGetCameraFov(ShapeBase* object)
{
    return object->isServerObject() ? object->getCameraFov() : 0.0f;
}
void sbSetCameraFov(ShapeBase* object, float fov)
{
    if (object->isServerObject())
        object->setCameraFov(fov);
}
void sbStartFade(ShapeBase* object, std::int32_t time, std::int32_t delay, bool fadeOut)
{
    // The script gives whole milliseconds and startFade takes seconds. Each value becomes a float
    // before the division, so 250 gives 0.25; dividing the integers first would turn any time
    // under a second into 0.
    object->startFade(static_cast<float>(time) / 1000.0f, static_cast<float>(delay) / 1000.0f, fadeOut);
}

// ---- Names, skins, meshes and materials ----

void sbSetShapeName(ShapeBase* object, const char* name)
{
    // Unlike setCloaked, this layer does not test the side. The server rule in the help text is
    // left to the object's method, and the same goes for setSkinName.
    object->setShapeName(name);
}
const char* sbGetShapeName(ShapeBase* object)
{
    return object->getShapeName();
}
void sbSetSkinName(ShapeBase* object, const char* name)
{
    object->setSkinName(name);
}
const char* sbGetSkinName(ShapeBase* object)
{
    return object->getSkinName();
}
void sbSetAllMeshesHidden(ShapeBase* object, bool hide)
{
    object->setAllMeshesHidden(hide);
}
void sbSetMeshHidden(ShapeBase* object, const char* name, bool hide)
{
    object->setMeshHidden(name, hide);
}
const char* sbGetTargetName(ShapeBase* object, std::int32_t index)
{
    // The index is passed on unchecked; getTargetCount gives the number of targets, so valid
    // indices run from 0 to that count minus one.
    return object->getTargetName(index);
}
std::int32_t sbGetTargetCount(ShapeBase* object)
{
    return object->getTargetCount();
}
void sbChangeMaterial(ShapeBase* object, const char* mapTo, Material* oldMat, Material* newMat)
{
    object->changeMaterial(mapTo, oldMat, newMat);
}
const char* sbGetModelFile(ShapeBase* object)
{
    return object->getModelFile();
}
} // namespace

// Each registration ties a script name to one of the functions above. The signature is also
// written out as text, apart from the function's real types, so a changed parameter has to be
// changed in both places.
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setHidden, sbSetHidden, "virtual void setHidden( bool show )",
                            "Hides (true) or shows (false) the object.\n");
// The METHOD0 form is used for the methods that take no arguments from the script.
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, isHidden, sbIsHidden, "virtual bool isHidden()",
                             "Whether the object is hidden.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setSilhouette, sbSetSilhouette,
                            "virtual void setSilhouette( bool selected )",
                            "Marks (true) or clears (false) a client object's own materials as selected.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, playAudio, sbPlayAudio,
                            "virtual bool playAudio( S32 slot, SFXTrack* track )",
                            "Plays the track in sound slot 0 .. 3.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, stopAudio, sbStopAudio, "virtual bool stopAudio( S32 slot )",
                            "Stops the sound of slot 0 .. 3.\n");
// The trailing empty text is the default for name, the last parameter. It selects the resume path
// in sbPlayThread.
ENGINE_SCRIPT_METHOD_HEADED(
    ShapeBase, playThread, sbPlayThread, "virtual bool playThread( S32 slot, const char* name )",
    "Plays the named sequence on thread 0 .. 3, or resumes the thread without a name.\n", "");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setThreadDir, sbSetThreadDir,
                            "virtual bool setThreadDir( S32 slot, bool fwd )",
                            "Plays the thread forwards or backwards.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setThreadTimeScale, sbSetThreadTimeScale,
                            "virtual bool setThreadTimeScale( S32 slot, F32 scale )",
                            "Sets the thread's speed.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setThreadPosition, sbSetThreadPosition,
                            "virtual bool setThreadPosition( S32 slot, F32 pos )",
                            "Moves the thread to pos (0 .. 1).\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, stopThread, sbStopThread, "virtual bool stopThread( S32 slot )",
                            "Stops the thread at its end.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, destroyThread, sbDestroyThread,
                            "virtual bool destroyThread( S32 slot )", "Drops the thread and its sequence.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, pauseThread, sbPauseThread, "virtual bool pauseThread( S32 slot )",
                            "Pauses the thread.\n");
// The two values after the help text are defaults for the last two parameters in order: loaded is
// true and skinTag is empty. Image and slot have to be given, so mountImage(image, 0) mounts a
// loaded image without a skin.
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, mountImage, sbMountImage,
                            "virtual bool mountImage( ShapeBaseImageData* image, S32 slot, bool loaded, "
                            "const char* skinTag )",
                            "Mounts the image in slot 0 .. 3.\n", true, "");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, unmountImage, sbUnmountImage, "virtual bool unmountImage( S32 slot )",
                            "Empties the image slot.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getMountedImage, sbGetMountedImage,
                            "virtual S32 getMountedImage( S32 slot )",
                            "The id of the slot's image; 0 for none.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getPendingImage, sbGetPendingImage,
                            "virtual S32 getPendingImage( S32 slot )",
                            "The id of the image waiting for the slot; 0 for none.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, isImageFiring, sbIsImageFiring,
                            "virtual bool isImageFiring( S32 slot )",
                            "Whether the slot's image is in a firing state.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, isImageMounted, sbIsImageMounted,
                            "virtual bool isImageMounted( ShapeBaseImageData* image )",
                            "Whether the image is in any slot.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getMountSlot, sbGetMountSlot,
                            "virtual S32 getMountSlot( ShapeBaseImageData* image )",
                            "The lowest slot holding the image; -1 for none.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageSkinTag, sbGetImageSkinTag,
                            "virtual S32 getImageSkinTag( S32 slot )",
                            "The network string id of the slot's skin; -1 for a bad slot.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageState, sbGetImageState,
                            "virtual const char* getImageState( S32 slot )",
                            "The name of the image's state; \"Error\" for a bad slot.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, hasImageState, sbHasImageState,
                            "virtual bool hasImageState( S32 slot, const char* state )",
                            "Whether the slot's image has a state of that name.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageTrigger, sbGetImageTrigger,
                            "virtual bool getImageTrigger( S32 slot )", "The slot's trigger.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setImageTrigger, sbSetImageTrigger,
                            "virtual bool setImageTrigger( S32 slot, bool state )",
                            "Sets the slot's trigger.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageGenericTrigger, sbGetImageGenericTrigger,
                            "virtual bool getImageGenericTrigger( S32 slot, S32 trigger )",
                            "Generic trigger 0 .. 3 of the slot.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setImageGenericTrigger, sbSetImageGenericTrigger,
                            "virtual S32 setImageGenericTrigger( S32 slot, S32 trigger, bool state )",
                            "Sets generic trigger 0 .. 3 of the slot; -1 for a bad slot or trigger.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageAltTrigger, sbGetImageAltTrigger,
                            "virtual bool getImageAltTrigger( S32 slot )", "The slot's alternate trigger.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setImageAltTrigger, sbSetImageAltTrigger,
                            "virtual bool setImageAltTrigger( S32 slot, bool state )",
                            "Sets the slot's alternate trigger.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageAmmo, sbGetImageAmmo, "virtual bool getImageAmmo( S32 slot )",
                            "The slot's ammo flag.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setImageAmmo, sbSetImageAmmo,
                            "virtual bool setImageAmmo( S32 slot, bool state )",
                            "Sets the ammo flag of an image that does not use energy.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageLoaded, sbGetImageLoaded,
                            "virtual bool getImageLoaded( S32 slot )", "The slot's loaded flag.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setImageLoaded, sbSetImageLoaded,
                            "virtual bool setImageLoaded( S32 slot, bool state )",
                            "Sets the slot's loaded flag.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageTarget, sbGetImageTarget,
                            "virtual bool getImageTarget( S32 slot )", "The slot's target flag.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setImageTarget, sbSetImageTarget,
                            "virtual bool setImageTarget( S32 slot, bool state )",
                            "Sets the slot's target flag.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getImageScriptAnimPrefix, sbGetImageScriptAnimPrefix,
                            "virtual const char* getImageScriptAnimPrefix( S32 slot )",
                            "The slot's script animation prefix.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setImageScriptAnimPrefix, sbSetImageScriptAnimPrefix,
                            "virtual void setImageScriptAnimPrefix( S32 slot, const char* prefix )",
                            "Sets the slot's script animation prefix from a tagged string.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getMuzzleVector, sbGetMuzzleVector,
                            "virtual VectorF getMuzzleVector( S32 slot )",
                            "The direction the slot fires in; \"0 1 0\" for a bad slot.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getMuzzlePoint, sbGetMuzzlePoint,
                            "virtual Point3F getMuzzlePoint( S32 slot )",
                            "Where the slot fires from; \"0 0 0\" for a bad slot.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getSlotTransform, sbGetSlotTransform,
                            "virtual TransformF getSlotTransform( S32 slot )",
                            "The world transform of mount node slot; the identity for a bad slot.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getVelocity, sbGetVelocity, "virtual VectorF getVelocity()",
                             "The object's velocity.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setVelocity, sbSetVelocity, "virtual bool setVelocity( Point3F vel )",
                            "Sets the object's velocity.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, applyImpulse, sbApplyImpulse,
                            "virtual bool applyImpulse( Point3F pos, Point3F vec )",
                            "Applies the momentum vec at the world position pos.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getEyeVector, sbGetEyeVector, "virtual VectorF getEyeVector()",
                             "The eye's forward axis.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getEyePoint, sbGetEyePoint, "virtual Point3F getEyePoint()",
                             "The eye's position.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getEyeTransform, sbGetEyeTransform,
                             "virtual TransformF getEyeTransform()", "The eye's transform.\n");
// The defaults are given twice, once as text and once as values. Keep both in step, or the
// described call differs from the one that runs. The mask is cast because 0xFFFFFFFF does not fit
// a signed 32-bit parameter as it is.
ENGINE_SCRIPT_METHOD_HEADED_TEXT(ShapeBase, getLookAtPoint, sbGetLookAtPoint,
                                 "virtual const char* getLookAtPoint( F32 distance, S32 typeMask )",
                                 "What the eye looks at within distance: \"id x y z [material]\", or \"\".\n",
                                 "2000, 0xFFFFFFFF", 2000.0f, static_cast<std::int32_t>(0xFFFFFFFF));
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getControllingClient, sbGetControllingClient,
                             "virtual S32 getControllingClient()",
                             "The id of the controlling connection; 0 for none.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getControllingObject, sbGetControllingObject,
                             "virtual S32 getControllingObject()",
                             "The id of the controlling object; 0 for none.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, canCloak, sbCanCloak, "virtual bool canCloak()", "Always true.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setCloaked, sbSetCloaked, "virtual void setCloaked( bool cloak )",
                            "Server: cloaks or uncloaks the object.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, isCloaked, sbIsCloaked, "virtual bool isCloaked()",
                             "Whether it is cloaked.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setWhiteOut, sbSetWhiteOut, "virtual void setWhiteOut( F32 level )",
                            "Server: sets the white-out level.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getWhiteOut, sbGetWhiteOut, "virtual F32 getWhiteOut()",
                             "The white-out level.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getDefaultCameraFov, sbGetDefaultCameraFov,
                             "virtual F32 getDefaultCameraFov()",
                             "The default field of view; 0 on a client.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getCameraFov, sbGetCameraFov, "virtual F32 getCameraFov()",
                             "The field of view; 0 on a client.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setCameraFov, sbSetCameraFov, "virtual void setCameraFov( F32 fov )",
                            "Server: sets the field of view.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, startFade, sbStartFade,
                            "virtual void startFade( S32 time, S32 delay, bool fadeOut )",
                            "Fades out or in over time ms after delay ms.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setShapeName, sbSetShapeName,
                            "virtual void setShapeName( const char* name )",
                            "Server: sets the name shown to clients.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getShapeName, sbGetShapeName, "virtual const char* getShapeName()",
                             "The shape name.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setSkinName, sbSetSkinName,
                            "virtual void setSkinName( const char* name )",
                            "Server: sets the skin sent to clients.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getSkinName, sbGetSkinName, "virtual const char* getSkinName()",
                             "The skin name.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setAllMeshesHidden, sbSetAllMeshesHidden,
                            "virtual void setAllMeshesHidden( bool hide )", "Hides or shows every mesh.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, setMeshHidden, sbSetMeshHidden,
                            "virtual void setMeshHidden( const char* name, bool hide )",
                            "Hides or shows the named mesh.\n");
ENGINE_SCRIPT_METHOD_HEADED(ShapeBase, getTargetName, sbGetTargetName,
                            "virtual const char* getTargetName( S32 index )",
                            "The name of material target index.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getTargetCount, sbGetTargetCount, "virtual S32 getTargetCount()",
                             "The number of material targets.\n");
ENGINE_SCRIPT_METHOD_HEADED(
    ShapeBase, changeMaterial, sbChangeMaterial,
    "virtual void changeMaterial( const char* mapTo, Material* oldMat, Material* newMat )",
    "Puts newMat in the place of the target mapTo.\n");
ENGINE_SCRIPT_METHOD0_HEADED(ShapeBase, getModelFile, sbGetModelFile, "virtual const char * getModelFile()",
                             "The datablock's shape file.\n");

// The two counts are the least and most arguments, and they include the method name and the
// object, so 2 and 2 mean that the script passes none.
ConsoleMethod(ShapeBase, ModelDump, void, 2, 2, "")
{
    static_cast<ShapeBase*>(object)->dumpModel();
}
// The flag chooses which meshes are listed: true here for those that are off, false in meshOnList
// for those that are on.
ConsoleMethod(ShapeBase, meshOffList, void, 2, 2, "")
{
    static_cast<ShapeBase*>(object)->listMeshes(true);
}
ConsoleMethod(ShapeBase, meshOnList, void, 2, 2, "")
{
    static_cast<ShapeBase*>(object)->listMeshes(false);
}

// ---- Operations behind the methods -----------------------------------------------

std::int32_t ShapeBase::getImageMountSlot(const ShapeBaseImageData* image) const
{
    // Searches upwards, so an image mounted in slots 1 and 3 is reported as 1. The match is by
    // datablock address. The null test matters because empty slots hold a null datablock: without
    // it, a null image would match the first empty slot.
    for (std::int32_t i = 0; i < MaxMountedImages; ++i)
        if (image && mMountedImageList[i].dataBlock == image)
            return i;
    return -1;
}

// Casts a ray from the eye and describes the first hit as text. The text lives in one static
// buffer shared by all objects, so a second call overwrites the first result; copy it if it is
// needed longer.
const char* ShapeBase::getLookAtPoint(float distance, std::uint32_t typeMask)
{
    static char buffer[256];
    // A client of a remote server has no server container to look into.
    if (!isServerObject() && !getServerObject())
        return "";
    MatrixF eye(true);
    getEyeTransform(&eye);
    Point3F forward;
    eye.getColumn(1, forward);
    const Point3F start = eye.getPosition();
    // The forward axis is a unit vector, so distance is in world units. With the default of 2000
    // the ray ends 2000 units in front of the eye.
    const Point3F end = start + forward * distance;
    RayHitInfo hit;
    // The server's container is searched even when a client object asks in a local game, so the id
    // in the result belongs to a server object. A hit without an object has no id to report and
    // counts as a miss.
    if (!gServerContainer.castRay(start, end, typeMask, &hit) || !hit.object)
        return "";
    // A hit need not have a material, and a material instance need not have a definition. In both
    // cases the text ends after the point, so scripts have to expect either four or five words.
    BaseMaterialDefinition* material = hit.material ? hit.material->getMaterial() : nullptr;
    if (material)
        std::snprintf(buffer, sizeof(buffer), "%u %f %f %f %u", static_cast<unsigned>(hit.object->getId()),
                      static_cast<double>(hit.point.x), static_cast<double>(hit.point.y),
                      static_cast<double>(hit.point.z), static_cast<unsigned>(material->getId()));
    else
        std::snprintf(buffer, sizeof(buffer), "%u %f %f %f", static_cast<unsigned>(hit.object->getId()),
                      static_cast<double>(hit.point.x), static_cast<double>(hit.point.y),
                      static_cast<double>(hit.point.z));
    return buffer;
}
