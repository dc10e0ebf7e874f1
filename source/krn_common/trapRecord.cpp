// The trap record's place in a ghost update.
#include "krn_common/trapRecord.h"

#include "core/stream/bitStream.h"

void TrapRecord::pack(BitStream& stream) const
{
    stream.writeFlag(isTrapped);
    stream.writeFlag(isTrapDiscovered);
    stream.write(findTraps);
    stream.write(findPerception);
    stream.write(disarmTraps);
    (void)stream.writeString(trapScript);
}

// Reads in pack's order, since the stream holds bare values with no names to match them by. The
// local copy takes what arrives, so a packet that ends after disarmTraps but before the script
// changes nothing.
bool TrapRecord::unpack(BitStream& stream)
{
    TrapRecord read;
    read.isTrapped = stream.readFlag();
    read.isTrapDiscovered = stream.readFlag();
    if (!stream.read(&read.findTraps) || !stream.read(&read.findPerception) ||
        !stream.read(&read.disarmTraps) || !stream.readString(read.trapScript) || stream.hasError())
        return false;
    *this = read;
    return true;
}
