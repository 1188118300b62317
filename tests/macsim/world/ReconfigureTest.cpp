// Scripted reconfigurations: the calls a Mac makes ("begin" for every display
// online before, then the flags of each added, removed and still-online
// display), the quirks, AppKit's notice queued after them, script steps the
// world cannot take, and the registrations in the accounting.
#include <gtest/gtest.h>

#include <CoreGraphics/CoreGraphics.h>
#include <macsim/appkit.h>
#include <macsim/macsim.h>
#include <macsim/reconfigure.h>
#include <macsim/testing.h>

#include <string>
#include <utility>
#include <vector>

#include "ScriptSteps.h"

namespace {

using ka_test::scriptStep;

using Calls = std::vector<std::pair<uint32_t, uint32_t>>;

// The user info must point to a Calls object that is still alive, because every call is appended
// to it in order of arrival.
void recordCall(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags, void* userInfo)
{
    static_cast<Calls*>(userInfo)->emplace_back(display, flags);
}

// Two 1920x1080 displays side by side, each with a screen, and one registered callback that
// records into calls. The tests compare that record with the expected sequence.
class Reconfigure : public macsim::testing::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        macsim::addDisplay(1, 0, 0, 1920, 1080).main();
        macsim::addDisplay(2, 1920, 0, 1920, 1080);
        macsim::addScreen(1);
        macsim::addScreen(2);
        // A registration is identified by the function together with its user info, so removing it
        // takes the same pair again.
        ASSERT_EQ(CGDisplayRegisterReconfigurationCallback(recordCall, &calls), kCGErrorSuccess);
    }
    void TearDown() override
    {
        // Expects the fixture's registration to be in place still. A test that calls macsim::reset
        // has to register the pair again before it ends.
        EXPECT_EQ(CGDisplayRemoveReconfigurationCallback(recordCall, &calls), kCGErrorSuccess);
        WorldTest::TearDown();
    }
    // Lives in the fixture, so it outlasts the registration that TearDown removes.
    Calls calls;
};

const uint32_t kBegin = kCGDisplayBeginConfigurationFlag;
const uint32_t kShape = kCGDisplayDesktopShapeChangedFlag;

