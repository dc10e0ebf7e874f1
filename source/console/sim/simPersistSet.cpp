// SimPersistSet: ids on creation, their resolution and the UUID text form.
#include "console/sim/simPersistSet.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simObjectTextForm.h"
#include "console/sim/simPersistID.h"
#include "core/stream/stream.h"

namespace
{
// The class record carries the one-line description; the type record the
// whole documentation.
constexpr const char* kSimPersistSetDescription = "A SimSet that can be safely persisted.";
constexpr const char* kSimPersistSetDoc =
    "A SimSet that can be safely persisted.\n\nNot intended for game development, for editors or internal "
    "use only.";

std::int32_t gTypeSimPersistSetRefId = -1;
SimObjectRefConsoleBaseType<SimPersistSet> gTypeSimPersistSetRef(&gTypeSimPersistSetRefId,
                                                                 "TypeSimPersistSetRef");

void writePersistSetIndent(Stream& stream, std::uint32_t tabStop)
{
    for (std::uint32_t i = 0; i < tabStop; ++i)
        stream.writeText("   ");
}
} // namespace

ConcreteClassRep<SimPersistSet> SimPersistSet::sClassRep("SimPersistSet", "TypeSimPersistSet",
                                                         &SimSet::sClassRep, "Console",
                                                         kSimPersistSetDescription);

const EngineTypeInfo* SimPersistSet::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SimPersistSet, _Private::_ConcreteClassBase<SimPersistSet>>>
        sType("SimPersistSet", &EngineExportScope::root(), kSimPersistSetDoc, SimSet::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimPersistSet::getType() const
{
    return staticGetType();
}

SimPersistSet::~SimPersistSet()
{
    for (SimPersistID* record : mUnresolved)
        record->decRefCount();
    mUnresolved.clear();
}

bool SimPersistSet::processArguments(std::int32_t argc, const char** argv)
{
    for (std::int32_t i = 0; i < argc; ++i)
    {
        const char* text = argv[i] ? argv[i] : "";
        Quenor::UUID uuid;
        if (Quenor::UUID::fromString(text, uuid) != 0)
        {
            Con::errorLine("SimPersistSet::processArguments - could not read UUID at index %i: %s", i, text);
            continue;
        }
        SimPersistID* record = SimPersistID::findOrCreate(uuid);
        if (SimObject* object = record->getObject())
            addObject(object);
        else
        {
            record->incRefCount();
            mUnresolved.push_back(record);
        }
    }
    return true;
}

void SimPersistSet::addObject(SimObject* object)
{
    if (!object)
        return;
    if (getCanSave())
        (void)object->getOrCreatePersistentId();
    SimSet::addObject(object);
}

void SimPersistSet::resolvePersistentIds()
{
    if (mIsResolvingPIDs)
        return;
    lock();
    mIsResolvingPIDs = true;
    for (std::size_t i = 0; i < mUnresolved.size();)
    {
        SimPersistID* record = mUnresolved[i];
        SimObject* object = record->getObject();
        if (!object)
        {
            ++i;
            continue;
        }
        addObject(object);
        mUnresolved.erase(mUnresolved.begin() + static_cast<std::ptrdiff_t>(i));
        record->decRefCount();
    }
    mIsResolvingPIDs = false;
    unlock();
}

void SimPersistSet::write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    if ((flags & SimObjectText::WriteSelectedOnly) && !isSelected())
        return;

    const InternedString name = getName();
    const char* nameText = name.isNull() ? "" : name.c_str();
    if (!getCanSave())
    {
        Con::errorLine("SimPersistSet::write - transient set being saved: %d:%s (%s)",
                       static_cast<std::int32_t>(getId()), getClassName(), nameText);
        SimSet::write(stream, tabStop, flags);
        return;
    }

    if (!mUnresolved.empty())
        resolvePersistentIds();

    // The name goes into script text: one that is not a plain name is left out.
    const char* headerName = Sim::isValidObjectName(nameText) ? nameText : "";
    writePersistSetIndent(stream, tabStop);
    String header = String::format("new %s(%s", getClassName(), headerName);
    for (SimObject* member : mObjectList)
        if (SimPersistID* record = member->getPersistentId())
            header += String::format(",\"%s\"", record->getUUID().toString().c_str());
    header += ") {\r\n";
    stream.writeText(header.c_str());
    writeFieldLines(stream, tabStop + 1);
    writePersistSetIndent(stream, tabStop);
    stream.writeText("};\r\n");
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

ENGINE_EXPORT_CREATE(SimPersistSet);
ENGINE_EXPORT_STATIC_GET_TYPE(SimPersistSet);

ConsoleMethod(SimPersistSet, resolvePersistentIds, void, 2, 2,
              "() - Try to bind unresolved persistent IDs in the set.")
{
    static_cast<SimPersistSet*>(object)->resolvePersistentIds();
}
