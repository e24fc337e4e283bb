#pragma once
// The application's menu bar: eight menus built from one table of rows (title items, commands,
// separators, submenus and item arrays, with their captions, shortcut texts, auto-enable flags
// and item classes), in the order "ファイル", "編集", "表示", "移動", "画像", "オプション",
// "ウインドウ", "Help".
//
// One instance, made on the first call of TheMenu(). Install() also makes it the application's
// bar, routes chosen items (the item's own action first, then MenuDispatch by name and index),
// runs the enabling pass before each top menu shows and at each shortcut (MenuEnabling), and
// connects the rebuilds of the dynamic submenus. The item accessors (MenuAccessors.h) call
// Install() when no bar is installed yet, so code and tests that run without the application
// still find the items.
//
// At start-up the bar is installed with its eight titles only (InstallTitles): the items of the
// menus are made later, after the first window's first frame (FillInstalled), or sooner at the
// first need of any of them: an accessor, the enabling pass (a menu about to show), a key
// pressed (before the shortcut map matches it). Instance() and Install() answer the bar filled.
//
// Windows show the bar through FillMenuBar / AttachMenuBar: every window's QMenuBar holds the
// same title items and so the same menus.
//
// Threads: main thread only. Failures: building raises NilObjectException for a parent the table
// does not hold (never with this table).
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/MenuItem.h"

class QMenuBar;
class QWidget;

class Menu : public MenuBar {
    Q_OBJECT
public:
    Menu();
    ~Menu() override;

    // The builders of the eight menus, in the order the constructor runs them.
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();
    void Untitled5();
    void Untitled6();
    void Untitled7();
    void Untitled9();

    // The single instance, made on the first call.
    static Menu* Instance();
    // Makes the instance (when needed) the application's bar and wires it as said above; answers it.
    static Menu* Install();
    // As Install, but an instance made here holds only its titles (each with its empty menu) until
    // something needs its items (see above).
    static Menu* InstallTitles();
    // Makes the items of the instance's menus when they wait; nothing when there is no instance.
    static void FillInstalled();
    // Runs work on the menus' items now when they are made (or no bar is made yet: the items it
    // asks for make it), else right after they are made, in the order given. Start-up puts the
    // filling of its dynamic menus here, so that it waits with the items.
    static void WhenFilled(std::function<void()> work);
    // Makes the items of the menus, once.
    void Fill();
    bool IsFilled() const { return m_filled; }
    // Uninstalls and deletes the instance; the next Instance() builds a new one (tests).
    static void ResetForTesting();

    // One row of the definition. A title row has no `under`; `index` is -1 outside item arrays.
    struct Row {
        const char* under;
        const char* name;
        int32_t index;
        const char* caption;
        const char* shortcut;
        bool autoEnable;
        const char* className;
        bool accessor;
    };
    // The rows of the eight menus in bar order, each menu's title row first.
    static const std::vector<Row>& Rows();

private:
    struct TitlesOnly {};
    explicit Menu(TitlesOnly);
    void BuildTitles();
    void BuildMenu(int menuNumber);
    static Menu* MakeInstalled(bool filled);
    bool m_wired = false;
    bool m_filled = false;
    std::vector<std::function<void()>> m_whenFilled;
};

// The application's bar with every item made (a Menu whose items wait is filled first); null when
// no bar is installed.
MenuBar* FilledApplicationMenuBar();

// The single instance (Menu::Instance()).
Menu* TheMenu();

// Puts the bar's title items into the window bar (after what it holds already); with no bar given,
// the application's (InstallTitles).
void FillMenuBar(QMenuBar* menuBar, MenuBar* bar = nullptr);
// Gives a window a menu bar holding the application's menus: a QMainWindow's own bar, else a new
// QMenuBar set on the window's layout (one is made when the window has none). Answers the bar.
QMenuBar* AttachMenuBar(QWidget* window);
