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
    /// Longest field value a record carries; longer ones keep their start.
    static constexpr std::uint32_t MaxFieldValueLength = 4096;
    /// Longest custom text or custom field value.
    static constexpr std::uint32_t MaxCustomValueLength = 2048;

    explicit VrixBinaryWriter(Vrix& vrix) : mVrix(vrix) {}
    /// False when the stream refused bytes.
    bool write(Stream& stream, const VrixWriteNode* root, bool compressed);

private:
    void writeElement(Stream& stream, const VrixWriteNode* node);
    void writeCustomNode(Stream& stream, const VrixCustomNode* node);

    [[maybe_unused]] Vrix& mVrix;
};
