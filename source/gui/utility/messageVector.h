// MessageVector: the model behind chat views. It holds tagged text lines in
// order and tells every registered spectator of each insertion and deletion,
// so views can come and go while the history stays.
//
// Contract: main thread only. Spectators are called synchronously inside
// the mutating call, after the change is in place; a spectator may
// unregister itself (or another) from inside a notice. The vector does not
// own its spectators.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "core/util/tVector.h"

class MessageVector : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<MessageVector> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimObject::registerFields(); }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    enum SpectatorNotice : std::uint32_t
    {
        LineAdded = 0,
        LineRemoved = 1,
        VectorDestroyed = 2,
    };
    using SpectatorFunction = void (*)(void* user, std::uint32_t kind, std::uint32_t index);

    MessageVector() = default;
    ~MessageVector() override;
    MessageVector(const MessageVector&) = delete;
    MessageVector& operator=(const MessageVector&) = delete;

    void onRemove() override;

    /// Inserts before position (the count appends); callers check bounds.
    virtual void insertLine(std::uint32_t position, const char* text, std::int32_t tag);
    /// Callers check bounds.
    virtual void deleteLine(std::uint32_t position);

    std::uint32_t getNumLines() const { return mLines.size(); }
    const char* getLineText(std::uint32_t position) const { return mLines[position].text.c_str(); }
    std::int32_t getLineTag(std::uint32_t position) const { return mLines[position].tag; }
    /// -1 when no line carries the tag.
    std::int32_t getLineIndexByTag(std::int32_t tag) const;
    /// Deletes from the back, one notice per line.
    void clear();

    /// A user already registered is left alone; a new one is sent LineAdded
    /// for every existing line at once.
    void registerSpectator(SpectatorFunction callback, void* user);
    /// Sends LineRemoved for every line, last first, then forgets the user.
    void unregisterSpectator(void* user);
    bool isSpectator(const void* user) const;

    /// Writes the header line (when not null), the count and each line as
    /// "tag text"; false (logged) when the file cannot be opened or written.
    bool dump(const char* fileName, const char* header);

private:
    struct VectorLine
    {
        String text;
        std::int32_t tag = 0;
    };
    struct SpectatorEntry
    {
        SpectatorFunction callback = nullptr;
        void* user = nullptr;
    };

    void notifySpectators(std::uint32_t kind, std::uint32_t index);
    void notifyOne(const SpectatorEntry& entry, std::uint32_t kind, std::uint32_t index);

    Vector<VectorLine> mLines;
    Vector<SpectatorEntry> mSpectators;
};
