// The read-back rules both forms share: each object entry a reader decodes
// is resolved as a reference, or created, filled, registered, named, entered
// under its id and connected to its parent here.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "console/sim/simObject.h"

class Vrix;
class VrixCustomNodes;

class VrixReader
{
public:
    explicit VrixReader(Vrix& vrix) : mVrix(vrix) {}
    VrixReader(const VrixReader&) = delete;
    VrixReader& operator=(const VrixReader&) = delete;

protected:
    /// The object read under that id before, or null with a warning.
    SimObject* findReference(std::uint32_t refId);
    /// A new object of the class, after onVrixPreRead; null with a warning.
    SimObject* createObject(const char* className);
    /// Sets one field as read (the value's type prefix dropped).
    static void setField(SimObject* object, const char* name, const char* value);
    /// Registers and names the object and enters it under its id; false
    /// (object deleted) when the object refuses registration.
    bool registerObject(SimObject* object, const char* name, std::uint32_t refId);
    /// Adds the child when the parent accepts its class, then onVrixAddParent.
    void attachChild(SimObject* parent, SimObject* child);
    /// onVrixPostRead, then the nodes go back to their caches.
    static void finishObject(SimObject* object, VrixCustomNodes& customNodes);
    /// Deletes every object this read made, newest first.
    void deleteMadeObjects();
    /// Ends a read that keeps its objects: the caller owns root, and every
    /// other object it made that is still registered without a group (a
    /// member of a plain set, a child its parent refused) joins the root
    /// group, so that it is deleted with the simulation.
    void keepMadeObjects(SimObject* root);
    void clear();

    Vrix& mVrix;

private:
    struct Made
    {
        SimObject* object;
        SimObjectId id;
    };
    std::unordered_map<std::uint32_t, SimObject*> mReferences;
    std::vector<Made> mMade;
};
