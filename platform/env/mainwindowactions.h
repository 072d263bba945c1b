#pragma once

#include <QString>

// What forms ask of the main window's actions, by the action's name. The main window
// implements it and registers itself when it is created, so a form of any folder opens
// another form or reads a right without knowing the window. No window registered (a form
// tested alone): instance() is nullptr and the forms treat every action as not enabled.
class MainWindowActions
{
public:
    virtual ~MainWindowActions() = default;

    // Whether the user's rights enable the action.
    virtual bool actionEnabled(const QString &name) const = 0;
    // Runs the action as its menu entry does: nothing happens while the action is disabled.
    virtual void triggerAction(const QString &name) = 0;
    // Runs the action whatever the user's rights (the administrator's own menus).
    virtual void runActionUnchecked(const QString &name) = 0;
    // The action's caption; a null string when the window has no such action.
    virtual QString actionText(const QString &name) const = 0;
    // The menus follow the settings again: ribbon or classic menu and the user's rights.
    virtual void reloadMenus() = 0;
    // The ribbon takes the style of the settings again.
    virtual void restyleMenus() = 0;

    static MainWindowActions *instance();
    // Takes no ownership; nullptr when the window goes.
    static void setInstance(MainWindowActions *actions);
};
