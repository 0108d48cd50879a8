// The desktop side of the particle comparison: prints the trace.
#include <cstdio>

#include "particle_trace.h"

int main() {
    std::fputs(ParticleTrace().c_str(), stdout);
    return 0;
}
