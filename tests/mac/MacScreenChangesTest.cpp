// Display change notification over scripted reconfigurations: for each kind
// of change, with and without an NSApplication, exactly the batches
// delivered, only from the main run loop, with every handle still valid
// inside the callback; re-enumerating, adding and removing from inside it;
// the system registration's life; and KaHaveScreensChanged.
#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <macsim/reconfigure.h>
#include <macsim/testing.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ScriptSteps.h"
#include "libkarvo2.h"

namespace {

using ka_test::scriptStep;

using Batch = std::vector<std::pair<uint32_t, uint32_t>>;

// Joins the names of the set bits in table order, so MOV | P reads "MOVED|PARAMETERS". A value
// with no bit from the table, zero included, reads "0".
std::string flagNames(uint32_t flags)
{
    static const std::pair<uint32_t, const char*> names[] = {
        {KA_SCREEN_ADDED, "ADDED"},
        {KA_SCREEN_REMOVED, "REMOVED"},
        {KA_SCREEN_MOVED, "MOVED"},
        {KA_SCREEN_MODE_CHANGED, "MODE"},
        {KA_SCREEN_MAIN_CHANGED, "MAIN"},
        {KA_SCREEN_MIRROR_CHANGED, "MIRROR"},
        {KA_SCREEN_PARAMETERS_CHANGED, "PARAMETERS"}};
    std::string text;
    for (const auto& name : names)
        if ((flags & name.first) != 0)
            text += (text.empty() ? "" : "|") + std::string(name.second);
    return text.empty() ? "0" : text;
}

// Prints batches for the failure message: {{{3, A}, {0, MOV}}} becomes "[ 3:ADDED 0:MOVED ]".
// Further batches follow in delivery order with no separator.
std::string describe(const std::vector<Batch>& batches)
{
    std::ostringstream out;
    for (const Batch& batch : batches) {
        out << "[";
        for (const auto& change : batch)
            out << " " << change.first << ":" << flagNames(change.second);
        out << " ]";
    }
    // No batch at all gives "(none)", which keeps it apart from a delivered batch without entries,
    // shown as "[ ]".
    return batches.empty() ? "(none)" : out.str();
}

// What one registration saw.
struct Recorder {
    // One entry per call, in order. The tests compare with ==, so the order of the batches and of
    // the entries inside each one counts.
    std::vector<Batch> batches;
    bool offMainLoop = false;           // a call outside the main run loop
    bool handlesChanged = false;        // a handle from before read differently inside
    std::vector<KaScreen*> handles;     // the list before the change
    std::vector<uint32_t> handleIds;    // and what each handle said then
    std::function<void(Recorder&)> act; // run inside each call, after recording

