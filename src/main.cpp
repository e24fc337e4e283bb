#include "app/TavraApplication.h"

#include <QTimer>

int main(int argc, char** argv) {
    TavraApplication app(argc, argv);
    QTimer::singleShot(0, &app, [&app] { app.InitTavra(); });
    return app.exec();
}
