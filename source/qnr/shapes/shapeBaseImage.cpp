// The image slots of a shape: mounting and removing images (with the change
// deferred while the state forbids it), the state machine's entries and
// timed updates, and the flags its transitions test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "lighting/lightManager.h"
#include "math/mRandom.h"
#include "qnr/shapes/debris.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "scene/sceneContainer.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Immediate re-entries one call may run before it is taken for a loop.
constexpr std::int32_t kMaxImageStateEntries = 32;

// Slots run from 0 up to but not including MaxMountedImages. Entry points that take a slot number
// check it here before they index the list or shift ImageBit by it.
bool imageSlotValid(std::int32_t slot)
{
    return slot >= 0 && slot < ShapeBase::MaxMountedImages;
}
} // namespace

// True means that the slot number was good, not that the image is already on: assignImage may
// leave it waiting in nextImage until a state allows the change. Apart from loaded, the flags
// passed on start as false. A null imageData with something mounted empties the slot.
bool ShapeBase::mountImage(ShapeBaseImageData* imageData, std::int32_t slot, bool loaded,
                           const NetStringRef& skinNameHandle)
{
    if (!imageSlotValid(slot))
        return false;
    MountedImage& image = mMountedImageList.make(slot);
    // The same image with another skin does not stop here; it goes on to assignImage, which
    // changes the skin and leaves the running state alone.
    if (image.dataBlock == imageData && image.skinNameHandle == skinNameHandle)
    {
        // Mounting what is there cancels a waiting change.
        image.pendingSet = false;
        image.nextImage = nullptr;
        return true;
    }
    assignImage(slot, imageData, skinNameHandle, loaded, false, false, false, false, false, false, false,
                false, false);
    return true;
}

// An empty slot gives false and runs no callback. The deferral test in assignImage asks for a
// non-null new image, so an unmount takes effect at once, even in a state that does not allow an
// image change.
bool ShapeBase::unmountImage(std::int32_t slot)
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
        return false;
    assignImage(slot, nullptr, NetStringRef(), false, false, false, false, false, false, false, false, false,
                false);
    return true;
}

// Shared path for mounting, unmounting and changing a skin. There are four outcomes: the same
// image gets at most a new skin, a forbidden change is stored for later, a null image empties the
// slot, and anything else clears the slot, builds the shapes and threads and enters state 0.
// Script callbacks and hooks may call back into this method, so each point where that can happen
// is followed by a generation test or a return.
void ShapeBase::assignImage(std::int32_t slot, ShapeBaseImageData* imageData, const NetStringRef& skin,
                            bool loaded, bool ammo, bool triggerDown, bool altTriggerDown, bool motion,
                            bool generic0, bool generic1, bool generic2, bool generic3, bool target)
{
    if (!imageSlotValid(slot))
        return;
    MountedImage& image = mMountedImageList.make(slot);
    // The first test keeps a null request on an empty slot from counting as the same image.
    if (image.dataBlock && image.dataBlock == imageData)
    {
        image.pendingSet = false;
        image.nextImage = nullptr;
        if (image.skinNameHandle == skin)
            return;
        // On the server the new skin only marks the slot's bit as dirty; a client changes the
        // materials of its live shape instances straight away.
        image.skinNameHandle = skin;
        if (isServerObject())
            markDirtyBits(ImageBit << slot);
        else
            reSkinImage(image);
        return;
    }
    // Only the server defers, and only when one real image replaces another. A later request
    // overwrites an earlier one, so a single change waits at a time. Skin and loaded are kept with
    // it; the other flags of this call are dropped, and enterImageState passes false for them when
    // it carries out the change.
    if (isServerObject() && imageData && image.dataBlock && image.state >= 0 &&
        !image.dataBlock->state[image.state].allowImageChange)
    {
        image.nextImage = imageData;
        image.pendingSet = true;
        image.pendingSkin = skin;
        image.pendingLoaded = loaded;
        return;
    }
    markDirtyBits(ImageBit << slot);
    if (image.dataBlock && isServerObject())
    {
        ShapeBaseImageData* old = image.dataBlock;
        // clearImageSlot raises the generation each time it clears an entry, so a nested mount or
        // unmount shows up here even if it put the same datablock back. Comparing dataBlock
        // pointers would miss that case.
        const std::uint32_t generation = image.generation;
        // The old image is still in the slot while its callback runs, so the script can query it.
        // Clearing comes afterwards.
        old->onUnmount(this, slot, old->useRemainderDT ? image.updateTimeLeft : 0.0f);
        // The callback may itself have changed the slot; its change holds.
        if (image.generation != generation)
            return;
    }
    // This also raises the generation seen by callers further up. If enterImageState saved 5 and a
    // script it ran mounts another image, the value is now 6 and the outer call stops before it
    // uses the old state data again.
    clearImageSlot(slot);
    if (!imageData)
    {
        imageSlotChanged(slot, true);
        return;
    }
    image.dataBlock = imageData;
    image.state = 0;
    image.skinNameHandle = skin;
    // Clients animate both shapes when they are forced to, or when there is a controlling client
    // and the image asks for it. Otherwise imageShapeActive limits the work to the shape that is
    // shown.
    image.doAnimateAllShapes = image.forceAnimateAllShapes ||
                               (!isServerObject() && getControllingClient() && imageData->animateAllShapes);
    for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
        if (imageData->shapeLoaded[i])
            image.shapeInstance[i] =
                std::make_unique<TSShapeInstance>(imageData->shapeResource[i], !isServerObject());
    if (!isServerObject())
    {
        // Each new shape draws with its own materials, skinned or not.
        for (std::unique_ptr<TSShapeInstance>& instance : image.shapeInstance)
            if (instance)
                instance->cloneMaterialList();
        reSkinImage(image);
    }
    // The flags must be in place before state 0 is entered, because that entry already tests
    // transitions. With loaded true and a target in transitionOnLoaded[1], the image may leave
    // state 0 within this same call.
    image.loaded = loaded;
    image.ammo = ammo;
    image.triggerDown = triggerDown;
    image.altTriggerDown = altTriggerDown;
    image.target = target;
    image.motion = motion;
    image.genericTrigger[0] = generic0;
    image.genericTrigger[1] = generic1;
    image.genericTrigger[2] = generic2;
    image.genericTrigger[3] = generic3;
    // Threads are made only for what the image has: a state or flash thread where the shape is
    // animated or has a flash, an ambient or spin thread where the sequence index is not -1. The
    // other pointers stay null, so the code that uses threads tests them first. A server whose
    // image does not animate there has none at all.
    if (imageData->animateOnServer || !isServerObject())
        for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
        {
            TSShapeInstance* instance = image.shapeInstance[i].get();
            if (!instance)
                continue;
            if (imageData->shapeAnimated[i])
            {
                image.stateThread[i] = instance->createThread();
                // Time scale 0 holds the thread still until a state gives it a sequence and a
                // speed.
                image.stateThread[i]->setTimeScale(0.0f);
            }
            if (imageData->shapeHasFlash[i])
            {
                image.flashThread[i] = instance->createThread();
                image.flashThread[i]->setTimeScale(0.0f);
            }
            if (imageData->ambientSequenceIndex[i] != -1)
            {
                image.ambientThread[i] = instance->createThread();
                instance->setThreadSequence(image.ambientThread[i], imageData->ambientSequenceIndex[i], 0.0f);
            }
            if (imageData->spinSequenceIndex[i] != -1)
            {
                image.spinThread[i] = instance->createThread();
                instance->setThreadSequence(image.spinThread[i], imageData->spinSequenceIndex[i], 0.0f);
            }
        }

    // Read after clearImageSlot has raised it, so that from here on a different value can only
    // come from a nested change.
    const std::uint32_t generation = image.generation;
    // The forced entry is needed because image.state is already 0: without it the call would be
    // taken for a re-entry and would skip the counters, sounds, sequences and emitters.
    enterImageState(slot, 0, true);
    if (image.generation != generation)
        return;
    updateMass();
    if (isServerObject())
    {
        imageData->onMount(this, slot, imageData->useRemainderDT ? image.updateTimeLeft : 0.0f);
        if (image.generation != generation)
            return;
    }
    else if (imageData->lightType == ShapeBaseImageData::PulsingLight)
        image.lightStart = Sim::getCurrentTime();
    // Reached only when the new image is still the one in the slot. The false tells the hook that
    // the slot was filled; the emptying path above passes true.
    imageSlotChanged(slot, false);
}

