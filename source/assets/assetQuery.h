// AssetQuery: the result list of the asset manager's find operations, an
// ordered list of asset ids. Scripts read it by index, copy one query into
// another and may persist it; the manager also uses unregistered instances
// as plain lists.
//
// Contract: the query never removes duplicates itself; the find operations
// decide what they add. Refused calls warn and leave the results unchanged.
// Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/tVector.h"

class AssetQuery : public SimObject
{
public:
    static ConcreteClassRep<AssetQuery> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// SimObject's fields, then the read-only "Count".
    static void registerFields();

    AssetQuery() = default;
    ~AssetQuery() override = default;
    AssetQuery(const AssetQuery&) = delete;
    /// Copies the results only.
    AssetQuery& operator=(const AssetQuery& other)
    {
        if (this != &other)
            mResults = other.mResults;
        return *this;
    }

    void onVrixCustomWrite(VrixCustomNodes* customNodes) override;
    void onVrixCustomRead(VrixCustomNodes* customNodes) override;

    Vector<InternedString>& results() { return mResults; }
    const Vector<InternedString>& results() const { return mResults; }
    std::uint32_t getCount() const { return mResults.size(); }
    void clear() { mResults.clear(); }
    /// The id at index; the empty text (with a warning) when out of range.
    const char* getAsset(std::int32_t index) const;
    /// Copies the results of the query with that object id.
    bool set(std::int32_t queryId);

private:
    Vector<InternedString> mResults;
};
