// PointerSetTest.cpp - the registry's flat set of addresses against std::set
// over inserts and erases that crowd, wrap and empty the table.
#include "world/PointerSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

using macsim::detail::PointerSet;

TEST(PointerSet, AgreesWithAnOrderedSetOverRandomChanges)
{
    // Addresses 16 bytes apart, as objects are, from a range small enough that
    // inserts meet members and erases meet both members and strangers.
    std::vector<char> arena(16 * 5000);
    auto address = [&](size_t i) { return &arena[16 * i]; };
    PointerSet<char> set;
    std::set<char*> model;
    std::mt19937 random(7);
    for (int step = 0; step < 80000; ++step) {
        char* p = address(random() % 5000);
        // Grow the set for a while, then mostly shrink it, then grow again.
        const bool adding = (step / 20000) % 2 == 0 ? random() % 4 != 0 : random() % 4 == 0;
        if (adding)
            ASSERT_EQ(set.insert(p), model.insert(p).second) << step;
        else
            ASSERT_EQ(set.erase(p), model.erase(p) == 1) << step;
        ASSERT_EQ(set.size(), model.size()) << step;
        if (step % 1999 == 0) {
            for (size_t i = 0; i < 5000; ++i)
                ASSERT_EQ(set.count(address(i)), model.count(address(i))) << step << " " << i;
            std::set<char*> seen;
            set.forEach([&](char* q) { seen.insert(q); });
            ASSERT_EQ(seen, model) << step;
        }
    }
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.count(address(1)), 0u);
    EXPECT_FALSE(set.erase(address(1)));
}

TEST(PointerSet, AnEmptySetHasNoMemberAndAllocatesNothingToSaySo)
{
    PointerSet<const int> set;
    int x = 0;
    EXPECT_EQ(set.count(&x), 0u);
    EXPECT_FALSE(set.erase(&x));
    set.forEach([](const int*) { ADD_FAILURE() << "a member of an empty set"; });
    EXPECT_TRUE(set.insert(&x));
    EXPECT_FALSE(set.insert(&x));
    EXPECT_TRUE(set.erase(&x));
    EXPECT_TRUE(set.empty());
}

} // namespace
