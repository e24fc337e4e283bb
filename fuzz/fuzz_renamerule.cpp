// Rename rules on arbitrary input: the bytes as UTF-8 rule text, parsed and run three times on a
// fake file (the sequence numbers count on between runs). A rule that parses gives a name of
// bounded length, also when its replacements multiply the text; one that does not leaves no elements, or only those of the words it knew.
// Every error has a severity 0 to 3 and a position inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDateTime>
#include <QString>

#include "renamer/RenamerStatement.h"

namespace {
struct Receiver : RenamerErrorReportable {
    void ReportError(const RenamerErrorPtr& error) override {
        if (!error || error->Type() < 0 || error->Type() > 3 || error->Position() != 0) std::abort();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Rule texts are typed or read from the library file; longer ones only make the run slower.
    if (size > 4096) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    RenamerStatement statement(text);
    const qsizetype characters = qsizetype(text.toStdU32String().size());
    if (statement.CompileErr) {
        const RenamerErrorPtr& e = statement.CompileErr;
        if (e->Type() < 2 || e->Type() > 3 || e->Position() < 0 || e->Position() > characters) std::abort();
        if (e->Type() == 3 && !statement.Elements().empty()) std::abort();
    }
    RenamerFile::FakeValues values;
    values.name = QStringLiteral("IMG_0012 写真.tar.JPG");
    values.created = QDateTime(QDate(2009, 5, 3), QTime(10, 0));
    values.modified = QDateTime(QDate(2010, 11, 24), QTime(9, 30));
    values.length = 2000000;
    values.macType = QStringLiteral("JPEG");
    const RenamerFile file = RenamerFile::Fake(values);
    Receiver receiver;
    for (int run = 0; run < 3; ++run) {
        const QString name = statement.Execute(file, &receiver);
        // The working texts and the name are bounded, whatever the rule multiplies.
        if (name.toStdU32String().size() > RenamerOperand::kMaxLength) std::abort();
    }
    return 0;
}