// appliedSkin is the name the materials carry now and skinNameHandle the one that is wanted.
// replaceSkinTag needs both, so appliedSkin may only be updated after the shape instances have
// been changed. A null handle is treated as blank text.
void ShapeBase::reSkinImage(MountedImage& image)
{
    const char* text = image.skinNameHandle.isNull() ? nullptr : image.skinNameHandle.getString();
    const String skin(text ? text : "");
    if (skin == image.appliedSkin)
        return;
    // Both shapes change from the same old name before it is replaced.
    for (std::unique_ptr<TSShapeInstance>& instance : image.shapeInstance)
        if (instance)
            instance->replaceSkinTag(skin, image.appliedSkin);
    image.appliedSkin = skin;
}

// Index 1 is the first-person shape, used when the datablock has one enabled and the object is
// viewed in first person. Index 0 covers the rest, including a bad or empty slot, so the result
// can index the per-shape arrays without a further test.
std::int32_t ShapeBase::shownShapeIndex(std::int32_t slot) const
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
        return 0;
    return mMountedImageList[slot].dataBlock->useFirstPersonShape && isFirstPerson() ? 1 : 0;
}

// Returns the slot to its empty form: no datablock, state -1, no time left and the trigger flags
// off. The fire counters and scriptAnimPrefix are not reset here.
void ShapeBase::clearImageSlot(std::int32_t slot)
{
    if (!imageSlotValid(slot))
        return;
    // find returns null for a slot that has no entry yet. Then there is nothing to clear and the
    // generation does not move, but the mass is still recomputed.
    MountedImage* slotImage = mMountedImageList.find(slot);
    if (!slotImage)
    {
        updateMass();
        return;
    }
    MountedImage& image = *slotImage;
    for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
    {
        // The threads were created by the shape instances released on the next line, so the
        // pointers are dropped together with them and cannot be followed afterwards.
        image.ambientThread[i] = image.stateThread[i] = image.flashThread[i] = image.spinThread[i] = nullptr;
        image.shapeInstance[i].reset();
    }
    image.releaseEffects();
    image.dataBlock = nullptr;
    image.nextImage = nullptr;
    image.pendingSet = false;
    image.skinNameHandle = NetStringRef();
    image.pendingSkin = NetStringRef();
    image.appliedSkin = String();
    // Code that indexes the state table tests for a negative state first, so -1 must go along with
    // the null datablock.
    image.state = -1;
    image.stateTimeLeft = 0.0f;
    image.updateTimeLeft = 0.0f;
    // A trigger held down for the old image must not carry over and fire the next one.
    image.triggerDown = image.altTriggerDown = image.ammo = image.loaded = image.motion = false;
    for (bool& generic : image.genericTrigger)
        generic = false;
    image.lightStart = 0;
    image.light.reset();
    // Calls further up the stack compare this number with the one they saved and give up when it
    // differs. Leaving it out would let them run on with state data of an image that is gone.
    ++image.generation;
    updateMass();
}

// The caller must make sure that the slot has a datablock and a state of 0 or more. Each
// transition pair is indexed by a flag, entry 0 for false and entry 1 for true, and -1 means no
// transition.
std::int32_t ShapeBase::findImageTransition(const MountedImage& image, bool withTimeout) const
{
    const ShapeBaseImageData::StateData& s = image.dataBlock->state[image.state];
    // The order is the priority. If loaded leads to state 4 and a pulled trigger to state 2, the
    // answer is 4, and the trigger is looked at again from state 4.
    const std::int32_t order[] = {
        s.transitionOnLoaded[image.loaded],
        s.transitionGeneric[0][image.genericTrigger[0]],
        s.transitionGeneric[1][image.genericTrigger[1]],
        s.transitionGeneric[2][image.genericTrigger[2]],
        s.transitionGeneric[3][image.genericTrigger[3]],
        s.transitionOnAmmo[image.ammo],
        s.transitionOnTarget[image.target],
        s.transitionOnWet[image.wet],
        s.transitionOnMotion[image.motion],
        s.transitionOnTrigger[image.triggerDown],
        s.transitionOnAltTrigger[image.altTriggerDown],
    };
    for (std::int32_t next : order)
        if (next != -1)
            return next;
    // The timeout comes last, so a flag transition that is due in the same step wins over it.
    // enterImageState passes false and handles a timeout itself at the end of an entry, so that a
    // state of zero length still runs its effects and script first.
    if (withTimeout && image.stateTimeLeft <= 0.0f)
        return s.transitionOnTimeout;
    return -1;
}

// Calls the datablock's script method with the object id, the slot and the time left over from the
// current update, the last being 0 unless the image uses the remainder. A method that the script
// does not define is skipped without a message.
void ShapeBase::runStateScript(std::int32_t slot, const char* method)
{
    MountedImage* slotImage = mMountedImageList.find(slot);
    if (!slotImage)
        return;
    MountedImage& image = *slotImage;
    ShapeBaseImageData* data = image.dataBlock;
    if (!data || !data->isProperlyAdded() || !data->isMethod(method))
        return;
    char id[16];
    char slotText[16];
    char dtText[32];
    // Sixteen characters are enough for a 32-bit number: at most 11 with the sign, plus the
    // terminator.
    std::snprintf(id, sizeof(id), "%u", getId());
    std::snprintf(slotText, sizeof(slotText), "%d", slot);
    std::snprintf(dtText, sizeof(dtText), "%f", data->useRemainderDT ? double(image.updateTimeLeft) : 0.0);
    const char* argv[] = {method, "", id, slotText, dtText};
    (void)Con::executeTexts(data, 5, argv);
}

