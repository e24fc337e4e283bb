#pragma once
// Helpers of the file-type and file-action tests: a capture of the error rows that reach the
// system log, a scripted message-box responder that records what was asked, and files written and
// read at any item (the fake volumes lie outside a Sandbox).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "foundation/ModMessage.h"
#include "framework/FolderItem.h"
#include "support/MessageRecorder.h"
#include "support/SyslogLines.h"

// Every system-log line while it lives.
using LogLines = SyslogLines;

// Answers every message box with its action caption and keeps the requests.
using MessageScript = MessageRecorder;

// A file with the data (some bytes when not given) at the item, its folders made first; answers
// the item.
inline FolderItem MakeFileAt(const FolderItem& item, const QByteArray& data = "x") {
    QDir().mkpath(item.Parent().NativePath());
    QFile f(item.NativePath());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << item.NativePath().toStdString();
    f.write(data);
    return item;
}

// The bytes of the file at the item, or "<none>" when it cannot be read.
inline QByteArray ReadItem(const FolderItem& item) {
    QFile f(item.NativePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}
