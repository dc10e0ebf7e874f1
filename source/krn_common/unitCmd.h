// unitCmd: one order for a character's unit (walk, turn, animate, equip,
// wait, interact), with a code, a category and named parameters, and its
// save-record form.
//
// Contract: parameter reads of absent keys warn and give -1, -1.0 or "";
// key 29 and the value -1000000 are reserved and never stored. The stream
// form is little-endian with pairs in ascending key order; execution counts
// are not stored. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/util/str.h"

class Stream;

class unitCmd
{
public:
    enum Category : std::int32_t
    {
        CategoryNone = -1,
        CategoryMovement = 1,
        CategoryAnimation = 2,
        CategoryEquipment = 3,
        CategoryOther = 4,
    };
    enum Code : std::int32_t
    {
        CodeMove = 0,
        CodeRotate = 1,
        CodeMoveNoMech = 2,
        CodeMoveFullPath = 3,
        // Equipment.
        CodeUnequipItem = 4,
        CodeEquipItem = 5,
        CodeUseItem = 6,
        CodeReloadWeapon = 7,
        CodeClearEquippedItem = 26,
        // Other.
        CodeBloodPool = 8,
        CodeWaitProjectiles = 9,
        CodeUpdateModel = 10,
        CodeWaitCharacter = 11,
        CodeUpdateBounds = 12,
        CodeEnableCollision = 13,
        CodeWaitTime = 14,
        CodeIdle = 15,
        CodeInteract = 16,
        CodeSetAmbient = 17,
        CodeShadowFollow = 27,
        CodeTeleportAnimated = 28,
    };
    /// Never a stored key: findCmd reads it as "no parameter required".
    static constexpr std::int32_t ReservedKey = 29;
    static constexpr std::int32_t ReservedValue = -1000000;
    static constexpr std::int32_t KeySettlingMove = 8;
    static constexpr std::int32_t KeySurvivesTeleport = 26;
    static constexpr std::int32_t KeyShadowFollow = 32;
    /// Text parameter of an animation command: script run as it starts.
    /// Never restored from a save.
    static constexpr std::int32_t KeyStartScript = 28;
    /// Float parameters of a rotation: the world point to face.
    static constexpr std::int32_t KeyRotateX = 10;
    static constexpr std::int32_t KeyRotateY = 11;

    unitCmd(std::int32_t code = 0, std::int32_t category = CategoryNone) : mCode(code), mCategory(category) {}

    std::int32_t getCode() const { return mCode; }
    std::int32_t getCategory() const { return mCategory; }

    unitCmd(const unitCmd& other);
    unitCmd& operator=(const unitCmd& other);
    unitCmd(unitCmd&&) noexcept = default;
    unitCmd& operator=(unitCmd&&) noexcept = default;
    ~unitCmd() = default;

    std::int32_t getParam(std::int32_t key) const;
    float getParamF(std::int32_t key) const;
    String getParamS(std::int32_t key) const;
    void setParam(std::int32_t key, std::int32_t value);
    void setParamF(std::int32_t key, float value) { params().floats[key] = value; }
    void setParamS(std::int32_t key, const String& value) { params().texts[key] = value; }
    bool hasParam(std::int32_t key) const { return mParams && mParams->ints.count(key) != 0; }
    bool hasParamF(std::int32_t key) const { return mParams && mParams->floats.count(key) != 0; }
    bool hasParamS(std::int32_t key) const { return mParams && mParams->texts.count(key) != 0; }
    void removeParam(std::int32_t key)
    {
        if (mParams)
            mParams->ints.erase(key);
    }
    void removeParamF(std::int32_t key)
    {
        if (mParams)
            mParams->floats.erase(key);
    }
    void removeParamS(std::int32_t key)
    {
        if (mParams)
            mParams->texts.erase(key);
    }

    void saveToStream(Stream& stream) const;
    /// Replaces the parameters with the record at the stream's position.
    /// False (with a warning) on a truncated record or a count that the bytes
    /// left cannot hold; the command then holds what was read so far. The
    /// start script of an animation command is dropped with a warning.
    [[nodiscard]] bool loadFromStream(Stream& stream);

    /// Same code, category and parameters; execution counts are not compared.
    bool operator==(const unitCmd& other) const;

    std::uint32_t mServerExecCount = 0;
    std::uint32_t mClientExecCount = 0;

private:
    std::int32_t mCode = 0;
    std::int32_t mCategory = CategoryNone;
    /// Values by key in ascending key order, in one block: a command holds
    /// a few, and a saved one comes in that order.
    template <class T>
    class KeyedList
    {
    public:
        const T* find(std::int32_t key) const
        {
            const auto at = std::lower_bound(mPairs.begin(), mPairs.end(), key, keyBelow);
            return at != mPairs.end() && at->first == key ? &at->second : nullptr;
        }
        T& operator[](std::int32_t key)
        {
            auto at = std::lower_bound(mPairs.begin(), mPairs.end(), key, keyBelow);
            if (at == mPairs.end() || at->first != key)
                at = mPairs.emplace(at, key, T());
            return at->second;
        }
        std::size_t erase(std::int32_t key)
        {
            const auto at = std::lower_bound(mPairs.begin(), mPairs.end(), key, keyBelow);
            if (at == mPairs.end() || at->first != key)
                return 0;
            mPairs.erase(at);
            return 1;
        }
        std::size_t count(std::int32_t key) const { return find(key) ? 1 : 0; }
        bool empty() const { return mPairs.empty(); }
        std::size_t size() const { return mPairs.size(); }
        void reserve(std::size_t count) { mPairs.reserve(count); }
        auto begin() const { return mPairs.begin(); }
        auto end() const { return mPairs.end(); }
        bool operator==(const KeyedList&) const = default;

    private:
        static bool keyBelow(const std::pair<std::int32_t, T>& pair, std::int32_t key)
        {
            return pair.first < key;
        }
        std::vector<std::pair<std::int32_t, T>> mPairs;
    };
    struct Params
    {
        KeyedList<std::int32_t> ints;
        KeyedList<float> floats;
        KeyedList<String> texts;
        bool empty() const { return ints.empty() && floats.empty() && texts.empty(); }
    };
    /// The parameters, made with the first one: a character keeps a full
    /// queue of slots, most of them empty, and an empty slot costs nothing
    /// to make, copy or destroy.
    Params& params();
    const Params& view() const;
    std::unique_ptr<Params> mParams;
};
