#pragma once

#include <QMainWindow>

// The main window: menus, tabbed work area, company strip and status bar.
class TFprincipal : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFprincipal(QWidget *parent = nullptr);
};

inline TFprincipal *Fprincipal = nullptr;
