// Reconfigure.cpp - scripted display reconfiguration: the world changes and
// the registered callbacks hear of it as on a Mac, with AppKit's notice
// queued on the main run loop after them.
#include "world/State.h"

#include <macsim/reconfigure.h>

#include <algorithm>

using namespace macsim;
using namespace macsim::detail;

// The guard it declares holds the mutex to the end of the enclosing block, so the braces around
// each use decide how long the lock is held.
#define MACSIM_LOCK Lock lock_(state().mutex)

namespace {

// CGDisplayChangeSummaryFlags, as <CoreGraphics/CoreGraphics.h> names them.
const uint32_t kBegin = 1u << 0;
const uint32_t kMoved = 1u << 1;
const uint32_t kSetMain = 1u << 2;
const uint32_t kSetMode = 1u << 3;
const uint32_t kAdd = 1u << 4;
const uint32_t kRemove = 1u << 5;
const uint32_t kMirror = 1u << 10;
const uint32_t kUnMirror = 1u << 11;
const uint32_t kDesktopShapeChanged = 1u << 12;

using Registration = std::pair<ReconfigurationCallback, void*>;

// The result points into the vector and dies with the next insertion or erasure there; an unknown
// id gives null.
const Display* findIn(const std::vector<Display>& displays, uint32_t id)
{
    for (const Display& d : displays)
        if (d.id == id)
            return &d;
    return nullptr;
}

// Keeps the four edges rather than a size, so a desktop that shifts without growing also compares
// as different.
struct Extent {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator!=(const Extent& o) const
    {
        return left != o.left || top != o.top || right != o.right || bottom != o.bottom;
    }
};

Extent desktopOf(const std::vector<Display>& displays)
{
    Extent e;
    bool first = true;
    for (const Display& d : displays) {
        // The first display seeds the box, so a desktop that lies away from the origin is not
        // stretched to include (0, 0). Displays of 1920x1080 at (0, 0) and 1280x1024 at (-1280, 0)
        // give left -1280, top 0, right 1920, bottom 1080. An empty list leaves all edges at 0.
        if (first) {
            e = Extent{d.x, d.y, d.x + d.width, d.y + d.height};
            first = false;
            continue;
        }
        e.left = std::min(e.left, d.x);
        e.top = std::min(e.top, d.y);
        e.right = std::max(e.right, d.x + d.width);
        e.bottom = std::max(e.bottom, d.y + d.height);
    }
    return e;
}

// Two absent modes are the same; an absent and a present one differ.
bool sameMode(const std::optional<DisplayMode>& a, const std::optional<DisplayMode>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->refreshRate == b->refreshRate && a->width == b->width && a->height == b->height &&
           a->pixelWidth == b->pixelWidth && a->pixelHeight == b->pixelHeight;
}

// With equal sizes a lookup in one direction is enough, as long as no id occurs twice in a list.
// The order of the displays does not matter.
bool sameIds(const std::vector<Display>& a, const std::vector<Display>& b)
{
    if (a.size() != b.size())
        return false;
    for (const Display& d : a)
        if (findIn(b, d.id) == nullptr)
            return false;
    return true;
}

// The reports after the change: removed and still-online displays in the
// order they were listed before, then the added ones.
std::vector<std::pair<uint32_t, uint32_t>> reportsFor(const std::vector<Display>& before,
                                                      const std::vector<Display>& after,
                                                      const Quirks& quirks)
{
    // The shape flag goes on every report, also on those of displays that did not change
    // themselves: unplug one of two and both reports carry it. Comparing ids as well catches a
    // display replaced by another with the same bounds.
    const uint32_t shape = desktopOf(before) != desktopOf(after) || !sameIds(before, after)
                               ? kDesktopShapeChanged
                               : 0u;
    // This quirk touches displays that went or came; one online before and after gets the pair
    // only through the replugged list.
    const uint32_t plugged = quirks.addAndRemove ? kAdd | kRemove : 0u;
    std::vector<std::pair<uint32_t, uint32_t>> reports;
    for (const Display& was : before) {
        const Display* now = findIn(after, was.id);
        uint32_t flags = shape;
        // A display that is gone has nothing to be compared with, so its report ends here.
        if (now == nullptr) {
            reports.emplace_back(was.id, flags | kRemove | plugged);
            continue;
        }
        if (now->inMirrorSet && !was.inMirrorSet)
            flags |= kMirror;
        if (!now->inMirrorSet && was.inMirrorSet)
            flags |= kUnMirror;
        // A display joining or leaving a mirror set takes the set's bounds or
        // its own again: the mirror flag reports that, not a move or a mode.
        const bool mirrorChanged = (flags & (kMirror | kUnMirror)) != 0;
        if (!mirrorChanged && (now->x != was.x || now->y != was.y))
            flags |= kMoved;
        if (!mirrorChanged && (now->width != was.width || now->height != was.height ||
                               !sameMode(was.mode, now->mode)))
            flags |= kSetMode;
        // Both the display that becomes main and the one that stops being main get this flag.
        // Making the display at x = 1920 main moves it to 0 and the old main from 0 to -1920, so
        // both report kMoved too.
        if (now->isMain != was.isMain)
            flags |= kSetMain;
        if (std::find(quirks.replugged.begin(), quirks.replugged.end(), was.id) !=
            quirks.replugged.end())
            flags |= kAdd | kRemove;
        reports.emplace_back(was.id, flags);
    }
    for (const Display& now : after)
        if (findIn(before, now.id) == nullptr)
            reports.emplace_back(now.id, shape | kAdd | plugged);
    return reports;
}

// Matches the function and its user info together, so the same function registered with other user
// info does not count. The lock is gone again when this returns.
bool stillRegistered(const Registration& registration)
{
    MACSIM_LOCK;
    const auto& now = state().reconfigurationCallbacks;
    return std::find(now.begin(), now.end(), registration) != now.end();
}

// Calls every callback of the snapshot that is still registered, with no
// lock held.
void report(const std::vector<Registration>& callbacks, uint32_t display, uint32_t flags)
{
    // The check comes right before each call because an earlier callback may have unregistered a
    // later one. A callback registered during the round is not in the snapshot and is not called.
    for (const Registration& r : callbacks)
        if (stillRegistered(r))
            r.first(display, flags, r.second);
}

// AppKit's notice, when an NSApplication exists to post it (lock held).
void queueNotices(const Quirks& quirks)
{
    State& s = state();
    // Without an application the change still happens and the display callbacks still run; only
    // the notice is left out.
    if (!s.world.hasApplication)
        return;
    const int notices = quirks.duplicateNotice ? 2 : 1;
    for (int i = 0; i < notices; ++i) {
        MainLoopItem item;
        item.kind = MainLoopItem::Kind::Notice;
        s.mainLoop.push_back(std::move(item));
    }
}

// The counterpart of findIn for changing a display in place; the pointer is good until displays
// are added or erased.
Display* displayIn(World& w, uint32_t id)
{
    for (Display& d : w.displays)
        if (d.id == id)
            return &d;
    return nullptr;
}

// Screens may lack a number; those are skipped and can't be found by id.
Screen* screenIn(World& w, uint32_t id)
{
    for (Screen& s : w.screens)
        if (s.screenNumber && *s.screenNumber == id)
            return &s;
    return nullptr;
}

// Does nothing when no screen has the number, as for a display whose screen was dropped when it
// began to mirror.
void eraseScreen(World& w, uint32_t id)
{
    w.screens.erase(
        std::remove_if(w.screens.begin(), w.screens.end(),
                       [&](const Screen& s) { return s.screenNumber && *s.screenNumber == id; }),
        w.screens.end());
}

// The main display lies at the origin: a new main display moves every
// display by its own origin.
void makeMain(World& w, uint32_t id)
{
    const Display* main = displayIn(w, id);
    if (main == nullptr)
        return;
    // The origin is copied first because main points into the list being shifted: once the loop
    // reached it, its x and y would be 0 and the displays after it would not move. With a new main
    // at x = 1920, displays at 0 and 1920 end at -1920 and 0.
    const double dx = main->x, dy = main->y;
    for (Display& d : w.displays) {
        d.isMain = d.id == id;
        d.x -= dx;
        d.y -= dy;
    }
}

// Leaves out the display about to be placed, so its old position does not push it further right.
// The result is never below 0, even when the other displays all lie left of the origin.
double rightEdge(const World& w, uint32_t except)
{
    double right = 0;
    for (const Display& d : w.displays)
        if (d.id != except)
            right = std::max(right, d.x + d.width);
    return right;
}

// Expects a step that stepFits accepted: d is null for Plug, and the cases that use d or the
// mirrored display do so without a check.
void applyStep(World& w, const ScriptStep& step)
{
    Display* d = displayIn(w, step.id);
    switch (step.op) {
    case ScriptStep::Op::Unplug: {
        // Read before the erase, after which d no longer points at this display.
        const bool wasMain = d->isMain;
        w.displays.erase(w.displays.begin() + (d - w.displays.data()));
        eraseScreen(w, step.id);
        // The first display left takes over as main, and makeMain shifts the rest so that it lies
        // at the origin.
        if (wasMain && !w.displays.empty())
            makeMain(w, w.displays.front().id);
        break;
    }
    case ScriptStep::Op::Plug: {
        Display plugged = *step.display;
        // The step's id wins over the id inside the scripted display, and likewise over the
        // screen's number below, so that display and screen can be matched later.
        plugged.id = step.id;
        w.displays.push_back(plugged);
        Screen screen = step.screen ? *step.screen : Screen{};
        screen.screenNumber = step.id;
        w.screens.push_back(screen);
        break;
    }
    case ScriptStep::Op::Move:
        d->x = step.x;
        d->y = step.y;
        break;
    case ScriptStep::Op::SetMode: {
        d->mode = step.mode;
        // A mode without a size changes only the mode; the bounds stay as they were.
        if (step.mode.width != 0 && step.mode.height != 0) {
            d->width = static_cast<double>(step.mode.width);
            d->height = static_cast<double>(step.mode.height);
        }
        Screen* screen = screenIn(w, step.id);
        // The scale is pixels per point: 3840 pixels over a width of 1920 give 2. The tests for 0
        // prevent a division by zero and a scale of 0.
        if (screen != nullptr && step.mode.width != 0 && step.mode.pixelWidth != 0)
            screen->backingScaleFactor =
                static_cast<double>(step.mode.pixelWidth) / static_cast<double>(step.mode.width);
        break;
    }
    case ScriptStep::Op::Mirror: {
        const Display* master = displayIn(w, step.of);
        d->inMirrorSet = true;
        d->mirrorsDisplay = step.of;
        d->x = master->x;
        d->y = master->y;
        d->width = master->width;
        d->height = master->height;
        displayIn(w, step.of)->inMirrorSet = true;
        eraseScreen(w, step.id); // AppKit shows one screen per mirror set
        break;
    }
    case ScriptStep::Op::Unmirror: {
        // Kept in a local because the field is cleared before the master is looked up.
        const uint32_t master = d->mirrorsDisplay;
        d->inMirrorSet = false;
        d->mirrorsDisplay = 0;
        // Without an origin in the step the display goes to the right of the others, at the top:
        // next to a single 1920 wide display at 0 it lands at (1920, 0).
        d->x = step.hasOrigin ? step.x : rightEdge(w, step.id);
        d->y = step.hasOrigin ? step.y : 0;
        bool masterStillMirrored = false;
        // This display's own link is already cleared, so only other mirrors keep the master in the
        // set.
        for (const Display& other : w.displays)
            if (other.mirrorsDisplay == master)
                masterStillMirrored = true;
        if (Display* m = displayIn(w, master))
            m->inMirrorSet = masterStillMirrored;
        // Mirroring took the screen away, so a new one is made with default values and this
        // number; its former properties do not come back.
        if (screenIn(w, step.id) == nullptr) {
            Screen screen;
            screen.screenNumber = step.id;
            w.screens.push_back(screen);
        }
        break;
    }
    case ScriptStep::Op::SetMain:
        makeMain(w, step.id);
        break;
    case ScriptStep::Op::WorkArea:
        break; // AppKit's answer changes; the displays stay as they are
    }
}

// Whether the world can take the step; the reason otherwise.
bool stepFits(const World& w, const ScriptStep& step, std::string* error)
{
    auto has = [&](uint32_t id) { return findIn(w.displays, id) != nullptr; };
    auto fail = [&](const std::string& text) {
        // The error text is optional; callers may pass null and use the result alone.
        if (error != nullptr)
            *error = text;
        return false;
    };
    const std::string id = std::to_string(step.id);
    switch (step.op) {
    // Returns early because Plug needs its display offline, the opposite of the check at the end.
    case ScriptStep::Op::Plug:
        if (!step.display)
            return fail("Plug names no display");
        if (step.id == 0)
            return fail("Plug of display 0");
        if (has(step.id))
            return fail("Plug of display " + id + ", which is online already");
        return true;
    case ScriptStep::Op::WorkArea:
        return true;
    case ScriptStep::Op::Mirror:
        // Checks only the display to be mirrored; the one that mirrors goes through the common
        // check at the end.
        if (!has(step.of) || step.of == step.id)
            return fail("Mirror of display " + id + " onto display " + std::to_string(step.of) +
                        ", which is not another online display");
        break;
    case ScriptStep::Op::Unmirror:
        // An offline id is let through here and gets the common message below instead.
        if (has(step.id) && findIn(w.displays, step.id)->mirrorsDisplay == 0)
            return fail("Unmirror of display " + id + ", which mirrors nothing");
        break;
    default:
        break;
    }
    if (!has(step.id))
        return fail("no online display " + id);
    return true;
}

} // namespace

