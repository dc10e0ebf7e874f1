// Animation curves: the values a channel target drives, and the value of a
// curve at a time for every interpolation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colladaTestDocument.h"
#include "support/logCapture.h"
#include "ts/collada/colladaUtils.h"

namespace
{
/// A float <source> of count items of stride values.
std::string curveFloatSource(const std::string& id, const std::vector<double>& values, int stride,
                             int count = -1)
{
    // The array's own count is the number of values passed in, while the accessor's count is
    // separate, so a test can make the two disagree.
    std::string text;
    for (double v : values)
        text += std::to_string(v) + " ";
    // An accessor count left at -1 is worked out by integer division: seven values at stride 3
    // would give 2. Passing a count overrides this, as with two values, stride 1 and a count of 3,
    // which claims one item more than the array holds.
    if (count < 0)
        count = int(values.size()) / stride;
    // Each position in an item gets a param named P0, P1 and so on. The reader test picks the
    // third position by the name P2, so these names matter.
    std::string params;
    for (int i = 0; i < stride; ++i)
        params += "<param name=\"P" + std::to_string(i) + "\" type=\"float\"/>";
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
           std::to_string(values.size()) + "\">" + text +
           "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
           std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\">" + params +
           "</accessor></technique_common></source>";
}

// Names are written with spaces between them, so a name must hold no whitespace if the count is to
// match the list.
std::string curveNameSource(const std::string& id, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += n + " ";
    return "<source id=\"" + id + "\"><Name_array id=\"" + id + "-array\" count=\"" +
           std::to_string(names.size()) + "\">" + text +
           "</Name_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
           std::to_string(names.size()) +
           "\" stride=\"1\"><param name=\"INTERPOLATION\" "
           "type=\"name\"/></accessor></technique_common></source>";
}

/// A document of the given sources and a curve reading those of them that exist.
class CurveFixture
{
public:
    // The ids are fixed: in, out, intan, outtan and interp. A source left out of the text leaves
    // its reader without items, because a reader accepts a null element and then has size 0. Tests
    // use this to drop the tangents or the interpolation names.
    explicit CurveFixture(const std::string& sources)
    {
        mRoot = mDocument.open("<library_animations><animation id=\"a\">" + sources +
                               "</animation></library_animations>");
        // A fatal gtest assertion returns from its function and cannot be used in a constructor,
        // so a document that fails to open is recorded as a failure and construction goes on.
        EXPECT_NE(mRoot, nullptr);
        curve.keyTimes.init(mDocument.find<domSource>("in"));
        curve.keyValues.init(mDocument.find<domSource>("out"));
        curve.inTangents.init(mDocument.find<domSource>("intan"));
        curve.outTangents.init(mDocument.find<domSource>("outtan"));
        curve.interpolationNames.init(mDocument.find<domSource>("interp"));
    }

    double at(float time, std::uint32_t element = 0) const
    {
        // The start value is one that no test expects. Had evaluate left its output untouched, the
        // tests that expect 0.0 for a curve without keys would see -12345 and fail.
        double value = -12345.0;
        curve.evaluate(time, element, value);
        return value;
    }

    test::ColladaTestDocument& document() { return mDocument; }
    AnimCurve curve;

private:
    test::ColladaTestDocument mDocument;
    domCOLLADA* mRoot = nullptr;
};

std::string curveKeys(const std::vector<double>& times, const std::vector<double>& values,
                      const std::string& name)
{
    // Each key gets the same interpolation name. An empty name leaves the interp source out, which
    // tests a curve without names.
    std::vector<std::string> names(times.size(), name);
    return curveFloatSource("in", times, 1) + curveFloatSource("out", values, 1) +
           (name.empty() ? std::string() : curveNameSource("interp", names));
}
} // namespace

