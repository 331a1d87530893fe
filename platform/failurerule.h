#pragma once

#include <functional>

struct Platform;

// Runs a handler under the failure rule: a failure stops it at the failing step, is
// reported in a message box that names it, and ends the program with status 1. A database
// server that cannot be reached is reported the same way, but the program goes on.
// No exception leaves this function, so none crosses the event loop.
// Returns false when the handler failed.
bool runHandler(Platform& platform, const std::function<void()>& handler);
