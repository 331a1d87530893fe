#pragma once

struct Platform;

// Lets a key the box accepts in; a refused one (Enter included: there is no default
// button) is swallowed with the system beep.
bool acceptKey(bool accepted, Platform& platform);
