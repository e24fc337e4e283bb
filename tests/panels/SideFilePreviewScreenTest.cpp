// Offscreen pictures of the side preview with the shipped theme: a photo, and the summary of a
// folder of 25 items (a subfolder, a text file and pictures), saved as
// build/screens/side-preview-photo.png and side-preview-folder.png.
#include "panels/SideFilePreview.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "model/CellStyleGraphics.h"
#include "model/TavraFile.h"
#include "panels/SidePreviewTask.h"
#include "style/TavraStyleGraphics.h"
#include "style/ThemeSandbox.h"
#include "support/Sandbox.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

namespace {

// The using declaration makes the pane's pending task public, so that a test can hold it and wait
// for its outcome.
class ScreenPreviewProbe : public SideFilePreview {
public:
    using SideFilePreview::WaiterTask;
};

class SidePreviewScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The setter hands back the factory it replaces. TearDown puts that one back, or tests run
        // later in the same process would draw with this fixture's factory.
        m_previousDrawers = CellStyleGraphics::SetDrawerFactory(
            [](const QString& package) { return std::make_unique<TavraStyleGraphics>(package); });
        m_manager = TaskMng::Create(1, 5);
        m_previousManager = SetAppBackGround(m_manager);
    }
    void TearDown() override {
        // The application's manager is swapped back first, so that work posted through it no
        // longer lands here. The wait then runs the main thread's events until this manager is
        // idle, and the reference goes last.
        SetAppBackGround(std::move(m_previousManager));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_manager->IsActive(); }, 20000));
        m_manager.reset();
        CellStyleGraphics::SetDrawerFactory(m_previousDrawers);
    }
    // The disc's hue lies opposite the sky's upper one: hue 200 gives a sky from 200 to 240 and a
    // disc at 380 % 360 = 20. At 400 x 300 its centre is (266, 100) and its radius 50.
    static QImage Photo(int w, int h, int hue) {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
        sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 150));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor::fromHsv((hue + 180) % 360, 180, 230));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(w * 2 / 3, h / 3), w / 8, w / 8);
        return image;
    }
    // The pane's picture once its task has handed it over.
    static QImage Finished(ScreenPreviewProbe& pane) {
        // The copy keeps the task alive whatever becomes of the pane's member while the wait below
        // runs events.
        const auto task = pane.WaiterTask;
        EXPECT_NE(task, nullptr);
        if (!task) return QImage();
        EXPECT_TRUE(QTest::qWaitFor([&] { return task->Outcome() != SidePreviewTask::Delivery::Waiting; }, 20000));
        EXPECT_EQ(task->Outcome(), SidePreviewTask::Delivery::Taken);
        return pane.grab().toImage();
    }
    static void Save(const QImage& shot, const QString& name) {
        const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
        QDir().mkpath(screens);
        EXPECT_TRUE(shot.save(screens + QStringLiteral("/") + name));
    }

    StandardTheme theme;
    Sandbox box;

private:
    CellStyleGraphics::DrawerFactory m_previousDrawers;
    std::shared_ptr<TaskMng> m_manager;
    std::shared_ptr<TaskMng> m_previousManager;
};

TEST_F(SidePreviewScreen, Photo) {
    const FolderItem file = box.MakeFile(QStringLiteral("beach.png"));
    // Writes the real picture over the file made above, at the same path, before the pane is given
    // it.
    ASSERT_TRUE(Photo(400, 300, 200).save(box.Path(QStringLiteral("beach.png")), "PNG"));
    ScreenPreviewProbe pane;
    pane.resize(240, 300);
    pane.SetFile(TavraFile::New(file));
    const QImage shot = Finished(pane);
    ASSERT_EQ(shot.size(), QSize(240, 300));
    // Shrunk to the pane's width (240 x 180), centred: fill above and below.
    EXPECT_EQ(shot.pixel(120, 10) & 0xFFFFFFu, 0xE4E4E4u);
    // (300 - 180) / 2 = 60, so the photo covers rows 60 to 239: row 10 is fill, row 150 is photo.
    // The masks drop the alpha byte.
    EXPECT_NE(shot.pixel(120, 150) & 0xFFFFFFu, 0xE4E4E4u);
    Save(shot, QStringLiteral("side-preview-photo.png"));
}

TEST_F(SidePreviewScreen, FolderOfTwentyFive) {
    // A subfolder and a text file among the pictures: their cells show type icons.
    box.MakeFolder(QStringLiteral("旅行/00 下書き"));
    box.MakeFile(QStringLiteral("旅行/01 メモ.txt"), "memo");
    // i runs from 2 to 24, which makes 23 pictures; with the subfolder and the text file the
    // folder holds 25 items.
    for (int i = 2; i < 25; ++i)
        ASSERT_TRUE(Photo(160, 120, (i * 29) % 360)
                        .save(box.Path(QStringLiteral("旅行/img%1.png").arg(i, 2, 10, QLatin1Char('0'))), "PNG"));
    ScreenPreviewProbe pane;
    pane.resize(250, 300);
    pane.SetFile(TavraFile::New(box.Item(QStringLiteral("旅行"))));
    const QImage shot = Finished(pane);
    ASSERT_EQ(shot.size(), QSize(250, 300));
    Save(shot, QStringLiteral("side-preview-folder.png"));
}

}  // namespace
