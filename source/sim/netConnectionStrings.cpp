// The connection's compact forms for texts inside payloads: network string
// handles and the packed arguments of remote commands.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/stream/bitStream.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"

namespace
{
// Writes texts into a bit stream in the shortest form that the reader can restore. A command
// argument starts with one of these kinds, followed by nothing, a text, a slot number or a sized
// integer. String handles use two flags instead, choosing between null, a confirmed slot in
// mStringMap and the full text. Each pack method must mirror its unpack method bit for bit, so
// kinds, widths and order change on both sides together.
enum ArgKind : std::int32_t
{
    ArgEmpty = 0,
    ArgText = 1,
    ArgTag = 2,
    ArgInteger = 3,
};
// Two bits hold exactly the four kinds 0 to 3; a fifth kind would need a wider field in both
// directions.
constexpr std::int32_t kArgKindBits = 2;

/// Magnitude widths of integer arguments; the selector is the index. Both
/// directions read this one table.
constexpr std::int32_t kIntegerWidths[] = {7, 15, 31};
constexpr std::int32_t kIntegerWidthCount = 3;
constexpr std::int32_t kIntegerSelectorBits = 2;

/// True when text is exactly what "%d" prints for its value, and the
/// magnitude fits 31 bits.
bool parseArgInteger(const char* text, bool& negative, std::uint32_t& magnitude)
{
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The lower limit is -2147483647 because the magnitude of -2147483648 needs 32 bits.
    if (errno != 0 || end == text || *end != '\0' || value < -2147483647L || value > 2147483647L)
        return false;
    char printed[16];
    // Printing the value back rejects spellings that would change on the way: "007" prints as "7"
    // and "-0" as "0", so both travel as text.
    std::snprintf(printed, sizeof(printed), "%d", static_cast<int>(value));
    if (std::strcmp(printed, text) != 0)
        return false;
    negative = value < 0;
    magnitude = static_cast<std::uint32_t>(negative ? -value : value);
    return true;
}
} // namespace

void NetConnection::packArgString(BitStream* stream, const char* text)
{
    if (!text || !*text)
    {
        stream->writeInt(ArgEmpty, kArgKindBits);
        return;
    }
    if (*text == NetStringTable::TagMarker)
    {
        stream->writeInt(ArgTag, kArgKindBits);
        // No lookup in mStringMap happens here, so the digits must already name a slot of this
        // connection.
        const unsigned long slot = std::strtoul(text + 1, nullptr, 10);
        stream->writeInt(static_cast<std::int32_t>(slot & (ConnectionStringMap::SlotCount - 1)),
                         ConnectionStringMap::SlotBits);
        return;
    }
    bool negative = false;
    std::uint32_t magnitude = 0;
    if (parseArgInteger(text, negative, magnitude))
    {
        stream->writeInt(ArgInteger, kArgKindBits);
        stream->writeFlag(negative);
        std::int32_t selector = 0;
        // Picks the narrowest width that fits: 300 >> 7 is 2, 300 >> 15 is 0, so selector 1 and 15
        // bits. The loop ends by the third width, since parseArgInteger limits the magnitude to 31
        // bits.
        while ((magnitude >> kIntegerWidths[selector]) != 0)
            ++selector;
        stream->writeInt(selector, kIntegerSelectorBits);
        stream->writeInt(static_cast<std::int32_t>(magnitude), kIntegerWidths[selector]);
        return;
    }
    stream->writeInt(ArgText, kArgKindBits);
    stream->writeString(text, MaxArgTextLength);
}

void NetConnection::unpackArgString(BitStream* stream, char out[256])
{
    // ArgEmpty has no payload and falls to the default case, so this line alone produces its
    // result. A null argument thus arrives as an empty text.
    out[0] = '\0';
    switch (stream->readInt(kArgKindBits))
    {
    case ArgText:
        stream->readString(out);
        break;
    case ArgTag:
        std::snprintf(out, 256, "%c%d", NetStringTable::TagMarker,
                      stream->readInt(ConnectionStringMap::SlotBits));
        break;
    case ArgInteger:
    {
        const bool negative = stream->readFlag();
        const std::int32_t selector = stream->readInt(kIntegerSelectorBits);
        // The two selector bits can also carry 3, which has no entry in kIntegerWidths.
        if (selector >= kIntegerWidthCount)
        {
            setLastErrorText("Invalid packet. (bad argument)");
            break;
        }
        const std::uint32_t magnitude = static_cast<std::uint32_t>(stream->readInt(kIntegerWidths[selector]));
        // A zero with the sign flag set prints as "0", not "-0".
        std::snprintf(out, 256, negative && magnitude ? "-%u" : "%u", magnitude);
        break;
    }
    default:
        break;
    }
}

void NetConnection::packStringHandle(BitStream* stream, const NetStringRef& string)
{
    if (!stream->writeFlag(!string.isNull()))
        return;
    bool confirmed = false;
    std::uint32_t slot = 0;
    // Without a map, confirmed stays false and the full text is sent.
    if (mStringMap)
        slot = mStringMap->sendIdFor(string, confirmed);
    if (stream->writeFlag(confirmed))
    {
        stream->writeInt(static_cast<std::int32_t>(slot), ConnectionStringMap::SlotBits);
        return;
    }
    const char* text = string.getString();
    stream->writeString(text ? text : "", 255);
}

NetStringRef NetConnection::unpackStringHandle(BitStream* stream)
{
    if (!stream->readFlag())
        return NetStringRef();
    if (stream->readFlag())
    {
        const std::uint32_t slot = static_cast<std::uint32_t>(stream->readInt(ConnectionStringMap::SlotBits));
        // A slot number means something just within this connection's map, so without a map the
        // result is a null handle.
        return mStringMap ? mStringMap->remoteString(slot) : NetStringRef();
    }
    char text[256];
    stream->readString(text);
    return NetStringRef(text);
}

void NetConnection::prepareTaggedString(const char* text)
{
    if (!text || *text != NetStringTable::TagMarker || !mStringMap)
        return;
    const NetStringRef ref(static_cast<std::uint32_t>(std::strtoul(text + 1, nullptr, 10)));
    if (ref.isNull())
        return;
    bool confirmed = false;
    // The call is made for its effect on the map; the returned slot and the confirmed state are
    // dropped.
    mStringMap->sendIdFor(ref, confirmed);
}
