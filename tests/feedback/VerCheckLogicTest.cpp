// The version check's reply reader, its version texts and comparison, the due test on a fake
// clock, and its stored settings.
#include <gtest/gtest.h>

#include <QStringList>

#include <optional>

#include "feedback/VerCheckMng.h"
#include "feedback/VerCheckParse.h"
#include "feedback/VerCheckRules.h"

namespace {

// One reply and what reading it must give. An invalid reply expects three empty texts, even where
// one of its lines could be read, as with a version but no address.
struct ParseCase {
    const char* name;
    const char* reply;
    bool valid;
    const char* ver;
    const char* url;
    const char* msg;
};

TEST(VerCheckParse, ReadsTheReplyAsItsFormatSays) {
    // Lines between "!msg:" and "!end" are message text, even "!ver=9999", and are joined by
    // carriage returns. The blanks at the end of the message go. A block left open makes the whole
    // reply invalid, though version and address were read.
    const ParseCase cases[] = {
        {"plain", "!ver=0410\n!url=https://h/dl\n", true, "0410", "https://h/dl", ""},
        {"trims around the equals and at the end", "!ver = 0410  \n!url=\t https://h/dl \r\n", true, "0410", "https://h/dl", ""},
        {"blank before the key is no key", " !ver=0410\n!url=u\n", false, "", "", ""},
        {"key case", "!VER=0500\n!Url=u\n", true, "0500", "u", ""},
        {"text after a second equals is dropped", "!ver=0410\n!url=https://h/dl?a=b\n", true, "0410", "https://h/dl?a", ""},
        {"a later line replaces", "!ver=0400\n!url=a\n!ver=0410\n!url=b\n", true, "0410", "b", ""},
        {"version line without equals", "!ver\n!url=u\n", false, "", "", ""},
        {"address line without equals", "!ver=0410\n!url\n", false, "", "", ""},
        {"empty version", "!ver=\n!url=u\n", false, "", "", ""},
        {"missing address", "!ver=0410\n", false, "", "", ""},
        {"a block", "!ver=0410\n!msg:\nline one\n!ver=9999\n\nlast  \n!END\n!url=u\n", true, "0410", "u",
         "line one\r!ver=9999\r\rlast"},
        {"two blocks make one message", "!msg:= ignored\na\n!end\n!ver=1\n!url=u\n!msg:\nb\n!end", true, "1", "u", "a\rb"},
        {"a block key with text after it is no key", "!msg: x\n!ver=1\n!url=u\n", true, "1", "u", ""},
        {"an unclosed block", "!ver=0410\n!url=u\n!msg:\nnever closed\n", false, "", "", ""},
        {"empty lines outside a block", "\n\n!ver=0410\n\n!url=u\n\n", true, "0410", "u", ""},
        {"other keys ignored", "hello=world\n!ver=0410\n!url=u\n=x\n", true, "0410", "u", ""},
        {"invalid UTF-8 reads as replacement", "!ver=0410\n!url=u\n!msg:\n\xff\xfe ok\n!end\n", true, "0410", "u",
         "\xef\xbf\xbd\xef\xbf\xbd ok"},
        {"empty reply", "", false, "", "", ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VerCheckParse::Reply reply = VerCheckParse::Parse(QByteArray(c.reply));
        EXPECT_EQ(reply.valid, c.valid);
        // The texts are compared for invalid replies too, so a half-read version or address cannot
        // leak out.
        EXPECT_EQ(reply.ver, QString::fromUtf8(c.ver));
        EXPECT_EQ(reply.url, QString::fromUtf8(c.url));
        EXPECT_EQ(reply.msg, QString::fromUtf8(c.msg));
    }
}

TEST(VerCheckParse, KeepsWithinItsBounds) {
    // Too many lines: not read to the end, not valid.
    QByteArray many = "!ver=0410\n!url=u\n";
    // With the two lines before it this is past the line limit. Both needed keys come first, so
    // the limit alone makes the reply invalid.
    many += QByteArray(VerCheckParse::kMaxLines, '\n');
    EXPECT_FALSE(VerCheckParse::Parse(many).valid);
    // A huge line is cut; a huge block keeps its first lines.
    QByteArray longLine = "!ver=0410\n!url=" + QByteArray(VerCheckParse::kMaxLineChars * 3, 'a') + "\n!msg:\n";
    // Fifty lines over the limit of a message.
    for (int i = 0; i < VerCheckParse::kMaxMessageLines + 50; ++i) longLine += "m\n";
    longLine += "!end\n";
    const VerCheckParse::Reply reply = VerCheckParse::Parse(longLine);
    // Unlike too many lines, an overlong line or message does not make the reply invalid: it is
    // shortened.
    ASSERT_TRUE(reply.valid);
    // An upper bound and not an exact length, as the test leaves open whether the five characters
    // of "!url=" count against the limit.
    EXPECT_LE(reply.url.size(), VerCheckParse::kMaxLineChars);
    // The message lines are joined by carriage returns, so splitting there gives the number kept.
    EXPECT_EQ(reply.msg.split(QChar(13)).size(), VerCheckParse::kMaxMessageLines);
}

// The three parts are written one after the other. The request uses them as they are and the
// comparison pads to four digits: 4.0.0 gives "400" and "0400", while 10.2.3 gives "1023" for
// both.
TEST(VerCheckCompare, RequestAndComparisonDigits) {
    struct Case {
        VerCheckRules::Version version;
        const char* request;
        const char* comparison;
    };
    for (const Case& c : {Case{{4, 0, 0}, "400", "0400"}, Case{{4, 1, 0}, "410", "0410"}, Case{{10, 2, 3}, "1023", "1023"}}) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(VerCheckRules::RequestDigits(c.version), QLatin1String(c.request));
        EXPECT_EQ(VerCheckRules::CompDigits(c.version), QLatin1String(c.comparison));
    }
    const VerCheckRules::Version running = VerCheckRules::RunningVersion();
    // Fixed to the program's current version, so this line has to change along with it.
    EXPECT_EQ(VerCheckRules::DottedVersion(running), QStringLiteral("4.0.0"));
}

TEST(VerCheckCompare, GetLastVerFormats) {
    struct Case {
        const char* server;
        const char* shown;
    };
    // The last two digits are the second and third part and what stands before them is the first,
    // without its leading zero: "0410" splits into 04, 1, 0. A text too short for that, or already
    // dotted, is shown as it came.
    for (const Case& c : {Case{"0410", "4.1.0"}, Case{"1023", "10.2.3"}, Case{"410", "4.1.0"}, Case{"41", "41"},
                          Case{"4.1.0", "4.1.0"}, Case{"", ""}}) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(VerCheckRules::FormatVer(QLatin1String(c.server)), QLatin1String(c.shown));
    }
}

