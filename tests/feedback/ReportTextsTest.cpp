// The report texts (carriage-return line ends) and the form encoding of a post.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "feedback/FormEncoder.h"
#include "foundation/AppVersion.h"
#include "foundation/TavraSystemReport.h"
#include "framework/Exceptions.h"

namespace {

// Sets the stack by hand, so the expected text does not depend on where the exception was made.
RuntimeException ReportException(const QString& message, const QStringList& stack) {
    RuntimeException e(message);
    e.SetStack(stack);
    return e;
}

TEST(ReportTexts, BodiesAndDetail) {
    // Read once and reused below, because parts such as the system version differ between
    // machines.
    const QString info = TavraSystemReport::GetAppInfo();
    EXPECT_TRUE(info.startsWith(QStringLiteral("Version      : 4.0.0\rLongVersion  : ")));
    EXPECT_TRUE(info.contains(QStringLiteral("\rOSVersion    : ")));
    // Character 10 is the line feed. The texts use carriage returns alone.
    EXPECT_FALSE(info.contains(QChar(10)));
    EXPECT_FALSE(info.contains(QStringLiteral("OSX")));

    struct Case {
        const char* name;
        QString comment;
        const char* errorBody;
        const char* commentBody;
    };
    // The comment stands first in an error body and last in a comment body. Either way one
    // carriage return follows it, so an empty comment shows as two in a row.
    const Case cases[] = {
        {"empty comment", QString(), "*Comment:\r\r*Report:DETAIL", "*Report:\rINFO\r*Comment:\r\r"},
        {"one line", QStringLiteral("落ちた"), "*Comment:\r落ちた\r*Report:DETAIL", "*Report:\rINFO\r*Comment:\r落ちた\r"},
        {"several lines", QStringLiteral("a\rb\r\rc"), "*Comment:\ra\rb\r\rc\r*Report:DETAIL", "*Report:\rINFO\r*Comment:\ra\rb\r\rc\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TavraSystemReport::ErrorBody(c.comment, QStringLiteral("DETAIL")), QString::fromUtf8(c.errorBody));
        EXPECT_EQ(TavraSystemReport::CommentBody(QStringLiteral("INFO"), c.comment), QString::fromUtf8(c.commentBody));
    }

    struct ExceptionCase {
        const char* name;
        QString message;
        QStringList stack;
        const char* report;
    };
    // Stack entries are joined by carriage returns with none at the end. An empty message or stack
    // keeps the caption line, so "boom" without a stack ends right after "StackTrace:" and its
    // return.
    const ExceptionCase exceptions[] = {
        {"message and stack", QStringLiteral("壊れた"), {QStringLiteral("f()"), QStringLiteral("g()")}, "壊れた\rStackTrace:\rf()\rg()"},
        {"empty message", QString(), {QStringLiteral("f()")}, "\rStackTrace:\rf()"},
        {"empty stack", QStringLiteral("boom"), {}, "boom\rStackTrace:\r"},
    };
    for (const ExceptionCase& c : exceptions) {
        SCOPED_TRACE(c.name);
        const RuntimeException e = ReportException(c.message, c.stack);
        EXPECT_EQ(TavraSystemReport::GetExceptionReport(e), QString::fromUtf8(c.report));
        EXPECT_EQ(TavraSystemReport::ErrorDetail(e), QStringLiteral("AppInfo:\r") + info +
                                                         QStringLiteral("\r\rExcptionReport:\r") + QString::fromUtf8(c.report));
    }
}

TEST(ReportTexts, FormEncodingDecodesToTheSameFields) {
    // The values hold form separators, line ends, a literal "%25" and non-ASCII text, so a
    // character escaped twice or not at all shows up.
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("app"), QStringLiteral("tavra")},
        {QStringLiteral("type"), QStringLiteral("a b+c&d=e")},
        {QStringLiteral("title"), QStringLiteral("CR\rLF\n%25 ~*-._")},
        {QStringLiteral("msg"), QStringLiteral("日本語のコメント\r\n終わり")},
    };
    const QByteArray body = FormEncoder::Encode(fields);
    // Besides letters and digits, a body may hold the separators & and =, the + and % of the
    // encoding, and the four marks that stay as they are.
    for (const char c : body) EXPECT_TRUE(QByteArray("&=+%*-._").contains(c) || QChar::fromLatin1(c).isLetterOrNumber()) << c;
    // A blank becomes a plus, and the real plus, ampersand and equals become %2B, %26 and %3D.
    EXPECT_TRUE(body.contains("type=a+b%2Bc%26d%3De"));
    // The percent sign is escaped itself, so "%25" goes out as "%2525". The tilde is escaped while
    // *-._ are not.
    EXPECT_TRUE(body.contains("CR%0DLF%0A%2525+%7E*-._"));
    // A standard form decoder gives the four texts back.
    QString decodedBody = QString::fromUtf8(body);
    // Must come before the percent decoding, while a real plus is still written as %2B.
    decodedBody.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QUrlQuery query(decodedBody);
    // An ampersand left bare in a value would give more than four items.
    ASSERT_EQ(query.queryItems().size(), 4);
    for (const auto& [name, value] : fields) EXPECT_EQ(query.queryItemValue(name, QUrl::FullyDecoded), value) << name.toStdString();
}

}  // namespace
