// A long run of the game's particle code, written out bit for bit, so that
// the desktop build and the browser build can be shown to compute the same.
#pragma once
#include <string>

std::string ParticleTrace();
