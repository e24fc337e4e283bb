/*
 * Presents the result of a version check and remembers whether the user wants to hear about that
 * version again. InitWithChecker copies the checker's texts into the controls, decides whether the
 * address may act as a link, and keeps the checker until closeEvent. The button, a click on the
 * address and Return all meet in PBOpenUrl_Action. Open windows are listed in RespOpenWindows,
 * from constructor to destructor, so that StoreChoicesOfOpenWindows can save their choices without
 * closing them.
 */
#include "feedback/WinVerCheckResp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <vector>

#include "feedback/AppVerChecker.h"
#include "feedback/FeedbackSite.h"
#include "feedback/FeedbackWidgets.h"
#include "feedback/VerCheckMng.h"
#include "feedback/VerCheckRules.h"
#include "foundation/ZuExWinMng.h"
#include "framework/Fonts.h"

namespace {
// The size the coordinates in LayoutControls are written for; the window opens with it and can be
// resized.
constexpr int kRespWidth = 481;
constexpr int kRespHeight = 404;

std::vector<QPointer<WinVerCheckResp>>& RespOpenWindows() {
    static std::vector<QPointer<WinVerCheckResp>> windows;
    return windows;
}

}  // namespace

WinVerCheckResp::WinVerCheckResp() : QWidget(nullptr, Qt::Tool) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("新しいバージョンが見つかりました"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFont(FrameworkFont(QStringLiteral("System"), 13));
    setMinimumSize(400, 339);
    resize(kRespWidth, kRespHeight);

    m_icon = new QLabel(this);
    m_icon->setPixmap(FeedbackWidgets::AppIconPicture());
    m_heading = FeedbackWidgets::PlainLabel(QStringLiteral("タヴラの新しいバージョンが見つかりました。"), this);
    m_heading->setFont(FrameworkFont(QStringLiteral("System"), 13, true));
    m_crCaption = FeedbackWidgets::PlainLabel(QStringLiteral("現在のバージョン："), this);
    m_crVer = FeedbackWidgets::PlainLabel(QStringLiteral("x.x.x"), this);
    m_newCaption = FeedbackWidgets::PlainLabel(QStringLiteral("最新バージョン　："), this);
    m_newVer = FeedbackWidgets::PlainLabel(QStringLiteral("y.y.y"), this);
    m_msg = new QPlainTextEdit(this);
    m_msg->setFont(FrameworkFont(QStringLiteral("System"), 11));
    m_msg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_msg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_urlCaption = FeedbackWidgets::PlainLabel(QStringLiteral("ダウンロードURL："), this);
    m_url = FeedbackWidgets::PlainLabel(QStringLiteral("http://"), this);
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_ignore = new QCheckBox(QStringLiteral("このバージョンについて通知しない"), this);
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setAutoDefault(false);
    m_openUrl = new QPushButton(QStringLiteral("ダウンロードURLを開く"), this);
    m_openUrl->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_openUrl, &QPushButton::clicked, this, &WinVerCheckResp::PBOpenUrl_Action);
    m_url->installEventFilter(this);
    m_msg->installEventFilter(this);
    // Called directly because a hidden widget gets its resize event only once it is shown.
    LayoutControls();
    m_msg->setFocus();
    RespOpenWindows().emplace_back(this);
}

WinVerCheckResp::~WinVerCheckResp() {
    auto& windows = RespOpenWindows();
    // The pointer to this window is not null yet, since QPointer clears only in the base class
    // destructors; it has to be matched by address.
    std::erase_if(windows, [this](const QPointer<WinVerCheckResp>& w) { return w.isNull() || w.data() == this; });
}