    // Call it after KaFindScreens, since it copies the list as it stands. handles and handleIds
    // share an index. A test that skips this leaves both empty, and the handle check in record
    // then has nothing to compare.
    void rememberHandles()
    {
        handles.clear();
        handleIds.clear();
        for (uint32_t i = 0; i < KaGetScreenCount(); ++i) {
            handles.push_back(KaGetScreenAtIndex(i));
            handleIds.push_back(KaGetMacScreenDisplayId(handles.back()));
        }
    }
};

// The callback the tests register. userData must be a Recorder that lives until its token is
// removed. Findings go into fields instead of being asserted here, so the test checks them once
// the run loop has returned.
void record(const KaScreenChange* changes, uint32_t count, void* userData)
{
    Recorder& r = *static_cast<Recorder*>(userData);
    if (!macsim::onMainLoop())
        r.offMainLoop = true;
    // The entries are copied, so nothing here needs the changes array after the callback returns.
    Batch batch;
    for (uint32_t i = 0; i < count; ++i)
        batch.emplace_back(changes[i].displayId, changes[i].flags);
    r.batches.push_back(batch);
    // Under AddressSanitizer a destroyed handle would be caught here.
    for (size_t i = 0; i < r.handles.size(); ++i)
        if (KaGetMacScreenDisplayId(r.handles[i]) != r.handleIds[i])
            r.handlesChanged = true;
    // Runs last: act may re-enumerate or remove callbacks, and the batch and the handle check
    // above must be finished before that.
    if (r.act)
        r.act(r);
}

// Display 1 (main) at the origin, display 2 to its right; AppKit shows both.
void twoDisplays(bool application)
{
    macsim::World& w = macsim::world();
    macsim::addDisplay(1, 0, 0, 1920, 1080).main();
    macsim::addDisplay(2, 1920, 0, 2560, 1440);
    macsim::addScreen(1);
    // Scale 2.0 against the 1.0 of display 1, so a scale read after re-enumerating shows which
    // screen it came from.
    macsim::addScreen(2, 2.0);
    w.hasApplication = application;
}

// Leaves the id unset. A caller that pushes the display into the world itself must give it one, as
// the cases below do with id = 3.
macsim::Display newDisplay(double x, double y)
{
    macsim::Display d;
    d.bounds(x, y, 1920, 1080).refresh(60);
    d.displayLink(1, 60);
    return d;
}

// A failed ASSERT_TRUE returns from this helper alone. The test is marked as failed but carries on
// with its next statement.
void play(const macsim::ScriptStep& s)
{
    std::string error;
    ASSERT_TRUE(macsim::playStep(s, &error)) << error;
}

// Display 3 starts at x = 4480, the right edge of display 2 (1920 + 2560), so the desktop grows
// without overlap. The step is returned unplayed so that a caller can still alter it.
macsim::ScriptStep plugThree(const macsim::Quirks& quirks = macsim::Quirks())
{
    macsim::ScriptStep s = scriptStep(macsim::ScriptStep::Op::Plug, 3);
    s.display = newDisplay(4480, 0);
    s.quirks = quirks;
    return s;
}

struct ChangeCase {
    const char* name;
    // Runs with the callback already registered and the world of twoDisplays in place. The test
    // runs the main loop afterwards, so a case does that itself just when it needs a delivery
    // between two steps.
    std::function<void()> play;
    // Expected when hasApplication is false: no AppKit notice takes part, so PARAMETERS appears
    // nowhere in these lists.
    std::vector<Batch> withoutApplication;
    // Expected when hasApplication is true. AppKit's notice adds PARAMETERS to the entry with id
    // 0, or brings that entry when the displays gave none.
    std::vector<Batch> withApplication;
};

// Short names to keep the table below readable. In it, id 0 stands for the desktop as a whole and
// comes last in its batch.
const uint32_t A = KA_SCREEN_ADDED, R = KA_SCREEN_REMOVED, MOV = KA_SCREEN_MOVED,
               MODE = KA_SCREEN_MODE_CHANGED, MAIN = KA_SCREEN_MAIN_CHANGED,
               MIR = KA_SCREEN_MIRROR_CHANGED, P = KA_SCREEN_PARAMETERS_CHANGED;

// Builds the table without touching the simulated world; the lambdas do that when the test plays
// them. Each case starts from display 1 at 0,0 and display 2 at 1920,0.
std::vector<ChangeCase> changeCases()
{
    using Op = macsim::ScriptStep::Op;
    std::vector<ChangeCase> cases;
    cases.push_back(
        {"plug", [] { play(plugThree()); }, {{{3, A}, {0, MOV}}}, {{{3, A}, {0, MOV | P}}}});
    // Display 1 stays where it is and gets no entry. The loss of display 2 still changes the
    // desktop, hence MOVED on id 0.
    cases.push_back({"unplug",
                     [] { play(scriptStep(Op::Unplug, 2)); },
                     {{{2, R}, {0, MOV}}},
                     {{{2, R}, {0, MOV | P}}}});
    cases.push_back({"unplug and plug in one reconfiguration",
                     [] {
                         // Index 1 is display 2. The newcomer takes the same origin but has id 3,
                         // so it must count as one display removed and another added, not as a
                         // change of display 2.
                         macsim::reconfigure([](macsim::World& w) {
                             w.displays.erase(w.displays.begin() + 1);
                             w.displays.push_back(newDisplay(1920, 0));
                             w.displays.back().id = 3;
                         });
                     },
                     {{{2, R}, {3, A}, {0, MOV}}},
                     {{{2, R}, {3, A}, {0, MOV | P}}}});
    cases.push_back({"hot-plug reported as added and removed",
                     [] {
                         macsim::Quirks q;
                         // The system reports the new display as both added and removed. The
                         // batches must equal those of the plain plug case, with no REMOVED.
                         q.addAndRemove = true;
                         play(plugThree(q));
                     },
                     {{{3, A}, {0, MOV}}},
                     {{{3, A}, {0, MOV | P}}}});
    cases.push_back({"unplug and replug within one reconfiguration",
                     [] {
                         macsim::Quirks q;
                         q.replugged = {2};
                         // The change itself is empty: display 2 goes and returns, and the
                         // arrangement ends as it began. Without an application nothing is
                         // delivered; with one, AppKit's notice still gives a batch of its own.
                         macsim::reconfigure([](macsim::World&) {}, q);
                     },
                     {},
                     {{{0, P}}}});
    cases.push_back({"arrangement drag",
                     [] {
                         macsim::ScriptStep s = scriptStep(Op::Move, 2);
                         // Display 2 is 2560 wide, so at x = -2560 its right edge meets the left
                         // edge of the main display at 0.
                         s.x = -2560;
                         s.y = 0;
                         play(s);
                     },
                     {{{2, MOV}, {0, MOV}}},
                     {{{2, MOV}, {0, MOV | P}}}});
    cases.push_back({"mode change",
                     [] {
                         macsim::ScriptStep s = scriptStep(Op::SetMode, 2);
                         // Display 2 shrinks from 2560 x 1440 to 1280 x 720 points at the same
                         // origin. The display itself reports MODE and not MOVED, while the
                         // changed desktop gives MOVED on id 0.
                         s.mode.width = 1280;
                         s.mode.height = 720;
                         s.mode.pixelWidth = 2560;
                         s.mode.pixelHeight = 1440;
                         play(s);
                     },
                     {{{2, MODE}, {0, MOV}}},
                     {{{2, MODE}, {0, MOV | P}}}});
    cases.push_back({"refresh rate change",
                     [] {
                         // The size stays the same, so unlike the mode change above the desktop
                         // keeps its shape and id 0 gets no MOVED.
                         macsim::reconfigure(
                             [](macsim::World& w) { w.displays[1].mode->refreshRate = 120; });
                     },
                     {{{2, MODE}}},
                     {{{2, MODE}, {0, P}}}});
    cases.push_back({"mirror on",
                     [] {
                         macsim::ScriptStep s = scriptStep(Op::Mirror, 2);
                         // Display 2 mirrors display 1. Both report MIRROR, the source as well as
                         // the copy.
                         s.of = 1;
                         play(s);
                     },
                     {{{1, MIR}, {2, MIR}, {0, MOV}}},
                     {{{1, MIR}, {2, MIR}, {0, MOV | P}}}});
    cases.push_back({"mirror on and off",
                     [] {
                         macsim::ScriptStep on = scriptStep(Op::Mirror, 2);
                         on.of = 1;
                         play(on);
                         // Delivers the first batch before mirroring ends. Without this run both
                         // steps would wait for the same one, as in the case of two
                         // reconfigurations below.
                         macsim::runMainLoop();
                         play(scriptStep(Op::Unmirror, 2));
                     },
                     {{{1, MIR}, {2, MIR}, {0, MOV}}, {{1, MIR}, {2, MIR}, {0, MOV}}},
                     {{{1, MIR}, {2, MIR}, {0, MOV | P}}, {{1, MIR}, {2, MIR}, {0, MOV | P}}}});
    // The desktop's origin belongs to the main display, so handing over that role shifts both
    // displays: each gets MOVED along with MAIN.
    cases.push_back({"main display change",
                     [] { play(scriptStep(Op::SetMain, 2)); },
                     {{{1, MOV | MAIN}, {2, MOV | MAIN}, {0, MOV}}},
                     {{{1, MOV | MAIN}, {2, MOV | MAIN}, {0, MOV | P}}}});
    // No display changes, so there is nothing to deliver without an application. With one, the
    // notice alone makes the batch.
    cases.push_back({"AppKit-only change (menu bar, Dock)",
                     [] { play(scriptStep(Op::WorkArea, 0)); },
                     {},
                     {{{0, P}}}});
    cases.push_back({"AppKit's notice posted twice",
                     [] {
                         macsim::Quirks q;
                         // The first notice completes the batch with the plugged display. The
                         // second finds no display change left and gives a batch with PARAMETERS
                         // alone.
                         q.duplicateNotice = true;
                         play(plugThree(q));
                     },
                     {{{3, A}, {0, MOV}}},
                     {{{3, A}, {0, MOV | P}}, {{0, P}}}});
    cases.push_back({"two reconfigurations before the run loop runs",
                     [] {
                         // Both steps are played before any delivery, so their display changes
                         // merge into one batch: 2 removed, 3 added. With an application there are
                         // two notices, and the second brings a batch of its own.
                         play(plugThree());
                         play(scriptStep(Op::Unplug, 2));
                     },
                     {{{2, R}, {3, A}, {0, MOV}}},
                     {{{2, R}, {3, A}, {0, MOV | P}}, {{0, P}}}});
    cases.push_back({"a change while asleep",
                     [] {
                         macsim::ScriptStep s = scriptStep(Op::Unplug, 2);
                         // Neither the display callbacks nor AppKit's notice arrive, so no batch
                         // is expected in either mode. KaHaveScreensChanged is the way to notice
                         // such a change, as its test below shows.
                         s.quirks.asleep = true;
                         play(s);
                     },
                     {},
                     {}});
    return cases;
}

// Gives each test an empty screen list and requires it to remove every token it was given. A token
// left behind would fail the teardown, and its callback would point at a Recorder whose stack
// frame is gone.
class ScreenChanges : public macsim::testing::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The library's list is not part of the simulated world, so it is emptied here as well.
        KaReleaseScreens();
    }
    void TearDown() override
    {
        // Comes before the base teardown, while the simulated world the screens were read from is
        // still up.
        KaReleaseScreens();
        EXPECT_EQ(macsim::reconfigurationCallbackCount(), 0u);
        WorldTest::TearDown();
    }
};

