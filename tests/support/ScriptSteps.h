// ScriptSteps.h - the steps of scripted reconfigurations that tests play
// through macsim, built from what a step does and to which display.
#ifndef KA_TESTS_SCRIPT_STEPS_H
#define KA_TESTS_SCRIPT_STEPS_H

#include <macsim/macsim.h>

#include <cstdint>

namespace ka_test {

// A step doing `op` to display `id`, its other fields left at their defaults.
inline macsim::ScriptStep scriptStep(macsim::ScriptStep::Op op, uint32_t id)
{
    macsim::ScriptStep s;
    s.op = op;
    s.id = id;
    return s;
}

} // namespace ka_test

#endif // KA_TESTS_SCRIPT_STEPS_H
