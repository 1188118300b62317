// CaptureRegistryTest.cpp - the registry entries a capture holds: each entry
// once however many walks meet it, every reference given back, and one order
// that keeps the order of every class's walk.
#include "capture/CaptureRegistry.h"

#include <macsim/testing.h>

#include <IOKit/IOKitLib.h>

#include <vector>

namespace {

using Order = std::vector<size_t>;

class CaptureRegistry : public macsim::testing::WorldTest {};

TEST_F(CaptureRegistry, MergedOrderKeepsEveryWalksOrder)
{
    struct Case {
        const char* what;
        size_t count;
        std::vector<Order> walks;
        Order order;
    };
    const Case cases[] = {
        {"no entries", 0, {}, {}},
        {"one walk", 3, {{0, 1, 2}}, {0, 1, 2}},
        {"entries no walk met keep the order they were seen in", 3, {{0, 1}}, {0, 1, 2}},
        {"a walk puts a later entry first", 3, {{2, 0}}, {1, 2, 0}},
        {"two walks that share their last entry", 3, {{0, 2}, {1, 2}}, {0, 1, 2}},
        {"an entry two walks lead to comes after both", 3, {{2, 1}, {0, 1}}, {0, 2, 1}},
        {"an entry seen first that another walk puts later", 2, {{0}, {1, 0}}, {1, 0}},
        {"walks of separate entries", 4, {{3, 1}, {0, 2}}, {0, 2, 3, 1}},
        {"walks that disagree keep the order seen", 2, {{0, 1}, {1, 0}}, {0, 1}},
        {"a disagreement after a free entry", 3, {{1, 2}, {2, 1}}, {0, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(karvo2::mergeWalks(c.count, c.walks), c.order) << c.what;
}

TEST_F(CaptureRegistry, ServiceSetHoldsEachEntryOnceAndGivesBackEveryReference)
{
    macsim::addService("IODisplayConnect", "IOService:/a");
    macsim::addService("IODisplayConnect", "IOService:/b");
    karvo2::ServiceSet services;
    for (int walk = 0; walk < 2; ++walk) {
        io_iterator_t iterator = IO_OBJECT_NULL;
        ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault,
                                               IOServiceMatching("IODisplayConnect"), &iterator),
                  KERN_SUCCESS);
        Order indices;
        while (io_object_t service = IOIteratorNext(iterator))
            indices.push_back(services.add(service));
        IOObjectRelease(iterator);
        EXPECT_EQ(indices, (Order{0, 1})) << "walk " << walk;
    }
    EXPECT_EQ(services.size(), 2u);
    EXPECT_TRUE(IOObjectIsEqualTo(services[0], services[0]));
    EXPECT_FALSE(IOObjectIsEqualTo(services[0], services[1]));
    // The set's end gives back the references it kept; the fixture checks none is left.
}

} // namespace