// Plays the whole table twice, without and with an NSApplication, each time in a fresh world with
// a fresh registration, so no case depends on the one before it.
TEST_F(ScreenChanges, EachChangeGivesExactlyItsBatches)
{
    for (bool application : {false, true}) {
        for (const ChangeCase& c : changeCases()) {
            SCOPED_TRACE(std::string(c.name) + (application ? ", with" : ", without") +
                         " an NSApplication");
            macsim::reset();
            twoDisplays(application);
            ASSERT_EQ(KaFindScreens(), 2u);
            Recorder recorder;
            // Must come after KaFindScreens, which fills the list, and before the change, so that
            // record can compare the old handles inside the callback.
            recorder.rememberHandles();
            const uint32_t token = KaAddScreenChangeCallback(record, &recorder);
            ASSERT_NE(token, 0u);

            c.play();
            macsim::runMainLoop();

            const std::vector<Batch>& expected =
                application ? c.withApplication : c.withoutApplication;
            EXPECT_EQ(recorder.batches, expected)
                << "expected " << describe(expected) << ", got " << describe(recorder.batches);
            EXPECT_FALSE(recorder.offMainLoop);
            EXPECT_FALSE(recorder.handlesChanged);
            EXPECT_TRUE(KaRemoveScreenChangeCallback(token));
            // The token and the screens are given up before the leak check, which would otherwise
            // see what they still hold.
            KaReleaseScreens();
            MACSIM_EXPECT_NO_LEAKS();
        }
    }
}

