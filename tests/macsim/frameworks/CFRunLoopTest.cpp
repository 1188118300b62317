// macsim's main run loop: version-0 sources signalled and performed once,
// in the order things became pending, invalidation and removal dropping a
// pending perform, and the loop's retain of the sources it holds.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <macsim/appkit.h>
#include <macsim/macsim.h>
#include <macsim/reconfigure.h>
#include <macsim/testing.h>

#include <string>
#include <vector>

namespace {

using RunLoop = macsim::testing::WorldTest;

// Exercises the simulated main run loop through CoreFoundation calls. Sources made by makeSource
// carry a pointer to a Log, and their callbacks append to it, so the events show what ran and in
// what order. Nothing runs on signalling: callbacks wait until a test runs the loop, whose result
// is the number of items handled. A Log must outlive the sources that point to it.
struct Log {
    std::vector<std::string> events;
};

// Records whether it was called from the loop, so a perform made directly by the signal call would
// show as "A off loop".
void performA(void* info)
{
    static_cast<Log*>(info)->events.push_back(macsim::onMainLoop() ? "A on loop" : "A off loop");
}

void performB(void* info)
{
    static_cast<Log*>(info)->events.push_back("B");
}

// The zeroed context leaves the version at 0 and the optional callbacks null, so info is neither
// retained nor released. The caller owns the returned source and must release it.
CFRunLoopSourceRef makeSource(Log* log, void (*perform)(void*))
{
    CFRunLoopSourceContext context = {};
    context.info = log;
    context.perform = perform;
    return CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
}

TEST_F(RunLoop, ASignalledSourceIsPerformedOnceWhenTheLoopRuns)
{
    Log log;
    CFRunLoopSourceRef a = makeSource(&log, performA);
    ASSERT_NE(a, nullptr);
    CFRunLoopAddSource(CFRunLoopGetMain(), a, kCFRunLoopCommonModes);
    CFRunLoopSourceSignal(a);
    // The second signal comes while the first is still pending, so the two merge into one perform.
    CFRunLoopSourceSignal(a);
    CFRunLoopWakeUp(CFRunLoopGetMain());
    // Neither signalling nor waking the loop performs the source by itself.
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(macsim::runMainLoop(), 1u);
    EXPECT_EQ(log.events, (std::vector<std::string>{"A on loop"}));
    // Performing the source cleared its signal, so a second run finds nothing.
    EXPECT_EQ(macsim::runMainLoop(), 0u);
    CFRunLoopSourceInvalidate(a);
    CFRelease(a);
}

TEST_F(RunLoop, SourcesAndNoticesComeInTheOrderTheyBecamePending)
{
    Log log;
    CFRunLoopSourceRef a = makeSource(&log, performA);
    CFRunLoopSourceRef b = makeSource(&log, performB);
    CFRunLoopAddSource(CFRunLoopGetMain(), a, kCFRunLoopDefaultMode);
    CFRunLoopAddSource(CFRunLoopGetMain(), b, kCFRunLoopDefaultMode);
    // Captures nothing, so it converts to a plain function pointer; the log arrives through
    // context. The same pair of function and context is passed again to remove the observer.
    auto observer = [](void* context) { static_cast<Log*>(context)->events.push_back("notice"); };
    MacsimNSNotificationCenterAddScreenParametersObserver(observer, &log);
    // The order of signalling, B then the notice then A, differs from the order of adding, A then
    // B, so the expected events tell the two apart.
    CFRunLoopSourceSignal(b);
    macsim::postScreenParametersChanged();
    CFRunLoopSourceSignal(a);
    EXPECT_EQ(macsim::pendingMainLoopItems(), 3u);
    EXPECT_EQ(macsim::runMainLoop(), 3u);
    EXPECT_EQ(log.events, (std::vector<std::string>{"B", "notice", "A on loop"}));
    // The observer and both sources point to the local log, so they are detached before it goes
    // out of scope.
    MacsimNSNotificationCenterRemoveScreenParametersObserver(observer, &log);
    CFRunLoopRemoveSource(CFRunLoopGetMain(), a, kCFRunLoopDefaultMode);
    CFRunLoopSourceInvalidate(b);
    CFRelease(a);
    CFRelease(b);
}

TEST_F(RunLoop, InvalidatingOrRemovingDropsAPendingPerform)
{
    Log log;
    CFRunLoopSourceRef a = makeSource(&log, performA);
    CFRunLoopSourceRef b = makeSource(&log, performB);
    CFRunLoopAddSource(CFRunLoopGetMain(), a, kCFRunLoopCommonModes);
    CFRunLoopAddSource(CFRunLoopGetMain(), b, kCFRunLoopCommonModes);
    CFRunLoopSourceSignal(a);
    CFRunLoopSourceSignal(b);
    // Two ways to drop a pending perform: invalidation is final and makes the source invalid,
    // while removal leaves b valid, just in no loop.
    CFRunLoopSourceInvalidate(a);
    CFRunLoopRemoveSource(CFRunLoopGetMain(), b, kCFRunLoopCommonModes);
    EXPECT_FALSE(CFRunLoopSourceIsValid(a));
    EXPECT_TRUE(CFRunLoopSourceIsValid(b));
    EXPECT_EQ(macsim::runMainLoop(), 0u);
    EXPECT_TRUE(log.events.empty());
    // An invalid source cannot be added again, and a source in no run loop is
    // never performed.
    CFRunLoopAddSource(CFRunLoopGetMain(), a, kCFRunLoopCommonModes);
    // Both are signalled again, a after the refused add and b while outside the loop, and neither
    // signal may become a pending item.
    CFRunLoopSourceSignal(a);
    CFRunLoopSourceSignal(b);
    EXPECT_EQ(macsim::runMainLoop(), 0u);
    CFRelease(a);
    CFRelease(b);
}

// Follows one source's references: creation gives the test one and adding it gives the loop
// another. After the test releases its own, the count stays at 1 until invalidation makes the loop
// let go.
TEST_F(RunLoop, TheLoopHoldsItsSourcesUntilTheyAreInvalidated)
{
    Log log;
    CFRunLoopSourceRef a = makeSource(&log, performA);
    CFRunLoopAddSource(CFRunLoopGetMain(), a, kCFRunLoopCommonModes);
    CFRelease(a); // the loop's retain keeps it
    EXPECT_EQ(macsim::liveCounts().cfObjects, 1);
    CFRunLoopSourceInvalidate(a);
    EXPECT_EQ(macsim::liveCounts().cfObjects, 0);
}

// The callback gives up both references to its own source, the loop's by invalidating and the
// creator's by releasing. The loop must therefore cope with the source's last owners going away
// while its perform is still running.
TEST_F(RunLoop, ASourceMayInvalidateItselfWhilePerformed)
{
    struct Self {
        CFRunLoopSourceRef source = nullptr;
        int performed = 0;
    } self;
    // The source is not created yet, so info points to self, whose source field is filled in
    // before the loop runs.
    CFRunLoopSourceContext context = {};
    context.info = &self;
    context.perform = [](void* info) {
        Self& s = *static_cast<Self*>(info);
        ++s.performed;
        CFRunLoopSourceInvalidate(s.source);
        CFRelease(s.source);
    };
    self.source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    CFRunLoopAddSource(CFRunLoopGetMain(), self.source, kCFRunLoopCommonModes);
    CFRunLoopSourceSignal(self.source);
    EXPECT_EQ(macsim::runMainLoop(), 1u);
    // There is no release after this, since the callback has already done it.
    EXPECT_EQ(self.performed, 1);
}

TEST_F(RunLoop, RunInModeHandlesWhatIsPendingWithoutWaiting)
{
    // With no source in the loop, the result is finished, whatever the 10-second limit.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true), kCFRunLoopRunFinished);
    Log log;
    CFRunLoopSourceRef a = makeSource(&log, performA);
    CFRunLoopAddSource(CFRunLoopGetMain(), a, kCFRunLoopCommonModes);
    // A source is now present but not signalled, which changes the result to timed out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true), kCFRunLoopRunTimedOut);
    CFRunLoopSourceSignal(a);
    // The last argument, true, asks to return once a source has been handled.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(log.events.size(), 1u);
    CFRunLoopSourceInvalidate(a);
    CFRelease(a);
}

// Both a version other than 0 and a null context must give a null source, so there is nothing to
// release here.
TEST_F(RunLoop, OnlyVersionZeroContextsMakeASource)
{
    CFRunLoopSourceContext context = {};
    context.version = 1;
    EXPECT_EQ(CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context), nullptr);
    EXPECT_EQ(CFRunLoopSourceCreate(kCFAllocatorDefault, 0, nullptr), nullptr);
}

} // namespace
