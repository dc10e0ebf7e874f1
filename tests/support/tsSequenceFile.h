// A test-only writer of ".dsq" sequence files as the exporter writes them
// (versions 22 and later): the node names, the key, ground-frame, sequence
// and trigger tables of the file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/stream/memStream.h"
#include "ts/tsShape.h"

namespace test
{
/// A sequence file as the exporter writes it (versions 22 and later).
struct SequenceFile
{
    // Only the number written at the head of the file: bytes() lays out the tables the same way
    // whatever it is.
    std::int32_t version = 26;
    std::vector<std::string> nodes;
    std::vector<Quat16> rotations;
    std::vector<Point3F> translations;
    std::vector<float> uniformScales;
    std::vector<Point3F> alignedScales;
    // Shares one count in the file with arbitraryFactors, taken from this vector, so both must
    // have the same length. groundTranslations and groundRotations are paired in the same way,
    // counted by the translations.
    std::vector<Quat16> arbitraryRotations;
    std::vector<Point3F> arbitraryFactors;
    std::vector<Point3F> groundTranslations;
    std::vector<Quat16> groundRotations;
    // Each record goes out under the text beside it; the nameIndex inside the record is not
    // written.
    std::vector<std::pair<std::string, TSShape::Sequence>> sequences;
    std::vector<TSShape::Trigger> triggers;

    // Writes a 32-bit length and then the characters without a terminator: "Root" takes 4 + 4
    // bytes, an empty name just the four bytes of its zero length.
    static void name(MemStream& out, const std::string& text)
    {
        (void)out.write(std::int32_t(text.size()));
        if (!text.empty())
            (void)out.write(std::uint32_t(text.size()), text.data());
    }
    static void quat(MemStream& out, const Quat16& q)
    {
        (void)(out.write(q.x) && out.write(q.y) && out.write(q.z) && out.write(q.w));
    }
    static void point(MemStream& out, const Point3F& p)
    {
        (void)(out.write(p.x) && out.write(p.y) && out.write(p.z));
    }

    // The order of the writes is the file format, so a table can't be moved or left out: an empty
    // one still writes its zero count. Two zero words follow the node names and one follows the
    // ground rotations.
    std::vector<std::uint8_t> bytes() const
    {
        MemStream out(1024);
        (void)out.write(version);
        (void)out.write(std::int32_t(nodes.size()));
        for (const std::string& node : nodes)
            name(out, node);
        (void)(out.write(std::int32_t(0)) && out.write(std::int32_t(0)));
        (void)out.write(std::int32_t(rotations.size()));
        for (const Quat16& q : rotations)
            quat(out, q);
        (void)out.write(std::int32_t(translations.size()));
        for (const Point3F& p : translations)
            point(out, p);
        (void)out.write(std::int32_t(uniformScales.size()));
        for (float f : uniformScales)
            (void)out.write(f);
        (void)out.write(std::int32_t(alignedScales.size()));
        for (const Point3F& p : alignedScales)
            point(out, p);
        (void)out.write(std::int32_t(arbitraryRotations.size()));
        for (const Quat16& q : arbitraryRotations)
            quat(out, q);
        for (const Point3F& p : arbitraryFactors)
            point(out, p);
        (void)out.write(std::int32_t(groundTranslations.size()));
        for (const Point3F& p : groundTranslations)
            point(out, p);
        for (const Quat16& q : groundRotations)
            quat(out, q);
        (void)out.write(std::int32_t(0));
        (void)out.write(std::int32_t(sequences.size()));
        for (const auto& [text, record] : sequences)
        {
            // The name takes the place of the record's first four bytes. The record is written to
            // a stream of its own first, so that those bytes can be skipped and the rest copied
            // unchanged.
            name(out, text);
            // The record without its leading name index.
            MemStream recordBytes(256);
            (void)record.write(recordBytes);
            (void)out.write(recordBytes.getStreamSize() - 4, recordBytes.getBuffer() + 4);
        }
        (void)out.write(std::int32_t(triggers.size()));
        for (const TSShape::Trigger& trigger : triggers)
            (void)(out.write(trigger.state) && out.write(trigger.pos));
        // The bytes are copied out because the stream is local to this call.
        return std::vector<std::uint8_t>(out.getBuffer(), out.getBuffer() + out.getStreamSize());
    }
};
} // namespace test
