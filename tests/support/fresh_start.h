// Every test that runs game or platform code in this process starts, and
// leaves, the program as a fresh start gives it: nothing started, every
// global at its first value, the environment and the current folder as the
// test program found them. So each test passes alone, after any other, and
// in any order.
#pragma once
#include <gtest/gtest.h>

// Releases whatever the game and the platform hold, in the order of the
// game's shutdown, then puts every global back to its value at load.
void ResetToFreshStart();

class FreshStart : public ::testing::Test {
protected:
    void SetUp() override { ResetToFreshStart(); }
    void TearDown() override { ResetToFreshStart(); }
};
