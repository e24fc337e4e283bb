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
// Windows show the bar through FillMenuBar / AttachMenuBar: every window's QMenuBar holds the
// same title items and so the same menus.
//
// Threads: main thread only. Failures: building raises NilObjectException for a parent the table
// does not hold (never with this table).
#include <QString>

#include <cstdint>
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
    void BuildMenu(int menuNumber);
    bool m_wired = false;
};

// The single instance (Menu::Instance()).
Menu* TheMenu();

// Puts the bar's title items into the window bar (after what it holds already).
void FillMenuBar(QMenuBar* menuBar, MenuBar* bar = nullptr);
// Gives a window a menu bar holding the application's menus: a QMainWindow's own bar, else a new
// QMenuBar set on the window's layout (one is made when the window has none). Answers the bar.
QMenuBar* AttachMenuBar(QWidget* window);
