/*
 * File() fills in the values of a fake file, and RunRule() parses a rule, executes it once with a
 * Collector attached and returns the name with the reports in their order. Statement and collector
 * are new for each call, so sequence numbers start afresh.
 */
#pragma once
// Runs a rule for a fake file and collects what it reports.
#include <QDateTime>
#include <QString>

#include <vector>

#include "renamer/RenamerStatement.h"

namespace RenamerTest {

struct Collector : RenamerErrorReportable {
    std::vector<RenamerErrorPtr> errors;
    void ReportError(const RenamerErrorPtr& error) override { errors.push_back(error); }
    std::vector<int> Types() const {
        std::vector<int> out;
        for (const auto& e : errors) out.push_back(e->Type());
        return out;
    }
};

inline RenamerFile::FakeValues File(const QString& name, qint64 length = 0) {
    RenamerFile::FakeValues v;
    v.name = name;
    // Creation and modification differ in year, month and day, so a rule that reads the wrong date
    // shows. The one-digit month and day make zero padding visible.
    v.created = QDateTime(QDate(2009, 5, 3), QTime(10, 0));
    v.modified = QDateTime(QDate(2010, 11, 24), QTime(9, 30));
    v.length = length;
    return v;
}

struct Result {
    QString name;
    std::vector<int> types;
    std::vector<QString> messages;
};

inline Result RunRule(const QString& rule, const RenamerFile::FakeValues& values) {
    RenamerStatement statement(rule);
    Collector collector;
    Result result;
    result.name = statement.Execute(RenamerFile::Fake(values), &collector);
    result.types = collector.Types();
    for (const auto& e : collector.errors) result.messages.push_back(e->Msg());
    return result;
}

}  // namespace RenamerTest
