#pragma once

// The till's background run (the day's copy, the start-up check) yields to everything else
// (lowest CPU priority, idle disk class, and so do the programs it starts): on a loaded machine
// it may take far longer than a test's usual five seconds. A wait for it ends as soon as it has
// run.
constexpr int backgroundRunTimeout = 60000;