// The checker must not be null: it is read before it is stored.
void WinVerCheckResp::InitWithChecker(std::shared_ptr<AppVerChecker> checker, bool showCheckingUI) {
    m_crVer->setText(VerCheckRules::DottedVersion(VerCheckRules::RunningVersion()));
    m_newVer->setText(checker->GetLastVer(true));
    m_msg->setPlainText(FeedbackWidgets::ShownText(checker->GetUpdateMessage()));
    const QString address = checker->GetUpdateUrl();
    m_url->setText(address);
    // Strict parsing makes a malformed address invalid instead of repairing it. The result decides
    // the underline, color, cursor, button and click together, and PBOpenUrl_Action tests it
    // again.
    m_urlIsLink = FeedbackSite::IsMakerUrl(QUrl(address, QUrl::StrictMode));
    QFont urlFont = m_url->font();
    urlFont.setUnderline(m_urlIsLink);
    m_url->setFont(urlFont);
    if (m_urlIsLink) {
        FeedbackWidgets::SetTextColor(m_url, QColor(0x19, 0x47, 0xBD));
        m_url->setCursor(Qt::PointingHandCursor);
    }
    m_openUrl->setEnabled(m_urlIsLink);
    // Moved only after the last read through the parameter, which is empty from here on.
    m_checker = std::move(checker);
    if (showCheckingUI) {
        show();
        raise();
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect whole = screen->geometry();
        // Measured on the whole screen, panels included. On a 1920 by 1080 screen at 0,0 the
        // window at its first size goes to x = 1920 - 481 - 20 = 1419 and y = 1080 - 404 - 20 =
        // 656.
        move(whole.x() + whole.width() - width() - 20, whole.y() + whole.height() - height() - 20);
    }
    ZuExWinMng::AppearWindow(this);
}

void WinVerCheckResp::StoreChoicesOfOpenWindows() {
    for (const QPointer<WinVerCheckResp>& window : RespOpenWindows())
        if (window) window->StoreChoice();
}

void WinVerCheckResp::PBOpenUrl_Action() {
    if (!m_checker || !m_urlIsLink) return;
    FeedbackSite::OpenUrl(QUrl(m_checker->GetUpdateUrl(), QUrl::StrictMode));
}

// An unticked box leaves the stored version as it is and does not clear it. The unformatted
// version is stored, not the one shown in the window.
void WinVerCheckResp::StoreChoice() {
    if (m_checker && m_ignore->isChecked()) VerCheckMng::SetIgnoreVer(m_checker->GetLastVer(false));
}

void WinVerCheckResp::closeEvent(QCloseEvent* event) {
    // Must come before the reset, because StoreChoice reads the version from the checker.
    StoreChoice();
    m_checker.reset();
    event->accept();
}

namespace {
// Enter on the keypad carries KeypadModifier, so that bit is masked out before the test.
// Shift+Return keeps its Shift bit and does not match.
bool IsReturnKey(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
}  // namespace

// A plain QWidget has none of QDialog's handling of Escape and the default button, so both are
// done here.
void WinVerCheckResp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_close->click();
        return;
    }
    if (IsReturnKey(*event)) {
        // The default button is off for an address that is not the maker's: Return does nothing then.
        if (m_openUrl->isEnabled()) m_openUrl->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool WinVerCheckResp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_url && event->type() == QEvent::MouseButtonPress && m_urlIsLink) {
        // Goes through the button, so the address and the button share one path. Any mouse button
        // counts.
        m_openUrl->click();
        return true;
    }
    // The message area has the focus when the window opens and would take Return as a new line:
    // the window's default button answers it, as in any dialog.
    if (watched == m_msg && event->type() == QEvent::KeyPress && IsReturnKey(*static_cast<QKeyEvent*>(event))) {
        // Called directly, and the true below keeps the key from the message area. Shift+Return is
        // not caught and still reaches the area.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WinVerCheckResp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

// dx and dy are the difference from the first size and turn negative below it. At the minimum of
// 400 by 339 they are -81 and -65, which leaves the message area 360 by 114. The message takes up
// the change in both directions, while the rows below it move with the bottom edge.
void WinVerCheckResp::LayoutControls() {
    const int dx = width() - kRespWidth;
    const int dy = height() - kRespHeight;
    m_icon->setGeometry(20, 14, 64, 64);
    m_heading->setGeometry(103, 14, 363, 20);
    m_crCaption->setGeometry(103, 43, 127, 20);
    m_crVer->setGeometry(227, 43, 127, 20);
    m_newCaption->setGeometry(103, 63, 127, 20);
    m_newVer->setGeometry(227, 63, 127, 20);
    m_msg->setGeometry(20, 103, 441 + dx, 179 + dy);
    m_urlCaption->setGeometry(20, 293 + dy, 127, 20);
    m_url->setGeometry(149, 293 + dy, 312 + dx, 20);
    // Starts one pixel outside the left edge and is two wider than the window (483 against 481),
    // so the line's ends stay out of sight.
    m_separator->setGeometry(-1, 319 + dy, 483 + dx, 5);
    m_ignore->setGeometry(20, 333 + dy, 314, 20);
    m_close->setGeometry(194 + dx, 364 + dy, 80, 20);
    m_openUrl->setGeometry(286 + dx, 364 + dy, 175, 20);
}
