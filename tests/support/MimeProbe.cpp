// Prints Qt's MIME type of each file named on the command line, one per line. The desktop-entry
// tests run it as a child process under a temporary XDG_DATA_HOME, since Qt reads the MIME
// folders once per process.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase db;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) out << db.mimeTypeForFile(args[i]).name() << '\n';
    return 0;
}
