// Allocation-failure sweep of the tool's save (karvo2 import/screens --save):
// the temporary file, the world written into it, the rename. With any one
// allocation failing, the save answers false with a reason and leaves the old
// file as it was and no temporary file; it never throws. (The world writer's
// own allocations lie in macsim and are not counted here; the address-space
// sweep of tools/cli reaches them.)
#include "FailingNew.h"
#include "TestFiles.h"
#include "session/AtomicFile.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AllocSave : public macsim::testing::WorldTest {};

TEST_F(AllocSave, WorldSaveThroughATemporaryFile)
{
    char pattern[] = "/tmp/karvo2-alloc-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string target = folder + "/world.plist";
    macsim::addIntelMonitor(1, macsim::makeEdid("DEL", 0x4001, 1), 0x10AC, 0x4001, 1);
    const std::string expected = macsim::worldToXml();
    ASSERT_FALSE(expected.empty());

    const auto save = [&](std::string* error) {
        return karvo2::writeFileAtomically(
            target,
            [](const std::string& temp, std::string* reason) {
                return macsim::saveWorldFile(temp, reason);
            },
            error);
    };
    long points = 0;
    for (long k = 1;; ++k) {
        {
            std::ofstream(target) << "the old file\n";
        }
        bool saved = false, threw = false, fired = false;
        std::string error;
        {
            alloc_failure::Armed armed(k);
            try {
                saved = save(&error);
            } catch (...) {
                threw = true;
            }
            fired = alloc_failure::fired();
        }
        SCOPED_TRACE("allocation " + std::to_string(k) + ": " + error);
        EXPECT_FALSE(threw);
        EXPECT_EQ(ka_test::namesInFolder(folder), std::vector<std::string>{"world.plist"});
        if (!fired) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(readAll(target), expected);
            break;
        }
        ++points;
        if (saved) {
            EXPECT_EQ(readAll(target), expected); // written whole despite the failure
        } else {
            EXPECT_EQ(readAll(target), "the old file\n");
            EXPECT_FALSE(error.empty());
        }
        if (HasFailure())
            break;
    }
    std::printf("world save: %ld allocation-failure points\n", points);
    EXPECT_GT(points, 0);
    std::remove(target.c_str());
    rmdir(folder.c_str());
}

} // namespace
