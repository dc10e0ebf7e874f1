// Custom nodes: the named data an object persists beside its fields. An
// object builds them while it is written and gets them back while it is
// read; nodes and fields are recycled through two process-wide caches.
//
// Contract: every add operation takes its node or field from its cache and a
// reset gives a whole subtree back, so objects copy out what they need during
// their callbacks. Names are kept with their exact spelling (so what is
// written is what was given) and are found without regard to case. A value
// over MaxValueLength characters is refused with a warning, never cut. Main
// thread only: the caches take no lock.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/tVector.h"

class SimObject;
struct VrixWriteNode;

/// Everything a FactoryCache recycles.
class IFactoryObjectReset
{
public:
    virtual ~IFactoryObjectReset() = default;
    /// Back to the empty state of a new object.
    virtual void resetState() = 0;
};

/// A stack of spare objects: taking pops the last spare or makes a new one,
/// giving back resets the object and pushes it.
template <class T>
class FactoryCache
{
public:
    FactoryCache() = default;
    FactoryCache(const FactoryCache&) = delete;
    FactoryCache& operator=(const FactoryCache&) = delete;
    ~FactoryCache()
    {
        while (!mSpares.empty())
        {
            delete mSpares.last();
            mSpares.pop_back();
        }
    }

    T* take()
    {
        if (mSpares.empty())
        {
            ++mCreated;
            return new T();
        }
        T* object = mSpares.last();
        mSpares.pop_back();
        return object;
    }
    void give(T* object)
    {
        object->resetState();
        mSpares.push_back(object);
    }

    std::uint32_t getSpareCount() const { return mSpares.size(); }
    /// Objects made since the start of the run.
    std::uint64_t getCreatedCount() const { return mCreated; }

private:
    Vector<T*> mSpares;
    std::uint64_t mCreated = 0;
};

class VrixCustomField : public IFactoryObjectReset
{
public:
    /// The value buffer holds this many characters and a terminator.
    static constexpr std::uint32_t MaxValueLength = 2047;

    void resetState() override;
    /// False, with a warning and nothing changed, for a value that does not fit.
    [[nodiscard]] bool set(const char* name, const char* value);
    /// The same check for a value alone (a node's text).
    [[nodiscard]] bool setValue(const char* value);

    InternedString getFieldName() const { return mFieldName; }
    const char* getFieldValue() const { return mFieldValue; }

private:
    InternedString mFieldName = StringTable::get().getEmptyName();
    char mFieldValue[MaxValueLength + 1] = {};
};

class VrixCustomNode : public IFactoryObjectReset
{
public:
    using NodeVector = Vector<VrixCustomNode*>;
    using FieldVector = Vector<VrixCustomField*>;

    ~VrixCustomNode() override;
    void resetState() override;

    /// A child from the cache, named, with ignore-empty set, appended.
    VrixCustomNode* addNode(const char* name);
    /// A child named by the object's class that carries the object.
    VrixCustomNode* addNode(SimObject* object);
    /// A field from the cache, appended; null (with a warning) when the value does not fit.
    VrixCustomField* addField(const char* name, const char* value);
    /// False (text unchanged) when the text does not fit.
    bool setNodeText(const char* text);
    void setNodeName(const char* name);
    void setIgnoreEmpty(bool ignoreEmpty) { mIgnoreEmpty = ignoreEmpty; }

    /// The first child of that name (without case), or null.
    const VrixCustomNode* findNode(const char* name) const;
    /// The first field of that name (without case), or null.
    const VrixCustomField* findField(const char* name) const;

    InternedString getNodeName() const { return mNodeName; }
    const char* getNodeTextValue() const { return mNodeText.getFieldValue(); }
    const NodeVector& getChildren() const { return mChildren; }
    const FieldVector& getFields() const { return mFields; }
    bool getIgnoreEmpty() const { return mIgnoreEmpty; }
    /// No text, no fields, no children.
    bool isEmpty() const { return !*getNodeTextValue() && mFields.empty() && mChildren.empty(); }

    SimObject* getNodeObject() const { return mNodeObject; }
    VrixWriteNode* getObjectWriteNode() const { return mObjectWriteNode; }
    void setObjectWriteNode(VrixWriteNode* node) { mObjectWriteNode = node; }

private:
    InternedString mNodeName = StringTable::get().getEmptyName();
    VrixCustomField mNodeText;
    NodeVector mChildren;
    FieldVector mFields;
    bool mIgnoreEmpty = false;
    SimObject* mNodeObject = nullptr;
    VrixWriteNode* mObjectWriteNode = nullptr;
};

class VrixCustomNodes : public IFactoryObjectReset
{
public:
    using NodeVector = Vector<VrixCustomNode*>;

    VrixCustomNodes() = default;
    VrixCustomNodes(const VrixCustomNodes&) = delete;
    VrixCustomNodes& operator=(const VrixCustomNodes&) = delete;
    ~VrixCustomNodes() override;
    void resetState() override;

    /// A node from the cache, named, with ignore-empty set, appended.
    VrixCustomNode* addNode(const char* name);
    /// The first node of that name (without case), or null.
    const VrixCustomNode* findNode(const char* name) const;
    const NodeVector& getList() const { return mNodes; }
    std::uint32_t size() const { return mNodes.size(); }

private:
    NodeVector mNodes;
};

namespace VrixCaches
{
FactoryCache<VrixCustomNode>& nodes();
FactoryCache<VrixCustomField>& fields();
} // namespace VrixCaches