TEST_F(ScreenChanges, NothingIsDeliveredOutsideTheMainRunLoop)
{
    for (bool application : {false, true}) {
        macsim::reset();
        // There is no KaFindScreens here: a registration delivers changes without an enumerated
        // list.
        twoDisplays(application);
        Recorder recorder;
        const uint32_t token = KaAddScreenChangeCallback(record, &recorder);
        play(plugThree());
        EXPECT_TRUE(recorder.batches.empty()) << describe(recorder.batches);
        // Shows that the change is queued for the main loop. An empty recorder alone could also
        // mean that it was missed.
        EXPECT_GT(macsim::pendingMainLoopItems(), 0u);
        macsim::runMainLoop();
        EXPECT_EQ(recorder.batches.size(), 1u);
        EXPECT_FALSE(recorder.offMainLoop);
        EXPECT_TRUE(KaRemoveScreenChangeCallback(token));
    }
}

// With an NSApplication the batch waits for AppKit's notice, so a callback
// that re-enumerates sees AppKit's new list even when the display callbacks
// came while AppKit still had the old one.
TEST_F(ScreenChanges, AFindScreensInsideTheCallbackSeesTheNewLists)
{
    twoDisplays(true);
    ASSERT_EQ(KaFindScreens(), 2u);
    Recorder recorder;
    std::vector<double> scales;
    recorder.act = [&](Recorder&) {
        // Cleared on each call, so scales holds the result of the latest enumeration alone.
        scales.clear();
        const uint32_t count = KaFindScreens();
        for (uint32_t i = 0; i < count; ++i)
            scales.push_back(KaGetScreenScale(KaGetScreenAtIndex(i)).x);
    };
    const uint32_t token = KaAddScreenChangeCallback(record, &recorder);
    macsim::Quirks quirks;
    // AppKit still shows its old list while the display callbacks run, which is the moment when a
    // batch sent too early would find two screens.
    quirks.staleAppKit = true;
    macsim::ScriptStep s = plugThree(quirks);
    // Gives display 3 an AppKit screen with scale 2.0, the last value of the expected {1.0, 2.0,
    // 2.0}. It can be read once AppKit has its new list.
    s.screen = macsim::Screen{};
    s.screen->scale(2.0);
    play(s);
    macsim::runMainLoop();
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(scales, (std::vector<double>{1.0, 2.0, 2.0}));
    // Three screens without another KaFindScreens: the enumeration made inside the callback
    // remains the current list.
    EXPECT_EQ(KaGetScreenCount(), 3u);
    EXPECT_TRUE(KaRemoveScreenChangeCallback(token));
}