// Moves a slot into a state and follows the transitions that are due at once. This is a loop
// rather than recursion: a further transition sets newState and starts another pass. force covers
// only the first pass, and later ones run unforced. After each hook or script that may change the
// slot the generation is compared, because next, previous and data refer to the datablock that was
// mounted when the pass began.
void ShapeBase::enterImageState(std::int32_t slot, std::int32_t newState, bool force)
{
    if (!imageSlotValid(slot))
        return;
    MountedImage* slotImage = mMountedImageList.find(slot);
    if (!slotImage)
        return;
    MountedImage& image = *slotImage;
    const bool server = isServerObject();
    for (std::int32_t entries = 0;; ++entries)
    {
        ShapeBaseImageData* data = image.dataBlock;
        // A target of -1, meaning no transition, ends here quietly, as does an index past the
        // state table.
        if (!data || newState < 0 || newState >= ShapeBaseImageData::MaxStates)
            return;
        // entries counts from 0, so 32 passes run in full and the next one reports and stops. This
        // breaks cycles of states that have no duration, for example two that time out into each
        // other with a timeout of 0.
        if (entries == kMaxImageStateEntries)
        {
            Con::errorLine(
                "ShapeBase: image \"%s\" re-entered states %d times in one step, stopped in state \"%s\"",
                data->getName() ? data->getName() : "", kMaxImageStateEntries,
                data->state[newState].name.isNull() ? "" : data->state[newState].name.c_str());
            return;
        }
        const std::uint32_t generation = image.generation;
        const ShapeBaseImageData::StateData& next = data->state[newState];

        // A client enters the fire, alternate fire and reload states only
        // when the server's counters say so.
        if (!server && !force && image.state != newState &&
            (newState == data->fireStateIndex || newState == data->altFireStateIndex ||
             newState == data->reloadStateIndex))
            return;
        // This stands before the re-entry branch, so a state that leads back to itself throws
        // another casing each time. Casings are a client matter only.
        if (!server && next.ejectShell)
        {
            throwShellCasing(slot);
            if (image.generation != generation)
                return;
        }
        // The image hangs on a node of the body, so the body's nodes are handled before the fire
        // script below can ask for a muzzle position.
        if (server && (next.fire || next.altFire) && mShapeInstance)
            mShapeInstance->animateNodeSubtrees();
        // Refreshed on each pass, since imageShapeActive and the emitter lookup go by this stored
        // index, and the view may have changed since the last entry.
        image.shownShapeIndex = shownShapeIndex(slot);

        // Entering the current state again restarts only its time, its script and the flash. The
        // counters, recoil, sounds, emitters and the sequence itself are not touched. A forced
        // entry takes the full path.
        if (!force && newState == image.state)
        {
            image.stateTimeLeft = next.timeoutValue;
            if (server && !next.script.isNull() && next.script.c_str()[0])
            {
                runStateScript(slot, next.script.c_str());
                if (image.generation != generation)
                    return;
            }
            // Firing again restarts the flash on a new frame of the sequence.
            const float r = globalRandom.nextFloat();
            for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
            {
                TSThread* thread = image.stateThread[i];
                if (!imageShapeActive(image, i) || !thread || next.sequence[i] == -1 ||
                    !next.flashSequence[i])
                    continue;
                // advancePosition takes a step, not a target. With r at 0.7 and the thread at 0.2
                // the step is 0.5, which lands on 0.7, and time scale 0 then holds that frame.
                thread->advancePosition(r - thread->getPos());
                thread->setTimeScale(0.0f);
                if (TSThread* flash = image.flashThread[i]; flash && flash->getSequence() >= 0)
                    flash->advancePosition(-flash->getPos());
            }
            return;
        }
        // Must be taken before image.state is overwritten. On a fresh mount assignImage has
        // already set state 0, so previous then points to state 0 itself and is not null.
        const ShapeBaseImageData::StateData* previous =
            image.state >= 0 ? &data->state[image.state] : nullptr;
        // Kept because the next lines overwrite it; startImageStateEffects needs it to carry on an
        // interrupted spin.
        const float previousTimeLeft = image.stateTimeLeft;
        image.state = newState;
        image.stateTimeLeft = next.timeoutValue;

        // The waiting change is carried out on entering the first state that allows it.
        // image.state is already the new state at this point, so the deferral test in assignImage
        // lets the change through instead of storing it again.
        if (image.pendingSet && next.allowImageChange)
        {
            ShapeBaseImageData* pending = image.nextImage;
            // A copy is needed: assignImage takes the skin by reference and clears pendingSkin
            // before it stores the skin, so passing the field itself would lose the name.
            const NetStringRef skin = image.pendingSkin;
            const bool loaded = image.pendingLoaded;
            assignImage(slot, pending, skin, loaded, false, false, false, false, false, false, false, false,
                        false);
            // The rest of this state is skipped, as its datablock may no longer be mounted and
            // assignImage has run the new image's own first entry.
            return;
        }

        leaveImageStateThreads(image, next, previous);
        imageThreadChanged(slot, image.shownShapeIndex, previous, nullptr, 0.0f, 0.0f, true);
        if (image.generation != generation)
            return;
        // Transitions that are already due are taken before any effect starts, so a state that is
        // merely passed through plays no sound, counts no shot and runs no script. A state that
        // waits for its timeout and has time left skips this test.
        if (image.stateTimeLeft <= 0.0f || !next.waitForTimeout)
        {
            const std::int32_t found = findImageTransition(image, false);
            if (found != -1)
            {
                newState = found;
                force = false;
                continue;
            }
        }
        // Any other value leaves the flag as it was. The change comes after the transition test
        // above, so a transition on the new loaded value is found at a later test.
        if (next.loaded == ShapeBaseImageData::StateData::Loaded)
            image.loaded = true;
        else if (next.loaded == ShapeBaseImageData::StateData::NotLoaded)
            image.loaded = false;
        if (server)
        {
            if (next.fire || next.altFire || next.reload)
                markDirtyBits(ImageBit << slot);
            // Three bits are kept, so 7 is followed by 0. What matters is that the number changes,
            // not its size. The slot's bit was marked dirty just above so that the new count goes
            // out.
            if (next.fire)
                image.fireCount = static_cast<std::uint8_t>((image.fireCount + 1) & 7);
            if (next.altFire)
                image.altFireCount = static_cast<std::uint8_t>((image.altFireCount + 1) & 7);
            if (next.reload)
                image.reloadCount = static_cast<std::uint8_t>((image.reloadCount + 1) & 7);
        }
        if (next.recoil != ShapeBaseImageData::StateData::NoRecoil)
        {
            imageRecoiled(slot, next.recoil);
            if (image.generation != generation)
                return;
        }
        if (!next.shapeSequence.isNull() && next.shapeSequence.c_str()[0])
        {
            imageStateSequenceRequested(slot, next.shapeSequence.c_str(), next.direction,
                                        next.shapeSequenceScale, next.timeoutValue);
            if (image.generation != generation)
                return;
        }
        // Effects start before the script runs, so they belong to this state even if the script
        // then changes the slot.
        startImageStateEffects(slot, next, previous, previousTimeLeft);
        if (server && !next.script.isNull() && next.script.c_str()[0])
        {
            runStateScript(slot, next.script.c_str());
            // The script may have emptied the slot or mounted another image.
            if (image.generation != generation)
                return;
        }
        // Here a state without a duration moves on in the same call, after its effects and script
        // have run. The time can also become 0 through the spin correction in
        // startImageStateEffects, which is why stateTimeLeft is tested and not timeoutValue.
        if (image.stateTimeLeft == 0.0f && next.transitionOnTimeout != -1)
        {
            newState = next.transitionOnTimeout;
            force = false;
            continue;
        }
        return;
    }
}

