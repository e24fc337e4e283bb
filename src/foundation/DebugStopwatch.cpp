/*
 * Measures the time between named marks and reports the average per name. CheckEnter keeps an
 * entry time in a dictionary, CheckLeave turns it into a split in two parallel lists, and
 * StopAndReport groups those lists by name. One mutex guards the dictionary and both lists; it is
 * not held while a message box is open, so marks from other threads need not wait for the user.
 */
#include "foundation/DebugStopwatch.h"

#include "framework/Clock.h"
#include "framework/Dictionary.h"
#include "framework/Format.h"
#include "framework/Hook.h"

#include <QMessageBox>
#include <QStringList>
#include <mutex>
#include <vector>

namespace {
std::mutex g_stopwatchMutex;
// Point name → entry time (microseconds); missing until first needed.
DictionaryPtr g_crDic;
// One split per entry, kept in step.
QStringList g_splitName;
std::vector<double> g_splitTime;
Hook<DebugStopwatch::MessageBoxFunction> g_messageBox;

// Takes a copy of the replacement function before calling it; when none is set, the real box opens
// and blocks until it is dismissed.
void showMessage(const QString& text) {
    DebugStopwatch::MessageBoxFunction box;
    {
        box = g_messageBox.Get();
    }
    if (box) {
        box(text);
        return;
    }
    QMessageBox message;
    message.setText(text);
    message.exec();
}
}  // namespace

namespace DebugStopwatch {
void CheckEnter(const QString& name) {
    const double now = Microseconds();
    std::lock_guard lock(g_stopwatchMutex);
    if (!g_crDic) g_crDic = NewDictionary();
    // Entering at 100 and again at 300, then leaving at 500, records 400; a second leave finds no
    // entry and records nothing.
    if (!g_crDic->HasKey(name)) g_crDic->SetValue(name, now);
}

void CheckLeave(const QString& name) {
    // Read before locking, so that waiting for the mutex here does not lengthen the split.
    const double now = Microseconds();
    std::lock_guard lock(g_stopwatchMutex);
    if (!g_crDic || !g_crDic->HasKey(name)) return;
    const double entered = g_crDic->Value(name).DoubleValue();
    g_crDic->Remove(name);
    g_splitName.append(name);
    g_splitTime.push_back(now - entered);
}

void RecordSplit(const QString& name, double microseconds) {
    std::lock_guard lock(g_stopwatchMutex);
    g_splitName.append(name);
    g_splitTime.push_back(microseconds);
}

void Start() {
    showMessage(QStringLiteral("DebugStopwatch : Start Profiling"));
    std::lock_guard lock(g_stopwatchMutex);
    // Replaced only after the box is dismissed, so points entered earlier are dropped and their
    // CheckLeave does nothing.
    g_crDic = NewDictionary();
}

void StopAndReport() {
    QStringList lines;
    {
        std::lock_guard lock(g_stopwatchMutex);
        // Counts and totals per name, in the order the names first occur.
        Dictionary counts;
        Dictionary totals;
        for (qsizetype i = 0; i < g_splitName.size(); ++i) {
            const QString& name = g_splitName[i];
            const double length = g_splitTime[size_t(i)];
            if (!counts.HasKey(name)) {
                counts.SetValue(name, int32_t(1));
                totals.SetValue(name, length);
            } else {
                counts.SetValue(name, counts.Value(name).Int32Value() + 1);
                totals.SetValue(name, totals.Value(name).DoubleValue() + length);
            }
        }
        for (int32_t k = 0; k < counts.Count(); ++k) {
            const Variant name = counts.Key(k);
            const int32_t count = counts.ValueAt(k).Int32Value();
            // The count is at least 1 for a listed name. Splits of 1000 and 2000.5 total 3000.5
            // and average 1500.25.
            const double average = totals.Value(name).DoubleValue() / count;
            lines.append(name.StringValue() + QStringLiteral(" : ") + Format(average, QStringLiteral("##,###,###.00")) +
                         QStringLiteral("microsec (") + QString::number(count) + QStringLiteral("times)"));
        }
    }
    showMessage(lines.join(QChar(13)));
    std::lock_guard lock(g_stopwatchMutex);
    // CheckEnter makes a new dictionary when it finds none.
    g_crDic.reset();
    g_splitName.clear();
    g_splitTime.clear();
}

MessageBoxFunction SetMessageBox(MessageBoxFunction function) {
    return g_messageBox.Set(std::move(function));
}
}  // namespace DebugStopwatch
