#pragma once
// What the program's command line asks for: the start-up options ("--startup-options") and the
// documents to open. Documents are the remaining arguments, made absolute against the current
// folder at launch (a running program that receives them never resolves a relative path against
// its own folder), kept as the file system's bytes. A "file:" URL of this machine (what a desktop
// launcher may pass) is read as its local path. "--" ends the options: everything after it is a
// document. Other arguments that start with "-" are unknown options: ignored, with a log row.
//
// Parse after QApplication has taken its own options (-platform, -style...) out of argv.
// Any thread.
#include <QByteArray>
#include <QList>
#include <QStringList>

class CommandLineDocuments {
public:
    // `arguments`: argv as bytes, the program's name first. `currentFolder`: the absolute current
    // folder; when empty (it could not be read), relative documents are dropped with a log row.
    static CommandLineDocuments Parse(const QList<QByteArray>& arguments, const QByteArray& currentFolder);
    // argv of this process and its current folder.
    static CommandLineDocuments FromProcess(int argc, char** argv);
    // The current folder's bytes; empty when it cannot be read (removed, too long).
    static QByteArray CurrentFolder();

    bool StartupOptions() const { return m_startupOptions; }
    // Absolute paths, in command-line order.
    const QList<QByteArray>& Documents() const { return m_documents; }
    // The documents as text, for showing only.
    QStringList DocumentTexts() const;

private:
    bool m_startupOptions = false;
    QList<QByteArray> m_documents;
};
