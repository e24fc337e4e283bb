#pragma once
// The program's first window while the folder browser is not there yet: the program's name and
// version, and the developer menu that opens the debug log.
#include <QMainWindow>

class WinStartup : public QMainWindow {
    Q_OBJECT
public:
    explicit WinStartup(QWidget* parent = nullptr);

private:
    void ShowLog();
};
