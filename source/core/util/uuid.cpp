// Time-based identifiers, their text form and parsing.
#include "core/util/uuid.h"

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "core/util/md5.h"

namespace Quenor
{
namespace
{
// 100-ns units from 1601-01-01 to 1970-01-01, and the 6,653 days from
// 1582-10-15 (the identifier epoch) to 1601-01-01.
constexpr std::uint64_t Unix1970From1601 = 116444736000000000ull;
constexpr std::uint64_t Epoch1601From1582 = 5748192000000000ull;
constexpr std::uint32_t IdsPerTick = 1024;

struct GeneratorState
{
    bool initialised = false;
    std::uint16_t clockSequence = 0;
    std::uint8_t node[6] = {};
    std::uint64_t lastTime = 0;
    std::uint32_t inTick = 0;
    std::uint64_t lastIssued = 0;
    UUIDGenerator::TimeSource timeSource = nullptr;
};

GeneratorState& state()
{
    static GeneratorState generator;
    return generator;
}

std::uint64_t readTime()
{
    const GeneratorState& g = state();
    return g.timeSource ? g.timeSource() : UUIDGenerator::systemTime();
}

void append(std::uint8_t* record, std::size_t& used, const void* bytes, std::size_t size)
{
    const std::size_t room = 160 - used;
    const std::size_t take = size < room ? size : room;
    std::memcpy(record + used, bytes, take);
    used += take;
}

/// The node: the first six bytes of an MD5 digest of a 160-byte record of
/// this machine's and process's state, with the multicast bit set so it can
/// never equal a real network address.
void makeNode(std::uint8_t node[6], std::uint64_t now)
{
    std::uint8_t record[160] = {};
    std::size_t used = 0;

    // What the standard library offers of machine state: an entropy source
    // (it stands for memory and system figures), the wall and steady clocks,
    // the processor count, the thread and a stack address.
    std::random_device entropy;
    std::uint32_t randomWords[16];
    for (std::uint32_t& word : randomWords)
        word = entropy();
    append(record, used, randomWords, sizeof(randomWords));
    append(record, used, &now, sizeof(now));
    const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
    append(record, used, &steady, sizeof(steady));
    const std::uint32_t ticks = static_cast<std::uint32_t>(steady / 1000000);
    append(record, used, &ticks, sizeof(ticks));
    const std::uint32_t processors = std::thread::hardware_concurrency();
    append(record, used, &processors, sizeof(processors));
    const std::size_t thread = std::hash<std::thread::id>()(std::this_thread::get_id());
    append(record, used, &thread, sizeof(thread));
    const void* stackAddress = &record;
    append(record, used, &stackAddress, sizeof(stackAddress));

    std::uint8_t digest[MD5::DigestSize];
    MD5::digest(record, sizeof(record), digest);
    std::memcpy(node, digest, 6);
    node[0] |= 0x80;
}

int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

/// The value of count hex digits at text (already checked).
std::uint32_t readHex(const char* text, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 4) | static_cast<std::uint32_t>(hexValue(text[i]));
    return value;
}

bool isDashPosition(int i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}
} // namespace

bool UUID::isNull() const
{
    return *this == UUID();
}

bool operator==(const UUID& x, const UUID& y)
{
    return std::memcmp(&x, &y, sizeof(UUID)) == 0;
}

UUID UUID::generate()
{
    GeneratorState& g = state();
    std::uint64_t t = readTime();
    if (!g.initialised)
    {
        const std::uint32_t seed = static_cast<std::uint32_t>((t >> 10) ^ (t >> 42));
        std::minstd_rand random(seed ? seed : 1);
        g.clockSequence = static_cast<std::uint16_t>(random());
        makeNode(g.node, t);
        g.initialised = true;
    }

    if (g.lastTime != 0 && t == g.lastTime)
    {
        if (++g.inTick >= IdsPerTick)
        {
            while ((t = readTime()) == g.lastTime)
                std::this_thread::yield();
            g.inTick = 0;
        }
    }
    else
        g.inTick = 0;
    g.lastTime = t;

    // The in-tick count can run into the next ticks' times, and a clock can
    // step back; never issue a time twice.
    std::uint64_t stamp = t + g.inTick;
    if (stamp <= g.lastIssued)
        stamp = g.lastIssued + 1;
    g.lastIssued = stamp;

    UUID id;
    id.a = static_cast<std::uint32_t>(stamp);
    id.b = static_cast<std::uint16_t>(stamp >> 32);
    id.c = static_cast<std::uint16_t>(((stamp >> 48) & 0x0FFF) | 0x1000);
    id.d = static_cast<std::uint8_t>(((g.clockSequence >> 8) & 0x3F) | 0x80);
    id.e = static_cast<std::uint8_t>(g.clockSequence & 0xFF);
    std::memcpy(id.f, g.node, sizeof(id.f));
    return id;
}

String UUID::toString() const
{
    return String::format("%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", a, b, c, d, e, f[0], f[1], f[2],
                          f[3], f[4], f[5]);
}

int UUID::fromString(const char* text, UUID& out)
{
    if (!text)
        return -1;
    // The terminator is neither a digit nor a dash, so a short text fails
    // here before anything past it is read.
    for (int i = 0; i < 36; ++i)
        if (hexValue(text[i]) < 0 && !(text[i] == '-' && isDashPosition(i)))
            return -1;
    if (text[36] != '\0')
        return -1;

    UUID id;
    id.a = readHex(text, 8);
    id.b = static_cast<std::uint16_t>(readHex(text + 9, 4));
    id.c = static_cast<std::uint16_t>(readHex(text + 14, 4));
    id.d = static_cast<std::uint8_t>(readHex(text + 19, 2));
    id.e = static_cast<std::uint8_t>(readHex(text + 21, 2));
    for (int i = 0; i < 6; ++i)
        id.f[i] = static_cast<std::uint8_t>(readHex(text + 24 + 2 * i, 2));
    out = id;
    return 0;
}

bool UUID::fromString(const char* text)
{
    if (fromString(text, *this) == 0)
        return true;
    *this = UUID();
    return false;
}

std::uint32_t UUID::getHash() const
{
    std::uint32_t hash = a + b + c + d + e;
    for (std::uint8_t byte : f)
        hash += byte;
    return hash;
}

namespace UUIDGenerator
{
void setTimeSource(TimeSource source)
{
    state().timeSource = source;
}

std::uint64_t systemTime()
{
    const auto since1970 =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            std::chrono::system_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(since1970.count()) + Unix1970From1601 + Epoch1601From1582;
}
} // namespace UUIDGenerator
} // namespace Quenor
