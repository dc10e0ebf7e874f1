/*
 * Exercises named texture targets without drawing anything: how a name is claimed, looked up and
 * given back, what the texture slots and an optional texture source answer, and how a
 * conditioner's method names become shader macros. Names live in one registry shared by all
 * targets, so a target must let go of its name, by renaming, unregistering or being destroyed,
 * before another can take it. The conditioner in the anonymous namespace only hands out the two
 * names a test gives it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "materials/namedTexTarget.h"
#include "shadergen/conditionerFeature.h"
#include "support/gfxRecordingDevice.h"

namespace
{
/// A conditioner whose method names the test chooses.
class NamedConditioner : public ConditionerFeature
{
public:
    NamedConditioner(const char* condition, const char* uncondition)
        : ConditionerFeature(GFXFormatR8G8B8A8), mCondition(condition), mUncondition(uncondition)
    {
    }
    String displayName() override { return "NamedConditioner"; }
    // Each type other than UnconditionMethod gets the condition name.
    String getShaderMethodName(std::uint32_t type) override
    {
        return type == UnconditionMethod ? mUncondition : mCondition;
    }

private:
    String mCondition;
    String mUncondition;
};
} // namespace

TEST(NamedTexTargetTest, NamesAreHeldOnceWithoutRegardToCase)
{
    // Held by pointer so that the test can destroy it midway; second outlives it and then takes
    // over the freed name.
    auto first = std::make_unique<NamedTexTarget>();
    NamedTexTarget second;
    // {target, name, registers}
    struct Case
    {
        NamedTexTarget* target;
        const char* name;
        bool registers;
    };
    // The rows run in order and build on each other: the first claims the name that the third and
    // fourth are refused.
    const Case cases[] = {
        {first.get(), "ntCaseBlind", true},
        {first.get(), "ntCaseBlind", true}, // its own name again
        {&second, "ntCaseBlind", false},    // taken
        {&second, "NTCASEBLIND", false},    // taken, other case
        {&second, "", false},               // empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.target->registerName(c.name), c.registers) << c.name;
    // A refused registration leaves the target without a name, not with a half-taken one.
    EXPECT_FALSE(second.isRegistered());
    EXPECT_TRUE(second.getName().isEmpty());
    EXPECT_EQ(NamedTexTarget::lookup("ntcaseblind"), first.get());
    EXPECT_EQ(NamedTexTarget::lookup("NtCaseBlind"), first.get());
    EXPECT_EQ(NamedTexTarget::lookup(""), nullptr);

    // Under another name it moves: the old name is free.
    EXPECT_TRUE(first->registerName("ntMoved"));
    EXPECT_EQ(NamedTexTarget::lookup("ntCaseBlind"), nullptr);
    EXPECT_EQ(NamedTexTarget::lookup("ntMoved"), first.get());

    // A destroyed producer empties weak references and frees its name.
    WeakRefPtr<NamedTexTarget> weak(first.get());
    first.reset();
    EXPECT_EQ(weak.getPointer(), nullptr);
    EXPECT_EQ(NamedTexTarget::lookup("ntMoved"), nullptr);
    EXPECT_TRUE(second.registerName("ntMoved"));

    second.unregisterName();
    EXPECT_FALSE(second.isRegistered());
    EXPECT_EQ(NamedTexTarget::lookup("ntMoved"), nullptr);
    // Nothing is registered any more, so this second call has only to return without harm.
    second.unregisterName();
}

TEST(NamedTexTargetTest, SlotsViewportSamplerAndTextureSource)
{
    test::GFXRecordingDevice device;
    StrongRef<GFXTextureObject> texture(new test::RecordingTexture());
    StrongRef<GFXTextureObject> other(new test::RecordingTexture());
    NamedTexTarget target;
    EXPECT_EQ(target.getViewport(), RectI(0, 0, 1, 1));
    EXPECT_TRUE(target.getSamplerState() == GFXSamplerStateSpec());
    EXPECT_EQ(target.getSamplerState().addressModeU, GFXAddressWrap);
    EXPECT_EQ(target.getSamplerState().textureColorOp, GFXTOPDisable);
    EXPECT_EQ(target.getConditioner(), nullptr);

    target.setTexture(0, texture);
    // The write to slot 4 is expected to be dropped: reading that slot below gives null, while
    // slot 0 keeps its texture.
    target.setTexture(4, texture);
    target.setViewport(RectI(0, 0, 256, 256));
    EXPECT_EQ(target.getTexture(), texture.getPointer());
    EXPECT_EQ(target.getTexture(4), nullptr);
    EXPECT_EQ(target.getViewport(), RectI(0, 0, 256, 256));

    // A bound source answers for every slot; the stored ones are not read.
    std::uint32_t asked = 99;
    // The source is bound through this lambda's address, so the lambda stays in scope until an
    // empty source replaces it. asked starts at 99, an index no call here uses, so the final 7
    // must have come through the source.
    auto source = [&](std::uint32_t index) -> GFXTextureObject*
    {
        asked = index;
        return other.getPointer();
    };
    target.setTextureSource(NamedTexTarget::TextureSource::fromCallable(&source));
    EXPECT_EQ(target.getTexture(0), other.getPointer());
    EXPECT_EQ(target.getTexture(7), other.getPointer());
    EXPECT_EQ(asked, 7u);
    // An empty source brings the stored slots back: the texture set in slot 0 was kept all along.
    target.setTextureSource(NamedTexTarget::TextureSource());
    EXPECT_EQ(target.getTexture(), texture.getPointer());
    target.releaseTextures();
    EXPECT_EQ(target.getTexture(), nullptr);
}

TEST(NamedTexTargetTest, ConditionerMethodsBecomeMacros)
{
    // {condition name, uncondition name, expected macro text}
    struct Case
    {
        const char* condition;
        const char* uncondition;
        const char* macros;
    };
    const Case cases[] = {
        {"autogenCondition_1", "autogenUncondition_1",
         "prepassCondition=autogenCondition_1;prepassUncondition=autogenUncondition_1;"},
        {"autogenCondition_1", "", "prepassCondition=autogenCondition_1;"},
        {"", "autogenUncondition_1", "prepassUncondition=autogenUncondition_1;"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        // Each round registers the same name, which works only because the previous round's target
        // was destroyed at the end of the loop body.
        NamedTexTarget target;
        ASSERT_TRUE(target.registerName("PrePass"));
        NamedConditioner conditioner(c.condition, c.uncondition);
        target.setConditioner(&conditioner);
        Vector<ShaderMacro> macros;
        target.getShaderMacros(macros);
        // The registered name is lowered and gets a suffix, so "PrePass" yields prepassCondition
        // and prepassUncondition. An empty method name adds no macro, as in the second row, where
        // only the condition remains.
        EXPECT_EQ(std::string(ShaderMacro::stringize(macros).c_str()), c.macros);
    }

    // Without a conditioner nothing is added.
    NamedTexTarget plain;
    Vector<ShaderMacro> macros;
    plain.getShaderMacros(macros);
    EXPECT_TRUE(macros.empty());
}
