#pragma once

class QWidget;

// Runs the event loop until the window has been painted for the first time and the
// events that painting posted have been handled, then writes "shown" on the standard
// output. Returns false when the loop ended otherwise.
bool waitUntilPainted(QWidget* window);