// Runs in phases: snapshot under the lock, begin calls without it, the change under it, the
// reports without it, then the queue. Callbacks thus see the old world in the begin round and the
// new one in the second. Both rounds use the one snapshot of registrations.
void macsim::reconfigure(const std::function<void(World&)>& change, const Quirks& quirks)
{
    std::vector<Display> before, after;
    std::vector<Screen> oldScreens, newScreens;
    std::vector<Registration> callbacks;
    {
        MACSIM_LOCK;
        State& s = state();
        journalCall("macsim::reconfigure");
        before = s.world.displays;
        callbacks = s.reconfigurationCallbacks;
    }
    // With asleep set the world changes silently: no begin calls, no reports and no notice.
    if (!quirks.asleep)
        for (const Display& d : before)
            report(callbacks, d.id, kBegin);
    {
        MACSIM_LOCK;
        State& s = state();
        oldScreens = s.world.screens;
        change(s.world);
        after = s.world.displays;
        // The displays change now, but the old screens are put back and the new list waits for the
        // main run loop. Asleep is excluded because it returns before the list would be queued,
        // and the new screens would be lost.
        if (quirks.staleAppKit && !quirks.asleep) {
            newScreens = std::move(s.world.screens);
            s.world.screens = oldScreens;
        }
    }
    if (quirks.asleep)
        return;
    for (const auto& r : reportsFor(before, after, quirks))
        report(callbacks, r.first, r.second);
    MACSIM_LOCK;
    // Queued ahead of the notices, so the new screen list comes up before the notice about it.
    if (quirks.staleAppKit) {
        MainLoopItem update;
        update.kind = MainLoopItem::Kind::AppKitScreens;
        update.screens = std::move(newScreens);
        state().mainLoop.push_back(std::move(update));
    }
    queueNotices(quirks);
}

// For changes that concern AppKit alone: no display callback runs, and the change and the queueing
// happen under one lock.
void macsim::changeScreenParameters(const std::function<void(World&)>& change, const Quirks& quirks)
{
    MACSIM_LOCK;
    journalCall("macsim::changeScreenParameters");
    change(state().world);
    if (!quirks.asleep)
        queueNotices(quirks);
}

// A step that does not fit returns false and leaves the world, the journal and the queue
// untouched.
bool macsim::playStep(const ScriptStep& step, std::string* error)
{
    {
        MACSIM_LOCK;
        if (!stepFits(state().world, step, error))
            return false;
    }
    auto change = [&](World& w) { applyStep(w, step); };
    if (step.op == ScriptStep::Op::WorkArea)
        changeScreenParameters(change, step.quirks);
    else
        reconfigure(change, step.quirks);
    return true;
}
