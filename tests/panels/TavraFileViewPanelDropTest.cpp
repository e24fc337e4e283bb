// Drops on the thumbnail grid, sent as hand-built Qt drag events: files dropped on a folder cell
// move (or copy, by the drop's action or Alt) on disk, items dropped on the folder that holds
// them go nowhere and ask nothing, addresses that are no local files are ignored, one picture of
// a drop becomes NewImg.TIFF; the drop target shown as the only selection and the earlier
// selection back when the drag leaves; spring-loaded folders on one restartable 1 s timer.
#include "panels/TavraFileViewPanel.h"

#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/InputState.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "support/LogRows.h"
#include "support/MessageRecorder.h"
#include "viewers/ViewersTestSupport.h"

namespace {

class DropTestGrid : public TavraFileViewPanel {
public:
    using TavraFileViewPanel::MouseSpringWaiter;
};

class TavraFileViewPanelDropTest : public ::testing::Test {
protected:
    TavraFileViewPanelDropTest() {
        box.MakeFolder(QStringLiteral("dest/a"));
        box.MakeFolder(QStringLiteral("dest/b"));
        box.MakeFile(QStringLiteral("dest/c.txt"), "c");
        box.MakeFile(QStringLiteral("dest/d.txt"), "d");
        box.MakeFile(QStringLiteral("src/x1.txt"), "1");
        box.MakeFile(QStringLiteral("src/x2.txt"), "2");
        viewer = ViewerInterface::New();
        EXPECT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("dest")))));
        grid.SetViewerSelfInterface(viewer);
        grid.SetFolder(viewer->Folder());
        grid.resize(500, 400);
        grid.Redraw();
        wasSpring = FolderViewerMng::ShouldUseSpringFolder();
        FolderViewerMng::SetShouldUseSpringFolder(true);
    }
    ~TavraFileViewPanelDropTest() override { FolderViewerMng::SetShouldUseSpringFolder(wasSpring); }

    TavraFolderPtr Folder() { return grid.CrFolder(); }
    int32_t NumOf(const QString& name) {
        for (int32_t n = 1; n <= Folder()->Count(); ++n)
            if (Folder()->GetContentsAtNum(n)->GetFolderItem().Name() == name) return n;
        ADD_FAILURE() << name.toStdString();
        return 0;
    }
    // A point on the drawn part of the item's cell.
    QPoint On(const QString& name) {
        const std::shared_ptr<TavraFileView> view = grid.ItemViews(NumOf(name));
        for (int y = view->Height / 4; y < view->Height; y += 2)
            for (int x = view->Width / 4; x < view->Width; x += 2)
                if (view->IsPointSelectable(x, y)) return QPoint(view->Left + x, view->Top + y);
        ADD_FAILURE() << name.toStdString();
        return QPoint();
    }
    // The margin right of the last cells: no item there.
    QPoint Background() { return QPoint(495, 395); }
    std::vector<QString> Selected() {
        std::vector<QString> names;
        for (const int32_t n : Folder()->SelectionIndex())
            names.push_back(Folder()->GetContentsAtNum(n)->GetFolderItem().Name());
        return names;
    }
    void Select(const std::vector<QString>& names) {
        Folder()->SelectNone();
        for (const QString& name : names) Folder()->SetSelect(NumOf(name), true);
    }
    std::unique_ptr<QMimeData> Files(const QStringList& paths, bool own = false) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(box.Path(path));
        data->setUrls(urls);
        if (own) data->setData(QStringLiteral("application/x-tavra-item"), QByteArrayLiteral("tVra"));
        return data;
    }
    // Qt's drag events as the window system hands them in; the answer is whether it was taken.
    bool Enter(const QMimeData& data, QPoint at, Qt::DropAction action = Qt::MoveAction) {
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(action);
        QCoreApplication::sendEvent(&grid, &event);
        return event.isAccepted();
    }
    void Move(const QMimeData& data, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&grid, &event);
    }
    void Leave() {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(&grid, &event);
    }
    Qt::DropAction Drop(const QMimeData& data, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                        Qt::DropActions actions = Qt::MoveAction) {
        QDropEvent event(at, actions, &data, Qt::LeftButton, modifiers);
        keys.SetModifiers(modifiers);
        QCoreApplication::sendEvent(&grid, &event);
        keys.SetModifiers(Qt::NoModifier);
        return event.dropAction();
    }
    bool Has(const QString& path) { return QFileInfo::exists(box.Path(path)); }
    QString ShownPath() { return viewer->Folder()->GetFolderItem().NativePath(); }
    // Runs the spring timer's action now instead of after the rest of its second.
    void FireSpring() {
        ASSERT_TRUE(grid.MouseSpringWaiter.isActive());
        QSignalSpy fired(&grid.MouseSpringWaiter, &QTimer::timeout);
        grid.MouseSpringWaiter.start(0);
        ASSERT_TRUE(fired.wait(1000));
    }

    ViewerXdgSandbox box;
    ScopedRecordingWindows windows{ScopedRecordingWindows::Updaters::Quiet};
    // The keys held come from here, not from the last synthesised event.
    ScopedFakeInputState keys;
    ViewerInterfacePtr viewer;
    DropTestGrid grid;
    bool wasSpring = false;
};

