#pragma once

#include <functional>

// Runs a piece of work inside an event handler, the way a button's slot runs, so the
// application's notify() sees what it throws.
void runAsEvent(std::function<void()> work);