void ShapeBase::tickImageState(std::int32_t slot, float dt)
{
    if (!imageSlotValid(slot))
        return;
    MountedImage* slotImage = mMountedImageList.find(slot);
    if (!slotImage)
        return;
    MountedImage& image = *slotImage;
    for (;;)
    {
        if (!image.dataBlock || image.state < 0)
            return;
        const std::uint32_t generation = image.generation;
        const ShapeBaseImageData::StateData& current = image.dataBlock->state[image.state];
        // No more than the remaining time is taken, so stateTimeLeft ends at 0 instead of below
        // it, and the surplus is kept in updateTimeLeft for the scripts.
        const float elapsed = dt < image.stateTimeLeft ? dt : image.stateTimeLeft;
        image.stateTimeLeft -= elapsed;
        image.updateTimeLeft = dt - elapsed;
        // A state that does not wait has its flags tested on each pass, while its timeout still
        // needs the time to have run out.
        if (image.stateTimeLeft <= 0.0f || !current.waitForTimeout)
        {
            const std::int32_t found = findImageTransition(image, true);
            if (found != -1)
                enterImageState(slot, found, false);
        }
        // current refers into the datablock that was mounted at the top of the pass, so it must
        // not be used once the slot has changed.
        if (image.generation != generation || !image.dataBlock)
            return;
        updateImageSpin(image, current);
        // The test on elapsed ends the loop once a pass has used up no time; otherwise the same
        // remainder could be handed round without end.
        if (!(image.updateTimeLeft > 0.0f && image.stateTimeLeft > 0.0f && image.dataBlock->useRemainderDT &&
              elapsed != 0.0f))
            return;
        dt = image.updateTimeLeft;
    }
}

// Server only. The tick with dt 0 lets the trigger act in this call instead of at the next update,
// without spending state time. In a state that waits for its timeout and has time left nothing
// happens yet; the flag stays set and is tested when the time is over.
void ShapeBase::setImageTriggerState(std::int32_t slot, bool down)
{
    if (!isServerObject() || !imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
        return;
    MountedImage& image = mMountedImageList.make(slot);
    if (image.triggerDown == down)
        return;
    image.triggerDown = down;
    markDirtyBits(ImageBit << slot);
    tickImageState(slot, 0.0f);
}

// Works like the main trigger with its own flag. If both have a transition due, the main trigger's
// is taken, because findImageTransition lists it first.
void ShapeBase::setImageAltTriggerState(std::int32_t slot, bool down)
{
    if (!isServerObject() || !imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
        return;
    MountedImage& image = mMountedImageList.make(slot);
    if (image.altTriggerDown == down)
        return;
    image.altTriggerDown = down;
    markDirtyBits(ImageBit << slot);
    tickImageState(slot, 0.0f);
}

// Reports false on a client whatever the stored flag says.
bool ShapeBase::getImageTriggerState(std::int32_t slot) const
{
    return isServerObject() && imageSlotValid(slot) && mMountedImageList[slot].dataBlock &&
           mMountedImageList[slot].triggerDown;
}

bool ShapeBase::getImageAltTriggerState(std::int32_t slot) const
{
    return isServerObject() && imageSlotValid(slot) && mMountedImageList[slot].dataBlock &&
           mMountedImageList[slot].altTriggerDown;
}

namespace
{
/// Stores a flag of a slot with an image when it changes; true when it did.
bool changeImageFlag(MountedImage& image, bool& flag, bool value)
{
    // flag must be a member of the same image. Leaving equal values alone spares the callers a
    // needless dirty bit when a script sets the same value over and over.
    if (!image.dataBlock || flag == value)
        return false;
    flag = value;
    return true;
}
} // namespace

// Images that run on energy ignore this call. Unlike the triggers, a changed flag does not tick
// the state machine here; the transition is found at the next test.
void ShapeBase::setImageAmmoState(std::int32_t slot, bool ammo)
{
    if (!imageSlotValid(slot))
        return;
    MountedImage* slotImage = mMountedImageList.find(slot);
    if (!slotImage)
        return;
    MountedImage& image = *slotImage;
    if (image.dataBlock && !image.dataBlock->usesEnergy && changeImageFlag(image, image.ammo, ammo))
        markDirtyBits(ImageBit << slot);
}

void ShapeBase::setImageLoadedState(std::int32_t slot, bool loaded)
{
    MountedImage* image = imageSlotValid(slot) ? mMountedImageList.find(slot) : nullptr;
    if (image && changeImageFlag(*image, image->loaded, loaded))
        markDirtyBits(ImageBit << slot);
}

void ShapeBase::setImageTargetState(std::int32_t slot, bool target)
{
    MountedImage* image = imageSlotValid(slot) ? mMountedImageList.find(slot) : nullptr;
    if (image && changeImageFlag(*image, image->target, target))
        markDirtyBits(ImageBit << slot);
}

// There are four generic triggers, 0 to 3. Another index is ignored without a message, and the
// range test must come before the array is indexed.
void ShapeBase::setImageGenericTriggerState(std::int32_t slot, std::int32_t trigger, bool state)
{
    MountedImage* image = imageSlotValid(slot) ? mMountedImageList.find(slot) : nullptr;
    if (image && trigger >= 0 && trigger < 4 && changeImageFlag(*image, image->genericTrigger[trigger], state))
        markDirtyBits(ImageBit << slot);
}

// nextImage counts only while pendingSet is true, so the result is null both for a bad slot and
// when no change is waiting.
ShapeBaseImageData* ShapeBase::getPendingImage(std::int32_t slot) const
{
    return imageSlotValid(slot) && mMountedImageList[slot].pendingSet ? mMountedImageList[slot].nextImage
                                                                      : nullptr;
}

// "Error" stands for a slot number out of range. An empty slot and a state without a name both
// give blank text, so callers cannot tell these two apart.
const char* ShapeBase::getImageState(std::int32_t slot) const
{
    if (!imageSlotValid(slot))
        return "Error";
    const MountedImage& image = mMountedImageList[slot];
    if (!image.dataBlock || image.state < 0)
        return "";
    const InternedString name = image.dataBlock->state[image.state].name;
    return name.isNull() ? "" : name.c_str();
}

// Looks at the fire mark alone: a state marked only as alternate fire does not count as firing.
bool ShapeBase::isImageFiring(std::int32_t slot) const
{
    if (!imageSlotValid(slot))
        return false;
    const MountedImage& image = mMountedImageList[slot];
    return image.dataBlock && image.state >= 0 && image.dataBlock->state[image.state].fire;
}

// The bool is true when the slot was emptied and false when it was filled. assignImage calls this
// last, so a body given to it may change the slot.
void ShapeBase::imageSlotChanged(std::int32_t, bool) {}
// enterImageState compares the generation after this hook and the next one, so a body for either
// may mount or unmount images.
void ShapeBase::imageRecoiled(std::int32_t, ShapeBaseImageData::StateData::RecoilState) {}
void ShapeBase::imageStateSequenceRequested(std::int32_t, const char*, bool, bool, float) {}

// ---- Placement -------------------------------------------------------------------

namespace
{
/// A rotation whose forward (y) axis is dir (a unit vector).
MatrixF imageOrientation(const VectorF& dir)
{
    // For dir (0, 1, 0) side is (1, 0, 0) and up is (0, 0, 1), which is no rotation. A dir that is
    // nearly vertical makes this product vanish, and normalizing it would give no usable axis,
    // hence the second try against the y axis.
    VectorF side = mCross(dir, VectorF(0.0f, 0.0f, 1.0f));
    if (side.lenSquared() < 1e-12f)
        side = mCross(dir, VectorF(0.0f, 1.0f, 0.0f));
    side.normalize();
    VectorF up = mCross(side, dir);
    up.normalize();
    MatrixF m(true);
    m.setColumn(0, side);
    m.setColumn(1, dir);
    m.setColumn(2, up);
    return m;
}
} // namespace

void ShapeBase::getImageTransform(std::int32_t slot, MatrixF* out)
{
    imageRootTransform(slot, false, false, out);
}

void ShapeBase::getImageTransform(std::int32_t slot, std::int32_t node, MatrixF* out)
{
    imageNodeTransform(slot, node, false, out);
}

// Places the image's shape in the world in one of three ways, tried in order: by its eye node, by
// a fixed offset from the eye, or at the mount point of the body. The slot must be valid and hold
// a datablock, which the two callers check. render selects the transforms used for drawing instead
// of those of the simulation.
void ShapeBase::imageBaseTransform(std::int32_t slot, std::int32_t shape, bool firstPerson, bool eyeOffset,
                                   bool render, bool invertEyeMount, MatrixF* out)
{
    MountedImage& image = mMountedImageList.make(slot);
    ShapeBaseImageData* data = image.dataBlock;
    TSShapeInstance* instance = image.shapeInstance[shape].get();
    const std::int32_t eyeMount = data->eyeMountNode[shape];
    if (data->useEyeNode && firstPerson && eyeMount != -1 && instance &&
        std::size_t(eyeMount) < instance->getNodeTransforms().size())
    {
        // Outside rendering the nodes may be out of date, so the pose is updated before the eye
        // node is read. A negative detail level means there is none to animate.
        if (!render && instance->getCurrentDetail() >= 0)
            instance->updateAnimation(instance->getCurrentDetail());
        MatrixF eyeBase;
        if (render)
            computeRenderEyeTransform(&eyeBase, true);
        else
            computeEyeTransform(&eyeBase, true);
        MatrixF mountNode = instance->getNodeTransforms()[std::size_t(eyeMount)];
        // With the inverse, the eye node itself lands exactly on the eye, because its transform
        // and the inverse cancel out; other nodes keep their place relative to it.
        // imageNodeTransform asks for this, imageRootTransform does not.
        if (invertEyeMount)
            mountNode.affineInverse();
        out->mul(eyeBase, mountNode);
        return;
    }
    // A caller that passes eyeOffset as false skips this case and gets the mount point, even in
    // first person.
    if (data->eyeOffsetSet && firstPerson && eyeOffset)
    {
        MatrixF eye;
        if (render)
            getRenderEyeTransform(&eye);
        else
            getEyeTransform(&eye);
        out->mul(eye, data->eyeOffset);
        return;
    }
    MatrixF mount;
    if (render)
        computeRenderMountTransform(0.0f, data->mountPoint, MatrixF(true), &mount);
    else
        computeMountTransform(data->mountPoint, MatrixF(true), &mount);
    out->mul(mount, data->imageMountTransform[shape]);
}

// out is written in every case. A bad or empty slot gives the object's own transform, so callers
// need no check of their own.
void ShapeBase::imageRootTransform(std::int32_t slot, bool render, bool ignoreEyeOffset, MatrixF* out)
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
    {
        *out = render ? getRenderTransform() : getTransform();
        return;
    }
    imageBaseTransform(slot, shownShapeIndex(slot), isFirstPerson(), !ignoreEyeOffset, render, false, out);
}

// Falls back in two steps: without an image the object's transform is used, and with a node that
// is negative or out of range the root of the image. Lookups that yield -1 can therefore be passed
// straight in.
void ShapeBase::imageNodeTransform(std::int32_t slot, std::int32_t node, bool render, MatrixF* out)
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
    {
        *out = render ? getRenderTransform() : getTransform();
        return;
    }
    // Node numbers belong to one shape, so the shown shape must be the one for which the caller
    // looked up the node.
    const std::int32_t shape = shownShapeIndex(slot);
    TSShapeInstance* instance = mMountedImageList[slot].shapeInstance[shape].get();
    if (node < 0 || !instance || std::size_t(node) >= instance->getNodeTransforms().size())
    {
        imageRootTransform(slot, render, false, out);
        return;
    }
    // The node is read before anything is animated.
    const MatrixF nodeTransform = instance->getNodeTransforms()[std::size_t(node)];
    MatrixF base;
    imageBaseTransform(slot, shape, isFirstPerson(), true, render, true, &base);
    out->mul(base, nodeTransform);
}

