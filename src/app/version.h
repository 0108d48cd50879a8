// The game's version, as `lopstrike --version` and the page show it. Its
// definition is written by the build from the VERSION file (and the commit
// in a clone; see cmake/LopstrikeVersion.cmake).
#pragma once

const char* GameVersion();
