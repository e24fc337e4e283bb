#pragma once
// One module of the application's life cycle: its name, what it installs for the modules below
// it, the start-up log row written before it starts, and its start, save, quit and finalisation
// steps. An empty step does nothing (a module
// that has none). The application keeps the rows in start order; the save
// order differs and is given by SaveRank (rows without a save step have none).
#include <QString>
#include <QStringList>

#include <functional>

struct AppModuleRow {
    QString Name;
    // A test table's own installation (the program's rows have none: the modules' services and
    // seams are their install functions', AppInstall.h). Run once for every row, in table order,
    // after the install functions, when the application object is made: before the menu bar and
    // before any start step.
    std::function<void()> Install;
    // Logged (sender "TavraApp"), row by row, just before the start step.
    QStringList StartLog;
    std::function<void()> Start;
    std::function<void()> Save;
    // Position in the save order (0 first); -1 when the module saves nothing.
    int SaveRank = -1;
    // Logged (sender "App") just before the save step; empty: nothing.
    QString SaveLog;
    // Run by QuitTavra in table order.
    std::function<void()> Quit;
    // Run after the event loop, in reverse table order.
    std::function<void()> Finalise;
};
