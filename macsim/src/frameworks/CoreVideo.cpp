// CoreVideo.cpp - macsim's CoreVideo display links: created for a world
// display that has a link, they report its nominal refresh period.
#include "frameworks/CFTypes.h"

#include <string>

using namespace macsim;
using namespace macsim::detail;

// The lock is a local object, so each function that opens with this macro holds the state's mutex
// until it returns, early returns included.
#define MACSIM_LOCK Lock lock_(state().mutex)

extern "C" {

CFTypeID CVDisplayLinkGetTypeID(void)
{
    return kTypeDisplayLink;
}

CVReturn CVDisplayLinkCreateWithCGDisplay(CGDirectDisplayID id, CVDisplayLinkRef* displayLinkOut)
{
    MACSIM_LOCK;
    journalCall("CVDisplayLinkCreateWithCGDisplay", {std::to_string(id)});
    if (!displayLinkOut)
        return kCVReturnInvalidArgument;
    const Display* d = state().world.findDisplay(id);
    if (!d || !d->link)
        return kCVReturnInvalidDisplay;
    // The fault is asked for last: a null pointer or a display without a link gets its own error
    // and never reaches shouldFail.
    if (shouldFail(Fault::DisplayLinkCreate))
        return kCVReturnError;
    auto* l = create<__CVDisplayLink>(Category::DisplayLink);
    l->display = id;
    // The period is copied from the world here, so the link goes on reporting it even if the
    // world's display changes later.
    l->period = CVTime{d->link->timeValue, d->link->timeScale, d->link->flags};
    *displayLinkOut = l;
    return kCVReturnSuccess;
}

CVTime CVDisplayLinkGetNominalOutputVideoRefreshPeriod(CVDisplayLinkRef link)
{
    MACSIM_LOCK;
    journalCall("CVDisplayLinkGetNominalOutputVideoRefreshPeriod");
    auto* l = lookupAs<__CVDisplayLink>(link, kTypeDisplayLink,
                                        "CVDisplayLinkGetNominalOutputVideoRefreshPeriod");
    // The time scale is 0 here, so a caller must look at the indefinite flag before dividing by
    // it.
    if (!l)
        return CVTime{0, 0, kCVTimeIsIndefinite};
    return l->period;
}

CGDirectDisplayID CVDisplayLinkGetCurrentCGDisplay(CVDisplayLinkRef link)
{
    MACSIM_LOCK;
    auto* l = lookupAs<__CVDisplayLink>(link, kTypeDisplayLink, "CVDisplayLinkGetCurrentCGDisplay");
    return l ? l->display : 0;
}

CVDisplayLinkRef CVDisplayLinkRetain(CVDisplayLinkRef link)
{
    MACSIM_LOCK;
    // Null is passed through without a lookup, and the argument is returned even when the lookup
    // finds no link.
    if (link)
        retainObject(lookupAs<__CVDisplayLink>(link, kTypeDisplayLink, "CVDisplayLinkRetain"));
    return link;
}

void CVDisplayLinkRelease(CVDisplayLinkRef link)
{
    MACSIM_LOCK;
    journalCall("CVDisplayLinkRelease");
    if (!link)
        return;
    // The pointer is looked up among the live objects before it is used, because a link that was
    // already released must not reach releaseObject.
    if (!state().live.count(link)) {
        noteOverRelease("CVDisplayLinkRelease of a released or unknown link (over-release)");
        return;
    }
    releaseObject(link);
}

} // extern "C"