TEST_F(TavraFileViewPanelDropTest, FilesDroppedOnAFolderCellMoveOrCopyThereElseIntoTheShownFolder) {
    struct Case {
        const char* name;
        QString cell;  // empty: the background
        Qt::KeyboardModifiers modifiers;
        // The source's offer. Without a drag of its own Qt proposes copy whenever it is offered
        // (a real source proposes its own action), so a plain move offers move alone.
        Qt::DropActions actions;
        QString into;
        bool copied;
    };
    const std::vector<Case> cases = {
        {"move on a folder", QStringLiteral("a"), Qt::NoModifier, Qt::MoveAction, QStringLiteral("dest/a"), false},
        {"Ctrl: the copy action", QStringLiteral("b"), Qt::ControlModifier, Qt::CopyAction, QStringLiteral("dest/b"), true},
        {"Alt held", QStringLiteral("a"), Qt::AltModifier, Qt::MoveAction | Qt::CopyAction, QStringLiteral("dest/a"), true},
        {"on a file cell", QStringLiteral("c.txt"), Qt::NoModifier, Qt::MoveAction, QStringLiteral("dest"), false},
        {"on the background", QString(), Qt::NoModifier, Qt::MoveAction, QStringLiteral("dest"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.MakeFile(QStringLiteral("src/x1.txt"), "1");
        box.MakeFile(QStringLiteral("src/x2.txt"), "2");
        MessageRecorder messages;
        LogRows log;
        const auto data = Files({QStringLiteral("src/x1.txt"), QStringLiteral("src/x2.txt")});
        const QPoint at = c.cell.isEmpty() ? Background() : On(c.cell);
        ASSERT_TRUE(Enter(*data, at));
        Move(*data, at, c.modifiers);
        const Qt::DropAction taken = Drop(*data, at, c.modifiers, c.actions);
        EXPECT_EQ(taken, c.copied ? Qt::CopyAction : Qt::MoveAction);
        for (const QString& name : {QStringLiteral("x1.txt"), QStringLiteral("x2.txt")}) {
            EXPECT_TRUE(Has(c.into + QStringLiteral("/") + name)) << name.toStdString();
            EXPECT_EQ(Has(QStringLiteral("src/") + name), c.copied) << name.toStdString();
        }
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_EQ(log.Rows(QStringLiteral("TavraFileViewPanel")),
                  QStringList{QStringLiteral("destに項目を移動しました。エラーコード：0")});
        QFile::remove(box.Path(c.into + QStringLiteral("/x1.txt")));
        QFile::remove(box.Path(c.into + QStringLiteral("/x2.txt")));
    }
}

TEST_F(TavraFileViewPanelDropTest, ItemsDroppedOnTheirOwnFolderGoNowhereAndAskNothing) {
    MessageRecorder messages;
    LogRows log;
    // Both of the shown folder, dropped on its background, by move and by copy: nothing at all.
    const auto own = Files({QStringLiteral("dest/c.txt"), QStringLiteral("dest/a")}, true);
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        Enter(*own, Background());
        Drop(*own, Background(), modifiers);
    }
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(log.Rows(QStringLiteral("TavraFileViewPanel")).isEmpty());
    EXPECT_EQ(QDir(box.Path(QStringLiteral("dest"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c.txt"), QStringLiteral("d.txt")}));

    // Mixed with an item from elsewhere: only that one comes, still without a question; and an
    // item of the shown folder dropped on a folder cell does move into it.
    const auto mixed = Files({QStringLiteral("dest/d.txt"), QStringLiteral("src/x1.txt")});
    Enter(*mixed, Background());
    Drop(*mixed, Background());
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(Has(QStringLiteral("dest/x1.txt")));
    EXPECT_TRUE(Has(QStringLiteral("dest/d.txt")));
    const auto intoA = Files({QStringLiteral("dest/c.txt")}, true);
    Enter(*intoA, On(QStringLiteral("a")));
    Drop(*intoA, On(QStringLiteral("a")));
    EXPECT_TRUE(Has(QStringLiteral("dest/a/c.txt")));
    EXPECT_FALSE(Has(QStringLiteral("dest/c.txt")));
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(TavraFileViewPanelDropTest, OnlyLocalFilesAndOnePictureOfADropAreTaken) {
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto bytesOf = [&red](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, format);
        return bytes;
    };
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool accepted;
        int newFiles;  // in dest
    };
    const std::vector<Case> cases = {
        {"an http address", [](QMimeData& d) { d.setUrls({QUrl(QStringLiteral("http://example.com/x1.txt"))}); }, false, 0},
        {"Qt's picture", [&](QMimeData& d) { d.setImageData(red); }, true, 1},
        {"three pictures", [&](QMimeData& d) {
             d.setImageData(red);
             d.setData(QStringLiteral("image/png"), bytesOf("PNG"));
             d.setData(QStringLiteral("image/bmp"), bytesOf("BMP"));
         }, true, 1},
        {"a picture beside a web address", [&](QMimeData& d) {
             d.setUrls({QUrl(QStringLiteral("https://example.com/red.png"))});
             d.setData(QStringLiteral("image/png"), bytesOf("PNG"));
         }, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        QMimeData data;
        c.fill(data);
        const QStringList before = QDir(box.Path(QStringLiteral("dest"))).entryList(QDir::Files);
        EXPECT_EQ(Enter(data, Background()), c.accepted);
        // The drop handler itself, as a window that took the drop would call it.
        grid.Event_DropObject(&data, Qt::MoveAction, Background().x(), Background().y());
        const QStringList after = QDir(box.Path(QStringLiteral("dest"))).entryList(QDir::Files);
        EXPECT_EQ(after.size() - before.size(), c.newFiles);
        if (c.newFiles) {
            ASSERT_TRUE(after.contains(QStringLiteral("NewImg.TIFF")));
            EXPECT_EQ(QImage(box.Path(QStringLiteral("dest/NewImg.TIFF"))).pixelColor(3, 3), QColor(Qt::red));
            QFile::remove(box.Path(QStringLiteral("dest/NewImg.TIFF")));
        }
        EXPECT_TRUE(messages.asked.empty());
    }
    EXPECT_TRUE(Has(QStringLiteral("src/x1.txt")));
}

// A picture offered by another program is fetched only when it is dropped, not on every move of
// the drag; a drag that carries files drops the files, not a picture of them.
TEST_F(TavraFileViewPanelDropTest, PicturesAreFetchedOnlyAtTheDropAndNeverBesideFiles) {
    QByteArray png;
    {
        QImage red(8, 6, QImage::Format_RGB32);
        red.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    // The bytes of an outside drag, handed over when asked for (a round trip to the source).
    class OutsidePicture : public QMimeData {
    public:
        QByteArray Bytes;
        mutable int Fetched = 0;
        QStringList formats() const override { return {QStringLiteral("image/png")}; }
        bool hasFormat(const QString& format) const override { return format == QStringLiteral("image/png"); }

    protected:
        QVariant retrieveData(const QString& format, QMetaType) const override {
            if (format != QStringLiteral("image/png")) return QVariant();
            ++Fetched;
            return Bytes;
        }
    };
    {
        OutsidePicture picture;
        picture.Bytes = png;
        EXPECT_TRUE(Enter(picture, Background()));
        for (int x = 480; x < 495; x += 3) Move(picture, QPoint(x, 395));
        EXPECT_EQ(picture.Fetched, 0);
        Drop(picture, Background());
        EXPECT_GE(picture.Fetched, 1);
        EXPECT_TRUE(Has(QStringLiteral("dest/NewImg.TIFF")));
        QFile::remove(box.Path(QStringLiteral("dest/NewImg.TIFF")));
    }
    {
        LogRows log;
        const auto data = Files({QStringLiteral("src/x1.txt")});
        data->setData(QStringLiteral("image/png"), png);
        ASSERT_TRUE(Enter(*data, Background()));
        Drop(*data, Background());
        EXPECT_TRUE(Has(QStringLiteral("dest/x1.txt")));
        EXPECT_FALSE(Has(QStringLiteral("src/x1.txt")));
        EXPECT_FALSE(Has(QStringLiteral("dest/NewImg.TIFF")));
        EXPECT_EQ(log.Rows(QStringLiteral("TavraFileViewPanel")),
                  QStringList{QStringLiteral("destに項目を移動しました。エラーコード：0")});
    }
}

TEST_F(TavraFileViewPanelDropTest, TheTargetShowsAsTheOnlySelectionAndLeavingPutsTheEarlierOneBack) {
    Select({QStringLiteral("d.txt"), QStringLiteral("c.txt")});  // c.txt focused
    const int32_t focus = Folder()->GetFocusedNum();
    const auto data = Files({QStringLiteral("src/x1.txt")});
    ASSERT_TRUE(Enter(*data, On(QStringLiteral("a"))));
    EXPECT_EQ(Selected(), std::vector<QString>{QStringLiteral("a")});
    Move(*data, On(QStringLiteral("b")));
    EXPECT_EQ(Selected(), std::vector<QString>{QStringLiteral("b")});
    Move(*data, On(QStringLiteral("d.txt")));  // no folder: the last target stays shown
    EXPECT_EQ(Selected(), std::vector<QString>{QStringLiteral("b")});
    Leave();
    EXPECT_EQ(Selected(), (std::vector<QString>{QStringLiteral("c.txt"), QStringLiteral("d.txt")}));
    EXPECT_EQ(Folder()->GetFocusedNum(), focus);

    // A second drag that drops keeps its target selected.
    ASSERT_TRUE(Enter(*data, On(QStringLiteral("a"))));
    Drop(*data, On(QStringLiteral("a")));
    EXPECT_EQ(Selected(), std::vector<QString>{QStringLiteral("a")});
    EXPECT_TRUE(Has(QStringLiteral("dest/a/x1.txt")));
    Leave();
    EXPECT_EQ(Selected(), std::vector<QString>{QStringLiteral("a")});
}

TEST_F(TavraFileViewPanelDropTest, AFolderSpringsOpenAfterOneSecondRestartedByEveryMove) {
    LogRows log;
    const auto data = Files({QStringLiteral("src/x1.txt")});
    // A move off every folder stops the wait; a folder change stops it too.
    ASSERT_TRUE(Enter(*data, On(QStringLiteral("b"))));
    EXPECT_TRUE(grid.MouseSpringWaiter.isActive());
    Move(*data, Background());
    EXPECT_FALSE(grid.MouseSpringWaiter.isActive());
    Move(*data, On(QStringLiteral("b")));
    EXPECT_TRUE(grid.MouseSpringWaiter.isActive());
    grid.SetFolder(viewer->Folder());
    EXPECT_FALSE(grid.MouseSpringWaiter.isActive());
    Leave();
    grid.Redraw();
    log.Clear();

    QSignalSpy fired(&grid.MouseSpringWaiter, &QTimer::timeout);
    QElapsedTimer since;
    ASSERT_TRUE(Enter(*data, On(QStringLiteral("a"))));
    since.start();
    EXPECT_TRUE(grid.MouseSpringWaiter.isActive());
    EXPECT_TRUE(grid.MouseSpringWaiter.isSingleShot());
    EXPECT_GT(grid.MouseSpringWaiter.remainingTime(), 900);
    QTest::qWait(300);
    EXPECT_LE(grid.MouseSpringWaiter.remainingTime(), 700);
    Move(*data, On(QStringLiteral("a")));
    since.start();
    EXPECT_GT(grid.MouseSpringWaiter.remainingTime(), 900);
    EXPECT_EQ(ShownPath(), box.Path(QStringLiteral("dest")));
    // Left within the second, the drag still springs: the folder it rested on opens.
    Leave();
    ASSERT_TRUE(fired.wait(3000));
    EXPECT_GE(since.elapsed(), 990);
    EXPECT_EQ(ShownPath(), box.Path(QStringLiteral("dest/a")));
    EXPECT_EQ(log.Rows(QStringLiteral("TvFV")), (QStringList{QStringLiteral("aへのスプリングの監視を開始します"),
                                                            QStringLiteral("aへのスプリングの監視を開始します")}));
}

TEST_F(TavraFileViewPanelDropTest, OurOwnDragSpringsIntoTheFolderAndTheSettingTurnsSpringsOff) {
    LogRows log;
    const auto own = Files({QStringLiteral("dest/c.txt")}, true);
    ASSERT_TRUE(Enter(*own, On(QStringLiteral("b"))));
    EXPECT_EQ(log.Rows(QStringLiteral("TvFV")), QStringList{QStringLiteral("スプリングの監視はキャンセルされました")});
    FireSpring();
    EXPECT_EQ(ShownPath(), box.Path(QStringLiteral("dest/b")));

    // Off: the folder under the pointer still shows as the only selected item, nothing waits.
    FolderViewerMng::SetShouldUseSpringFolder(false);
    Select({QStringLiteral("c.txt")});
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours);
        const auto data = Files({QStringLiteral("src/x2.txt")}, ours);
        Enter(*data, On(QStringLiteral("a")));
        Move(*data, On(QStringLiteral("a")));
        EXPECT_EQ(Selected(), std::vector<QString>{QStringLiteral("a")});
        EXPECT_FALSE(grid.MouseSpringWaiter.isActive());
        Leave();
    }
}

}  // namespace
