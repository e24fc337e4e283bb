/*
 * Shows the splash picture with the version text, a wait label and links while the program starts.
 * Instance creates and shows the one window; the constructor lays out its widgets, most of them
 * inside a drag area over the right part of the picture. The caller then sets the version text,
 * and AppInited swaps the wait label for the close button. Clicks reach the web pages in two ways:
 * link labels send a signal, while the two picture labels are watched by eventFilter. Closing
 * leads to deletion, after which Instance can make a new window.
 */
#include "feedback/WinAboutFirst.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "commands/MenuDispatch.h"
#include "controls/DragableCanvas.h"
#include "feedback/FeedbackSite.h"
#include "feedback/FeedbackWidgets.h"
#include "foundation/AppVersion.h"
#include "framework/Fonts.h"
#include "model/ProjectPictures.h"

namespace {
// A QPointer turns null by itself when the window is deleted, so Instance and Existing never hand
// out a dangling pointer.
QPointer<WinAboutFirst>& SplashCurrent() {
    static QPointer<WinAboutFirst> window;
    return window;
}

QLabel* SplashLabel(const QString& text, QWidget* parent, const QFont& font, const QColor& color) {
    QLabel* label = FeedbackWidgets::PlainLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FeedbackWidgets::SetTextColor(label, color);
    return label;
}

// Geometry in window coordinates, placed inside a parent whose own place is given.
void SplashPlace(QWidget* widget, int left, int top, int width, int height, const QPoint& parentOrigin = {}) {
    // A child's geometry counts from its parent's corner, so the parent's origin is taken off: the
    // title at 217 inside the mover at 197 gets x = 20. Widgets directly in the window use the
    // default origin of 0, 0.
    widget->setGeometry(left - parentOrigin.x(), top - parentOrigin.y(), width, height);
}
}  // namespace

WinAboutFirst* WinAboutFirst::Instance(bool activate) {
    if (!SplashCurrent()) {
        SplashCurrent() = new WinAboutFirst;
        // Qt reads this attribute when the window is shown, so it must be set before show. It is
        // cleared afterwards so that a later show activates the window as usual. For a window that
        // already exists, activate has no effect.
        SplashCurrent()->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        SplashCurrent()->show();
        SplashCurrent()->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    return SplashCurrent().data();
}

WinAboutFirst* WinAboutFirst::Existing() { return SplashCurrent().data(); }

// Kept above the document windows: it opens before the first folder window, which would cover it.
WinAboutFirst::WinAboutFirst() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Together with the QPointer in SplashCurrent this manages the window's life: closing deletes
    // it, and the pointer then clears.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("タヴラについて"));
    setFixedSize(440, 591);
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, Qt::white);
    setPalette(back);

    m_canvas1 = new QLabel(this);
    // The label is 608 high and the window 591, so the window cuts off the lowest 17 pixels.
    SplashPlace(m_canvas1, 0, 0, 440, 608);
    m_canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas1->setPixmap(FeedbackWidgets::AboutArt());
    m_canvas1->setToolTip(FeedbackSite::GalleryPage().toString());
    m_canvas1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal; eventFilter below picks up the mouse presses instead.
    m_canvas1->installEventFilter(this);

    // As a child of the picture label the mover lies on top of it, so a press between x 197 and
    // 440 and above y 562 goes to the mover first.
    m_mover = new DragableCanvas(m_canvas1);
    const QPoint moverOrigin(197, 0);
    SplashPlace(m_mover, 197, 0, 243, 562);
    m_mover->ShouldMoveWindow = true;
    m_mover->MouseDownHandler = [](int32_t, int32_t) { return true; };

    m_title = SplashLabel(QStringLiteral("タ  ヴ  ラ"), m_mover, FrameworkFont(QStringLiteral("ヒラギノ角ゴ Pro W3"), 28),
                          QColor(111, 91, 63));
    SplashPlace(m_title, 217, 33, 223, 55, moverOrigin);
    m_verInfo = SplashLabel(QStringLiteral("Tavra"), m_mover, FrameworkFont(QStringLiteral("System"), 11), QColor(80, 68, 52));
    SplashPlace(m_verInfo, 217, 91, 223, 30, moverOrigin);
    m_wait = SplashLabel(QStringLiteral("起動中..."), m_mover, FrameworkFont(QStringLiteral("System"), 13), QColor(92, 82, 60));
    SplashPlace(m_wait, 217, 140, 223, 20, moverOrigin);
    m_close = new QPushButton(QStringLiteral("閉じる"), m_mover);
    SplashPlace(m_close, 291, 160, 71, 22, moverOrigin);
    // Hidden explicitly, so showing the window does not show the button along with its other
    // children; AppInited makes it visible.
    m_close->setVisible(false);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    const QFont linkFont = FrameworkFont(QStringLiteral("Osaka"), 11, true);
    m_followLink = new FeedbackLinkLabel(QStringLiteral("Follow me on Twitter !"), m_mover);
    // The underline is set on a copy because linkFont is const. The home link and the author's
    // link take their font from this label, so this line must run before theirs.
    m_followLink->setFont([&] { QFont f = linkFont; f.setUnderline(true); return f; }());
    m_followLink->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SplashPlace(m_followLink, 252, 205, 147, 18, moverOrigin);
    m_homeLink = new FeedbackLinkLabel(FeedbackSite::Root().toString(), m_mover);
    m_homeLink->setFont(m_followLink->font());
    m_homeLink->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SplashPlace(m_homeLink, 253, 223, 147, 16, moverOrigin);
    m_credit = SplashLabel(QStringLiteral("＊ Qt で開発・絵は自作ツールで描画 ＊"), m_mover,
                           FrameworkFont(QStringLiteral("System"), 9), QColor(88, 71, 49));
    SplashPlace(m_credit, 237, 265, 188, 15, moverOrigin);

    // The picture link and the author's address lie outside the content area.
    m_canvas2 = new QLabel(this);
    SplashPlace(m_canvas2, 555, 0, 32, 32);
    // Without a picture the label stays empty, but its event filter is installed all the same.
    if (const PicturePtr bird = ProjectPictures::PicTwitter()) m_canvas2->setPixmap(QPixmap::fromImage(bird->Image()));
    m_canvas2->installEventFilter(this);
    // The text of this label is also the address that the follow link and the second picture open.
    // They read it at the moment of the click, so changing the text changes all three targets.
    m_twitter = new FeedbackLinkLabel(FeedbackSite::AuthorPage().toString(), this);
    m_twitter->setFont(m_followLink->font());
    SplashPlace(m_twitter, 542, 251, 147, 18);

    // The address opened is built from the program's long version and is not the text the label
    // shows.
    connect(m_homeLink, &FeedbackLinkLabel::Activated, this,
            [] { FeedbackSite::OpenUrl(FeedbackSite::HomePageWithVersion(AppVersion::LongVersion())); });
    connect(m_followLink, &FeedbackLinkLabel::Activated, this,
            [this] { FeedbackSite::OpenUrl(QUrl(m_twitter->text(), QUrl::StrictMode)); });
    connect(m_twitter, &FeedbackLinkLabel::Activated, this,
            [this] { FeedbackSite::OpenUrl(QUrl(m_twitter->text(), QUrl::StrictMode)); });

    m_handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    // No menu bar of its own: Ctrl+W and the menu's other keys reach it through the window.
    MenuDispatch::ForwardMenuKeys(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect whole = screen->geometry();
        // Uses the whole screen, panels included. On a 1920 by 1080 screen at 0, 0 the centre is
        // 959, 539, and taking off 220 and 295 puts the window at 739, 244. Without a primary
        // screen no position is set.
        move(whole.center() - QPoint(width() / 2, height() / 2));
    }
}

