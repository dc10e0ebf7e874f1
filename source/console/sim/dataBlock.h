// Datablocks: registered objects of shared description data, kept in an id
// range of their own and, in that range, in the datablock group whose order
// is the order they are sent to clients.
//
// Contract: a declared datablock takes the next id of the datablock range
// (assignId) before it registers; onAdd gives it a fresh modified key and
// enters it in the datablock group (ids in range only) and the "DataBlockSet"
// set. Ids handed out never reach the ordinary range. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/str.h"

class BitStream;

class SimDataBlock : public SimObject
{
public:
    static ConcreteClassRep<SimDataBlock> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    /// The engine interface's record of the class; the scope of its exports.
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    static constexpr SimObjectId FirstId = 3;
    static constexpr SimObjectId LastId = 16386;

    static bool isDataBlockId(SimObjectId id) { return id >= FirstId && id <= LastId; }
    /// The next id and modified key the counters will hand out.
    static SimObjectId getNextDataBlockId() { return smNextObjectId; }
    static std::uint32_t getNextModifiedKey() { return smNextModifiedKey; }
    /// Both counters back to their start values (3 and 0).
    static void resetCounters();
    /// Counters from the datablock group's highest id and modified key.
    static void updateCounters();

    std::uint32_t getModifiedKey() const { return mModifiedKey; }

    /// Gives a declared datablock the next datablock id unless its id is in
    /// the range already. False (with an error line) when the range is used up.
    [[nodiscard]] bool assignId();

    bool onAdd() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    /// Under "datablock" when the id is in the datablock range, else "new".
    void write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags) override;

    /// Writes the fields sent to clients; nothing here.
    virtual void packData(BitStream* stream) {}
    /// Reads what packData wrote, in the same order; nothing here.
    virtual void unpackData(BitStream* stream) {}
    /// Resolves references and loads resources; false with a message in errorText.
    virtual bool preload(bool server, String& errorText) { return true; }

private:
    std::uint32_t mModifiedKey = 0;

    static inline SimObjectId smNextObjectId = FirstId;
    static inline std::uint32_t smNextModifiedKey = 0;
};
