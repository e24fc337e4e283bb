#pragma once
// A small stand-in of GNOME's previewer on a private session bus: a dbus-daemon of the test's own,
// and an object with the previewer's interface (ShowFile, Close, the Visible property) that
// records what it was asked, served from a thread of its own so that a blocking call from the
// test's thread is answered.
#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

class FakePreviewer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.NautilusPreviewer2")
    Q_PROPERTY(bool Visible READ Visible SCRIPTABLE true)
public:
    bool Visible() const {
        QMutexLocker lock(&mutex);
        return visible;
    }
    QStringList Calls() const {
        QMutexLocker lock(&mutex);
        return calls;
    }
    void SetVisible(bool v) {
        QMutexLocker lock(&mutex);
        visible = v;
    }

public slots:
    Q_SCRIPTABLE void ShowFile(const QString& uri, const QString& handle, bool closeIfShown) {
        QMutexLocker lock(&mutex);
        calls << QStringLiteral("ShowFile %1 [%2] %3").arg(uri, handle, closeIfShown ? QStringLiteral("true") : QStringLiteral("false"));
        visible = true;
    }
    Q_SCRIPTABLE void Close() {
        QMutexLocker lock(&mutex);
        calls << QStringLiteral("Close");
        visible = false;
    }

private:
    mutable QMutex mutex;
    bool visible = false;
    QStringList calls;
};

// The private bus, and the previewer on it (when serve is true). With withObject false the
// previewer's name is taken but no object answers: every call to it fails.
class PrivateBus {
public:
    explicit PrivateBus(bool serve, bool withObject = true) {
        daemon.setProgram(QStringLiteral("dbus-daemon"));
        daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        daemon.start();
        if (!daemon.waitForStarted(5000)) return;
        while (!daemon.canReadLine() && daemon.waitForReadyRead(5000)) {}
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        if (address.isEmpty()) return;
        if (serve) {
            thread.start();
            previewer.moveToThread(&thread);
            QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("tavra-test-previewer"));
            if (withObject) {
                EXPECT_TRUE(service.registerObject(QStringLiteral("/org/gnome/NautilusPreviewer2"), &previewer,
                                                   QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties));
            }
            EXPECT_TRUE(service.registerService(QStringLiteral("org.gnome.NautilusPreviewer2")));
        }
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("tavra-test-previewer"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tavra-test-client"));
        thread.quit();
        thread.wait();
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    bool Ready() const { return !address.isEmpty(); }
    QDBusConnection Client() const { return QDBusConnection::connectToBus(address, QStringLiteral("tavra-test-client")); }

    QProcess daemon;
    QString address;
    QThread thread;
    FakePreviewer previewer;
};
