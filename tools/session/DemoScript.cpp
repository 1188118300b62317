// DemoScript.cpp - the demo Mac's changes for `karvo2 watch`: plug, mirror,
// unmirror, unplug, and a work-area change.
#include "session/DemoScript.h"

namespace karvo2 {

namespace {

// The demo world uses display ids 1 to 5, so 6 is free for the monitor that comes and goes.
const uint32_t kPlugged = 6;
const uint32_t kPanel = 1;

// Fills in the plugged monitor's id, so a step about anything else must overwrite it.
macsim::ScriptStep step(macsim::ScriptStep::Op op, double time)
{
    macsim::ScriptStep s;
    s.op = op;
    s.time = time;
    s.id = kPlugged;
    return s;
}

} // namespace

std::vector<macsim::ScriptStep> demoScript()
{
    using Op = macsim::ScriptStep::Op;
    std::vector<macsim::ScriptStep> script;

    macsim::ScriptStep plug = step(Op::Plug, 1);
    plug.display = macsim::Display{};
    // The external monitor starts at x 1512 and is 2560 wide, so 1512 + 2560 = 4072 puts this one
    // flush against its right edge.
    plug.display->bounds(4072, 0, 1920, 1080).refresh(60);
    plug.display->displayLink(1, 60);
    script.push_back(plug);

    macsim::ScriptStep mirror = step(Op::Mirror, 2);
    mirror.of = kPanel;
    script.push_back(mirror);

    script.push_back(step(Op::Unmirror, 3));
    script.push_back(step(Op::Unplug, 4));

    macsim::ScriptStep menuBar = step(Op::WorkArea, 5);
    // Replaces the id from step(), whose monitor was unplugged at time 4.
    menuBar.id = 0;
    script.push_back(menuBar);
    return script;
}

} // namespace karvo2
