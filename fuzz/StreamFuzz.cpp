// Drives every stream decoding over arbitrary bytes, directly and through the
// script wrapper: each step's operation is chosen by the next byte, the rest
// of the input is what it decodes.
#include <cstddef>
#include <cstdint>

#include "core/stream/memStream.h"
#include "core/script/streamObject.h"
#include "core/util/rawData.h"
#include "core/util/str.h"
#include "fuzzReach.h"
#include "math/mColor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 0xFFFFFFu)
        return 0;
    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    StreamObject wrapper(&stream);
    std::uint8_t op = 0;
    // Positioning can move backwards, so the number of steps is bounded by the input.
    for (std::size_t step = 0; step < size && stream.read(&op); ++step)
    {
        switch (op % 15)
        {
        case 0:
        {
            String text;
            (void)stream.readString(text);
            break;
        }
        case 1:
        {
            char buffer[256];
            (void)stream.readString(buffer);
            break;
        }
        case 2:
        {
            char buffer[65];
            (void)stream.readLongString(64, buffer);
            break;
        }
        case 3:
        {
            char buffer[17];
            stream.readLine(buffer, sizeof(buffer));
            break;
        }
        case 4:
            (void)stream.readSTString(op & 0x80);
            break;
        case 5:
        {
            ColorI color;
            (void)stream.readColorI(&color);
            break;
        }
        case 6:
        {
            ColorF color;
            (void)stream.readColorF(&color);
            break;
        }
        case 7:
        {
            RawData raw;
            (void)stream.readRawData(raw);
            break;
        }
        case 8:
        {
            double value;
            (void)stream.read(&value);
            break;
        }
        case 9:
        {
            std::uint32_t position = 0;
            if (stream.read(&position))
                (void)stream.setPosition(position);
            break;
        }
        case 10:
        {
            MemStream copy(64);
            (void)copy.copyFrom(&stream);
            break;
        }
        case 11:
            (void)wrapper.readLine();
            break;
        case 12:
            (void)wrapper.readString();
            break;
        case 13:
        {
            // The limit comes from the input too: negative and huge ones included.
            std::int32_t maxLength = 0;
            if (stream.read(&maxLength))
                (void)wrapper.readLongString(maxLength);
            break;
        }
        default:
        {
            std::int16_t value;
            (void)stream.read(&value);
            break;
        }
        }
        if (stream.getStatus() == Stream::IOError || stream.getStatus() == Stream::UnknownError)
            stream.setStatus(Stream::Ok);
    }
    fuzz::reachedReader();
    return 0;
}