TEST(AnimCurve, TargetsPickTheirValues)
{
    static const char* const kRotateSuffixes[] = {".X", ".Y", ".Z", ".ANGLE", ""};
    static const char* const kNoSuffixes[] = {""};
    struct TargetCase
    {
        // fullCount is how many values the target element has, and offset and count are the range
        // the target is expected to pick from them.
        const char* target;
        std::int32_t fullCount;
        const char* const* suffixes;
        std::int32_t offset;
        std::int32_t count;
        bool warned;
    };
    // Two indices into 16 values are row and column of a 4 by 4 matrix: (1)(2) gives 1 * 4 + 2 =
    // 6. A suffix gives its position in the list, so .ANGLE is 3. Text that is neither a known
    // suffix nor a number, such as .angle in lower case or (x), selects the whole element without
    // a warning. A numeric index outside the element gives the empty range 0, 0 with a warning;
    // (3) of three values is the first such index, and the last case would overflow 32 bits if
    // multiplied by 4 unchecked.
    const TargetCase cases[] = {
        {"node/matrix(1)(2)", 16, kNoSuffixes, 6, 1, false},
        {"node/matrix(3)(3)", 16, kNoSuffixes, 15, 1, false},
        {"node/array(5)", 8, kNoSuffixes, 5, 1, false},
        {"node/rotateZ.ANGLE", 4, kRotateSuffixes, 3, 1, false},
        {"node/rotateZ.X", 4, kRotateSuffixes, 0, 1, false},
        {"node/translate", 3, kNoSuffixes, 0, 3, false},
        {"node/rotate.angle", 4, kRotateSuffixes, 0, 4, false},
        {"node/matrix(x)", 16, kNoSuffixes, 0, 16, false},
        {"node/matrix(9)(9)", 16, kNoSuffixes, 0, 0, true},
        {"node/array(-1)", 3, kNoSuffixes, 0, 0, true},
        {"node/array(3)", 3, kNoSuffixes, 0, 0, true},
        {"node/array(2147483647)(2147483647)", 16, kNoSuffixes, 0, 0, true},
    };
    for (const TargetCase& c : cases)
    {
        SCOPED_TRACE(c.target);
        test::ColladaTestDocument handler;
        test::LogCapture log;
        AnimCurve curve;
        curve.parseTarget(c.target, c.fullCount, c.suffixes);
        EXPECT_EQ(curve.valueOffset, c.offset);
        EXPECT_EQ(curve.valueCount, c.count);
        // Comparing against the flag checks both directions: a case that resolves must also not
        // log the warning.
        EXPECT_EQ(log.contains(std::string("Warning: Failed to resolve animation target: ") + c.target),
                  c.warned);
    }
}

TEST(AnimCurve, EndsClampForLinearAndBezier)
{
    const std::vector<double> times = {0, 1, 2};
    const std::vector<double> values = {10, 20, 40};
    // Without tangents the BEZIER curve would be evaluated as linear, so the second fixture
    // supplies them to reach the Bezier path.
    CurveFixture linear(curveKeys(times, values, "LINEAR"));
    CurveFixture bezier(curveKeys(times, values, "BEZIER") + curveFloatSource("intan", {0, 0, 0}, 1) +
                        curveFloatSource("outtan", {0, 0, 0}, 1));
    for (CurveFixture* f : {&linear, &bezier})
    {
        EXPECT_DOUBLE_EQ(f->at(-5.0f), 10.0);
        EXPECT_DOUBLE_EQ(f->at(0.0f), 10.0);
        EXPECT_DOUBLE_EQ(f->at(2.0f), 40.0);
        EXPECT_DOUBLE_EQ(f->at(9.0f), 40.0);
    }
    // Halfway through each segment: 10 to 20 gives 15, and 20 to 40 gives 30.
    EXPECT_DOUBLE_EQ(linear.at(0.5f), 15.0);
    EXPECT_DOUBLE_EQ(linear.at(1.5f), 30.0);
}

TEST(AnimCurve, StepHoldsTheKeyOfItsSegment)
{
    CurveFixture step(curveKeys({0, 1, 2}, {10, 20, 40}, "STEP"));
    // A time on a key belongs to the segment that starts there, so 1.0 already gives 20. At and
    // after the last key the segment is still the one from 1 to 2, and its starting key holds 20;
    // the value 40 is not reached.
    EXPECT_DOUBLE_EQ(step.at(0.5f), 10.0);
    EXPECT_DOUBLE_EQ(step.at(1.0f), 20.0);
    EXPECT_DOUBLE_EQ(step.at(2.0f), 20.0) << "the end gives the second-to-last key";
    EXPECT_DOUBLE_EQ(step.at(7.0f), 20.0);
}

TEST(AnimCurve, UnknownNamesAndMissingTangentsAreLinear)
{
    // STEP and BSPLINE are left out because they need no tangents and have shapes of their own.
    // The last three names do need tangents, and these curves have none.
    for (const char* name : {"linear", "WOBBLE", "", "BEZIER", "HERMITE", "CARDINAL"})
    {
        SCOPED_TRACE(name);
        CurveFixture f(curveKeys({0, 2}, {4, 8}, name));
        // The keys are two units apart, so the time has to be divided by the segment's length: 0.5
        // is a quarter of the way, 4 + 0.25 * 4 = 5.
        EXPECT_DOUBLE_EQ(f.at(0.5f), 5.0);
        EXPECT_DOUBLE_EQ(f.at(1.5f), 7.0);
    }
}

