#pragma once
// Qt's own texts in Japanese, as the rest of the program speaks: the captions and buttons of Qt's
// file, print and colour dialogs and the line edits' context menus, from the system's Qt catalogue
// "qt_ja" (Debian's qt6-translations-l10n). It is read on a helper thread and installed on the
// owner's thread once read; without the catalogue Qt keeps its English texts. The owner's thread
// (the main thread) only; the object waits for its thread and takes the catalogue back when it goes.
#include <QString>
#include <QTranslator>

#include <memory>
#include <thread>

class QtTexts {
public:
    QtTexts() = default;
    QtTexts(const QtTexts&) = delete;
    QtTexts& operator=(const QtTexts&) = delete;
    ~QtTexts() { Wait(); }

    // Reads the catalogue from `folder` (empty: Qt's translations folder) and installs it on the
    // application when read; once, later calls do nothing.
    void LoadInBackground(const QString& folder = QString());
    void Wait();
    // Whether the catalogue is installed now.
    bool Installed() const { return m_installed; }

    // Reads "qt_ja" from the folder into `translator`; false when the folder holds none. Any thread.
    static bool Load(QTranslator& translator, const QString& folder);

private:
    // The installation is posted to the translator itself: a catalogue that goes first (with this
    // object) takes its queued installation with it.
    std::unique_ptr<QTranslator> m_translator;
    std::thread m_thread;
    bool m_installed = false;
};
