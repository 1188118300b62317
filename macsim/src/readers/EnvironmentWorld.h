// EnvironmentWorld.h - the one way a program outside the project gives macsim
// a world: MACSIM_WORLD names world or dump files (several separated by ':'),
// loaded the first time the program looks at the displays, unless it set up
// a world of its own before. Internal to macsim.
#ifndef MACSIM_ENVIRONMENT_WORLD_H
#define MACSIM_ENVIRONMENT_WORLD_H

namespace macsim {
namespace detail {

// Loads MACSIM_WORLD's files, once: with the readers --world uses, combined
// as several --world files are. A file that cannot be loaded gives one line
// on stderr and leaves the world empty. Does nothing when the variable is
// unset or empty, or when the program set up a world first (reset(), a world
// file, an import).
void useEnvironmentWorld();

} // namespace detail
} // namespace macsim

#endif
