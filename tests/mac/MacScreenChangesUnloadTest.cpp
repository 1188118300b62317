// Unloading the library ends its display reconfiguration registration: a
// registration left pointing into an unloaded library would crash the host
// at the next reconfiguration. The test links the static twin, so the shared
// library it opens is loaded, and unloaded, by it alone.
#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <macsim/reconfigure.h>
#include <macsim/testing.h>

#include <dlfcn.h>

#include <string>

#include "libkarvo2.h"

namespace {

void ignoreChanges(const KaScreenChange*, uint32_t, void*) {}

using AddFunction = uint32_t (*)(KaScreenChangeCallback, void*);

class ScreenChangesUnload : public macsim::testing::WorldTest {};

TEST_F(ScreenChangesUnload, UnloadingTheLibraryEndsItsRegistration)
{
    macsim::addDisplay(1).main();
    macsim::addScreen(1);
    const std::string path = std::string(KA_BINARY_DIR) + "/libs/libkarvo2.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto add = reinterpret_cast<AddFunction>(dlsym(library, "KaAddScreenChangeCallback"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add(ignoreChanges, nullptr), 0u);
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 1u);
    EXPECT_EQ(macsim::liveCounts().screenParametersObservers, 1);

    ASSERT_EQ(dlclose(library), 0);
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 0u);
    EXPECT_EQ(macsim::liveCounts().screenParametersObservers, 0);
    // A reconfiguration now calls nothing in the unloaded library.
    macsim::reconfigure([](macsim::World& w) {
        macsim::addDisplay(2, 1920, 0);
        (void)w;
    });
    EXPECT_EQ(macsim::runMainLoop(), 0u);
}

} // namespace
