// The game started once in-process, headless, in a copy of the generated data.
#pragma once
#include <string>

// Starts the headless platform and runs GameInit (once); false if it failed.
bool StartBenchGame();
// The folder with a fresh copy of the data (nothing is written to the real one).
const std::string& BenchDataCopy();