TEST_F(Reconfigure, BeginsThenOneCallPerDisplay)
{
    struct Case {
        const char* name;
        macsim::ScriptStep step;
        Calls after; // the calls after the two "begins"
    };
    macsim::ScriptStep plug = scriptStep(macsim::ScriptStep::Op::Plug, 3);
    plug.display = macsim::Display{};
    // 3840 is 1920 + 1920, which puts the new display directly to the right of the second one.
    plug.display->bounds(3840, 0, 1280, 1024);
    macsim::ScriptStep move = scriptStep(macsim::ScriptStep::Op::Move, 2);
    move.x = 1920;
    move.y = 56;
    // Keeps the size of 1920x1080 and changes only the refresh rate. The desktop's shape therefore
    // stays the same, and display 2 is reported with no flags at all.
    macsim::ScriptStep mode = scriptStep(macsim::ScriptStep::Op::SetMode, 1);
    mode.mode.width = 1920;
    mode.mode.height = 1080;
    mode.mode.refreshRate = 120;
    macsim::ScriptStep mirror = scriptStep(macsim::ScriptStep::Op::Mirror, 2);
    mirror.of = 1;
    // In the "main" row both displays count as moved. The main display sits at the origin, so
    // making display 2 main shifts the whole arrangement.
    const Case cases[] = {
        {"plug", plug, {{1, kShape}, {2, kShape}, {3, kShape | kCGDisplayAddFlag}}},
        {"unplug",
         scriptStep(macsim::ScriptStep::Op::Unplug, 2),
         {{1, kShape}, {2, kShape | kCGDisplayRemoveFlag}}},
        {"move", move, {{1, kShape}, {2, kShape | kCGDisplayMovedFlag}}},
        {"mode", mode, {{1, kCGDisplaySetModeFlag}, {2, 0}}},
        {"mirror",
         mirror,
         {{1, kShape | kCGDisplayMirrorFlag}, {2, kShape | kCGDisplayMirrorFlag}}},
        {"main",
         scriptStep(macsim::ScriptStep::Op::SetMain, 2),
         {{1, kShape | kCGDisplayMovedFlag | kCGDisplaySetMainFlag},
          {2, kShape | kCGDisplayMovedFlag | kCGDisplaySetMainFlag}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        std::string error;
        // A full copy, put back at the end of the loop, so that each case starts from the same two
        // displays.
        const macsim::World saved = macsim::world();
        ASSERT_TRUE(macsim::playStep(c.step, &error)) << error;
        // Plugging in display 3 gives five calls in all: two begins, then one for each of the
        // three displays. Display 3 has no begin, as it was not online before.
        Calls expected = {{1, kBegin}, {2, kBegin}};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(calls, expected);
        macsim::world() = saved;
    }
}

TEST_F(Reconfigure, QuirksChangeWhatIsReported)
{
    macsim::Quirks both;
    both.addAndRemove = true;
    // Removing the last display would normally report only the remove flag for display 2. This
    // quirk adds the add flag to the same call.
    macsim::reconfigure([](macsim::World& w) { w.displays.pop_back(); }, both);
    EXPECT_EQ(calls.back(), std::make_pair(2u, kShape | kCGDisplayAddFlag | kCGDisplayRemoveFlag));

    calls.clear();
    macsim::Quirks replug;
    // Nothing in the world changes, yet display 1 is reported as removed and added in one call.
    // Display 2 gets no call, not even a begin.
    replug.replugged = {1};
    macsim::reconfigure([](macsim::World&) {}, replug);
    EXPECT_EQ(calls, (Calls{{1, kBegin}, {1, kCGDisplayAddFlag | kCGDisplayRemoveFlag}}));

    calls.clear();
    macsim::Quirks asleep;
    // The displays vanish from the world without a callback or anything queued on the main loop.
    asleep.asleep = true;
    macsim::reconfigure([](macsim::World& w) { w.displays.clear(); }, asleep);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(macsim::world().displays.empty());
    EXPECT_EQ(macsim::pendingMainLoopItems(), 0u);
}

TEST_F(Reconfigure, AppKitsNoticeNeedsAnApplicationAndComesAfterTheCalls)
{
    int notices = 0;
    // Captures nothing, so it converts to a plain function pointer; the counter reaches it through
    // the context argument.
    auto observer = [](void* context) { ++*static_cast<int*>(context); };
    MacsimNSNotificationCenterAddScreenParametersObserver(observer, &notices);
    macsim::reconfigure([](macsim::World& w) { w.displays[1].x = 2000; });
    EXPECT_EQ(macsim::pendingMainLoopItems(), 0u); // no NSApplication, no notice
    macsim::world().hasApplication = true;
    macsim::Quirks twice;
    twice.duplicateNotice = true;
    macsim::reconfigure([](macsim::World& w) { w.displays[1].x = 1920; }, twice);
    // The notices are only queued at this point. They reach the observer when runMainLoop runs the
    // queue, and its result is the number of items run.
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(macsim::runMainLoop(), 2u);
    EXPECT_EQ(notices, 2);
    // Queues one notice even though the function changes nothing, which takes the total from 2 to
    // 3.
    macsim::changeScreenParameters([](macsim::World&) {});
    EXPECT_EQ(macsim::runMainLoop(), 1u);
    EXPECT_EQ(notices, 3);
    // The counter is a local variable, so the observer has to be removed before the test returns.
    MacsimNSNotificationCenterRemoveScreenParametersObserver(observer, &notices);
}

// With AppKit late, the callbacks still see AppKit's old screens; the new
// list comes, on the main run loop, just before the notice.
TEST_F(Reconfigure, AStaleAppKitChangesItsListJustBeforeTheNotice)
{
    macsim::world().hasApplication = true;
    size_t screensAtNotice = 0;
    // Stores how many screens the world has at the moment the notice arrives, which is how the
    // test can tell the order of the two queued items.
    auto observer = [](void* context) {
        *static_cast<size_t*>(context) = macsim::world().screens.size();
    };
    MacsimNSNotificationCenterAddScreenParametersObserver(observer, &screensAtNotice);
    macsim::Quirks stale;
    stale.staleAppKit = true;
    std::string error;
    macsim::ScriptStep unplug;
    unplug.op = macsim::ScriptStep::Op::Unplug;
    unplug.id = 2;
    unplug.quirks = stale;
    ASSERT_TRUE(macsim::playStep(unplug, &error)) << error;
    EXPECT_EQ(macsim::world().displays.size(), 1u);
    // The display is already gone, but its screen stays until the main loop runs.
    EXPECT_EQ(macsim::world().screens.size(), 2u);
    EXPECT_EQ(macsim::runMainLoop(), 2u);
    // One screen means that the list was updated by the first queued item, before the notice ran
    // as the second.
    EXPECT_EQ(screensAtNotice, 1u);
    MacsimNSNotificationCenterRemoveScreenParametersObserver(observer, &screensAtNotice);
}

TEST_F(Reconfigure, StepsTheWorldCannotTakeChangeNothing)
{
    macsim::ScriptStep plugExisting = scriptStep(macsim::ScriptStep::Op::Plug, 2);
    plugExisting.display = macsim::Display{};
    macsim::ScriptStep mirrorSelf = scriptStep(macsim::ScriptStep::Op::Mirror, 2);
    mirrorSelf.of = 2;
    const std::pair<macsim::ScriptStep, const char*> cases[] = {
        {scriptStep(macsim::ScriptStep::Op::Unplug, 9), "no online display 9"},
        {scriptStep(macsim::ScriptStep::Op::Plug, 3), "Plug names no display"},
        {plugExisting, "Plug of display 2, which is online already"},
        {mirrorSelf, "Mirror of display 2 onto display 2, which is not another online display"},
        {scriptStep(macsim::ScriptStep::Op::Unmirror, 2),
         "Unmirror of display 2, which mirrors nothing"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(macsim::playStep(c.first, &error));
        // The whole message is compared here, so any change of wording in a refusal has to be made
        // in this table too.
        EXPECT_EQ(error, c.second);
    }
    // Not even a begin was sent, so a step must be checked before the first callback goes out.
    EXPECT_EQ(calls, Calls{});
    EXPECT_EQ(macsim::world().displays.size(), 2u);
}

TEST_F(Reconfigure, ACallbackLeftRegisteredIsALeak)
{
    // Only its address matters, as a second user info that makes a separate registration. No
    // reconfiguration may run while it is registered, because recordCall would treat this int as a
    // Calls object.
    int other = 0;
    ASSERT_EQ(CGDisplayRegisterReconfigurationCallback(recordCall, &other), kCGErrorSuccess);
    // The fixture's registration and this one make two. The displays and screens are not counted,
    // so totalLive is 2 as well.
    EXPECT_EQ(macsim::liveCounts().reconfigurationCallbacks, 2);
    EXPECT_EQ(macsim::totalLive(), 2);
    bool named = false;
    for (const std::string& line : macsim::accountingReport())
        named = named || line == "2 display reconfiguration callback(s) still registered";
    EXPECT_TRUE(named);
    EXPECT_EQ(CGDisplayRemoveReconfigurationCallback(recordCall, &other), kCGErrorSuccess);
    // The pair is already gone, so the second removal is refused and counted as an over-release.
    EXPECT_EQ(CGDisplayRemoveReconfigurationCallback(recordCall, &other), kCGErrorIllegalArgument);
    EXPECT_EQ(macsim::liveCounts().overReleases, 1);
    macsim::reset(); // forget the over-release; the fixture removes its own pair
    // The reset also dropped the fixture's registration. It is put back here so that the removal
    // in TearDown succeeds.
    ASSERT_EQ(CGDisplayRegisterReconfigurationCallback(recordCall, &calls), kCGErrorSuccess);
}

} // namespace