// Callbacks run in the order they were added. first removes second before its turn, so second
// misses even the batch in progress, while third must get that batch and the next one.
TEST_F(ScreenChanges, ACallbackMayRemoveItselfAndOthers)
{
    twoDisplays(false);
    Recorder first, second, third;
    uint32_t secondToken = 0, firstToken = 0;
    // Captures the tokens by reference, because both are assigned after this lambda is made.
    first.act = [&](Recorder&) {
        EXPECT_TRUE(KaRemoveScreenChangeCallback(secondToken));
        EXPECT_TRUE(KaRemoveScreenChangeCallback(firstToken));
    };
    firstToken = KaAddScreenChangeCallback(record, &first);
    secondToken = KaAddScreenChangeCallback(record, &second);
    const uint32_t thirdToken = KaAddScreenChangeCallback(record, &third);
    play(plugThree());
    macsim::runMainLoop();
    play(scriptStep(macsim::ScriptStep::Op::Unplug, 3));
    macsim::runMainLoop();
    EXPECT_EQ(first.batches.size(), 1u);
    EXPECT_EQ(second.batches.size(), 0u);
    EXPECT_EQ(third.batches.size(), 2u);
    // The token was already removed inside the callback, so a second remove must report false.
    EXPECT_FALSE(KaRemoveScreenChangeCallback(secondToken));
    EXPECT_TRUE(KaRemoveScreenChangeCallback(thirdToken));
}

// The only callback removes itself during delivery, so the system registration must end while the
// library is still handing out a batch. The later unplug must then reach nobody.
TEST_F(ScreenChanges, TheLastRemoveInsideTheCallbackEndsTheRegistration)
{
    twoDisplays(false);
    Recorder recorder;
    uint32_t token = 0;
    recorder.act = [&](Recorder&) { EXPECT_TRUE(KaRemoveScreenChangeCallback(token)); };
    token = KaAddScreenChangeCallback(record, &recorder);
    play(plugThree());
    macsim::runMainLoop();
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 0u);
    play(scriptStep(macsim::ScriptStep::Op::Unplug, 3));
    macsim::runMainLoop();
    EXPECT_EQ(recorder.batches.size(), 1u);
}

