#pragma once
// Graphics plug-in fixtures for the scripting tests: a plug-in folder with its settings document
// (header lines of the given compatibility version, then the given lines) and, when given, its
// script file; windows driven through the settings window's modal hook; a picture of one colour.
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "ScriptingTestSupport.h"
#include "scripting/GraphicsPlugin.h"
#include "scripting/TSGraphicsPluginWindow.h"

class PluginTest : public ScriptingTest {
protected:
    PluginTest() {
        m_modal = TSGraphicsPluginWindow::SetModalHookForTesting([this](TSGraphicsPluginWindow& w) {
            ++windowsShown;
            if (drive) drive(w);
        });
    }
    ~PluginTest() override { TSGraphicsPluginWindow::SetModalHookForTesting(std::move(m_modal)); }

    // "<name>/pluginsetting.ppref" with the lines; the script file when scriptName is not empty.
    FolderItem MakePlugin(const QString& name, const QStringList& lines, const QString& scriptName = QString(),
                          const QByteArray& script = QByteArray(), const char* compTag = "!CompVersion=[100]") {
        QByteArray text = "!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n";
        if (compTag && *compTag) text += QByteArray(compTag) + "\n";
        for (const QString& line : lines) text += line.toUtf8() + "\n";
        if (!scriptName.isEmpty()) MakeFile(name + QLatin1Char('/') + scriptName, script);
        return MakeFile(name + QStringLiteral("/pluginsetting.ppref"), text);
    }

    static QByteArray ReadItem(const FolderItem& item) {
        QFile f(item.NativePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static PicturePtr Filled(int w, int h, QRgb rgb) {
        PicturePtr p = Picture::New(w, h);
        p->Image().fill(rgb);
        return p;
    }

    // What the modal showing does (run after the first preview); empty: the window stays as it is
    // and answers "" (nothing pressed).
    std::function<void(TSGraphicsPluginWindow&)> drive;
    int windowsShown = 0;

private:
    TSGraphicsPluginWindow::ModalHook m_modal;
};