// The number is valid only for the shape shown at the moment. Look it up again rather than keeping
// it, since a switch between first and third person may select the other shape.
std::int32_t ShapeBase::findImageNode(std::int32_t slot, const char* nodeName) const
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
        return -1;
    const std::int32_t shape = shownShapeIndex(slot);
    const ShapeBaseImageData* data = mMountedImageList[slot].dataBlock;
    if (!data->shapeLoaded[shape])
        return -1;
    return data->shapeResource[shape]->findNode(String(nodeName ? nodeName : ""));
}

void ShapeBase::getImageTransform(std::int32_t slot, const char* nodeName, MatrixF* out)
{
    getImageTransform(slot, findImageNode(slot, nodeName), out);
}

void ShapeBase::getRenderImageTransform(std::int32_t slot, MatrixF* out, bool ignoreEyeOffset)
{
    imageRootTransform(slot, true, ignoreEyeOffset, out);
}

void ShapeBase::getRenderImageTransform(std::int32_t slot, std::int32_t node, MatrixF* out)
{
    imageNodeTransform(slot, node, true, out);
}

void ShapeBase::getRenderImageTransform(std::int32_t slot, const char* nodeName, MatrixF* out)
{
    getRenderImageTransform(slot, findImageNode(slot, nodeName), out);
}

// Gives -1 for a slot without an image, which imageNodeTransform turns into the object's own
// transform.
std::int32_t ShapeBase::muzzleNode(std::int32_t slot) const
{
    return imageSlotValid(slot) && mMountedImageList[slot].dataBlock
               ? mMountedImageList[slot].dataBlock->muzzlePointNode[shownShapeIndex(slot)]
               : -1;
}

void ShapeBase::getMuzzleTransform(std::int32_t slot, MatrixF* out)
{
    imageNodeTransform(slot, muzzleNode(slot), false, out);
}

void ShapeBase::getRenderMuzzleTransform(std::int32_t slot, MatrixF* out)
{
    imageNodeTransform(slot, muzzleNode(slot), true, out);
}

void ShapeBase::retractionTransform(std::int32_t slot, bool render, MatrixF* out)
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
    {
        *out = render ? getRenderTransform() : getTransform();
        return;
    }
    const ShapeBaseImageData* data = mMountedImageList[slot].dataBlock;
    const std::int32_t shape = shownShapeIndex(slot);
    // An image without a retraction point uses its muzzle point; if that is missing too, the -1
    // leads to the image's root.
    const std::int32_t node = data->retractionPointNode[shape] != -1 ? data->retractionPointNode[shape]
                                                                     : data->muzzlePointNode[shape];
    imageNodeTransform(slot, node, render, out);
}

void ShapeBase::getRetractionTransform(std::int32_t slot, MatrixF* out)
{
    retractionTransform(slot, false, out);
}

void ShapeBase::getRenderRetractionTransform(std::int32_t slot, MatrixF* out)
{
    retractionTransform(slot, true, out);
}

Point3F ShapeBase::getMuzzlePoint(std::int32_t slot)
{
    MatrixF muzzle;
    getMuzzleTransform(slot, &muzzle);
    return muzzle.getPosition();
}

// Correction applies to objects controlled by a client that is not an AI, with separate datablock
// switches for first and third person.
bool ShapeBase::correctsMuzzleVector(std::int32_t slot) const
{
    GameConnection* connection = mControllingClient;
    if (!connection || connection->isAIControlled() || !imageSlotValid(slot) ||
        !mMountedImageList[slot].dataBlock)
        return false;
    const ShapeBaseImageData* data = mMountedImageList[slot].dataBlock;
    return connection->isFirstPerson() ? data->correctMuzzleVector : data->correctMuzzleVectorTP;
}

