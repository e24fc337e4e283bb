/*
 * Checks the startup-options dialog, the decision whether to show it, and what each choice then
 * does to the settings on disk. A choice travels as a number: the index of the checked radio, or
 * -1 for "終了", becomes GetResult(), and CarryOutOpeningOption() turns it into GoOn or Quit. The
 * window tests build the dialog alone. The fixture tests point configuration, data and trash into
 * a sandbox, so that reset and uninstall move real files there, and they replace the trasher, the
 * space key and the message boxes where a test needs a fixed reply.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>
#include <vector>

#include "app/OpeningOption.h"
#include "app/WinTavraOpeningOption.h"
#include "foundation/LogMng.h"
#include "framework/Hook.h"
#include "settings/SpFolders.h"
#include "support/FakeVolumes.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/ScopedEnv.h"
#include "tasks/MPicMng.h"
#include "tasks/WinCPicViewer.h"

namespace {

// The settings and the library overlay inside the sandbox, which is made a volume of its own so
// that its trash (".Trash-<uid>") lies inside it too.
class OpeningOptionTest : public ::testing::Test, public Sandbox {
protected:
    // The environment comes first, because the settings folder is looked up below XDG_CONFIG_HOME
    // and the library overlay below XDG_DATA_HOME. The sandbox's root is then listed as a volume
    // under its real device number; if Info() gives nothing, the device keeps its default.
    void SetUp() override {
        m_env.Set("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
        m_env.Set("XDG_DATA_HOME", Path(QStringLiteral("data")));
        auto fake = std::make_shared<FakeVolumes>();
        VolumeInfo own;
        own.root = Root();
        own.name = QStringLiteral("Sandbox");
        if (const auto info = own.root.Info()) own.device = info->device;
        fake->EditVolumes().push_back(own);
        // SetProvider() hands back the provider it replaces, which TearDown() needs.
        m_previousVolumes = Volumes::SetProvider(fake);
    }
    void TearDown() override {
        // The provider is shared by the whole process, so a later test would otherwise still see
        // this sandbox as a volume.
        Volumes::SetProvider(m_previousVolumes);
    }
    // Whatever a test installs goes when it ends.
    ScopedHook<&OpeningOptionSeams::SetTrasher> m_trasher;
    ScopedHook<&OpeningOptionSeams::SetSpaceProbe> m_spaceProbe;

    static QString SettingsName() { return QStringLiteral("com.korvane.tavra4"); }
    // Without an argument this is the folder itself with no slash at the end, because one test
    // compares it as text with NativePath(). SettingsPath("linked") gives
    // "config/com.korvane.tavra4/linked" below the root.
    QString SettingsPath(const QString& inside = QString()) const {
        return Path(QStringLiteral("config/") + SettingsName() + (inside.isEmpty() ? QString() : QLatin1Char('/') + inside));
    }
    // For user 1000 and the name "a" this is ".Trash-1000/files/a" below the root. The name is
    // joined on after arg() has run, so a percent sign in it is left alone.
    QString TrashedPath(const QString& name) const {
        return Path(QStringLiteral(".Trash-%1/files/").arg(::getuid()) + name);
    }
    // Settings as a run leaves them: the preference store, a pickup and a link to the user's own
    // pictures, which must survive whatever happens to the settings.
    void MakeSettings() {
        MakeFile(QStringLiteral("config/") + SettingsName() + QStringLiteral("/tavra4.pref"), "PREF");
        MakeFile(QStringLiteral("config/") + SettingsName() + QStringLiteral("/作業中のピックアップ/a.pickup"), "PICK");
        MakeFile(QStringLiteral("mine/photo.jpg"), "JPEG");
        // The link leads out of the settings to "mine", so a reset that followed it would carry
        // photo.jpg off as well.
        MakeLink(QStringLiteral("config/") + SettingsName() + QStringLiteral("/linked"), Path(QStringLiteral("mine")));
    }
    // Hidden entries count too, so a leftover with a dot name would show up in the number of
    // entries.
    QStringList ConfigEntries() const {
        return QDir(Path(QStringLiteral("config"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    ScopedEnv m_env;
    std::shared_ptr<const VolumesProvider> m_previousVolumes;
};

// A file that can't be opened gives "<missing>" and not an empty array, so a comparison can tell
// it from an empty file and a failure message shows which it was.
QByteArray ReadAt(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(WinTavraOpeningOptionTest, BuildsAsDesigned) {
    WinTavraOpeningOption window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("タヴラ起動オプション"));
    EXPECT_EQ(window.size(), QSize(369, 234));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    EXPECT_TRUE(window.isModal());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
    EXPECT_EQ(window.GetResult(), 0);
    EXPECT_EQ(window.StaticText1()->geometry(), QRect(20, 14, 328, 39));
    EXPECT_TRUE(window.StaticText1()->wordWrap());
    struct Row {
        int index;
        const char* text;
        int top;
    };
    // Listed from top to bottom. The index is the result the radio stands for and not its place:
    // index 3 is the second row.
    const std::vector<Row> rows = {{0, "このまま起動する", 64},
                                   {3, "デバッグツールを開いて起動する", 88},
                                   {1, "初期設定をリセットして起動する", 113},
                                   {2, "タヴラをアンインストール（削除）して終了する", 137}};
    for (const Row& row : rows) {
        RBOp* rb = window.RBOpAt(row.index);
        ASSERT_NE(rb, nullptr) << row.index;
        EXPECT_EQ(rb->Index(), row.index);
        EXPECT_EQ(rb->objectName(), QStringLiteral("RBOp"));
        EXPECT_EQ(rb->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(rb->geometry().topLeft(), QPoint(44, row.top)) << row.index;
        EXPECT_EQ(rb->height(), 20);
        EXPECT_GE(rb->width(), 271);
        // right() is left + width - 1, so at the least width the edge is 44 + 271 - 1 = 314, and
        // the limit of 349 allows a width of up to 306.
        EXPECT_LE(rb->geometry().right(), 369 - 20) << "inside the window's margin";
        // A radio may grow with its caption as the font demands, but only 369 - 44 - 20 = 305
        // pixels are asked for; a caption wider than that need not fit.
        EXPECT_GE(rb->width(), std::min(rb->sizeHint().width(), 369 - 64)) << row.index << ": caption not cut";
        EXPECT_EQ(rb->font().pixelSize(), 12);
        EXPECT_EQ(rb->isChecked(), row.index == 0);
    }
    // The valid indexes are 0 to 3; the first one past them gives null.
    EXPECT_EQ(window.RBOpAt(4), nullptr);
    EXPECT_EQ(window.PushButton1()->text(), QStringLiteral("OK"));
    EXPECT_EQ(window.PushButton1()->geometry(), QRect(279, 186, 69, 20));
    EXPECT_TRUE(window.PushButton1()->isDefault());
    EXPECT_EQ(window.PushButton2()->text(), QStringLiteral("終了"));
    EXPECT_EQ(window.PushButton2()->geometry(), QRect(198, 186, 69, 20));
    EXPECT_FALSE(window.PushButton2()->isDefault());
    // Tab order: 0, 1, 2, OK, 終了, 3, and round again.
    const std::vector<QWidget*> order = {window.RBOpAt(0), window.RBOpAt(1),      window.RBOpAt(2),
                                         window.PushButton1(), window.PushButton2(), window.RBOpAt(3)};
    // nextInFocusChain() also counts widgets that take no focus, so these must follow one another
    // directly, with not even the label between them.
    for (size_t i = 0; i + 1 < order.size(); ++i) EXPECT_EQ(order[i]->nextInFocusChain(), order[i + 1]) << i;
}

TEST(WinTavraOpeningOptionTest, ClicksGiveTheResult) {
    struct Case {
        const char* name;
        std::vector<int> radios;  // clicked in order
        bool quitButton;           // "終了" instead of "OK"
        bool returnKey;            // Return instead of clicking "OK"
        int32_t result;
    };
    // In "last click wins" the clicks go to 3, 1 and 0, and since the radios exclude one another
    // only 0 stays checked. "終了" gives -1 even with radio 2 checked, so the selection counts only
    // when the dialog is accepted.
    const std::vector<Case> cases = {
        {"Return at once", {}, false, true, 0},
        {"reset and OK", {1}, false, false, 1},
        {"uninstall and Return", {2}, false, true, 2},
        {"debugging aids and OK", {3}, false, false, 3},
        {"last click wins", {3, 1, 0}, false, false, 0},
        {"終了 whatever is selected", {2}, true, false, -1},
        {"終了 at once", {}, true, false, -1},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, since the checked radio and the result would otherwise
        // carry over.
        WinTavraOpeningOption window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.name;
        // Connected before any input, so that a finish caused by Escape or the close request would
        // be counted as well.
        QSignalSpy finished(&window, &QDialog::finished);
        // On the button's circle: the rest of its box beyond the caption takes no clicks.
        for (int index : c.radios) QTest::mouseClick(window.RBOpAt(index), Qt::LeftButton, {}, QPoint(8, 10));
        // Escape and a close request do not end it.
        QTest::keyClick(&window, Qt::Key_Escape);
        // close() only sends a close event, which the dialog has to refuse: it stays visible and
        // finished() is not emitted.
        window.close();
        EXPECT_TRUE(window.isVisible()) << c.name;
        EXPECT_EQ(finished.count(), 0) << c.name;
        if (c.quitButton)
            QTest::mouseClick(window.PushButton2(), Qt::LeftButton);
        else if (c.returnKey)
            QTest::keyClick(&window, Qt::Key_Return);
        else
            QTest::mouseClick(window.PushButton1(), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible()) << c.name;
        // Exactly one: the button or Return ends the dialog once, and the refused attempts above
        // added nothing.
        EXPECT_EQ(finished.count(), 1) << c.name;
        EXPECT_EQ(window.GetResult(), c.result) << c.name;
    }
}

TEST(WinTavraOpeningOptionTest, ScreenShot) {
    WinTavraOpeningOption window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A fixed pixel format, so that the colours are read the same way whatever format the platform
    // grabs in.
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(369, 234) * shot.devicePixelRatio());
    // The label's text and the radio captions put dark ink into their boxes.
    auto darkIn = [&shot](const QRect& box) {
        // Counts the pixels with a gray value below 96 on the scale of 0 to 255, so the paler
        // edges of smoothed letters are left out. bottom() and right() still belong to the box,
        // hence "<=".
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += qGray(shot.pixel(x, y)) < 96;
        return n;
    };
    // The box holds 328 * 39 = 12792 pixels, so the limit only tells text from an empty box and
    // leaves room for different fonts.
    EXPECT_GT(darkIn(QRect(20, 14, 328, 39)), 100);
    EXPECT_GT(darkIn(QRect(44, 64, 271, 20)), 30);
    EXPECT_GT(darkIn(QRect(44, 137, 271, 20)), 30);
    // The last radio ends above y = 137 + 20 = 157 and "終了" begins at x = 198, so this box, from y
    // = 160 and up to x = 189, lies clear of both.
    EXPECT_EQ(darkIn(QRect(0, 160, 190, 70)), 0) << "nothing below the radios on the left";
    // save() does not create folders, so the target folder has to be there first; mkpath() also
    // succeeds when it already exists.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/opening-options.png")));
}

TEST_F(OpeningOptionTest, RequestedByOptionOrSpace) {
    struct Case {
        QStringList args;
        bool space;
        bool requested;
    };
    // The option is looked for after the first argument and before "--", and must match in full.
    // The last row has no arguments at all, so the code may not count on a program name being
    // there.
    const std::vector<Case> cases = {
        {{QStringLiteral("tavra")}, false, false},
        {{QStringLiteral("tavra"), QStringLiteral("--startup-options")}, false, true},
        {{QStringLiteral("tavra"), QStringLiteral("/a.jpg"), QStringLiteral("--startup-options")}, false, true},
        // After "--" it names a file.
        {{QStringLiteral("tavra"), QStringLiteral("--"), QStringLiteral("--startup-options")}, false, false},
        // The program's own name is not an option.
        {{QStringLiteral("--startup-options")}, false, false},
        {{QStringLiteral("tavra"), QStringLiteral("--startup-option")}, false, false},
        {{QStringLiteral("tavra")}, true, true},
        {{}, true, true},
    };
    for (const Case& c : cases) {
        // The flag is captured by value because the probe stays installed after this pass of the
        // loop is over.
        OpeningOptionSeams::SetSpaceProbe([space = c.space] { return space; });
        EXPECT_EQ(OpeningOptionRequested(c.args), c.requested) << c.args.join(' ').toStdString() << " space " << c.space;
    }
    // An empty function takes the test's probe out again, so the next check goes through the real
    // reading of the key.
    OpeningOptionSeams::SetSpaceProbe({});
    EXPECT_FALSE(OpeningOptionRequested({QStringLiteral("tavra")})) << "without a key map the space key reads up";
}

TEST_F(OpeningOptionTest, ResetTrashesTheSettingsWithoutFollowingLinks) {
    MakeSettings();
    EXPECT_EQ(CarryOutOpeningOption(1), OpeningOutcome::GoOn);
    EXPECT_FALSE(QFileInfo::exists(SettingsPath())) << "the settings are gone from their place";
    EXPECT_EQ(ReadAt(TrashedPath(SettingsName() + QStringLiteral("/tavra4.pref"))), "PREF");
    EXPECT_EQ(ReadAt(TrashedPath(SettingsName() + QStringLiteral("/作業中のピックアップ/a.pickup"))), "PICK");
    // In the trash it is still a link, so it was moved as an entry of its own and not replaced by
    // a copy of the pictures.
    EXPECT_TRUE(QFileInfo(TrashedPath(SettingsName() + QStringLiteral("/linked"))).isSymLink());
    EXPECT_EQ(ReadAt(Path(QStringLiteral("mine/photo.jpg"))), "JPEG") << "the link's target stays";
    // The next start makes fresh settings.
    EXPECT_EQ(SpFolders::AppPrefFolder().NativePath(), SettingsPath());
    // Nothing of the old settings was left behind or brought back.
    EXPECT_TRUE(QDir(SettingsPath()).isEmpty());
}

// Here the settings folder itself is the link, so the item handed to the trash must not be
// resolved to its target first.
TEST_F(OpeningOptionTest, ResetOfALinkedSettingsFolderMovesOnlyTheLink) {
    MakeFile(QStringLiteral("elsewhere/tavra4.pref"), "PREF");
    MakeLink(QStringLiteral("config/") + SettingsName(), Path(QStringLiteral("elsewhere")));
    EXPECT_EQ(CarryOutOpeningOption(1), OpeningOutcome::GoOn);
    // isSymLink() looks at the link itself, while exists() would look through it at the target.
    EXPECT_FALSE(QFileInfo(SettingsPath()).isSymLink());
    EXPECT_EQ(ReadAt(Path(QStringLiteral("elsewhere/tavra4.pref"))), "PREF");
    EXPECT_TRUE(QFileInfo(TrashedPath(SettingsName())).isSymLink());
}

TEST_F(OpeningOptionTest, ResetMovesAsideWhenTheTrashRefuses) {
    MakeSettings();
    int asked = 0;
    // Moves nothing and returns 13, which the reset has to take as a refusal.
    OpeningOptionSeams::SetTrasher([&asked](const std::vector<FolderItem>&) {
        ++asked;
        return int32_t(13);
    });
    EXPECT_EQ(CarryOutOpeningOption(1), OpeningOutcome::GoOn);
    // Asked once: after a refusal the reset goes straight to renaming.
    EXPECT_EQ(asked, 1);
    const QStringList entries = ConfigEntries();
    // Must hold before entries[0] is read.
    ASSERT_EQ(entries.size(), 1) << entries.join(',').toStdString();
    EXPECT_TRUE(entries[0].startsWith(SettingsName() + QStringLiteral(".aside-"))) << entries[0].toStdString();
    const QString aside = Path(QStringLiteral("config/") + entries[0]);
    EXPECT_EQ(ReadAt(aside + QStringLiteral("/tavra4.pref")), "PREF");
    EXPECT_EQ(ReadAt(aside + QStringLiteral("/作業中のピックアップ/a.pickup")), "PICK");
    EXPECT_EQ(ReadAt(Path(QStringLiteral("mine/photo.jpg"))), "JPEG");

    // A second reset in the same second finds the first aside name taken and picks another.
    MakeFile(QStringLiteral("config/") + SettingsName() + QStringLiteral("/tavra4.pref"), "PREF2");
    EXPECT_EQ(CarryOutOpeningOption(1), OpeningOutcome::GoOn);
    // One folder from each reset, so the second did not overwrite or merge into the first.
    EXPECT_EQ(ConfigEntries().size(), 2) << ConfigEntries().join(',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(SettingsPath()));
}

TEST_F(OpeningOptionTest, UninstallAsksAndNeverTouchesTheProgram) {
    struct Case {
        const char* answer;
        OpeningOutcome outcome;
        bool removed;
    };
    // The refusals come first because they leave the settings in place for the next case; "実行"
    // moves them away and so comes last. An empty answer counts as a refusal.
    const std::vector<Case> cases = {{"キャンセル", OpeningOutcome::GoOn, false},
                                     {"", OpeningOutcome::GoOn, false},
                                     {"実行", OpeningOutcome::Quit, true}};
    const FolderItem program = SpFolders::AppPackage();
    ASSERT_TRUE(program.Exists());
    for (const Case& c : cases) {
        // The link shows whether the settings from an earlier case are still there, so they are
        // made only when needed.
        if (!QFileInfo(SettingsPath(QStringLiteral("linked"))).isSymLink()) MakeSettings();
        MakeFile(QStringLiteral("data/tavra/TavraLibrary/GraphicsPlugin/mine.txt"), "PLUG");
        // The question is known by its "実行" button and gets the case's answer. Later messages have
        // no such button and are answered with their own action button.
        MessageRecorder messages([&c](const MessageRequest& request) {
            return request.buttons.contains(QStringLiteral("実行")) ? QString::fromUtf8(c.answer) : request.action;
        });
        EXPECT_EQ(CarryOutOpeningOption(2), c.outcome) << c.answer;
        ASSERT_GE(messages.asked.size(), 1u);
        const MessageRequest& question = messages.asked[0];
        EXPECT_EQ(question.message, QStringLiteral("タヴラおよび関連する設定書類を削除します。本当に実行しますか？"));
        EXPECT_TRUE(question.explanation.startsWith(QStringLiteral("関連する書類には環境設定、プラグイン、お気に入り等が含まれます。")));
        // The action button is the harmless one, and "実行" sits in the place of cancel, so simply
        // confirming the box deletes nothing.
        EXPECT_EQ(question.action, QStringLiteral("キャンセル"));
        EXPECT_EQ(question.cancel, QStringLiteral("実行"));
        EXPECT_EQ(question.icon, 3);
        EXPECT_TRUE(program.Exists()) << c.answer;
        if (!c.removed) {
            EXPECT_EQ(messages.asked.size(), 1u) << c.answer;
            EXPECT_EQ(ReadAt(SettingsPath(QStringLiteral("tavra4.pref"))), "PREF") << c.answer;
            continue;
        }
        // The question, the note that the program has to be thrown away by hand, and the farewell,
        // in that order.
        ASSERT_EQ(messages.asked.size(), 3u);
        EXPECT_TRUE(messages.asked[1].message.startsWith(QStringLiteral("アンインストールを完了する事ができません\r\r")));
        EXPECT_TRUE(messages.asked[1].message.endsWith(QStringLiteral("アプリケーション本体は手動でゴミ箱に捨ててください。")));
        EXPECT_EQ(messages.asked[2].message,
                  QStringLiteral("アンインストールが終了しました\r\rタヴラ本体と関連するファイルはゴミ箱に移動されました。"
                                 "ゴミ箱の中を確認の上、空にしてください。\r\rタヴラを終了します。ご利用頂きありがとうございました。"));
        EXPECT_FALSE(QFileInfo::exists(SettingsPath()));
        EXPECT_EQ(ReadAt(TrashedPath(SettingsName() + QStringLiteral("/tavra4.pref"))), "PREF");
        // The folder "data/tavra/TavraLibrary" goes into the trash under its last name only,
        // without the folders above it.
        EXPECT_EQ(ReadAt(TrashedPath(QStringLiteral("TavraLibrary/GraphicsPlugin/mine.txt"))), "PLUG");
        EXPECT_EQ(ReadAt(Path(QStringLiteral("mine/photo.jpg"))), "JPEG");
    }
}

TEST_F(OpeningOptionTest, QuitOtherValuesAndDebuggingAids) {
    MakeSettings();
    EXPECT_EQ(CarryOutOpeningOption(-1), OpeningOutcome::Quit);
    EXPECT_EQ(CarryOutOpeningOption(0), OpeningOutcome::GoOn);
    // A number that no radio stands for goes on like 0.
    EXPECT_EQ(CarryOutOpeningOption(7), OpeningOutcome::GoOn);
    EXPECT_EQ(ReadAt(SettingsPath(QStringLiteral("tavra4.pref"))), "PREF") << "none of them touches the settings";
    // No viewer is open yet, so the one found further down must come from option 3.
    EXPECT_EQ(WinCPicViewer::Current(), nullptr);

    // Both switches are turned off first, so that finding them on afterwards is the doing of
    // option 3.
    LogMng::SetLogMng_ShouldShowLog(false);
    MPicMng::SetDebugMode(false);
    EXPECT_EQ(CarryOutOpeningOption(3), OpeningOutcome::GoOn);
    EXPECT_TRUE(LogMng::LogMng_ShouldShowLog());
    EXPECT_TRUE(MPicMng::IsDebugMode());
    ASSERT_NE(WinCPicViewer::Current(), nullptr);
    EXPECT_TRUE(WinCPicViewer::Current()->isVisible());
    // The viewer and both switches outlive the test, so they are put back for the tests that
    // follow.
    delete WinCPicViewer::Current();
    LogMng::SetLogMng_ShouldShowLog(false);
    MPicMng::SetDebugMode(false);
}

TEST_F(OpeningOptionTest, RunShowsTheDialogAndActsOnTheChoice) {
    MakeSettings();
    struct Case {
        int radio;  // -1: "終了"
        OpeningOutcome outcome;
        bool settingsStay;
    };
    // The reset comes last because it takes away the settings that the other two cases expect to
    // find.
    for (const Case& c : std::vector<Case>{{0, OpeningOutcome::GoOn, true}, {-1, OpeningOutcome::Quit, true},
                                           {1, OpeningOutcome::GoOn, false}}) {
        bool shown = false;
        // RunOpeningOption() does not return until the dialog is closed, so the clicks are queued
        // beforehand and run once the dialog's own event loop turns.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<WinTavraOpeningOption*>(QApplication::activeModalWidget());
            if (!window) return;
            shown = true;
            if (c.radio < 0) {
                QTest::mouseClick(window->PushButton2(), Qt::LeftButton);
            } else {
                QTest::mouseClick(window->RBOpAt(c.radio), Qt::LeftButton, {}, QPoint(8, 10));
                QTest::mouseClick(window->PushButton1(), Qt::LeftButton);
            }
        });
        EXPECT_EQ(RunOpeningOption(), c.outcome) << c.radio;
        // Needed as well as the outcome: GoOn would look the same if the dialog had never come up.
        EXPECT_TRUE(shown) << c.radio;
        EXPECT_EQ(QFileInfo::exists(SettingsPath(QStringLiteral("tavra4.pref"))), c.settingsStay) << c.radio;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
