// CallerWorld.cpp - the one C++ step of the C caller test: loading its world
// into macsim, whose builder interface is C++.
#include <macsim/macsim.h>

#include <cstdio>
#include <string>

extern "C" int caller_world_load(const char* xml)
{
    macsim::reset();
    std::string error;
    if (!macsim::loadWorldXml(xml, &error)) {
        std::fprintf(stderr, "world: %s\n", error.c_str());
        return 0;
    }
    return 1;
}