TEST(VerCheckCompare, HasUpdateWithIgnoreVer) {
    struct Case {
        const char* server;
        const char* ignored;
        bool update;
    };
    // Compares as 420.
    const VerCheckRules::Version running{4, 2, 0};
    // An update has to be above the running version and above the ignored one. So 430 counts, but
    // not when 0430 is ignored, while 440 still does. A missing leading zero does no harm, and
    // "abc" reads as 0 and is no update.
    for (const Case& c : {Case{"0420", "", false}, Case{"0430", "", true}, Case{"0430", "0430", false},
                          Case{"0420", "0410", false}, Case{"0440", "0430", true}, Case{"430", "", true},
                          Case{"abc", "", false}, Case{"1000", "0999", true}}) {
        SCOPED_TRACE(std::string(c.server) + " / " + c.ignored);
        EXPECT_EQ(VerCheckRules::HasUpdate(QLatin1String(c.server), running, QLatin1String(c.ignored)), c.update);
    }
    EXPECT_EQ(VerCheckRules::VersionNumber(QStringLiteral("0410")), 410.0);
    // A text that is not a number as a whole gives 0. The digits after the letter are not picked
    // out.
    EXPECT_EQ(VerCheckRules::VersionNumber(QStringLiteral("x410")), 0.0);
}

TEST(VerCheckDue, OnAFakeClock) {
    constexpr double kDay = 86400;
    // A fixed time passed in as the present, so the results do not depend on the real clock.
    const double now = 1'800'000'000;
    struct Case {
        const char* name;
        int interval;
        std::optional<double> last;
        bool due;
    };
    // More than the interval must have passed: for 7 days that is 604800 seconds, so exactly that
    // is not due and 604801 is. An interval of zero or less turns the check off, even without an
    // earlier check. A date in the future gives a negative span and is not due.
    const Case cases[] = {
        {"interval 0", 0, std::nullopt, false},
        {"interval negative", -3, 0.0, false},
        {"never checked", 7, std::nullopt, true},
        {"date 0", 7, 0.0, true},
        {"exactly the interval", 7, now - 7 * kDay, false},
        {"one second more", 7, now - 7 * kDay - 1, true},
        {"recently", 7, now - kDay, false},
        {"a future date", 1, now + kDay, false},
        {"just over one day", 1, now - kDay - 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VerCheckRules::IsDue(c.interval, c.last, now), c.due);
    }
}

