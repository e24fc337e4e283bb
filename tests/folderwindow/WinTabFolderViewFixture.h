#pragma once
// A folder window made the way the application makes it: a viewer through the installed folder
// window factory, over a sandbox folder of small pictures. Main thread.
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QString>

#include <memory>

#include <gtest/gtest.h>

#include "folderwindow/WinTabFolderView.h"
#include "model/TavraFolderMng.h"
#include "support/Sandbox.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerStatusTable.h"

class WinTabFolderViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousFactory = ViewerWindowFactory::Install(nullptr);
        WinTabFolderView::InstallFactory();
        viewer = ViewerInterface::New();
        window = qobject_cast<WinTabFolderView*>(viewer->ViewerWindow());
        ASSERT_NE(window, nullptr);
        status = viewer->Status();
    }
    void TearDown() override {
        if (viewer) viewer->Close();
        viewer.reset();
        // The closed window and its updater go now: the updater's thumbnail workers end with it,
        // before the sandbox's files (and, for the last test, the program's statics) go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ViewerWindowFactory::Install(m_previousFactory);
    }

    // A folder of count pictures "p01.png" ..., each filled with the colour.
    TavraFolderPtr MakePictureFolder(const QString& name, int count, QColor colour = QColor(200, 40, 40)) {
        sandbox.MakeFolder(name);
        for (int i = 1; i <= count; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(colour);
            image.save(sandbox.Path(name + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0'))));
        }
        return TavraFolderMng::NewTavraFolder(sandbox.Item(name));
    }
    // Bars switched off, so that the main panel starts at the window's top.
    void HideBars() {
        status->ToolbarVisible = false;
        status->TabbarVisible = false;
        status->SidebarVisible = false;
    }
    ViewerStatusPtr Page() const { return status->StatusTable()->CrStatus(); }
    void Refresh() { window->ViewerStatusChanged(status); }

    Sandbox sandbox;
    std::shared_ptr<ViewerInterface> viewer;
    WinTabFolderView* window = nullptr;
    ViewerWindowStatusPtr status;

private:
    ViewerWindowFactory::Factory m_previousFactory;
};
