/*
 * Keeps the registered main window in one unowned pointer that setInstance replaces and instance
 * returns.
 */
#include "platform/env/mainwindowactions.h"

namespace
{

MainWindowActions *registered = nullptr; // not owned

} // namespace

MainWindowActions *MainWindowActions::instance()
{
    return registered;
}

void MainWindowActions::setInstance(MainWindowActions *actions)
{
    registered = actions;
}