// getCorrectedAim writes out only when it returns true. Otherwise the barrel's own direction is
// used, the y axis in column 1 of the muzzle transform.
void ShapeBase::getMuzzleVector(std::int32_t slot, VectorF* out)
{
    MatrixF muzzle;
    getMuzzleTransform(slot, &muzzle);
    if (correctsMuzzleVector(slot) && getCorrectedAim(muzzle, out))
        return;
    *out = muzzle.getColumn3F(1);
}

void ShapeBase::getRenderMuzzleVector(std::int32_t slot, VectorF* out)
{
    MatrixF muzzle;
    getRenderMuzzleTransform(slot, &muzzle);
    if (correctsMuzzleVector(slot) && getCorrectedAim(muzzle, out))
        return;
    *out = muzzle.getColumn3F(1);
}

bool ShapeBase::getCorrectedAim(const MatrixF& muzzle, VectorF* out)
{
    GameConnection* connection = getControllingClient();
    // 0 asks for the first-person view and 1 for the third-person one. Without a connection it
    // stays 0.
    float cameraPos = connection && !connection->isFirstPerson() ? 1.0f : 0.0f;
    MatrixF camera(true);
    getViewTransform(&cameraPos, &camera);
    return getCorrectedAim(camera, muzzle, out);
}

// Finds the point the camera looks at and aims the muzzle at it, so that shots converge on the
// line of sight although the muzzle sits beside the eye. Returns false, leaving out untouched,
// when that point is too close to the muzzle to give a direction.
bool ShapeBase::getCorrectedAim(const MatrixF& camera, const MatrixF& muzzle, VectorF* out)
{
    const float d = smFullCorrectionDistance;
    const Point3F eye = camera.getPosition();
    const Point3F end = eye + camera.getColumn3F(1) * 500.0f;
    // Without a container or a usable hit, the target stays at the far end of the 500 unit sight
    // line.
    Point3F target = end;
    if (SceneContainer* container = getContainer())
    {
        constexpr std::uint32_t kAimMask =
            TerrainObjectType | StaticShapeObjectType | PlayerObjectType | VehicleObjectType;
        RayHitInfo hit;
        // The object's own collision is off during the cast so that the ray cannot stop at it. It
        // must be resumed before anything else is done, whatever the result.
        suspendCollision();
        const bool found = container->castRay(eye, end, kAimMask, &hit);
        (void)resumeCollision();
        // A hit counts only if it lies ahead of the object. In third person the camera can stand
        // behind it, and something between the two would otherwise turn the aim backwards.
        if (found && mDot(hit.point - getPosition(), getTransform().getColumn3F(1)) > 0.0f)
            target = hit.point;
    }
    const VectorF v = target - eye;
    const float s = v.lenSquared();
    // Targets closer than d are pushed out along the sight line, since a near point would swing
    // the aim far to the side. With d at 10 and a hit 4 units away, s is 16, the factor is 10 / 4
    // and the target ends up 10 units out. Below 0.2 units, whose square is 0.04, the division is
    // avoided.
    if (d * d > s && s > 0.04f)
        target = eye + v * (d / std::sqrt(s));
    const VectorF w = target - muzzle.getPosition();
    if (w.lenSquared() <= 0.04f)
        return false;
    *out = w / w.length();
    return true;
}

// The eject node supplies only the starting position. The direction comes from shellExitDir, which
// is taken in the object's space and not in that of the node. An image without a casing throws
// nothing.
void ShapeBase::throwShellCasing(std::int32_t slot)
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock ||
        !mMountedImageList[slot].dataBlock->casing)
        return;
    const MountedImage& image = mMountedImageList[slot];
    ShapeBaseImageData* data = image.dataBlock;
    MatrixF eject;
    getRenderImageTransform(slot, data->ejectPointNode[shownShapeIndex(slot)], &eject);
    VectorF dir = data->shellExitDir;
    if (dir.lenSquared() > 0.0f)
        dir.normalize();
    else
        dir = VectorF(0.0f, 0.0f, 1.0f);
    // The variance is given in degrees to either side. With 20 degrees, a is about 0.349; a random
    // value of 0.75 then gives 0.1745 radians, which is 10 degrees off centre.
    const float a = data->shellExitVariance * 3.1415927f / 180.0f;
    const MatrixF orientation = imageOrientation(dir);
    const float r1 = globalRandom.nextFloat();
    const float r2 = globalRandom.nextFloat();
    VectorF v(std::sin(r1 * 2.0f * a - a), 1.0f, std::sin(r2 * 2.0f * a - a));
    if (v.length() > 0.0001f)
        v.normalize();
    // The order matters: first the scatter around the y axis is turned to the exit direction, then
    // that result is turned with the object.
    VectorF velocity = v;
    orientation.mulV(velocity);
    getRenderTransform().mulV(velocity);
    velocity *= data->shellVelocity;

    auto* casing = new Debris();
    casing->setDataBlock(data->casing);
    casing->setTransform(getRenderTransform());
    // A casing that could not be added is still owned here and must be deleted. Once added, it is
    // left to the simulation and no pointer is kept.
    if (!casing->addToSim())
    {
        delete casing;
        return;
    }
    casing->setPosition(eject.getPosition());
    casing->setVelocity(velocity);
}

// ---- Animation, sounds and emitters -------------------------------------------------

bool ShapeBase::imageShapeActive(const MountedImage& image, std::int32_t shapeIndex) const
{
    // The instance is tested as well as the datablock's loaded mark, so callers may use the
    // shape's instance after a true result. A hidden shape counts only when all shapes are to be
    // animated.
    return image.dataBlock && image.dataBlock->shapeLoaded[shapeIndex] && image.shapeInstance[shapeIndex] &&
           (shapeIndex == image.shownShapeIndex || image.doAnimateAllShapes);
}

// Looks for a variant of a sequence in the same shape, going from the most to the least specific
// name. With the prefixes "rifle" and "crouch" and the sequence "fire", it tries
// "rifle_crouch_fire", then "rifle_fire", then keeps the plain one. The script's prefix alone is
// tried only when the image has no prefix of its own. The slot must hold an image with this shape
// loaded.
std::int32_t ShapeBase::prefixedImageSequence(std::int32_t slot, std::int32_t shapeIndex,
                                              std::int32_t sequence)
{
    const MountedImage& image = mMountedImageList[slot];
    const char* own = imageSequencePrefix(slot, shapeIndex);
    const char* script = image.scriptAnimPrefix.isNull() ? "" : image.scriptAnimPrefix.getString();
    own = own ? own : "";
    script = script ? script : "";
    if ((!own[0] && !script[0]) || sequence < 0)
        return sequence;
    const TSShape& shape = *image.dataBlock->shapeResource[shapeIndex];
    if (std::size_t(sequence) >= shape.sequences.size())
        return sequence;
    const String name = shape.getName(shape.sequences[std::size_t(sequence)].nameIndex);
    const auto find = [&](const String& candidate) { return shape.getSequenceIndex(candidate); };
    if (own[0] && script[0])
    {
        const std::int32_t both = find(String::format("%s_%s_%s", own, script, name.c_str()));
        if (both != -1)
            return both;
    }
    if (own[0])
    {
        const std::int32_t found = find(String::format("%s_%s", own, name.c_str()));
        if (found != -1)
            return found;
    }
    else if (script[0])
    {
        const std::int32_t found = find(String::format("%s_%s", script, name.c_str()));
        if (found != -1)
            return found;
    }
    return sequence;
}

