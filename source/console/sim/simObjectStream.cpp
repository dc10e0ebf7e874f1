// The binary record of simulation objects: name and field pairs, members of
// sets nested after them, and restoring an object of the recorded class. The
// bytes come from files, so every read is checked: a record that is cut
// short, counts more than the bytes left or nests too deep ends the restore
// with an error, and whatever it made so far is deleted.
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"

namespace
{
// Fixed by the record: one length byte per text.
constexpr std::uint32_t kMaxRecordText = 255;
// The fewest bytes a field pair and a member record can take: two empty
// texts; a class name, an empty name and a field count.
constexpr std::uint32_t kMinPairBytes = 2;
constexpr std::uint32_t kMinMemberBytes = 1 + 1 + 4;
// Deeper nesting than any editor builds; it bounds the recursion of a restore.
constexpr std::uint32_t kMaxSetNesting = 64;

std::uint32_t gRestoreDepth = 0;

class RestoreDepth
{
public:
    RestoreDepth() { ++gRestoreDepth; }
    ~RestoreDepth() { --gRestoreDepth; }
    RestoreDepth(const RestoreDepth&) = delete;
    RestoreDepth& operator=(const RestoreDepth&) = delete;
};

const char* recordObjectName(const SimObject* object)
{
    const InternedString name = object->getName();
    return name.isNull() ? "" : name.c_str();
}

/// Writes one text of a pair; a longer one is cut (the record cannot hold
/// more) and said so: the write succeeds all the same, and unsaid the lost
/// end of the value would pass for written.
void writeRecordText(Stream& stream, const SimObject* object, const char* field, const char* text)
{
    if (text && std::strlen(text) > kMaxRecordText)
        Con::warnLine(
            "SimObject::writeToStream - %s (%d): the value of '%s' is longer than %u bytes and is cut",
            recordObjectName(object), static_cast<std::int32_t>(object->getId()), field, kMaxRecordText);
    stream.writeString(text ? text : "", kMaxRecordText);
}

std::uint32_t bytesLeft(Stream& stream)
{
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t position = stream.getPosition();
    return size > position ? size - position : 0;
}

bool readRecordText(Stream& stream, char buffer[256])
{
    if (stream.readString(buffer))
        return true;
    Con::errorLine("Sim::restoreObjectStream - The object stream ends inside a record");
    return false;
}

bool readCount(Stream& stream, std::uint32_t minBytesEach, const char* what, std::uint32_t& count)
{
    if (!stream.read(&count))
    {
        Con::errorLine("Sim::restoreObjectStream - The object stream ends inside a record");
        return false;
    }
    if (static_cast<std::uint64_t>(count) * minBytesEach > bytesLeft(stream))
    {
        Con::errorLine("Sim::restoreObjectStream - The %s count %u exceeds the data left", what, count);
        return false;
    }
    return true;
}

/// The name and field pairs shared by both record forms.
bool readObjectPart(SimObject* object, Stream& stream)
{
    char buffer[256];
    if (!readRecordText(stream, buffer))
        return false;
    if (buffer[0])
        object->assignName(buffer);

    std::uint32_t count = 0;
    if (!readCount(stream, kMinPairBytes, "field", count))
        return false;
    char value[256];
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!readRecordText(stream, buffer) || !readRecordText(stream, value))
            return false;
        object->setDataField(StringTable::get().insert(buffer), nullptr, value);
    }
    return true;
}

/// Ends an object that failed to restore, with the members restored into it.
void discardRestored(SimObject* object)
{
    if (auto* set = dynamic_cast<SimSet*>(object))
        set->deleteAllObjects();
    if (object->isProperlyAdded())
        object->deleteObject();
    else
        delete object;
}
} // namespace

// ---------------------------------------------------------------------------
// Writing

bool SimObject::writeToStream(Stream& stream)
{
    writeRecordText(stream, this, "name", recordObjectName(this));

    const std::uint32_t countPosition = stream.getPosition();
    stream.write(std::uint32_t(0));
    std::uint32_t count = 0;

    // Array fields read as the empty text here: the record keeps one value per field.
    for (const AbstractClassRep::Field& field : getClassRep()->getFieldList())
    {
        if (field.isMarker())
            continue;
        writeRecordText(stream, this, field.name.c_str(), field.name.c_str());
        writeRecordText(stream, this, field.name.c_str(), getDataField(field.name, nullptr));
        ++count;
    }

    if (getCanSaveDynamicFields() && getFieldDictionary())
    {
        for (SimFieldDictionaryIterator it(getFieldDictionary()); *it; ++it)
        {
            const SimFieldDictionary::Entry* entry = *it;
            writeRecordText(stream, this, entry->slotName.c_str(), entry->slotName.c_str());
            writeRecordText(stream, this, entry->slotName.c_str(), entry->value());
            ++count;
        }
    }

    const std::uint32_t endPosition = stream.getPosition();
    stream.setPosition(countPosition);
    stream.write(count);
    stream.setPosition(endPosition);
    return true;
}

