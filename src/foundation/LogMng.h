#pragma once
// The debug log. While logging is on, every call adds one row (time, sender, message) to the
// log window WinTavraLog, made and shown by the first row that needs it.
// Any thread may call: rows are queued in call order (the time read at the call) and added on the
// main thread, at once when the call is made there, else by one queued drain. Without a widget
// application the rows are dropped. Failures of the window or the clipboard reach the caller on
// the main thread.
#include <QString>

class WinTavraLog;

namespace LogMng {
// The logging switch; off when the program starts.
bool LogMng_ShouldShowLog();
void SetLogMng_ShouldShowLog(bool on);

void AddToLog(const QString& sender, const QString& message);
// An error row: sender and message in bold; never copied to the clipboard.
void AddToLogAsErr(const QString& sender, const QString& message);

// What the picture decoders say about a file (DecoderWarnings) to the log from now on, one row a
// file under the sender "ImageDecoder": "<path> : <message>". The program installs it at start.
void TakeDecoderWarnings();

// The time cell of a row: microseconds / 1000 as "000000000" followed by "ms".
QString TimeText(double microseconds);

// The open log window, or nullptr (main thread).
WinTavraLog* CurrentWindow();
// Adds every row queued by other threads now (main thread). Tests call it instead of waiting.
void FlushPending();
}  // namespace LogMng
