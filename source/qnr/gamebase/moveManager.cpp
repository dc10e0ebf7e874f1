// Moves: quantising, the delta wire form, the demo record and the $mv globals.
#include "qnr/gamebase/moveManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "core/module.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"

// Turns the script-set input globals into a move and carries moves over the wire and into demo
// records. buildMove sums the inputs, lets the control object adjust the result and then quantises
// it; quantize also rewrites the floats from the steps, so both ends compute with identical
// values. writeDelta and readDelta transfer just the quantised fields, flags and triggers, and
// must agree bit for bit on order and widths. The record functions store the complete state at
// fixed offsets instead. All input lives in one shared object whose members are bound to the
// console by address.
const Move DefaultMove;

namespace
{
// Just under pi (0x40490F91), so that a quantised angle never reaches 32768.
constexpr float kMaxAngle = 3.1415751f;
// 32768 divided by pi, so half a turn spans 32768 steps and a full turn fills 16 bits; the next
// constant is its inverse.
constexpr double kAngleToSteps = 10430.378350470453;
constexpr double kStepsToAngle = 9.587379924285257e-05;
constexpr std::int32_t kAngleBits = 16;
// Axis steps run from 0 to 32, which is 33 values and one too many for five bits.
constexpr std::int32_t kAxisBits = 6;

// Angles outside the range are clamped, not wrapped: 4.0 gives 32767. The cast cuts toward zero,
// and the mask stores negatives in two's complement, so a quarter turn of -pi/2 becomes -16384 and
// is kept as 0xC000.
std::uint32_t quantizeAngle(float angle)
{
    const float clamped = std::clamp(angle, -kMaxAngle, kMaxAngle);
    const auto steps = static_cast<std::int32_t>(static_cast<double>(clamped) * kAngleToSteps);
    return static_cast<std::uint32_t>(steps) & 0xFFFFu;
}

float dequantizeAngle(std::uint32_t steps)
{
    // The cast to 16 signed bits brings the sign back: 0xC000 becomes -16384 and then about
    // -1.5708. Without it negative angles would come out as large positive ones.
    return static_cast<float>(static_cast<double>(static_cast<std::int16_t>(steps & 0xFFFFu)) *
                              kStepsToAngle);
}

// Maps -1..1 to 0..32 with 16 as rest. The factor gives 16 * value + 16.5, whose extra half makes
// the truncating cast round to the nearest step: 0.3 gives 21.3 and so 21, which reads back as
// 0.3125.
std::int32_t quantizeAxis(float value)
{
    if (value < -1.0f)
        return 0;
    if (value > 1.0f)
        return 32;
    return static_cast<std::int32_t>((static_cast<double>(value) + 1.03125) * 16.0);
}

float dequantizeAxis(std::int32_t steps)
{
    return static_cast<float>(steps - 16) * 0.0625f;
}

bool triggersDiffer(const Move& a, const Move& b)
{
    return !std::equal(std::begin(a.trigger), std::end(a.trigger), std::begin(b.trigger));
}

// Writes byte by byte, so the demo format does not depend on the byte order of the machine.
void writeLittle32(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] = static_cast<std::uint8_t>(value >> 16);
    out[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t readLittle32(const std::uint8_t* in)
{
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

// Copying the bytes keeps the exact bit pattern and avoids the undefined behaviour of reading a
// float through an integer pointer.
std::uint32_t floatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float bitsFloat(std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

// ---- Move ----------------------------------------------------------------------

void Move::quantize()
{
    quantYaw = quantizeAngle(yaw);
    quantPitch = quantizeAngle(pitch);
    quantRoll = quantizeAngle(roll);
    quantX = quantizeAxis(x);
    quantY = quantizeAxis(y);
    quantZ = quantizeAxis(z);
    // Replaces the raw input by what the receiver will compute from the same steps; without it the
    // client would apply slightly different values than the server.
    dequantize();
}

// Depends on the quantised fields alone, so readDelta can call it to rebuild the floats, which are
// not sent.
void Move::dequantize()
{
    yaw = dequantizeAngle(quantYaw);
    pitch = dequantizeAngle(quantPitch);
    roll = dequantizeAngle(quantRoll);
    x = dequantizeAxis(quantX);
    y = dequantizeAxis(quantY);
    z = dequantizeAxis(quantZ);
}

// Compares quantised values, not floats, so a change smaller than a step costs no bits. The id,
// sendCount and checksum are not part of the delta; the queue code handles those itself.
bool Move::writeDelta(BitStream* stream, const Move* base) const
{
    const Move& from = base ? *base : DefaultMove;
    const bool differs = quantYaw != from.quantYaw || quantPitch != from.quantPitch ||
                         quantRoll != from.quantRoll || quantX != from.quantX || quantY != from.quantY ||
                         quantZ != from.quantZ || freeLook != from.freeLook ||
                         deviceIsKeyboardMouse != from.deviceIsKeyboardMouse || triggersDiffer(*this, from);
    // With a base there is no leading flag: an unchanged move still takes nine flag bits, whereas
    // an idle move without a base takes one. The reader must therefore be given a base in exactly
    // the same cases.
    if (!base && !stream->writeFlag(differs))
        return false;

    const std::uint32_t angles[3] = {quantYaw, quantPitch, quantRoll};
    const std::uint32_t baseAngles[3] = {from.quantYaw, from.quantPitch, from.quantRoll};
    for (std::int32_t i = 0; i < 3; ++i)
        if (stream->writeFlag(angles[i] != baseAngles[i]))
            stream->writeInt(static_cast<std::int32_t>(angles[i] & 0xFFFFu), kAngleBits);
    // Changed axes cost seven bits, a flag and six of value; changed angles cost seventeen.
    const std::int32_t axes[3] = {quantX, quantY, quantZ};
    const std::int32_t baseAxes[3] = {from.quantX, from.quantY, from.quantZ};
    for (std::int32_t i = 0; i < 3; ++i)
        if (stream->writeFlag(axes[i] != baseAxes[i]))
            stream->writeInt(axes[i] & 0x3F, kAxisBits);
    // Sent as plain bits, since a separate "changed" flag would be as long as the value itself.
    stream->writeFlag(freeLook);
    stream->writeFlag(deviceIsKeyboardMouse);
    // One flag covers the whole set: a change in a single trigger sends all six states.
    if (stream->writeFlag(triggersDiffer(*this, from)))
        for (const bool held : trigger)
            stream->writeFlag(held);
    return differs;
}

// Fields whose flag is clear are filled from the base, so the base has to be the very move the
// writer compared with, already decoded. Once past the first flag the answer is true, even when
// the values equal those of the base.
bool Move::readDelta(BitStream* stream, const Move* base, bool* ok)
{
    const Move& from = base ? *base : DefaultMove;
    if (!base && !stream->readFlag())
    {
        // copyInput leaves the bookkeeping fields alone, so they are set one by one to make this a
        // full copy of DefaultMove.
        copyInput(DefaultMove);
        id = DefaultMove.id;
        sendCount = DefaultMove.sendCount;
        checksum = DefaultMove.checksum;
        if (ok)
            *ok = !stream->hasError();
        return false;
    }
    // The order of yaw, pitch and roll here, and of the axes below, has to match the arrays in
    // writeDelta.
    std::uint32_t* angles[3] = {&quantYaw, &quantPitch, &quantRoll};
    const std::uint32_t baseAngles[3] = {from.quantYaw, from.quantPitch, from.quantRoll};
    for (std::int32_t i = 0; i < 3; ++i)
        *angles[i] = stream->readFlag() ? static_cast<std::uint32_t>(stream->readInt(kAngleBits)) & 0xFFFFu
                                        : baseAngles[i];
    std::int32_t* axes[3] = {&quantX, &quantY, &quantZ};
    const std::int32_t baseAxes[3] = {from.quantX, from.quantY, from.quantZ};
    for (std::int32_t i = 0; i < 3; ++i)
        *axes[i] = stream->readFlag() ? (stream->readInt(kAxisBits) & 0x3F) : baseAxes[i];
    freeLook = stream->readFlag();
    deviceIsKeyboardMouse = stream->readFlag();
    if (stream->readFlag())
    {
        for (bool& held : trigger)
            held = stream->readFlag();
    }
    else
        std::copy(std::begin(from.trigger), std::end(from.trigger), std::begin(trigger));
    dequantize();
    // The stream is checked once at the end; after a failure the fields may already be partly
    // overwritten.
    if (ok)
        *ok = !stream->hasError();
    return true;
}

// Leaves id, sendCount and checksum untouched, which lets pushMove copy a move and then number it
// afresh. A new input field has to be added here too, or it would be lost on the way into the
// queue.
void Move::copyInput(const Move& other)
{
    quantX = other.quantX;
    quantY = other.quantY;
    quantZ = other.quantZ;
    quantYaw = other.quantYaw;
    quantPitch = other.quantPitch;
    quantRoll = other.quantRoll;
    x = other.x;
    y = other.y;
    z = other.z;
    yaw = other.yaw;
    pitch = other.pitch;
    roll = other.roll;
    deviceIsKeyboardMouse = other.deviceIsKeyboardMouse;
    freeLook = other.freeLook;
    std::copy(std::begin(other.trigger), std::end(other.trigger), std::begin(trigger));
}

void Move::writeRecord(std::uint8_t out[RecordSize]) const
{
    // Layout fixed by the demo format; bytes 0-7 and 76-79 carry nothing.
    std::memset(out, 0, RecordSize);
    // The steps are stored next to the floats derived from them, each in four bytes, so quantised
    // values take bytes 8 to 31 and floats 32 to 55.
    writeLittle32(out + 8, static_cast<std::uint32_t>(quantX));
    writeLittle32(out + 12, static_cast<std::uint32_t>(quantY));
    writeLittle32(out + 16, static_cast<std::uint32_t>(quantZ));
    writeLittle32(out + 20, quantYaw);
    writeLittle32(out + 24, quantPitch);
    writeLittle32(out + 28, quantRoll);
    writeLittle32(out + 32, floatBits(x));
    writeLittle32(out + 36, floatBits(y));
    writeLittle32(out + 40, floatBits(z));
    writeLittle32(out + 44, floatBits(yaw));
    writeLittle32(out + 48, floatBits(pitch));
    writeLittle32(out + 52, floatBits(roll));
    writeLittle32(out + 56, id);
    writeLittle32(out + 60, sendCount);
    writeLittle32(out + 64, checksum);
    // Flags take one byte each: 68 and 69 here, then 70 to 75 for the six triggers.
    out[68] = deviceIsKeyboardMouse ? 1 : 0;
    out[69] = freeLook ? 1 : 0;
    for (std::int32_t i = 0; i < TriggerCount; ++i)
        out[70 + i] = trigger[i] ? 1 : 0;
}

// Mirrors the offsets of writeRecord and must change together with it. The floats are taken from
// the record as stored and are not recomputed from the steps.
void Move::readRecord(const std::uint8_t in[RecordSize])
{
    quantX = static_cast<std::int32_t>(readLittle32(in + 8));
    quantY = static_cast<std::int32_t>(readLittle32(in + 12));
    quantZ = static_cast<std::int32_t>(readLittle32(in + 16));
    quantYaw = readLittle32(in + 20);
    quantPitch = readLittle32(in + 24);
    quantRoll = readLittle32(in + 28);
    x = bitsFloat(readLittle32(in + 32));
    y = bitsFloat(readLittle32(in + 36));
    z = bitsFloat(readLittle32(in + 40));
    yaw = bitsFloat(readLittle32(in + 44));
    pitch = bitsFloat(readLittle32(in + 48));
    roll = bitsFloat(readLittle32(in + 52));
    id = readLittle32(in + 56);
    sendCount = readLittle32(in + 60);
    checksum = readLittle32(in + 64);
    deviceIsKeyboardMouse = in[68] != 0;
    freeLook = in[69] != 0;
    for (std::int32_t i = 0; i < TriggerCount; ++i)
        trigger[i] = in[70 + i] != 0;
}

// ---- The $mv globals -------------------------------------------------------------

namespace
{
// Current input state as the console sees it. The members are written from outside through their
// addresses, so their types must match the types registered for them.
struct MoveInput
{
    float forwardAction = 0.0f;
    float backwardAction = 0.0f;
    float upAction = 0.0f;
    float downAction = 0.0f;
    float leftAction = 0.0f;
    float rightAction = 0.0f;
    bool freeLook = false;
    bool deviceIsKeyboardMouse = false;
    float pitch = 0.0f;
    float yaw = 0.0f;
    float roll = 0.0f;
    float pitchUpSpeed = 0.0f;
    float pitchDownSpeed = 0.0f;
    float yawLeftSpeed = 0.0f;
    float yawRightSpeed = 0.0f;
    float rollLeftSpeed = 0.0f;
    float rollRightSpeed = 0.0f;
    float xAxisL = 0.0f;
    float yAxisL = 0.0f;
    float xAxisR = 0.0f;
    float yAxisR = 0.0f;
    // Counts edges, not states: an odd number means the trigger is down, an even one that it is
    // up.
    std::int32_t triggerCount[Move::TriggerCount] = {};
    // Counts as of the last buildMove; this array is not bound to the console.
    std::int32_t prevTriggerCount[Move::TriggerCount] = {};
};

MoveInput gMoveInput;

// One row of the binding table. isBool selects the console type, so it must agree with what
// storage points to, as the void pointer hides a mismatch from the compiler.
struct MoveVariable
{
    const char* name;
    bool isBool;
    void* storage;
    const char* doc;
};

// Used for both binding and removal, so a row added here is handled in both. The trigger counts
// are bound separately because their names are generated.
const MoveVariable kMoveVariables[] = {
    {"$mvForwardAction", false, &gMoveInput.forwardAction, "Forwards movement speed for the active player."},
    {"$mvBackwardAction", false, &gMoveInput.backwardAction,
     "Backwards movement speed for the active player."},
    {"$mvUpAction", false, &gMoveInput.upAction, "Upwards movement speed for the active player."},
    {"$mvDownAction", false, &gMoveInput.downAction, "Downwards movement speed for the active player."},
    {"$mvLeftAction", false, &gMoveInput.leftAction, "Left movement speed for the active player."},
    {"$mvRightAction", false, &gMoveInput.rightAction, "Right movement speed for the active player."},
    {"$mvFreeLook", true, &gMoveInput.freeLook, "Boolean state for if freelook is active or not."},
    {"$mvDeviceIsKeyboardMouse", true, &gMoveInput.deviceIsKeyboardMouse,
     "Boolean state for it the system is using a keyboard and mouse or not."},
    {"$mvPitch", false, &gMoveInput.pitch,
     "Current pitch value, typically applied through input devices, such as a mouse."},
    {"$mvYaw", false, &gMoveInput.yaw,
     "Current yaw value, typically applied through input devices, such as a mouse."},
    {"$mvRoll", false, &gMoveInput.roll,
     "Current roll value, typically applied through input devices, such as a mouse."},
    {"$mvPitchUpSpeed", false, &gMoveInput.pitchUpSpeed, "Upwards pitch speed."},
    {"$mvPitchDownSpeed", false, &gMoveInput.pitchDownSpeed, "Downwards pitch speed."},
    {"$mvYawLeftSpeed", false, &gMoveInput.yawLeftSpeed, "Left Yaw speed."},
    {"$mvYawRightSpeed", false, &gMoveInput.yawRightSpeed, "Right Yaw speed."},
    {"$mvRollLeftSpeed", false, &gMoveInput.rollLeftSpeed, "Left roll speed."},
    {"$mvRollRightSpeed", false, &gMoveInput.rollRightSpeed, "Right roll speed."},
    {"$mvXAxis_L", false, &gMoveInput.xAxisL, "Left thumbstick X axis position on a dual-analog gamepad."},
    {"$mvYAxis_L", false, &gMoveInput.yAxisL, "Left thumbstick Y axis position on a dual-analog gamepad."},
    {"$mvXAxis_R", false, &gMoveInput.xAxisR, "Right thumbstick X axis position on a dual-analog gamepad."},
    {"$mvYAxis_R", false, &gMoveInput.yAxisR, "Right thumbstick Y axis position on a dual-analog gamepad."},
};

constexpr const char* kTriggerDoc = "Used to determine the trigger counts of buttons. Namely used for input "
                                    "actions such as jumping and weapons firing.\n@ingroup Game";
} // namespace

void MoveManager::registerVariables()
{
    for (const MoveVariable& variable : kMoveVariables)
    {
        char doc[256];
        // Text that does not fit in the buffer is cut at 255 characters, not written past the end.
        std::snprintf(doc, sizeof(doc), "%s\n@ingroup Game", variable.doc);
        Con::addVariable(variable.name, variable.isBool ? TypeBool : TypeF32, variable.storage, doc);
    }
    for (std::int32_t i = 0; i < Move::TriggerCount; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "$mvTriggerCount%d", i);
        Con::addVariable(name, TypeS32, &gMoveInput.triggerCount[i], kTriggerDoc);
    }
}

void MoveManager::unregisterVariables()
{
    for (const MoveVariable& variable : kMoveVariables)
        Con::removeVariable(variable.name);
    for (std::int32_t i = 0; i < Move::TriggerCount; ++i)
    {
        char name[32];
        // Must produce the same names as registerVariables, from $mvTriggerCount0 to
        // $mvTriggerCount5, or the variables would stay registered.
        std::snprintf(name, sizeof(name), "$mvTriggerCount%d", i);
        Con::removeVariable(name);
    }
}

void MoveManager::resetInput()
{
    // Assigns in place, so the addresses bound to the console stay good. Clearing both count
    // arrays together matters: a remembered 2 against a new 0 would look like a press.
    gMoveInput = MoveInput{};
}

void MoveManager::buildMove(GameConnection* connection, Move* move)
{
    MoveInput& in = gMoveInput;
    // Opposite speeds cancel out, and the accumulated turn from the input device is added on top.
    move->pitch = (in.pitchUpSpeed - in.pitchDownSpeed) + in.pitch;
    move->yaw = in.yaw + (in.yawLeftSpeed - in.yawRightSpeed);
    move->roll = in.roll + (in.rollRightSpeed - in.rollLeftSpeed);
    // The turn amounts are used up by one move, otherwise a single mouse motion would repeat each
    // tick. The speeds and actions are left standing, as they describe input that is still held.
    in.pitch = 0.0f;
    in.yaw = 0.0f;
    in.roll = 0.0f;
    // The sum may leave the range -1..1; full right plus a stick at 0.5 gives 1.5, which quantize
    // limits to step 32 and so to 1.0.
    move->x = (in.rightAction - in.leftAction) + in.xAxisL;
    move->y = (in.forwardAction - in.backwardAction) + in.yAxisL;
    move->z = in.upAction - in.downAction;
    move->freeLook = in.freeLook;
    move->deviceIsKeyboardMouse = in.deviceIsKeyboardMouse;
    for (std::int32_t i = 0; i < Move::TriggerCount; ++i)
    {
        const std::int32_t count = in.triggerCount[i];
        // From 0 to 1 the trigger is held and reports true. From 0 to 2 it went down and up
        // between two moves and still reports true, so a quick tap is not lost. From 1 to 2 it was
        // merely released and reports false.
        const std::int32_t previous = in.prevTriggerCount[i];
        // Held (odd), or pressed and released since the last collection.
        move->trigger[i] = (count & 1) != 0 || ((previous & 1) == 0 && previous != count);
        // Without this a tap from 0 to 2 would fire again in the following moves.
        in.prevTriggerCount[i] = count;
    }
    // The adjustment has to come before quantize, so that what the control object changes in the
    // floats reaches the steps that are sent.
    if (connection)
        if (GameBase* control = connection->getControlObject())
            control->adjustMove(move);
    move->quantize();
}

namespace _MoveManager
{
// Ties the bindings to the module's lifetime: shutdown removes what initialize added, so the
// console is not left with variables that point into gMoveInput.
struct _ModuleInst final : Module
{
    const char* getName() const override { return "MoveManager"; }
    void initialize() override { MoveManager::registerVariables(); }
    void shutdown() override { MoveManager::unregisterVariables(); }
} gInstance;
} // namespace _MoveManager