// Gives the state threads the current state's sequence, start position and speed. With a previous
// state it either blends or cuts, as the two states demand. Without one, it only blends when the
// prefixes now select a different sequence, so a running animation is not restarted.
void ShapeBase::applyStateSequence(std::int32_t slot, const ShapeBaseImageData::StateData* previous)
{
    MountedImage* slotImage = mMountedImageList.find(slot);
    if (!slotImage)
        return;
    MountedImage& image = *slotImage;
    ShapeBaseImageData* data = image.dataBlock;
    if (!data || image.state < 0)
        return;
    const ShapeBaseImageData::StateData& s = data->state[image.state];
    const float r = globalRandom.nextFloat();
    for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
    {
        TSShapeInstance* instance = image.shapeInstance[i].get();
        TSThread* thread = image.stateThread[i];
        if (!imageShapeActive(image, i) || !thread || s.sequence[i] == -1)
            continue;
        const bool scale = i == 0 ? s.scaleAnimation : s.scaleAnimationFP;
        const std::int32_t d = prefixedImageSequence(slot, i, s.sequence[i]);
        // A sequence played backwards starts at its end, 1, and gets a negative time scale below.
        const float p = s.direction ? 0.0f : 1.0f;
        if (previous)
        {
            // A cut is made when the state forbids blending, gives it no time, or when neither the
            // new state's way in nor the old state's way out asks for it.
            if (s.sequenceNeverTransition || s.sequenceTransitionTime == 0.0f ||
                (!s.sequenceTransitionIn && !previous->sequenceTransitionOut))
                instance->setThreadSequence(thread, d, p);
            else
                instance->transitionThreadToSequence(thread, d, p, s.sequenceTransitionTime, true);
        }
        else if (d != thread->getSequence())
            instance->transitionThreadToSequence(thread, d, p, data->scriptAnimTransitionTime, true);
        const TSShape& shape = *data->shapeResource[i];
        // Scales the speed so that the sequence just fills the state: 2 seconds of animation in a
        // state of 0.5 seconds run at 4. With no state time or no scaling wanted the speed is 1.
        const auto scaled = [&](TSThread* t)
        {
            const float duration = t->getDuration();
            return scale && s.timeoutValue != 0.0f ? duration / s.timeoutValue : 1.0f;
        };
        if (s.flashSequence[i] && image.flashThread[i])
        {
            // A flash state parks its main sequence on a random frame, which varies the look from
            // shot to shot, while the flash thread plays the visibility sequence over time.
            thread->advancePosition(r - thread->getPos());
            thread->setTimeScale(0.0f);
            TSThread* flash = image.flashThread[i];
            instance->setThreadSequence(flash, prefixedImageSequence(slot, i, s.sequenceVis[i]), 0.0f);
            const float timeScale = scaled(flash);
            flash->setTimeScale(timeScale);
            imageThreadChanged(
                slot, i, previous,
                shape.getName(shape.sequences[std::size_t(s.sequenceVis[i])].nameIndex).c_str(), p,
                s.direction ? timeScale : -timeScale, false);
        }
        else
        {
            const float timeScale = s.direction ? scaled(thread) : -scaled(thread);
            thread->setTimeScale(timeScale);
            // The hook is given the plain sequence name without the prefixes, so a receiver can
            // apply prefixes of its own.
            imageThreadChanged(slot, i, previous,
                               shape.getName(shape.sequences[std::size_t(s.sequence[i])].nameIndex).c_str(),
                               p, timeScale, false);
        }
    }
}

// Brings the threads to rest before the next state sets them up. A cyclic sequence is rewound and
// stopped unless a blend is to follow, which needs the current pose to start from. One that is not
// cyclic keeps its last frame.
void ShapeBase::leaveImageStateThreads(MountedImage& image, const ShapeBaseImageData::StateData& next,
                                       const ShapeBaseImageData::StateData* previous)
{
    const bool reset = next.sequenceNeverTransition ||
                       (!next.sequenceTransitionIn && !(previous && previous->sequenceTransitionOut));
    for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
    {
        // The sequence number is tested before getSequenceData, as a new thread may not have a
        // sequence yet.
        if (TSThread* thread = image.stateThread[i]; thread && reset && thread->getSequence() >= 0 &&
                                                     (thread->getSequenceData().flags & TSShape::Cyclic))
        {
            thread->advancePosition(-thread->getPos());
            thread->setTimeScale(0.0f);
        }
        // The flash is rewound and stopped even when the main sequence will blend, so it cannot
        // show on into the next state.
        if (TSThread* flash = image.flashThread[i])
        {
            if (flash->getSequence() >= 0)
                flash->advancePosition(-flash->getPos());
            flash->setTimeScale(0.0f);
        }
    }
}

void ShapeBase::updateImageSpin(MountedImage& image, const ShapeBaseImageData::StateData& state)
{
    for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
    {
        TSThread* spin = image.spinThread[i];
        if (!spin || !image.dataBlock->shapeLoaded[i] ||
            !(i == image.shownShapeIndex || image.doAnimateAllShapes))
            continue;
        // Without a state time a spin-up is at full speed, a spin-down at rest.
        if (state.spin == ShapeBaseImageData::StateData::SpinUp)
            spin->setTimeScale(state.timeoutValue > 0.0f ? 1.0f - image.stateTimeLeft / state.timeoutValue
                                                         : 1.0f);
        else if (state.spin == ShapeBaseImageData::StateData::SpinDown)
            spin->setTimeScale(state.timeoutValue > 0.0f ? image.stateTimeLeft / state.timeoutValue : 0.0f);
    }
}