bool SimSet::writeToStream(Stream& stream)
{
    if (!SimObject::writeToStream(stream))
        return false;
    stream.write(size());
    for (SimObject* member : mObjectList)
    {
        stream.writeString(member->getClassName(), kMaxRecordText);
        if (!member->writeToStream(stream))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading

bool SimObject::readFromStream(Stream& stream)
{
    return readObjectPart(this, stream);
}

bool SimSet::readFromStream(Stream& stream)
{
    if (!readObjectPart(this, stream))
        return false;
    std::uint32_t count = 0;
    if (!readCount(stream, kMinMemberBytes, "member", count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SimObject* member = Sim::restoreObjectStream(stream);
        if (!member)
            return false;
        addObject(member);
        // A member this set refused (a cycle, a rule of the class) has no owner.
        if (!isMember(member))
            member->deleteObject();
    }
    return true;
}

namespace Sim
{
SimObject* restoreObjectStream(Stream& stream)
{
    RestoreDepth depth;
    if (gRestoreDepth > kMaxSetNesting)
    {
        Con::errorLine("Sim::restoreObjectStream - Sets are nested deeper than %u levels", kMaxSetNesting);
        return nullptr;
    }

    char className[256];
    if (!readRecordText(stream, className))
        return nullptr;
    // Not interned: the name comes from outside bytes, and every unknown
    // name would stay in the string table for good.
    ConsoleObject* created = ConsoleObject::createByName(className);
    if (!created)
    {
        Con::errorLine("Sim::restoreObjectStream - Could not create object of class \"%s\"", className);
        return nullptr;
    }
    auto* object = dynamic_cast<SimObject*>(created);
    if (!object)
    {
        Con::errorLine("Sim::restoreObjectStream - Object of class \"%s\" is not a SimObject", className);
        delete created;
        return nullptr;
    }

    if (!object->readFromStream(stream) || !object->addToSim())
    {
        discardRestored(object);
        return nullptr;
    }
    return object;
}
} // namespace Sim

// ---------------------------------------------------------------------------
// Files

namespace
{
bool saveObjectToFile(SimObject* object, const char* fileName)
{
    if (!object || !fileName || !*fileName)
        return false;
    // Written whole or not at all: the old file stays until every byte is
    // written, and two writers of one file never share a temporary file.
    SafeFileWrite file{String(fileName)};
    if (!file.open())
        return false;
    file.stream().writeString(object->getClassName(), kMaxRecordText);
    const bool written = object->writeToStream(file.stream());
    // A record that could not be written whole never replaces the old file.
    return written && file.commit();
}

SimObject* loadObjectFromFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    FileStream stream;
    if (!stream.open(String(fileName), Quenor::FS::AccessMode::Read))
        return nullptr;
    SimObject* object = Sim::restoreObjectStream(stream);
    stream.close();
    return object;
}

const ConsoleExportHeader<bool(SimObject*, const char*)> kSaveObject{
    "bool", "( SimObject *object, const char *filename )", ""};
const ConsoleExportHeader<SimObject*(const char*)> kLoadObject{"SimObject*", "( const char *filename )", ""};
} // namespace

ConsoleFunction(saveObject, bool, 3, 3,
                "@brief Serialize the object to a file.\n\n@param object The object to serialize.\n@param "
                "filename The file name and path.\n@ingroup Console\n",
                Exported, &kSaveObject)
{
    return saveObjectToFile(Sim::lookupObject(argv[1].getText()), argv[2].getText());
}

ConsoleFunction(
    loadObject, const char*, 2, 2,
    "@brief Loads a serialized object from a file.\n\n@param Name and path to text file containing "
    "the object\n@ingroup Console\n",
    Exported, &kLoadObject)
{
    SimObject* object = loadObjectFromFile(argv[1].getText());
    return object ? object->getIdString() : "";
}