TEST(VerCheckSettings, LoadAndStore) {
    // Builds a stored dictionary from key and value pairs, so a case lists just the keys it is
    // about.
    auto dict = [](std::initializer_list<std::pair<const char*, Variant>> entries) {
        auto d = std::make_shared<Dictionary>();
        for (const auto& [k, v] : entries) d->SetValue(QString::fromLatin1(k), v);
        return d;
    };
    struct Case {
        const char* name;
        DictionaryPtr stored;
        int32_t interval;
        double last;
        const char* ignored;
    };
    // Without CompVer, or with 101, the other keys are passed over and the defaults stay: 7 days,
    // date 0 and no ignored version. With 100 each key is read by itself, and a negative interval
    // is kept as stored.
    const Case cases[] = {
        {"absent", nullptr, 7, 0, ""},
        {"no CompVer", dict({{"IgnoreVer", QStringLiteral("0500")}}), 7, 0, ""},
        {"CompVer 101", dict({{"CompVer", int32_t(101)}, {"IgnoreVer", QStringLiteral("0500")}, {"CheckIntervalDay", int32_t(3)}}), 7, 0, ""},
        {"all keys", dict({{"CompVer", int32_t(100)}, {"IgnoreVer", QStringLiteral("0500")}, {"CheckIntervalDay", int32_t(-2)},
                           {"LastCheckDate", 1.7e9}}), -2, 1.7e9, "0500"},
        {"a missing key keeps its default", dict({{"CompVer", int32_t(100)}, {"LastCheckDate", 12345.0}}), 7, 12345.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are static, so without a reset the values of the case before could pass for
        // loaded ones.
        VerCheckMng::ResetSettings();
        VerCheckMng::LoadSettings(c.stored);
        EXPECT_EQ(VerCheckMng::CheckIntervalDay(), c.interval);
        // Loading leaves a date of 0 and not an empty one, even from nothing. This has to hold
        // before the value is read below.
        ASSERT_TRUE(VerCheckMng::LastCheckDate().has_value());
        EXPECT_EQ(*VerCheckMng::LastCheckDate(), c.last);
        EXPECT_EQ(VerCheckMng::IgnoreVer(), QLatin1String(c.ignored));
    }

    VerCheckMng::ResetSettings();
    VerCheckMng::SetIgnoreVer(QStringLiteral("0510"));
    VerCheckMng::SetCheckIntervalDay(14);
    // The dictionary has no form for a missing date, so it is stored as 0, which the due test
    // treats like no earlier check.
    EXPECT_EQ(VerCheckMng::SettingsDict()->Value(QStringLiteral("LastCheckDate")).DoubleValue(), 0.0);  // no date
    // The half second shows that the date is kept as a floating-point number and not cut to whole
    // seconds.
    VerCheckMng::SetLastCheckDate(1'700'000'000.5);
    const DictionaryPtr saved = VerCheckMng::SettingsDict();
    QStringList keys;
    for (const Variant& k : saved->Keys()) keys << k.StringValue();
    // Compared as a list, so the order of the keys is fixed as well as their names.
    EXPECT_EQ(keys, (QStringList{"ClassName", "Version", "CompVer", "IgnoreVer", "CheckIntervalDay", "LastCheckDate"}));
    EXPECT_EQ(saved->Value(QStringLiteral("ClassName")).StringValue(), QStringLiteral("VerCheckMng"));
    EXPECT_EQ(saved->Value(QStringLiteral("Version")).Int32Value(), 100);
    // The value under which the loading cases above read the other keys. With 101 here, the saved
    // settings would come back as defaults.
    EXPECT_EQ(saved->Value(QStringLiteral("CompVer")).Int32Value(), 100);
    EXPECT_EQ(saved->Value(QStringLiteral("IgnoreVer")).StringValue(), QStringLiteral("0510"));
    EXPECT_EQ(saved->Value(QStringLiteral("CheckIntervalDay")).Int32Value(), 14);
    EXPECT_EQ(saved->Value(QStringLiteral("LastCheckDate")).DoubleValue(), 1'700'000'000.5);
    // What is stored reads back the same.
    VerCheckMng::ResetSettings();
    // Loaded after a reset, so the values below can only come from the dictionary.
    VerCheckMng::LoadSettings(saved);
    EXPECT_EQ(VerCheckMng::IgnoreVer(), QStringLiteral("0510"));
    EXPECT_EQ(VerCheckMng::CheckIntervalDay(), 14);
    EXPECT_EQ(*VerCheckMng::LastCheckDate(), 1'700'000'000.5);
    // Leaves the defaults for whichever test runs next.
    VerCheckMng::ResetSettings();
}

}  // namespace
