#pragma once
// Picture windows made as the registry makes one, with pictures of chosen pixels as their tabs,
// for the tests of the window and its editing and file commands. Edits and saves run on each
// item's own queue; Drain waits until that queue is idle and the main thread took what it handed
// over. The tear-down answers "保存しない" to every save question while the windows close.
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "commands/PicEditStepFactory.h"
#include "foundation/ModMessage.h"
#include "model/ProjectPictures.h"
#include "controls/KiriImgViewEdit.h"
#include "picedit/PicEditLastAction.h"
#include "picedit/PicEditStandardSteps.h"
#include "picedit/PicEditTask.h"
#include "picturewindow/PVTPictureFixture.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTWindowFactory.h"
#include "picturewindow/StackablePicture.h"
#include "picturewindow/WinPVT.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"
#include "support/QtWaits.h"

class WinPVTFixture : public PVTPictureFixture {
protected:
    WinPVTFixture() : PVTPictureFixture(512LL * 1024 * 1024) {}
    void SetUp() override {
        PVTPictureFixture::SetUp();
        ProjectPictures::SetResourcesFolderForTesting(QStringLiteral(TAVRA_SOURCE_DIR "/resources"));
        m_previousMaker = PVTWindowFactory::Install({});
        WinPVT::InstallFactory();
        // The editing steps the program offers (the application installs them at start-up).
        m_previousSteps = PicEditStepFactory::Install(std::make_shared<PicEditStandardSteps>());
        PicEditLastAction::Set(nullptr);
    }
    void TearDown() override {
        PicEditTask::SetSettingsHook({});
        ModMessage::SetResponder([](const MessageRequest&) { return QStringLiteral("保存しない"); });
        for (const PVTItemPtr& item : items) Drain(item);
        for (const QPointer<WinPVT>& w : windows)
            if (w) delete w.data();
        ModMessage::SetResponder({});
        ModMessage::SetInputResponder({});
        for (const PVTItemPtr& item : items) Drain(item);
        items.clear();
        PVTWindowFactory::Install(std::move(m_previousMaker));
        PicEditStepFactory::Install(std::move(m_previousSteps));
        PicEditLastAction::Set(nullptr);
        PVTPictureFixture::TearDown();
    }

    WinPVT& NewWindow() {
        auto* made = dynamic_cast<WinPVT*>(PVTWindowFactory::MakeWindow());
        EXPECT_NE(made, nullptr);
        windows.push_back(made);
        return *made;
    }
    // A registered item of a PNG file holding the image, as the window's new last tab.
    PVTItemPtr AddImage(WinPVT& w, const QImage& image, const QString& name = QString()) {
        const QString fileName = name.isEmpty() ? NextFileName() : name;
        const FolderItem file = box.MakeFile(fileName);
        EXPECT_TRUE(image.save(box.Path(fileName), "PNG"));
        const PVTItemPtr item = PVTDB::NewPVTItem(file, Picture::FromQImage(image.convertToFormat(QImage::Format_ARGB32)));
        EXPECT_TRUE(item);
        w.Panel1()->AddItem(item);
        items.push_back(item);
        Settle();
        return item;
    }
    PVTItemPtr AddPlain(WinPVT& w, int width, int height, QColor colour = QColor(90, 140, 200)) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        return AddImage(w, image);
    }
    static void Drain(const PVTItemPtr& item) {
        if (!item) return;
        QTRY_VERIFY_WITH_TIMEOUT(!item->Manager()->IsRunning(), 10000);
        Settle();
    }
    static void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The picture the item's undo stack holds now.
    static QImage Current(const PVTItemPtr& item) {
        const StackablePicturePtr stack = item->PictureStack();
        const PicturePtr picture = stack ? stack->Picture() : nullptr;
        return picture ? picture->Image() : QImage();
    }

    // p1.png, p2.png, ... in the sandbox.
    QString NextFileName() { return QStringLiteral("p%1.png").arg(++m_files); }

    std::vector<QPointer<WinPVT>> windows;
    std::vector<PVTItemPtr> items;

private:
    PVTWindowFactory::Maker m_previousMaker;
    std::shared_ptr<PicEditStepFactory> m_previousSteps;
    int m_files = 0;
};
