// Datablock ids, modified keys, the datablock group and the script functions
// that manage all datablocks at once.
#include "console/sim/dataBlock.h"

#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObjectTextForm.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameConnection.h"

namespace
{
// Shared by the class record and the type record; the type record may be
// made during static initialisation, before the class record exists.
constexpr const char* kDataBlockDoc =
    "A datablock holds static data shared by every object that refers to it, sent from the server to every "
    "client before play.\n\n@section Datablock_Networking\n\n@section Datablock_ClientSide\n";
} // namespace

ConcreteClassRep<SimDataBlock> SimDataBlock::sClassRep("SimDataBlock", "TypeSimDataBlock",
                                                       &SimObject::sClassRep, "", kDataBlockDoc,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::DataBlockKind);

const EngineTypeInfo* SimDataBlock::staticGetType()
{
    // Built on the first call, so another static initialiser may ask for it at any time; the
    // parent's record is fetched as an argument and therefore exists first.
    static EngineAPI::Lasting<EngineClassTypeInfo<SimDataBlock, _Private::_ConcreteClassBase<SimDataBlock>>>
        sType("SimDataBlock", &EngineExportScope::root(), kDataBlockDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimDataBlock::getType() const
{
    return staticGetType();
}

void SimDataBlock::resetCounters()
{
    smNextObjectId = FirstId;
    smNextModifiedKey = 0;
}

// Recomputes both counters from the group's members. Without a group they keep their values; with
// an empty group they become 3 and 0, as after resetCounters.
void SimDataBlock::updateCounters()
{
    SimGroup* group = Sim::getDataBlockGroup();
    if (!group)
        return;
    // Signed and 64 bits wide, so that -1 lies below every 32-bit key, including 0.
    std::int64_t highestKey = -1;
    SimObjectId highestId = FirstId - 1;
    for (std::uint32_t i = 0; i < group->size(); ++i)
    {
        auto* dataBlock = dynamic_cast<SimDataBlock*>(group->at(i));
        if (!dataBlock)
            continue;
        if (static_cast<std::int64_t>(dataBlock->mModifiedKey) > highestKey)
            highestKey = dataBlock->mModifiedKey;
        if (dataBlock->getId() > highestId)
            highestId = dataBlock->getId();
    }
    // With a highest id of 10 the next datablock gets 11. A highest id of 16386 gives 16387, which
    // assignId refuses as out of range.
    smNextObjectId = highestId + 1;
    smNextModifiedKey = static_cast<std::uint32_t>(highestKey + 1);
}

bool SimDataBlock::assignId()
{
    // Keeping an id already in range makes a second call harmless: it uses up no further id.
    if (isDataBlockId(getId()))
        return true;
    // The counter is never allowed past the range: the next ids belong to
    // ordinary objects.
    if (!isDataBlockId(smNextObjectId))
    {
        Con::errorLine("SimDataBlock::assignId - all %u datablock ids are taken; '%s' gets none",
                       LastId - FirstId + 1, getName().isNull() ? "" : getName().c_str());
        return false;
    }
    // The counter moves on after its value is used: the first id is 3, and handing out 16386
    // leaves 16387, so the next call fails the range test above.
    setId(smNextObjectId++);
    return true;
}

bool SimDataBlock::onAdd()
{
    // The base class must accept the object first; on failure no key is used and neither the group
    // nor the set is touched.
    if (!SimObject::onAdd())
        return false;
    // Incremented before use, so the first key after a reset is 1 and 0 remains the mark of a
    // datablock that was never added.
    mModifiedKey = ++smNextModifiedKey;
    // A datablock with an ordinary id still registers and joins the set below, but stays out of
    // the group, whose ids updateCounters reads.
    if (isDataBlockId(getId()))
        if (SimGroup* group = Sim::getDataBlockGroup())
            group->addObject(this);
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("DataBlockSet")))
        set->addObject(this);
    return true;
}

void SimDataBlock::onStaticModified(const char* slotName, const char* newValue)
{
    // A fresh key, as in onAdd: taking the counter's current value would
    // hand out the key onAdd just used, and the write would go unnoticed.
    mModifiedKey = ++smNextModifiedKey;
}

void SimDataBlock::write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    SimObjectText::writeDataBlock(this, stream, tabStop, flags);
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

ENGINE_EXPORT_CREATE(SimDataBlock);
ENGINE_EXPORT_STATIC_GET_TYPE(SimDataBlock);

namespace
{
constexpr std::int32_t kReloadStreamSize = 16384;
} // namespace

// Runs the whole server-to-client path on one object: server preload, pack, unpack, client
// preload. Each preload failure prints its message, and a failed server preload stops before
// anything is packed.
ConsoleMethod(SimDataBlock, reloadOnLocalClient, void, 2, 2,
              "Reload the datablock.  This can only be used with a local client configuration.")
{
    auto* dataBlock = dynamic_cast<SimDataBlock*>(object);
    if (!dataBlock || !GameConnection::getConnectionToServer())
        return;
    String errorText;
    if (!dataBlock->preload(true, errorText))
    {
        Con::errorLine("%s", errorText.c_str());
        return;
    }
    // The datablock travels to the local client as it would over the network.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReloadStreamSize]());
    BitStream stream(buffer.get(), kReloadStreamSize);
    dataBlock->packData(&stream);
    // Packing leaves the position behind the last written bit; unpackData has to start at the
    // first one.
    stream.setPosition(0);
    // Reads back into the same object, so a subclass's unpackData must mirror its packData field
    // by field, or later fields take the wrong bits.
    dataBlock->unpackData(&stream);
    if (dataBlock->preload(false, errorText))
        dataBlock->inspectPostApply();
    else
        Con::errorLine("%s", errorText.c_str());
}

ConsoleFunction(preloadClientDataBlocks, void, 1, 1, "Preload all datablocks in client mode.")
{
    SimGroup* group = Sim::getDataBlockGroup();
    if (!group)
        return;
    // Walks from last to first. The test comes before the decrement, so an empty group ends at
    // once without the unsigned index wrapping.
    for (std::uint32_t i = group->size(); i-- > 0;)
    {
        auto* dataBlock = dynamic_cast<SimDataBlock*>(group->at(i));
        if (!dataBlock)
            continue;
        // Fresh for each datablock, so one failure's message cannot show up under another; a
        // failure is reported and the walk goes on.
        String errorText;
        if (!dataBlock->preload(false, errorText))
            Con::errorLine("Failed to preload client datablock, %s: %s",
                           dataBlock->getName().isNull() ? "" : dataBlock->getName().c_str(),
                           errorText.c_str());
    }
}

ConsoleFunction(deleteDataBlocks, void, 1, 1, "Delete all the datablocks we've downloaded.")
{
    if (SimGroup* group = Sim::getDataBlockGroup())
        group->deleteAllObjects();
    // Runs after the deletion, because ids start again at 3 and would otherwise repeat those of
    // datablocks still in the group. It also runs when there is no group.
    SimDataBlock::resetCounters();
}

ConsoleFunction(updateDataBlockId, void, 1, 1,
                "Check the max datablock ID in DataBlockGroup and set sNextObjectId accordingly.")
{
    SimDataBlock::updateCounters();
}