TEST(AnimCurve, KeysSharingATimeGiveTheEarlierValue)
{
    // No key lies after time 1, so the last segment is used, from 5 to 9 with a length of zero.
    // Dividing by that length would not give a usable fraction; the segment's starting value is
    // expected instead.
    CurveFixture f(curveKeys({0, 1, 1}, {0, 5, 9}, "LINEAR"));
    EXPECT_DOUBLE_EQ(f.at(1.0f), 5.0);
}

// Keys out of order: a time's segment is the first whose end key lies
// after it, else the last, as a walk from the first key finds it.
TEST(AnimCurve, KeysOutOfOrderFindTheFirstSegmentEndingAfterTheTime)
{
    // At 1.5 the first segment ends at 2, so it is chosen: 10 * 1.5 / 2 = 7.5. At 2.0 that end is
    // no longer after the time, the next segment ends at 1, and the third runs from time 1 to 3
    // with values 20 to 30, giving 25. A binary search relies on sorted keys and could choose
    // another segment here.
    CurveFixture f(curveKeys({0, 2, 1, 3}, {0, 10, 20, 30}, "LINEAR"));
    const struct
    {
        float time;
        double value;
    } cases[] = {{1.5f, 7.5}, {2.0f, 25.0}, {2.5f, 27.5}, {0.5f, 2.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(f.at(c.time), c.value) << c.time;
}

TEST(AnimCurve, BezierTangentsShapeTheSegment)
{
    // 1D tangents on the straight line between (0, 0) and (3, 3).
    CurveFixture straight(curveKeys({0, 3}, {0, 3}, "BEZIER") + curveFloatSource("intan", {1, 1}, 1) +
                          curveFloatSource("outtan", {1, 1}, 1));
    // (time, value) tangents on the same line, the OUTPUT stride differing.
    CurveFixture pairs(curveKeys({0, 3}, {0, 3}, "BEZIER") + curveFloatSource("intan", {2, 2, 2, 2}, 2) +
                       curveFloatSource("outtan", {1, 1, 1, 1}, 2));
    // The cubic is a straight line at even speed when its inner control values are 1 and 2, a
    // third and two thirds of the way from 0 to 3. The pairs state those points outright: (1, 1)
    // leaving the first key and (2, 2) entering the second.
    for (float t : {0.375f, 0.75f, 1.5f, 2.25f, 3.0f})
    {
        SCOPED_TRACE(t);
        EXPECT_NEAR(straight.at(t), t, 1e-9);
        EXPECT_NEAR(pairs.at(t), t, 1e-9);
    }
    // Flat tangents ease in and out: the middle time gives the mean.
    CurveFixture flat(curveKeys({0, 3}, {4, 8}, "BEZIER") + curveFloatSource("intan", {0, 0}, 1) +
                      curveFloatSource("outtan", {0, 0}, 1));
    EXPECT_NEAR(flat.at(1.5f), 6.0, 1e-9);
    // Time 0.375 is an eighth of the segment, where linear gives 4 + 4 / 8 = 4.5. Control values
    // 4, 4, 8, 8 cover only 3/64 - 2/512, about 0.043 of the way, so the result is near 4.17.
    EXPECT_LT(flat.at(0.375f), 4.5) << "slower than linear near the key";
    EXPECT_GT(flat.at(0.375f), 4.0);
}

TEST(AnimCurve, BsplineThroughCollinearKeysIsLinear)
{
    CurveFixture f(curveKeys({0, 1, 2, 3}, {0, 1, 2, 3}, "BSPLINE"));
    EXPECT_NEAR(f.at(1.5f), 1.5, 1e-6);
    // A B-spline segment needs a key on either side of it, which the first and last segments lack.
    // Merely repeating the end key would give 25/48, about 0.52, at time 0.5, so these two checks
    // need the keys extended along their line.
    EXPECT_NEAR(f.at(0.5f), 0.5, 1e-6);
    EXPECT_NEAR(f.at(2.5f), 2.5, 1e-6);
}

TEST(AnimCurve, EvaluationReadsOnlyValuesPresent)
{
    // Three times, two values: the third key does not exist.
    CurveFixture shortOutput(curveFloatSource("in", {0, 1, 2}, 1) + curveFloatSource("out", {10, 20}, 1));
    // Only a key with both a time and a value counts, so the curve ends at time 1 with 20 and
    // later times clamp to that.
    EXPECT_DOUBLE_EQ(shortOutput.at(5.0f), 20.0);
    EXPECT_DOUBLE_EQ(shortOutput.at(0.5f), 15.0);
    EXPECT_DOUBLE_EQ(shortOutput.at(0.5f, 1), 0.0) << "an element past OUTPUT's stride";

    // The accessor claims more items than the array holds: only two keys exist.
    CurveFixture claimed(curveFloatSource("in", {0, 1, 2}, 1) + curveFloatSource("out", {10, 20}, 1, 3));
    // The reader's size is limited by the array as well as by the accessor's count of 3.
    EXPECT_EQ(claimed.curve.keyValues.size(), 2);
    EXPECT_DOUBLE_EQ(claimed.at(2.0f), 20.0);
    EXPECT_DOUBLE_EQ(claimed.at(0.5f), 15.0);

    // No keys, and one key.
    CurveFixture none(curveFloatSource("in", {}, 1) + curveFloatSource("out", {}, 1));
    EXPECT_DOUBLE_EQ(none.at(1.0f), 0.0);
    CurveFixture one(curveFloatSource("in", {3}, 1) + curveFloatSource("out", {7, 8}, 2));
    // One key makes no segment; a time before it still gives that key's values, here the second of
    // its two.
    EXPECT_DOUBLE_EQ(one.at(0.0f, 1), 8.0);
    CurveFixture nothing("");
    EXPECT_DOUBLE_EQ(nothing.at(1.0f), 0.0);
}

TEST(AnimCurve, ShortPairTangentsFallBackToLinear)
{
    // Three values per key, one (time, value) pair per tangent: element 0 has
    // its pair, element 1 has none.
    CurveFixture f(curveFloatSource("in", {0, 2}, 1) + curveFloatSource("out", {0, 0, 0, 2, 2, 2}, 3) +
                   curveNameSource("interp", {"BEZIER", "BEZIER"}) +
                   curveFloatSource("intan", {0, 0, 2, 2}, 2) + curveFloatSource("outtan", {0, 0, 2, 2}, 2));
    // Element 0 has control points (0, 0) and (2, 2), which coincide with its keys. The curve
    // stays on the straight line but its speed varies, so the time must be solved for and the
    // result is compared with a tolerance. Elements 1 and 2 find no pair and take the linear path
    // exactly.
    EXPECT_NEAR(f.at(0.5f, 0), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(f.at(0.5f, 1), 0.5);
    EXPECT_DOUBLE_EQ(f.at(0.5f, 2), 0.5);
}

TEST(ColladaSourceReader, ReadsAreBoundedByTheArray)
{
    CurveFixture f(curveFloatSource("out", {1, 2, 3, 4, 5, 6, 7}, 3, 4) +
                   curveNameSource("interp", {"LINEAR", "STEP"}));
    ColladaSourceReader values;
    ASSERT_TRUE(values.init(f.document().find<domSource>("out")));
    // Items begin at values 0, 3 and 6, so the size is 3, though the last item has only one of its
    // three values.
    EXPECT_EQ(values.size(), 3) << "the array begins three of the four items claimed";
    EXPECT_EQ(values.stride(), 3);
    ASSERT_NE(values.valuesAt(1), nullptr);
    EXPECT_DOUBLE_EQ(values.valuesAt(1)[2], 6.0);
    EXPECT_EQ(values.valuesAt(2), nullptr) << "item 2 runs past the seven values";
    EXPECT_EQ(values.valuesAt(3), nullptr);
    EXPECT_EQ(values.valuesAt(-1), nullptr);
    EXPECT_FLOAT_EQ(values.floatAt(0), 1.0f);
    // A read past the last item gives zero, and text asked of a float array gives an empty string,
    // so callers get a value without checking the index first.
    EXPECT_FLOAT_EQ(values.floatAt(3), 0.0f);
    EXPECT_STREQ(values.stringAt(0), "");

    static const char* const kNames[] = {"P2", "MISSING", ""};
    // Initialising the same reader again replaces its choice of parameter. P2 sits at position 2,
    // so item 1 reads value 1 * 3 + 2 = 5, which is 6.
    ASSERT_TRUE(values.init(f.document().find<domSource>("out"), kNames));
    EXPECT_FLOAT_EQ(values.floatAt(1), 6.0f) << "the wanted parameter's position";

    ColladaSourceReader names;
    ASSERT_TRUE(names.init(f.document().find<domSource>("interp")));
    EXPECT_STREQ(names.stringAt(1), "STEP");
    EXPECT_STREQ(names.stringAt(2), "");
    EXPECT_EQ(names.valuesAt(0), nullptr);

    ColladaSourceReader unbound;
    // A null source counts as success and gives an empty reader; an optional input can therefore
    // be initialised without a check.
    EXPECT_TRUE(unbound.init(nullptr));
    EXPECT_EQ(unbound.size(), 0);
    EXPECT_EQ(unbound.stride(), 0);
    EXPECT_EQ(unbound.valuesAt(0), nullptr);
    EXPECT_STREQ(unbound.stringAt(0), "");
}
