// The game's random service: plain draws of values 0 to 32767 from the dice
// (a seeded generator of the game's own), or, inside a presentation scope,
// from a generator of the presentation's, and named decks that deal values drawn in advance, evenly and
// without streaks (every value of a range in turn, or one value from each
// equal sub-range in turn, optionally never two equal neighbours).
//
// Contract: one CRandomSystem, owned by the game singleton; get() is null
// outside its life. Decks are registered by case-sensitive name and live as
// long as the service. Bad ranges and parameters are warnings (or errors)
// through CIO, and the draw returns the range minimum, 0, 0.0 or false. A
// deck that holds no values never reads storage. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/util/str.h"

enum DeckContentType : std::int32_t
{
    DeckInt = 0,
    DeckFloat = 1,
    DeckBool = 2,
};

struct RandomDeckParams
{
    bool enumerateRange = false;
    std::int32_t subrangeCount = 1;
    /// Equal neighbours allowed while filling; -1: no limit.
    std::int32_t maxRepeats = -1;
};

class RandomGen
{
public:
    RandomGen() = default;
    virtual ~RandomGen() = default;

    virtual std::int32_t getInt();
    virtual float getFloat();
    virtual bool getBool();
    virtual bool testChance(float chance);

    /// The next draw returns the current value without consuming it.
    void holdNext() { mHoldNext = true; }

    float mMin = 0.0f;
    float mMax = 0.0f;
    bool mHoldNext = false;
};

class RandomDeck : public RandomGen
{
public:
    /// Most values a deck holds.
    static constexpr std::uint32_t MaxSize = 65536;

    RandomDeck() = default;
    RandomDeck(float min, float max, float size, DeckContentType type, const RandomDeckParams* params);
    RandomDeck(const RandomDeck& other) = default;
    RandomDeck& operator=(const RandomDeck& other) = default;
    ~RandomDeck() override = default;

    std::int32_t getInt() override;
    float getFloat() override;
    bool getBool() override;
    bool testChance(float chance) override;

    std::uint32_t getSize() const { return mSize; }
    std::uint32_t getPosition() const { return mPosition; }
    DeckContentType getContentType() const { return mContentType; }
    /// The values of the current fill (tests).
    const std::vector<std::int32_t>& getIntValues() const { return mInts; }

private:
    void allocateDeck();
    void fillDeck();
    /// A value of sub-range k into the slot; false when the type has none.
    bool getSubrangeValue(std::int32_t k, std::uint32_t slot);
    /// Moves to the next value, refilling after the last one.
    void advance();
    bool equalsPrevious(std::uint32_t slot) const;
    void redraw(std::uint32_t slot, std::int32_t subrange);

    std::vector<std::int32_t> mInts;
    std::vector<float> mFloats;
    std::vector<std::uint8_t> mBools;
    std::uint32_t mSize = 0;
    std::uint32_t mPosition = 0;
    DeckContentType mContentType = DeckInt;
    RandomDeckParams mParams;
    float mSubrangeWidth = 0.0f;
};

class CRandomSystem
{
public:
    /// A source of values 0 to 32767.
    using Source = std::int32_t (*)();
    static constexpr std::int32_t SourceMax = 32767;

    /// Seeds the generators from the calendar time and becomes the instance.
    CRandomSystem();
    ~CRandomSystem();
    CRandomSystem(const CRandomSystem&) = delete;
    CRandomSystem& operator=(const CRandomSystem&) = delete;

    static CRandomSystem* get() { return smInstance; }

    /// The source of the dice; null restores their own generator.
    static void setSource(Source source);
    /// The source a presentation scope draws from; null restores the
    /// presentation's own generator.
    static void setPresentationSource(Source source);
    static std::int32_t draw();

    /// While one lives, the plain draws, and the decks they fill or refill,
    /// come from the presentation's own generator instead of the dice: the
    /// choice of an animation, a sound, a bark, a splatter or a text. How
    /// many frames a run shows, or how long its units stand idle, then
    /// changes none of the rolls of the rules, and a run dealt from a fixed
    /// seed can be repeated by repeating its moves. Scopes nest. A deck is
    /// meant to be dealt on one side only. Main thread only.
    class PresentationScope
    {
    public:
        PresentationScope();
        ~PresentationScope();
        PresentationScope(const PresentationScope&) = delete;
        PresentationScope& operator=(const PresentationScope&) = delete;
    };

    static std::int32_t getRandInt(std::int32_t min, std::int32_t max);
    static float getRandFloat(float min, float max);
    static bool getRandBool();
    static std::int32_t getRandSign();
    static bool testChance(float chance, float min, float max);

    bool hasRNG(const String& name) const;
    /// Stores a copy under the name, replacing a deck of that name.
    void addRNG(const String& name, const RandomDeck& deck);
    /// The next integer of the named deck; hold keeps it for the next draw.
    std::int32_t getInt(const String& name, bool hold);

    std::uint32_t getSeed() const { return mSeed; }
    /// Seeds the dice anew, and the presentation's generator from the same
    /// seed: the same seed and the same moves give the same
    /// rolls (a start option asks for it, so that a run can be repeated).
    void setSeed(std::uint32_t seed);

private:
    std::map<std::string, RandomDeck> mDecks;
    std::uint32_t mSeed = 0;

    static CRandomSystem* smInstance;
};
