#pragma once

#include <functional>

class QWidget;

// Runs answer on the first modal window that opens, from inside its own event loop, as a
// cashier would answer it.
void whenModalOpens(std::function<void(QWidget*)> answer);