// Runs once per full state entry, in the order sounds, sequences, spin, emitters. previousTimeLeft
// is what the state being left still had, since stateTimeLeft already belongs to the new one.
void ShapeBase::startImageStateEffects(std::int32_t slot, const ShapeBaseImageData::StateData& next,
                                       const ShapeBaseImageData::StateData* previous, float previousTimeLeft)
{
    MountedImage* slotImage = mMountedImageList.find(slot);
    if (!slotImage)
        return;
    MountedImage& image = *slotImage;
    ShapeBaseImageData* data = image.dataBlock;

    // Sounds: leaving a looping sound's state stops the state sounds.
    if (previous && previous->sound && previous->sound->getDescription() &&
        previous->sound->getDescription()->mIsLooping)
    {
        // All state sounds of the slot are stopped, not just the looping one, and each source is
        // deleted before the list is emptied.
        for (SFXSource* source : image.stateSounds)
        {
            source->stop();
            source->deleteObject();
        }
        image.stateSounds.clear();
    }
    if (!isServerObject() && next.sound)
        if (SFXSystem* system = SFXSystem::getSingleton())
        {
            const Point3F velocity = getVelocity();
            if (SFXSource* source =
                    system->createSource(next.sound.getPointer(), &getRenderTransform(), &velocity))
            {
                if (data->maxConcurrentSounds > 0 &&
                    image.stateSounds.size() > std::size_t(data->maxConcurrentSounds))
                {
                    image.stateSounds.front()->stop();
                    image.stateSounds.front()->deleteObject();
                    image.stateSounds.erase(image.stateSounds.begin());
                }
                source->play(-1.0f);
                image.stateSounds.push_back(source);
            }
        }

    // applyStateSequence reads stateTimeout values but not the time left, so it can run before the
    // spin correction below.
    applyStateSequence(slot, previous);

    // Spin: an interrupted spin-down continues as a spin-up from the same
    // speed (and the other way round). The state's time is shortened once
    // per entry, also when both shapes spin: a second cut would end the
    // state early and the spin would jump instead of resuming its speed.
    bool spinShape = false;
    for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
        spinShape = spinShape || (image.spinThread[i] && imageShapeActive(image, i));
    if (spinShape)
    {
        const auto adjust = [&]()
        {
            // With 2 seconds for both states and a spin-up left with 0.5 to go, its speed is 0.75.
            // The spin-down's time becomes 2 * (1 - 0.25), so 1.5, and updateImageSpin turns that
            // into 0.75 again. The speeds match exactly when both states last equally long.
            if (next.timeoutValue > 0.0f)
                image.stateTimeLeft *= 1.0f - previousTimeLeft / next.timeoutValue;
        };
        if (next.spin == ShapeBaseImageData::StateData::SpinUp && previous &&
            previous->spin == ShapeBaseImageData::StateData::SpinDown)
            adjust();
        else if (next.spin == ShapeBaseImageData::StateData::SpinDown && previous &&
                 previous->spin == ShapeBaseImageData::StateData::SpinUp)
            adjust();
        for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
        {
            TSThread* spin = image.spinThread[i];
            if (!spin || !imageShapeActive(image, i))
                continue;
            if (next.spin == ShapeBaseImageData::StateData::NoSpin)
                spin->setTimeScale(0.0f);
            else if (next.spin == ShapeBaseImageData::StateData::FullSpin)
                spin->setTimeScale(1.0f);
        }
    }

    // Emitters.
    if (isServerObject() || !next.emitter)
        return;
    // The node number fits the shape shown now; advanceImageFrame looks it up again when the view
    // switches.
    const std::int32_t node = next.emitterNode[image.shownShapeIndex];
    for (MountedImage::EmitterSlot& emitterSlot : image.emitters)
    {
        ParticleEmitter* live = emitterSlot.emitter.getPointer();
        if (live && live->getDataBlock() == next.emitter && emitterSlot.node == node)
        {
            // The same emitter on the same node is kept going instead of being started twice.
            // Taking the larger time means that a short state cannot cut off a longer emission.
            emitterSlot.time = std::max(emitterSlot.time, next.emitterTime);
            return;
        }
    }
    // A free place is preferred, and otherwise the emitter with the least time left gives way.
    // With 0.5, 0.2 and 0.9 remaining, the second one is replaced.
    MountedImage::EmitterSlot* chosen = nullptr;
    for (MountedImage::EmitterSlot& emitterSlot : image.emitters)
    {
        if (!emitterSlot.emitter.getPointer())
            chosen = &emitterSlot;
        else if (!chosen || (chosen->emitter.getPointer() && chosen->time > emitterSlot.time))
            chosen = &emitterSlot;
    }
    // The old emitter is told to retire rather than deleted here, so that its particles need not
    // vanish at once.
    if (ParticleEmitter* old = chosen->emitter.getPointer())
        old->retireWhenEmpty();
    // Cleared before the new emitter is made, so that a failed addToSim leaves a free place and no
    // stale pointer.
    chosen->emitter = nullptr;
    chosen->time = next.emitterTime;
    chosen->node = node;
    auto* emitter = new ParticleEmitter();
    emitter->setDataBlock(next.emitter);
    if (!emitter->addToSim())
    {
        delete emitter;
        return;
    }
    chosen->emitter = emitter;
}

// Per-frame work of a slot: advances the threads of the active shapes, drops sounds that have
// ended and moves the rest along, and feeds or retires the emitters. It does not touch the state
// or its time; that is the job of tickImageState.
void ShapeBase::advanceImageFrame(std::int32_t slot, float dt)
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
        return;
    MountedImage& image = mMountedImageList.make(slot);
    ShapeBaseImageData* data = image.dataBlock;
    const std::int32_t shown = shownShapeIndex(slot);
    // Saved before it is overwritten, because the emitter loop below has to know whether the view
    // switched since the last frame.
    const std::int32_t previousShown = image.shownShapeIndex;
    image.shownShapeIndex = shown;
    for (std::int32_t i = 0; i < ShapeBaseImageData::MaxShapes; ++i)
    {
        if (!imageShapeActive(image, i))
            continue;
        for (TSThread* thread :
             {image.ambientThread[i], image.stateThread[i], image.spinThread[i], image.flashThread[i]})
            if (thread && thread->getSequence() >= 0)
                thread->advanceTime(dt);
    }
    imageThreadsAdvanced(slot, shown, dt);

    for (std::size_t k = 0; k < image.stateSounds.size();)
    {
        SFXSource* source = image.stateSounds[k];
        source->update();
        if (source->isStopped())
        {
            source->deleteObject();
            // The last entry fills the gap and k is not raised, so the source moved here is looked
            // at next.
            image.stateSounds[k] = image.stateSounds.back();
            image.stateSounds.pop_back();
            continue;
        }
        source->setTransform(getRenderTransform());
        ++k;
    }

    for (MountedImage::EmitterSlot& emitterSlot : image.emitters)
    {
        ParticleEmitter* emitter = emitterSlot.emitter.getPointer();
        if (!emitter)
            continue;
        if (emitterSlot.time > 0.0f)
        {
            emitterSlot.time -= dt;
            // After a switch the stored node number belongs to the other shape. The current state
            // supplies the one for the shape that is shown now.
            if (shown != previousShown && image.state >= 0)
                emitterSlot.node = data->state[image.state].emitterNode[shown];
            MatrixF at;
            getRenderImageTransform(slot, emitterSlot.node, &at);
            // dt is in seconds and the emitter takes whole milliseconds; the fraction is cut off,
            // so 0.0166 becomes 16.
            emitter->emitFromLastPosition(at.getPosition(), at.getColumn3F(1), getVelocity(),
                                          static_cast<std::uint32_t>(dt * 1000.0f));
        }
        // Tested after the time was reduced, so the frame in which it runs out still emits before
        // the emitter is let go.
        if (emitterSlot.time <= 0.0f)
        {
            emitter->retireWhenEmpty();
            emitterSlot.emitter = nullptr;
        }
    }
}

// Only stores the prefix and marks the slot. The running sequence does not change here;
// prefixedImageSequence reads the prefix the next time a state's sequence is applied.
void ShapeBase::setImageScriptAnimPrefix(std::int32_t slot, const NetStringRef& prefix)
{
    if (!imageSlotValid(slot) || !mMountedImageList[slot].dataBlock)
        return;
    mMountedImageList.make(slot).scriptAnimPrefix = prefix;
    markDirtyBits(ImageBit << slot);
}

// prefixedImageSequence also accepts null from this method and treats it as no prefix.
const char* ShapeBase::imageSequencePrefix(std::int32_t, std::int32_t)
{
    return "";
}

// applyStateSequence calls this inside its loop and goes on using the image and its datablock with
// no generation test. A body given to this hook must therefore not mount or unmount images from
// there.
void ShapeBase::imageThreadChanged(std::int32_t, std::int32_t, const ShapeBaseImageData::StateData*,
                                   const char*, float, float, bool)
{
}

// advanceImageFrame keeps using the datablock it read before this hook, so the slot must not be
// changed from here either.
void ShapeBase::imageThreadsAdvanced(std::int32_t, std::int32_t, float) {}
