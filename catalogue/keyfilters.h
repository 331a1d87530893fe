#pragma once

struct Platform;

// The keys the catalogue's number and price boxes let in; Enter is refused like any other key.
bool isNumberKey(int code);
bool isPriceKey(int code);
// Lets an accepted key in; a refused one is swallowed with the system beep.
bool acceptKey(bool accepted, Platform& platform);