TEST_F(ScreenChanges, ACallbackAddedInsideOneIsCalledFromTheNextBatch)
{
    twoDisplays(false);
    Recorder outer, inner;
    uint32_t innerToken = 0;
    outer.act = [&](Recorder&) {
        // outer is called for two batches. Without this check the second call would add inner
        // again and overwrite the first token, which could then no longer be removed.
        if (innerToken == 0)
            innerToken = KaAddScreenChangeCallback(record, &inner);
    };
    const uint32_t outerToken = KaAddScreenChangeCallback(record, &outer);
    play(plugThree());
    macsim::runMainLoop();
    // inner was added during this batch and must not receive it. Its first one comes from the
    // unplug below.
    EXPECT_TRUE(inner.batches.empty());
    play(scriptStep(macsim::ScriptStep::Op::Unplug, 3));
    macsim::runMainLoop();
    EXPECT_EQ(inner.batches.size(), 1u);
    EXPECT_TRUE(KaRemoveScreenChangeCallback(outerToken));
    EXPECT_TRUE(KaRemoveScreenChangeCallback(innerToken));
}

TEST_F(ScreenChanges, OneSystemRegistrationFromTheFirstAddToTheLastRemove)
{
    twoDisplays(true);
    // The call counts and the call order checked further down are read from this journal.
    macsim::setJournalEnabled(true);
    Recorder a, b;
    const uint32_t first = KaAddScreenChangeCallback(record, &a);
    const uint32_t second = KaAddScreenChangeCallback(record, &a); // same pair: its own token
    const uint32_t third = KaAddScreenChangeCallback(record, &b);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 1u);
    EXPECT_EQ(macsim::liveCounts().screenParametersObservers, 1);

    play(plugThree());
    macsim::runMainLoop();
    // a is registered twice, so one change reaches it twice; b gets it once.
    EXPECT_EQ(a.batches.size(), 2u);
    EXPECT_EQ(b.batches.size(), 1u);

    EXPECT_TRUE(KaRemoveScreenChangeCallback(second));
    EXPECT_TRUE(KaRemoveScreenChangeCallback(first));
    // third is still registered, so removing the other two must leave the system registration in
    // place.
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 1u);
    EXPECT_TRUE(KaRemoveScreenChangeCallback(third));
    EXPECT_FALSE(KaRemoveScreenChangeCallback(third));
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 0u);
    EXPECT_EQ(macsim::callCount("CGDisplayRegisterReconfigurationCallback"), 1u);
    EXPECT_EQ(macsim::callCount("CGDisplayRemoveReconfigurationCallback"), 1u);
    // The display callback has to be unregistered before the run loop source is invalidated.
    EXPECT_TRUE(macsim::calledInOrder({"CGDisplayRegisterReconfigurationCallback",
                                       "CGDisplayRemoveReconfigurationCallback",
                                       "CFRunLoopSourceInvalidate"}));
    EXPECT_EQ(macsim::liveCounts().screenParametersObservers, 0);

    // A new first add registers again; its token is a new one.
    const uint32_t fourth = KaAddScreenChangeCallback(record, &a);
    // Tokens keep growing across a full stop, so an old token cannot match a later registration.
    EXPECT_GT(fourth, third);
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 1u);
    EXPECT_TRUE(KaRemoveScreenChangeCallback(fourth));
}

// KaReleaseScreens drops the screen list but not the registrations: the token stays valid and the
// plug is still delivered.
TEST_F(ScreenChanges, TokensSurviveReleasingTheScreens)
{
    twoDisplays(false);
    ASSERT_EQ(KaFindScreens(), 2u);
    Recorder recorder;
    const uint32_t token = KaAddScreenChangeCallback(record, &recorder);
    KaReleaseScreens();
    play(plugThree());
    macsim::runMainLoop();
    EXPECT_EQ(recorder.batches.size(), 1u);
    EXPECT_TRUE(KaRemoveScreenChangeCallback(token));
}

TEST_F(ScreenChanges, NullCallbacksAndUnknownTokensAreRefused)
{
    int userData = 0;
    EXPECT_EQ(KaAddScreenChangeCallback(nullptr, &userData), 0u);
    // The null callback is refused without leaving a system registration behind.
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 0u);
    // 0 is what a failed add returns; the two large values were not handed out in this test.
    for (uint32_t token : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu})
        EXPECT_FALSE(KaRemoveScreenChangeCallback(token)) << token;
}