QString WinAboutFirst::VerInfoText(int32_t v) {
    if (v == 0) return QStringLiteral("Welcome to Tavra !") + QChar(13) + AppVersion::PackageInfo();
    // The last two decimal digits are minor and patch, and the rest is the major version: 410
    // gives 4, 1, 0 and 1023 gives 10, 2, 3. A stored 0 was handled above as no earlier version.
    const int32_t patch = v % 10;
    const int32_t minor = (v % 100 - v % 10) / 10;
    const int32_t major = v / 100;
    return QStringLiteral("バージョンアップありがとうございます") + QChar(13) + QString::number(major) +
           QLatin1Char('.') + QString::number(minor) + QLatin1Char('.') + QString::number(patch) +
           QStringLiteral(" → ") + AppVersion::ShortVersion();
}

void WinAboutFirst::SetVerInfo(int32_t storedVersion) {
    // The text with its carriage returns is kept for VerInfo, since the label receives the form
    // that ShownText makes of it.
    m_verInfoText = VerInfoText(storedVersion);
    m_verInfo->setText(FeedbackWidgets::ShownText(m_verInfoText));
}

void WinAboutFirst::ShowWithVerInfo(int32_t storedVersion) {
    SetVerInfo(storedVersion);
    show();
    raise();
}

void WinAboutFirst::AppInited() {
    m_wait->setVisible(false);
    m_close->setVisible(true);
}

bool WinAboutFirst::_FileClose_Action() {
    // With WA_DeleteOnClose Qt deletes the window later, from the event loop. That matters here
    // because the running handler is itself stored in m_handlers, a member of this window.
    close();
    return false;
}

bool WinAboutFirst::eventFilter(QObject* watched, QEvent* event) {
    // Reacts to a press of any mouse button, without waiting for the release. The base class
    // returns false, so the label still receives the event.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_canvas1) FeedbackSite::OpenUrl(FeedbackSite::GalleryPage());
        if (watched == m_canvas2) FeedbackSite::OpenUrl(QUrl(m_twitter->text(), QUrl::StrictMode));
    }
    return QWidget::eventFilter(watched, event);
}
