#pragma once
// Runs a compiled general-information template (TavraScriptFInfoCodeReader's form) for one file
// at a time: a small stack machine over the form's 4-byte tokens. The literal table is decoded
// from Shift-JIS once, when the form is loaded, and every value is worked on as Unicode, so names
// and comments outside Shift-JIS come out whole.
//
// A rejected form (shorter than 24 bytes, or another header) makes the interpreter unusable: every
// run answers empty. A run without a file, a stack overflow or a reference past the literals fails
// that run only. Serial numbers (連番) run on across every run of one interpreter.
// Main thread; not re-entrant.
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "framework/FolderItem.h"

class TavraScriptFInfo {
public:
    explicit TavraScriptFInfo(const QByteArray& compiled);

    // The general information of the file, lines ended by carriage returns; empty for a rejected
    // form or a null file, and for a run that failed.
    QString GetFInfoOf(const FolderItem& file);
    QString GetOrgCode() const { return QString(); }
    bool IsUsable() const { return !HasError; }

    void Push(const QString& value);
    QString Pop();
    void RefleshStack();
    QString ResolveItem(const QString& item, const QString& mode = QString());

    static constexpr int kStackSize = 101;
    std::array<QString, kStackSize> Stack;

protected:
    QByteArray MBCode;
    std::vector<QString> Literals;  // the table, decoded once
    bool HasError = false;
    std::vector<QString> ArrStr;
    int StackIndex = -1;
    int IndexCounter = 0;
    QString IndexFormat;
    bool EOS = true;
    FolderItem TargetFile;

private:
    bool m_overflow = false;
    // One stat of the run's file serves its size, dates and kind of entry.
    std::optional<FolderItem::Stat> m_info;
    QString pushResult(const QString& value);
};