TEST_F(ScreenChanges, ARefusedSystemRegistrationGivesNoToken)
{
    twoDisplays(false);
    Recorder recorder;
    macsim::setFault(macsim::Fault::ReconfigurationCallback);
    EXPECT_EQ(KaAddScreenChangeCallback(record, &recorder), 0u);
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 0u);
    MACSIM_EXPECT_NO_LEAKS(); // the run loop source was given back
    // The refused attempt must leave nothing that blocks a later one: with the fault gone, the
    // same pair gets a token and its batch.
    macsim::clearFaults();
    const uint32_t token = KaAddScreenChangeCallback(record, &recorder);
    EXPECT_NE(token, 0u);
    play(plugThree());
    macsim::runMainLoop();
    EXPECT_EQ(recorder.batches.size(), 1u);
    EXPECT_TRUE(KaRemoveScreenChangeCallback(token));
}

// ---- KaHaveScreensChanged --------------------------------------------------

struct PollCase {
    const char* name;
    // Applied to the two-display world through macsim::reconfigure after the list was read.
    std::function<void(macsim::World&)> change;
    // What KaHaveScreensChanged must answer until the next KaFindScreens.
    bool changed;
};

TEST_F(ScreenChanges, HaveScreensChangedComparesWithTheList)
{
    // The order of the displays counts even when the displays are the same. A new AppKit backing
    // scale does not, since the comparison covers the display list and not AppKit's screens.
    const PollCase cases[] = {
        {"nothing", [](macsim::World&) {}, false},
        {"unplugged", [](macsim::World& w) { w.displays.pop_back(); }, true},
        {"plugged",
         [](macsim::World& w) {
             w.displays.push_back(newDisplay(4480, 0));
             w.displays.back().id = 3;
         },
         true},
        {"moved", [](macsim::World& w) { w.displays[1].y = 10; }, true},
        {"other refresh rate", [](macsim::World& w) { w.displays[1].mode->refreshRate = 50; },
         true},
        {"other pixel size", [](macsim::World& w) { w.displays[1].mode->pixelWidth = 5120; }, true},
        {"mirrored", [](macsim::World& w) { w.displays[1].inMirrorSet = true; }, true},
        {"main elsewhere",
         [](macsim::World& w) {
             w.displays[0].isMain = false;
             w.displays[1].isMain = true;
         },
         true},
        {"other order", [](macsim::World& w) { std::swap(w.displays[0], w.displays[1]); }, true},
        {"AppKit's scale only", [](macsim::World& w) { w.screens[0].backingScaleFactor = 2; },
         false},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        macsim::reset();
        twoDisplays(false);
        ASSERT_EQ(KaFindScreens(), 2u);
        // The baseline: right after an enumeration the list and the system agree, so a true
        // further down comes from the change.
        EXPECT_FALSE(KaHaveScreensChanged());
        // Asleep: the change comes with no callback at all.
        macsim::Quirks asleep;
        asleep.asleep = true;
        macsim::reconfigure(c.change, asleep);
        // Nothing is waiting for the main loop, so the answer below has to come from asking the
        // system again.
        EXPECT_EQ(macsim::pendingMainLoopItems(), 0u);
        EXPECT_EQ(KaHaveScreensChanged(), c.changed);
        // A new enumeration replaces the list that is compared against, so the same change is not
        // reported twice.
        KaFindScreens();
        EXPECT_FALSE(KaHaveScreensChanged());
        KaReleaseScreens();
        MACSIM_EXPECT_NO_LEAKS();
    }
}

// An empty list counts as changed exactly when the system can be asked and shows displays.
TEST_F(ScreenChanges, HaveScreensChangedWithAnEmptyList)
{
    EXPECT_FALSE(KaHaveScreensChanged()); // no display, no list
    twoDisplays(false);
    EXPECT_TRUE(KaHaveScreensChanged()); // displays, no list yet
    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_FALSE(KaHaveScreensChanged());
    KaReleaseScreens();
    EXPECT_TRUE(KaHaveScreensChanged());
    // The list is still empty and two displays are online, the state that gave true just above. A
    // failed query must answer false, not report a change.
    macsim::setFault(macsim::Fault::OnlineDisplayList);
    EXPECT_FALSE(KaHaveScreensChanged()); // the system cannot be asked
}

} // namespace
