#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/util/lastTypeCast.h"

namespace
{
struct Base
{
    virtual ~Base() = default;
    int base = 1;
};
struct Other
{
    virtual ~Other() = default;
    int other = 2;
};
// Other lies past Base in a Both: a cast to it moves the pointer.
struct Both : Base, Other
{
    int both = 3;
};
struct Plain : Base
{
};
struct Deeper : Both
{
    int deeper = 4;
};
} // namespace

// Objects of several classes asked in every order get what dynamic_cast
// gives, the pointer moved where the class lies further in.
TEST(LastTypeCast, AnswersAsDynamicCastForEveryOrderOfTypes)
{
    Both both;
    Plain plain;
    Deeper deeper;
    Base base;
    std::vector<Base*> objects = {&both,   &both, &plain, &both,  &deeper,
                                  &deeper, &base, &plain, &plain, &both};
    for (std::size_t round = 0; round < 3; ++round)
    {
        for (Base* object : objects)
        {
            EXPECT_EQ(lastTypeCast<Other>(object), dynamic_cast<Other*>(object));
            EXPECT_EQ(lastTypeCast<Both>(object), dynamic_cast<Both*>(object));
            EXPECT_EQ(lastTypeCast<Plain>(object), dynamic_cast<Plain*>(object));
        }
        std::reverse(objects.begin(), objects.end());
    }
    Other* other = lastTypeCast<Other>(static_cast<Base*>(&deeper));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->other, 2);
    EXPECT_EQ(lastTypeCast<Deeper>(other), &deeper) << "back from the second base";
    EXPECT_EQ(lastTypeCast<Other>(static_cast<Base*>(nullptr)), nullptr);
}
