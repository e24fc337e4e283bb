/*
 * Builds the preferences window and keeps track of the current one. The constructor sets up the
 * window, creates the controls, binds the close command and then runs the Open steps, which need
 * those controls and their connected signals. A self-clearing pointer holds the current window:
 * closing leads to its deletion, the pointer turns null and the next Instance() builds afresh.
 * While the window is open, a selection in the list at the left switches the stacked page.
 */
#include "prefswindow/WinAppPref.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QStackedWidget>

#include <algorithm>
#include <functional>
#include <vector>

#include "commands/MenuDispatch.h"
#include "prefswindow/GradeList.h"
#include "prefswindow/PrefsAdvancedPage.h"
#include "prefswindow/PrefsHiddenControls.h"
#include "prefswindow/PrefsListPage.h"
#include "prefswindow/PrefsPickupPage.h"
#include "prefswindow/PrefsPicturePage.h"
#include "prefswindow/PrefsWidgets.h"

namespace {
QPointer<WinAppPref>& PrefCurrent() {
    static QPointer<WinAppPref> window;
    return window;
}
}  // namespace

WinAppPref* WinAppPref::Instance() {
    if (!PrefCurrent()) {
        // The pointer is set only after the constructor returns. Until then Existing() gives
        // nullptr, and an Open step that called Instance() would start building a second window.
        PrefCurrent() = new WinAppPref;
        PrefCurrent()->show();
    }
    return PrefCurrent().data();
}

WinAppPref* WinAppPref::Existing() { return PrefCurrent().data(); }

WinAppPref* WinAppPref::ShowAppPref() {
    WinAppPref* window = Instance();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

WinAppPref::WinAppPref(OpenOrder order) : QWidget(nullptr, Qt::Window) {
    Layout();
    CreateControls();
    AddMenuHandlers();
    RunOpenSteps(order);
    Event_Open();
}

void WinAppPref::Layout() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("タヴラ環境設定"));
    // Changing a flag of a visible window hides it, so this comes before show().
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(kWidth, kHeight);
}

void WinAppPref::CreateControls() {
    m_canvas1 = new GradeList(this);
    m_canvas1->setGeometry(0, 0, 158, 445);
    m_canvas1->DefaultRowHeight = 36;
    m_canvas1->TextSize = 16;
    m_canvas1->ListIndex = 0;
    m_separator7 = PrefsWidgets::VLine(this, QRect(158, 0, 1, 445));
    m_ppConts = new QStackedWidget(this);
    m_ppConts->setGeometry(164, 0, 425, 445);
    m_listPage = new PrefsListPage;
    m_picturePage = new PrefsPicturePage;
    m_pickupPage = new PrefsPickupPage;
    m_advancedPage = new PrefsAdvancedPage;
    // This order gives the pages their indexes 0 to 3 and must match the rows added in
    // Canvas1_Open, because Canvas1_Change uses the row number as the page index. addWidget() also
    // makes the stack the owner of the parentless pages.
    m_ppConts->addWidget(m_listPage);
    m_ppConts->addWidget(m_picturePage);
    m_ppConts->addWidget(m_pickupPage);
    m_ppConts->addWidget(m_advancedPage);
    m_ppConts->setCurrentIndex(0);
    m_hidden = new PrefsHiddenControls(this, m_picturePage);

    connect(m_canvas1, &GradeList::Open, this, [this] { Canvas1_Open(); });
    connect(m_canvas1, &GradeList::Change, this, [this] { Canvas1_Change(); });
}

void WinAppPref::AddMenuHandlers() {
    m_handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    // The window carries no menu bar of its own, so the menu's Ctrl+W reaches it through a key of
    // the window that sends the command the menu would send.
    auto* closeKey = new QAction(this);
    closeKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeKey->setShortcutContext(Qt::WindowShortcut);
    connect(closeKey, &QAction::triggered, this,
            [this] { MenuDispatch::RunIn(this, focusWidget(), QStringLiteral("FileClose")); });
    // Having the window as parent is not enough for the shortcut to work; the action must also be
    // added to a widget.
    addAction(closeKey);
}

void WinAppPref::RunOpenSteps(OpenOrder order) {
    std::vector<std::function<void()>> steps;
    steps.push_back([this] { m_canvas1->Event_Open(); });
    m_listPage->AddOpenSteps(steps);
    m_picturePage->AddOpenSteps(steps);
    m_pickupPage->AddOpenSteps(steps);
    m_advancedPage->AddOpenSteps(steps);
    m_hidden->AddOpenSteps(steps);
    // Only the Open steps are reversed; the AfterOpen calls below keep their order.
    if (order == OpenOrder::Reversed) std::reverse(steps.begin(), steps.end());
    for (const auto& step : steps) step();
    m_listPage->AfterOpen();
    m_picturePage->AfterOpen();
    m_pickupPage->AfterOpen();
    m_advancedPage->AfterOpen();
}

void WinAppPref::Event_Open() { Init(); }

void WinAppPref::Canvas1_Open() {
    m_canvas1->AddRow(QStringLiteral("一覧表示"));
    m_canvas1->AddRow(QStringLiteral("画像表示"));
    m_canvas1->AddRow(QStringLiteral("ピックアップ"));
    m_canvas1->AddRow(QStringLiteral("高度な設定"));
    m_canvas1->SelectAtIndex(0);
}

void WinAppPref::Canvas1_Change() {
    // With no row selected, row 0 is selected again and the return keeps -1 away from the stack.
    if (m_canvas1->ListIndex == -1) {
        m_canvas1->SelectAtIndex(0);
        return;
    }
    m_ppConts->setCurrentIndex(m_canvas1->ListIndex);
}

bool WinAppPref::_FileClose_Action() {
    // With WA_DeleteOnClose the deletion is left to the event loop, so the window and its handler
    // table still exist when this returns.
    close();
    return false;
}
