// Writes a compiled object tree in the Vrix binary form: a ten-byte header,
// then one record per object occurrence, depth first, optionally raw deflate.
#pragma once

#include <cstdint>

class Stream;
class Vrix;
class VrixCustomNode;
struct VrixWriteNode;

class VrixBinaryWriter
{
public:
    static constexpr std::uint32_t FormatVersion = 2;
    /// Longest field value, custom text or custom field value a record
    /// carries: the reader's bound on a whole body. Values are never cut; a
    /// longer one (or a name over 255 bytes) fails the write.
    static constexpr std::uint32_t MaxFieldValueLength = 256u << 20;
    static constexpr std::uint32_t MaxCustomValueLength = MaxFieldValueLength;

    explicit VrixBinaryWriter(Vrix& vrix) : mVrix(vrix) {}
    /// False when the stream refused bytes or a text was too long to write whole.
    bool write(Stream& stream, const VrixWriteNode* root, bool compressed);

private:
    void writeElement(Stream& stream, const VrixWriteNode* node);
    void writeCustomNode(Stream& stream, const VrixCustomNode* node);

    [[maybe_unused]] Vrix& mVrix;
    /// A name or value that the form cannot hold whole.
    bool mRefused = false;
};
