// Moves: the control input of one 32 ms tick, quantised so that client and
// server apply the same values, with its delta-compressed wire form, its
// demo record, and the $mv script globals the input bindings set.
//
// Contract: a move read from a stream that runs out reports failure and is
// not to be used; nothing half-read is ever queued. Main thread only.
#pragma once

#include <cstdint>

class BitStream;
class GameConnection;

struct Move
{
    static constexpr std::int32_t TriggerCount = 6;
    /// Bytes of a move block in a demo.
    static constexpr std::uint32_t RecordSize = 80;
    static constexpr std::uint32_t NoChecksum = 0xFFFFFFFFu;

    virtual ~Move() = default;

    /// Writes the move against the base (null: against DefaultMove, with a
    /// leading "anything differs" flag); returns that flag's value.
    virtual bool writeDelta(BitStream* stream, const Move* base) const;
    /// Reads what writeDelta wrote. With a null base, a clear first flag
    /// makes the move a copy of DefaultMove and answers false. Sets *ok to
    /// false when the stream ran out (the move is then not to be used).
    virtual bool readDelta(BitStream* stream, const Move* base, bool* ok = nullptr);
    virtual void quantize();
    virtual void dequantize();

    /// The fields from quantX to the triggers, as a recorded move holds them.
    void copyInput(const Move& other);
    /// The 80-byte little-endian demo record (unused bytes zero).
    void writeRecord(std::uint8_t out[RecordSize]) const;
    void readRecord(const std::uint8_t in[RecordSize]);

    std::int32_t quantX = 16;
    std::int32_t quantY = 16;
    std::int32_t quantZ = 16;
    std::uint32_t quantYaw = 0;
    std::uint32_t quantPitch = 0;
    std::uint32_t quantRoll = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    std::uint32_t id = 0;
    std::uint32_t sendCount = 0;
    std::uint32_t checksum = 0;
    bool deviceIsKeyboardMouse = false;
    bool freeLook = false;
    bool trigger[TriggerCount] = {};
};

/// The move of no input; the base of a move written without one.
extern const Move DefaultMove;

namespace MoveManager
{
/// Builds this tick's move from the $mv globals (consuming $mvPitch, $mvYaw
/// and $mvRoll and the trigger presses) and quantises it; the control
/// object of the connection, when there is one, may adjust it first.
void buildMove(GameConnection* connection, Move* move);
/// The $mv globals back to 0 and the remembered trigger counts with them.
void resetInput();
/// Binds the $mv globals to the console (the "MoveManager" module does it
/// at start-up); unregister removes them again.
void registerVariables();
void unregisterVariables();
} // namespace MoveManager
