/*
 * Drives TavraPickupMng against real files in a sandbox: storing and reading back its settings,
 * and the start-up step that removes pickups past their term. A typical test stores a dictionary
 * under kKey, writes files into the working folder, moves a fake clock forward and calls
 * InitTavraPickupMng, then looks at which files are left, what was asked and which folders were
 * opened. The settings and the folder opener are static state of the manager, so the fixture
 * resets them before a test and puts the opener back after it. Where a limit has to be hit to the
 * second, ExpiredPickups is called directly with a chosen time instead of the clock.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "PickupTestSupport.h"
#include "framework/Clock.h"
#include "framework/Dictionary.h"
#include "model/TavraPickupMng.h"
#include "settings/AppPref.h"

using namespace PickupTest;

namespace {

// 86 400 000 000 microseconds. The LL makes the product 64 bits wide; as a 32-bit int it would
// overflow.
constexpr int64_t kDayUs = 86400LL * 1'000'000;
// Used twice: as the name the dictionary is stored under in AppPref, and as the marker entry
// inside that dictionary.
const QString kKey = QStringLiteral("Class:TavraPickupMng");

// The settings dictionary as the program stores it, optionally without one key.
DictionaryPtr Settings(int32_t leastVer, int32_t terms, int32_t method, bool dragging, const QString& without = {}) {
    auto dict = NewDictionary();
    const std::vector<std::pair<QString, Variant>> entries = {
        {kKey, true},
        {QStringLiteral("Info:LeastVer"), leastVer},
        {QStringLiteral("Info:Version"), int32_t(100)},
        {QStringLiteral("AutoSavingTerms"), terms},
        {QStringLiteral("OldPickupRemovingMethod"), method},
        {QStringLiteral("IsEnablePickupItemDragging"), dragging},
    };
    // The key named in without is skipped, so the dictionary lacks it altogether instead of
    // holding an empty value.
    for (const auto& [key, value] : entries)
        if (key != without) dict->SetValue(key, value);
    return dict;
}

// Sandbox with known manager settings (term 0, method 0, no dragging) and a folder opener that
// records the request and opens no window. A test that wants other settings stores them and runs
// InitTavraPickupMng, which replaces these.
class PickupMngTest : public PickupSandbox {
protected:
    void SetUp() override {
        PickupSandbox::SetUp();
        TavraPickupMng::SetAutoSavingTerms(0);
        TavraPickupMng::SetOldPickupRemovingMethod(0);
        TavraPickupMng::SetIsEnablePickupItemDragging(false);
        // SetFolderOpener hands back the opener it replaces, kept for TearDown. The lambda
        // captures this while the manager's opener is static, so it must be taken out before the
        // fixture is destroyed.
        m_previousOpener = TavraPickupMng::SetFolderOpener([this](const FolderItem& folder) {
            opened.push_back(folder);
            return int32_t(0);
        });
    }
    void TearDown() override {
        TavraPickupMng::SetFolderOpener(std::move(m_previousOpener));
        PickupSandbox::TearDown();
    }

    // A file in the working pickups folder.
    FolderItem MakeWorking(const QString& relative, const QByteArray& bytes = "!Format=[Dic]\n") {
        // The relative path may name a subfolder, as in "sub/inner.pickup". The item is built
        // after the bytes are on disk, so it stands for an existing file.
        const QString path = Working().NativePath() + QLatin1Char('/') + relative;
        WriteBytes(path, bytes);
        return FolderItem(path);
    }
    // Moves the program's date that many days past the real one.
    static void MoveClockDays(FakeClock& clock, double days) {
        // Counted from the real clock, because a test file gets its creation time from the file
        // system and not from the fake clock. Fractions of a day count: 0.5 puts the date 43 200
        // 000 000 microseconds ahead.
        clock.Set(RealClock().Microseconds() + int64_t(days * double(kDayUs)));
    }
    QStringList TrashedNames() const {
        return QDir(Path("data/Trash/files")).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Folders handed to the opener, in call order. A test that runs the step for several cases has
    // to clear it between them.
    std::vector<FolderItem> opened;

private:
    TavraPickupMng::FolderOpener m_previousOpener;
};

TEST_F(PickupMngTest, SettingsRoundTripThroughTheStore) {
    TavraPickupMng::SetAutoSavingTerms(12);
    TavraPickupMng::SetOldPickupRemovingMethod(3);
    TavraPickupMng::SetIsEnablePickupItemDragging(true);
    TavraPickupMng::SaveTavraPickupMng();

    const DictionaryPtr stored = AppPref::AppPref_GetDict(kKey);
    ASSERT_NE(stored, nullptr);
    const QStringList keys = {kKey, "Info:LeastVer", "Info:Version", "AutoSavingTerms", "OldPickupRemovingMethod",
                              "IsEnablePickupItemDragging"};
    // The stored form is checked with its key order as well as its values. The count is asserted
    // first so that the loop asks for no key past the end.
    ASSERT_EQ(stored->Count(), keys.size());
    for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(stored->Key(i).StringValue(), keys[i]);
    // The type is checked beside the value: 11 is what the Boolean entries report and 2 what the
    // stored term reports.
    EXPECT_EQ(stored->Value(kKey).VarType(), 11);
    EXPECT_EQ(stored->Value("Info:LeastVer").Int32Value(), 100);
    EXPECT_EQ(stored->Value("Info:Version").Int32Value(), 100);
    EXPECT_EQ(stored->Value("AutoSavingTerms").VarType(), 2);
    EXPECT_EQ(stored->Value("AutoSavingTerms").Int32Value(), 12);
    EXPECT_EQ(stored->Value("OldPickupRemovingMethod").Int32Value(), 3);
    EXPECT_EQ(stored->Value("IsEnablePickupItemDragging").VarType(), 11);
    EXPECT_TRUE(stored->Value("IsEnablePickupItemDragging").BooleanValue());

    // Values that differ from the stored ones, so that the reads after InitTavraPickupMng show
    // what came from the store and not what was left in memory.
    TavraPickupMng::SetAutoSavingTerms(1);
    TavraPickupMng::SetOldPickupRemovingMethod(0);
    TavraPickupMng::SetIsEnablePickupItemDragging(false);
    TavraPickupMng::InitTavraPickupMng();
    EXPECT_EQ(TavraPickupMng::AutoSavingTerms(), 12);
    EXPECT_EQ(TavraPickupMng::OldPickupRemovingMethod(), 3);
    EXPECT_TRUE(TavraPickupMng::IsEnablePickupItemDragging());
    EXPECT_FALSE(syslog.Has(QStringLiteral("ERROR@Init")));
}

TEST_F(PickupMngTest, StoredVersionsDecideWhatIsRead) {
    struct Case {
        const char* what;
        DictionaryPtr stored;
        int32_t terms, method;
        bool dragging;
    };
    auto noMarker = Settings(100, 3, 2, true);
    noMarker->Remove(kKey);
    // Settings are read when the marker is present and the least version is at most 100; 50
    // passes, 101 does not. Otherwise the defaults 7, 0 and false apply, and no error is logged
    // for it.
    const std::vector<Case> cases = {
        {"nothing stored", nullptr, 7, 0, false},
        {"no marker", noMarker, 7, 0, false},
        {"least version 101", Settings(101, 3, 2, true), 7, 0, false},
        {"least version 100", Settings(100, 3, 2, true), 3, 2, true},
        {"older least version", Settings(50, 30, 1, false), 30, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppPref::AppPref_SetDict(kKey, c.stored);
        // 99 is neither a default nor a stored value here, so a result of 7 and 0 proves that the
        // step sets the defaults and does not just leave the old values.
        TavraPickupMng::SetAutoSavingTerms(99);
        TavraPickupMng::SetOldPickupRemovingMethod(99);
        TavraPickupMng::SetIsEnablePickupItemDragging(false);
        syslog.Clear();
        TavraPickupMng::InitTavraPickupMng();
        EXPECT_EQ(TavraPickupMng::AutoSavingTerms(), c.terms);
        EXPECT_EQ(TavraPickupMng::OldPickupRemovingMethod(), c.method);
        EXPECT_EQ(TavraPickupMng::IsEnablePickupItemDragging(), c.dragging);
        EXPECT_FALSE(syslog.Has(QStringLiteral("ERROR@Init")));
    }
}

// A missing entry stops the step where it is met. The file is 30 days old against a term of 3 with
// method 2, which deletes without asking, so it would be gone if the step had gone on to the
// expiry.
TEST_F(PickupMngTest, MissingSettingEndsTheStepBeforeAnyExpiry) {
    const FolderItem old = MakeWorking(QStringLiteral("old.pickup"));
    ScopedFakeClock clock;
    MoveClockDays(clock, 30);
    AppPref::AppPref_SetDict(kKey, Settings(100, 3, 2, true, QStringLiteral("IsEnablePickupItemDragging")));
    TavraPickupMng::InitTavraPickupMng();
    EXPECT_TRUE(syslog.Has(ErrLine(QStringLiteral("TavraPickupMng"), QStringLiteral("ERROR@Init"))));
    EXPECT_EQ(TavraPickupMng::AutoSavingTerms(), 3) << "settings read before the failure stay";
    EXPECT_EQ(TavraPickupMng::OldPickupRemovingMethod(), 2);
    EXPECT_TRUE(old.Exists()) << "no expiry at this start";
    EXPECT_TRUE(answers.asked.empty());

    // The least version missing fails the same way.
    syslog.Clear();
    // With the marker present, a missing least version is an error, whereas a missing marker
    // quietly gives the defaults. The clock is still 30 days ahead, so the file would again be
    // due.
    AppPref::AppPref_SetDict(kKey, Settings(100, 3, 2, true, QStringLiteral("Info:LeastVer")));
    TavraPickupMng::InitTavraPickupMng();
    EXPECT_TRUE(syslog.Has(QStringLiteral("ERROR@Init")));
    EXPECT_TRUE(old.Exists());
}

TEST_F(PickupMngTest, PickupsOlderThanTheTermExpire) {
    // Term 7, delete without asking.
    AppPref::AppPref_SetDict(kKey, Settings(100, 7, 2, false));
    struct Case {
        const char* what;
        double days;
        bool expired;
    };
    // The term is 604 800 seconds. The close cases lie an hour to either side of it, so the
    // moments that pass between making the file and running the step cannot tip the result.
    const std::vector<Case> cases = {
        {"made 8 days ago", 8, true},
        {"made 6 days ago", 6, false},
        {"made 7 days and an hour ago", 7.0 + 1.0 / 24, true},
        {"made 7 days less an hour ago", 7.0 - 1.0 / 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem file = MakeWorking(QStringLiteral("p.pickup"));
        ScopedFakeClock clock;
        MoveClockDays(clock, c.days);
        TavraPickupMng::InitTavraPickupMng();
        EXPECT_EQ(file.Exists(), !c.expired);
        EXPECT_TRUE(answers.asked.empty());
        EXPECT_TRUE(opened.empty()) << "removing without asking opens no window";
        // A file that stayed is removed, so that the next case starts with one newly made under
        // the same name.
        QFile::remove(file.NativePath());
    }
    EXPECT_FALSE(syslog.Has(QStringLiteral("ERROR@Init")));
}

TEST_F(PickupMngTest, CreationTimeCountsNotTheLastChange) {
    const FolderItem file = MakeWorking(QStringLiteral("changed.pickup"));
    int64_t created = 0;
    ASSERT_TRUE(TavraPickupMng::PickupCreationSeconds(file, created));
    // Changed "yesterday" as seen from 8 days on.
    FolderItem(file).SetModificationNs((TavraPickupMng::CurrentSeconds() + 7 * 86400) * 1'000'000'000LL);
    int64_t after = 0;
    ASSERT_TRUE(TavraPickupMng::PickupCreationSeconds(file, after));
    // An unchanged reading means the file system keeps a birth time. At day 8 the file is then 8
    // days old and expires; if the modification time was read instead, it is 1 day old and stays.
    const bool keepsBirthTime = after == created;

    AppPref::AppPref_SetDict(kKey, Settings(100, 7, 2, false));
    ScopedFakeClock clock;
    MoveClockDays(clock, 8);
    TavraPickupMng::InitTavraPickupMng();
    // Where the file system keeps no birth time, the modification time stands in.
    EXPECT_EQ(file.Exists(), !keepsBirthTime);
}

TEST_F(PickupMngTest, ThePickupOnTheLimitStays) {
    const FolderItem file = MakeWorking(QStringLiteral("limit.pickup"));
    int64_t created = 0;
    ASSERT_TRUE(TavraPickupMng::PickupCreationSeconds(file, created));
    const FolderItem folder = Working();
    // The time is passed in as seconds, with no clock involved. At created + 604 800 the age
    // equals the term and the pickup stays; one second later it is listed, so the comparison is
    // strict.
    const int64_t term = TavraPickupMng::TermSeconds(7);
    EXPECT_EQ(term, 7 * 86400);
    EXPECT_TRUE(TavraPickupMng::ExpiredPickups(folder, created + term, 7).empty()) << "exactly on the limit";
    EXPECT_EQ(TavraPickupMng::ExpiredPickups(folder, created + term + 1, 7), std::vector<FolderItem>{file});
}

TEST_F(PickupMngTest, ZeroAndHugeTermsNeverRemoveARecentPickup) {
    const FolderItem file = MakeWorking(QStringLiteral("recent.pickup"));
    int64_t created = 0;
    ASSERT_TRUE(TavraPickupMng::PickupCreationSeconds(file, created));
    const FolderItem folder = Working();
    struct Case {
        const char* what;
        int32_t days;
        int64_t age;
        bool expired;
    };
    // A term below one day counts as one day: 43 200 seconds stay, 86 401 expire. The long terms
    // guard the width of the product: 24 855 days is the most whose seconds fit in 32 bits, and 30
    // 000 days would wrap to -1 702 967 296, making every age look too old. A file from the future
    // has a negative age, which is below the term.
    const std::vector<Case> cases = {
        {"zero term, made half a day ago", 0, 43200, false},
        {"zero term counts as one day", 0, 86400 + 1, true},
        {"negative term", -5, 43200, false},
        {"huge term", INT_MAX, 100LL * 365 * 86400, false},
        {"term past 24855 days", 30000, 24856LL * 86400, false},
        {"file made in the future", 7, -30LL * 86400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(!TavraPickupMng::ExpiredPickups(folder, created + c.age, c.days).empty(), c.expired);
    }
    EXPECT_EQ(TavraPickupMng::TermSeconds(INT_MAX), int64_t(INT_MAX) * 86400) << "no overflow";

    // Through the start-up step: a stored term of 0 and the clock half a day on.
    AppPref::AppPref_SetDict(kKey, Settings(100, 0, 2, false));
    ScopedFakeClock clock;
    MoveClockDays(clock, 0.5);
    TavraPickupMng::InitTavraPickupMng();
    EXPECT_TRUE(file.Exists());
}

TEST_F(PickupMngTest, OnlyPickupFilesDirectlyInTheWorkingFolderExpire) {
    const FolderItem upper = MakeWorking(QStringLiteral("UPPER.PICKUP"));
    const FolderItem plain = MakeWorking(QStringLiteral("a.pickup"));
    // Near misses: another last extension, a file one folder down, a folder whose own name ends in
    // .pickup (the parent of inside.png), and a pickup outside the working folder. That last one
    // must stay at the end of the list, since the link below is made to kept.back().
    const std::vector<FolderItem> kept = {
        MakeWorking(QStringLiteral("x.pickup.bak")), MakeWorking(QStringLiteral("picture.png")),
        MakeWorking(QStringLiteral("sub/inner.pickup")), MakeWorking(QStringLiteral("dir.pickup/inside.png")).Parent(),
        MakeFile("target.pickup"),
    };
    const FolderItem link = Working().Child(QStringLiteral("link.pickup"));
    ASSERT_TRUE(QFile::link(kept.back().NativePath(), link.NativePath()));

    QStringList expired;
    // The time 30 days on is passed directly here, so the list can be checked before the start-up
    // step deletes anything.
    for (const FolderItem& item : TavraPickupMng::ExpiredPickups(Working(), TavraPickupMng::CurrentSeconds() + 30 * 86400, 7))
        expired << item.Name();
    EXPECT_EQ(expired, (QStringList{QStringLiteral("a.pickup"), QStringLiteral("UPPER.PICKUP")}))
        << "in folder order (by name, letter case ignored)";

    AppPref::AppPref_SetDict(kKey, Settings(100, 7, 2, false));
    ScopedFakeClock clock;
    MoveClockDays(clock, 30);
    TavraPickupMng::InitTavraPickupMng();
    EXPECT_FALSE(upper.Exists());
    EXPECT_FALSE(plain.Exists());
    for (const FolderItem& item : kept) EXPECT_TRUE(item.Exists()) << item.NativePath().toStdString();
    // The link itself must survive as well as its target, which was checked with the kept files.
    EXPECT_TRUE(link.IsAlias());
}

TEST_F(PickupMngTest, EachRemovingMethodWithItsAnswer) {
    struct Case {
        int32_t method;
        const char* answer;
        bool asks;
        bool removed;
        bool trashed;
    };
    // Methods 0 and 1 ask first, 2 and 3 do not; 0 and 2 delete, 1 and 3 move to the trash. 削除
    // carries the removal out and 保留 leaves the file.
    const std::vector<Case> cases = {
        {0, "削除", true, true, false}, {0, "保留", true, false, false}, {1, "削除", true, true, true},
        {1, "保留", true, false, false}, {2, "", false, true, false},   {3, "", false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("method %1, %2").arg(c.method).arg(QString::fromUtf8(c.answer)).toStdString());
        // A name of its own for each case, so that a file trashed by an earlier one is not found
        // in the trash for this one.
        const QString name = QStringLiteral("m%1.pickup").arg(++n);
        const FolderItem file = MakeWorking(name);
        AppPref::AppPref_SetDict(kKey, Settings(100, 7, c.method, false));
        answers.asked.clear();
        answers.answer = QString::fromUtf8(c.answer);
        opened.clear();
        {
            ScopedFakeClock clock;
            MoveClockDays(clock, 8);
            TavraPickupMng::InitTavraPickupMng();
        }
        EXPECT_EQ(!file.Exists(), c.removed);
        EXPECT_EQ(TrashedNames().contains(name), c.trashed);
        // Asserted, because front() below must not be called on an empty list.
        ASSERT_EQ(answers.asked.size(), c.asks ? 1u : 0u);
        // The working folder is opened once when there is a question, and not at all when the
        // removal goes ahead without one.
        EXPECT_EQ(opened, c.asks ? std::vector<FolderItem>{Working()} : std::vector<FolderItem>{});
        if (c.asks) {
            const MessageRequest& r = answers.asked.front();
            EXPECT_EQ(r.message, c.method == 0
                                     ? QStringLiteral("「作業中のピックアップ」内に自動保存期限の切れた項目があります。これを消去してよろしいですか？")
                                     : QStringLiteral("「作業中のピックアップ」内に自動保存期限の切れた項目があります。これをゴミ箱に捨ててよろしいですか？"));
            EXPECT_EQ(r.action, QStringLiteral("削除"));
            EXPECT_EQ(r.cancel, QStringLiteral("保留"));
            EXPECT_EQ(r.icon, 2);
        }
        // A pickup kept by 保留 would still be past its term in the next case and would be caught up
        // in that removal.
        QFile::remove(file.NativePath());
    }
    EXPECT_FALSE(syslog.Has(QStringLiteral("ERROR@Init")));
}

TEST_F(PickupMngTest, TheQuestionListsEveryExpiredPickup) {
    MakeWorking(QStringLiteral("a.pickup"));
    FolderItem hidden = MakeWorking(QStringLiteral("b.pickup"));
    // With its extension hidden the file is listed as "b", so the question shows display names and
    // not the names on disk.
    hidden.SetExtensionVisible(false);
    MakeWorking(QStringLiteral("c.pickup"));
    AppPref::AppPref_SetDict(kKey, Settings(100, 7, 0, false));
    answers.answer = QStringLiteral("保留");
    ScopedFakeClock clock;
    MoveClockDays(clock, 8);
    TavraPickupMng::InitTavraPickupMng();
    ASSERT_EQ(answers.asked.size(), 1u);
    // One message covers the three files. Lines are parted by \r, and the later names are indented
    // by five full-width spaces, the width of the heading 対象項目： with its colon.
    EXPECT_EQ(answers.asked.front().explanation,
              QStringLiteral("対象項目：a.pickup\r"
                             "　　　　　b\r"
                             "　　　　　c.pickup\r"
                             "今後もこのピックアップを利用する場合、「保留」したうえで対象ピックアップを「作業中のピックアップ」の外に移動します。"));
    EXPECT_EQ(QDir(Working().NativePath()).entryList(QDir::Files).size(), 3) << "保留 keeps them";
}

TEST_F(PickupMngTest, TheStandInOpenerDoesNothing) {
    TavraPickupMng::SetFolderOpener(nullptr);
    MakeWorking(QStringLiteral("a.pickup"));
    AppPref::AppPref_SetDict(kKey, Settings(100, 7, 0, false));
    answers.answer = QStringLiteral("保留");
    ScopedFakeClock clock;
    MoveClockDays(clock, 8);
    TavraPickupMng::InitTavraPickupMng();
    EXPECT_EQ(answers.asked.size(), 1u);
    EXPECT_FALSE(syslog.Has(QStringLiteral("ERROR@Init")));
}

// For a path with no file and for a null item the call returns false and leaves the output as it
// was, still 123. Callers must go by the return value and not by the number.
TEST_F(PickupMngTest, UnknownCreationTimeNeverExpires) {
    int64_t seconds = 123;
    EXPECT_FALSE(TavraPickupMng::PickupCreationSeconds(Item(QStringLiteral("files/none.pickup")), seconds));
    EXPECT_FALSE(TavraPickupMng::PickupCreationSeconds(FolderItem(), seconds));
    EXPECT_EQ(seconds, 123);
}

}  // namespace
