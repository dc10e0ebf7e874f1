// Vrix: the engine's object-tree persistence. A Vrix object writes one
// SimObject with its fields, children and custom nodes to an XML or binary
// file and reads such a file back into new, registered objects; it can also
// show every property of an XML file to a visitor that may rewrite values.
//
// Contract: failures are console warnings and the result (false or null);
// a write that fails leaves an existing file untouched, since the new bytes go
// to a temporary file renamed over the target only once complete. One
// operation at a time per Vrix object: a write, read or parse started from an
// object's callback must use another one. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/sim/simObject.h"
#include "persistence/vrix/vrixWriteNode.h"

class Stream;
class VrixVisitor;

class Vrix : public SimObject
{
public:
    enum FormatMode : std::int32_t
    {
        FormatInvalid = 0,
        FormatXml = 1,
        FormatBinary = 2,
        FormatJSON = 3,
    };

    static constexpr std::uint32_t FilePathBufferSize = 1024;

    static ConcreteClassRep<Vrix> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// SimObject's fields, then the settings.
    static void registerFields();

    Vrix();
    ~Vrix() override;

    bool onAdd() override;
    void onRemove() override;

    // ---- Format modes -----------------------------------------------------

    /// The named mode (without case); FormatInvalid with a warning otherwise.
    static FormatMode getFormatModeEnum(const char* name);
    /// "xml" or "binary"; the empty text with a warning for other modes.
    static const char* getFormatModeDescription(FormatMode mode);
    /// The form for a file name: its ending with auto-format on, else the mode.
    FormatMode getFileFormatMode(const char* fileName) const;

    // ---- Entry points -----------------------------------------------------

    /// The object text form of SimObject stays available beside the file write.
    using SimObject::write;
    /// Writes the object and everything below it; false (file untouched) on failure.
    bool write(SimObject* object, const char* fileName);
    /// The registered root object read from the file, or null.
    SimObject* read(const char* fileName);
    /// Shows every property of the file to the visitor; false when it cannot.
    bool parse(const char* fileName, VrixVisitor& visitor);
    /// Writes the schema named by "$pref::K7Z::VRIXSchema"; false when unset.
    static bool generateVrixSchema();

    // ---- Settings ---------------------------------------------------------

    /// FormatInvalid is stored as FormatXml.
    void setFormatMode(FormatMode mode) { mFormatMode = mode == FormatInvalid ? FormatXml : mode; }
    FormatMode getFormatMode() const { return mFormatMode; }
    void setAutoFormatXmlExtension(const char* extension);
    InternedString getAutoFormatXmlExtension() const { return mAutoFormatXmlExtension; }
    void setAutoFormatBinaryExtension(const char* extension);
    InternedString getAutoFormatBinaryExtension() const { return mAutoFormatBinaryExtension; }
    void setAutoFormatJSONExtension(const char* extension);
    InternedString getAutoFormatJSONExtension() const { return mAutoFormatJSONExtension; }
    void setJSONStrict(bool strict) { mJSONStrict = strict; }
    bool getJSONStrict() const { return mJSONStrict; }
    void setBinaryCompression(bool compressed) { mBinaryCompression = compressed; }
    bool getBinaryCompression() const { return mBinaryCompression; }
    void setAutoFormat(bool autoFormat) { mAutoFormat = autoFormat; }
    bool getAutoFormat() const { return mAutoFormat; }
    void setWriteDefaults(bool writeDefaults) { mWriteDefaults = writeDefaults; }
    bool getWriteDefaults() const { return mWriteDefaults; }
    void setProgenitorUpdate(bool update) { mProgenitorUpdate = update; }
    bool getProgenitorUpdate() const { return mProgenitorUpdate; }
    /// The expanded path of the last write or read.
    const char* getFilePathBuffer() const { return mFilePathBuffer; }

    // ---- Compilation (used by the writers) ----------------------------------

    /// Objects nest at most this many levels below the root in a file of
    /// either form: the binary reader's bound, which the writers keep too.
    static constexpr std::uint32_t MaxNestingDepth = 256;
    /// Whether the last compilation met an object deeper than MaxNestingDepth
    /// (it stopped descending there; such a tree is not written).
    bool compiledTooDeep() const { return mCompiledTooDeep; }

    /// Frees every write node and forgets the compiled objects and ids.
    void resetCompilation();
    /// Compiles the object and everything below it; a reference node when the
    /// object was compiled before.
    VrixWriteNode* compileObject(SimObject* object, bool forceId);
    void compileStaticFields(VrixWriteNode* node);
    void compileDynamicFields(VrixWriteNode* node);
    void compileCustomNodeObjects(VrixCustomNode* node);

    /// A new, unregistered object of the class named as in a file, or null
    /// with a warning. Used by the readers.
    SimObject* createType(const char* className);

private:
    std::uint32_t nextRefId() { return ++mLastRefId; }

    std::vector<std::unique_ptr<VrixWriteNode>> mCompiledNodes;
    /// Keyed by the object itself: unregistered objects all have id 0.
    std::unordered_map<const SimObject*, VrixWriteNode*> mCompiledObjects;
    std::uint32_t mLastRefId = 0;
    std::uint32_t mCompileDepth = 0;
    bool mCompiledTooDeep = false;

    FormatMode mFormatMode = FormatXml;
    InternedString mAutoFormatXmlExtension;
    InternedString mAutoFormatBinaryExtension;
    InternedString mAutoFormatJSONExtension;
    bool mJSONStrict = true;
    bool mBinaryCompression = true;
    bool mAutoFormat = true;
    bool mWriteDefaults = false;
    bool mProgenitorUpdate = true;
    char mFilePathBuffer[FilePathBufferSize] = {};
};

/// text as an XML name: every character outside letters, digits, '_', '.'
/// and '-' becomes '_', and a name that would start with a digit, '.' or '-'
/// gets a leading '_'. Field array groups such as "Waves (vertex undulation)"
/// become element and attribute names this way.
std::string vrixXmlName(const char* text);
