// Writes a compiled object tree as a Vrix XML document.
#pragma once

class Stream;
class Vrix;
struct VrixWriteNode;

class VrixXmlWriter
{
public:
    explicit VrixXmlWriter(Vrix& vrix) : mVrix(vrix) {}
    /// Prints the document of the root node on the stream; false when the
    /// stream refused bytes.
    bool write(Stream& stream, const VrixWriteNode* root);

private:
    Vrix& mVrix;
};
