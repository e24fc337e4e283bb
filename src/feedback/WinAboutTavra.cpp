/*
 * Shows the about window: the picture, the program's name and version, and links to web pages.
 * Instance creates the single window or returns the open one, and its caller must show it. The
 * constructor builds everything once, with the version text put together by VersionText. Link
 * labels open their pages through signals, and a press on the picture does so through eventFilter.
 * Closing deletes the window and clears the shared pointer.
 */
#include "feedback/WinAboutTavra.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QUrl>

#include "commands/MenuDispatch.h"
#include "feedback/FeedbackSite.h"
#include "feedback/FeedbackWidgets.h"
#include "foundation/AppVersion.h"
#include "framework/Fonts.h"

namespace {
// Becomes null by itself when the window is deleted on closing, so the next Instance call builds a
// new one.
QPointer<WinAboutTavra>& AboutCurrent() {
    static QPointer<WinAboutTavra> window;
    return window;
}

// The caller gives only the horizontal alignment; the top alignment is added here.
QLabel* AboutLabel(const QString& text, QWidget* parent, const QFont& font, const QColor& color, Qt::Alignment align) {
    QLabel* label = FeedbackWidgets::PlainLabel(text, parent);
    label->setFont(font);
    label->setAlignment(align | Qt::AlignTop);
    FeedbackWidgets::SetTextColor(label, color);
    return label;
}

FeedbackLinkLabel* AboutLink(const QString& text, QWidget* parent, bool underlined) {
    auto* label = new FeedbackLinkLabel(text, parent);
    QFont font = FrameworkFont(QStringLiteral("Osaka"), 11, underlined);
    font.setUnderline(underlined);
    label->setFont(font);
    return label;
}
}  // namespace

WinAboutTavra* WinAboutTavra::Instance() {
    if (!AboutCurrent()) AboutCurrent() = new WinAboutTavra;
    return AboutCurrent().data();
}

WinAboutTavra* WinAboutTavra::Existing() { return AboutCurrent().data(); }

QString WinAboutTavra::VersionText(const QString& shortVersion, const QString& longVersion) {
    QString longLines = longVersion;
    // Each comma in the long version starts a new line: "a,b" takes two lines between the first
    // line and the credit.
    longLines.replace(QLatin1Char(','), QChar(13));
    return QStringLiteral("tavra ver") + shortVersion + QStringLiteral(" for Linux") + QChar(13) + longLines +
           QChar(13) + QStringLiteral("Program & Artwork : Korvane");
}

WinAboutTavra::WinAboutTavra() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("タヴラについて"));
    // Changing window flags hides a window that is already visible, so this belongs here, before
    // the first show.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(435, 585);
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, Qt::white);
    setPalette(back);

    m_canvas1 = new QLabel(this);
    // The picture starts at 0, 0, so the labels placed inside it have the same coordinates as in
    // the window.
    m_canvas1->setGeometry(0, 0, 435, 585);
    m_canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas1->setPixmap(FeedbackWidgets::AboutArt());
    m_canvas1->setToolTip(FeedbackSite::GalleryPage().toString());
    m_canvas1->setCursor(Qt::PointingHandCursor);
    m_canvas1->installEventFilter(this);

    m_homeLink = AboutLink(FeedbackSite::Root().toString(), m_canvas1, true);
    m_homeLink->setGeometry(246, 234, 147, 16);
    m_twitter = AboutLink(FeedbackSite::AuthorPage().toString(), m_canvas1, true);
    // The text of this label doubles as the address: both it and the follow link read it when
    // clicked.
    m_twitter->setGeometry(246, 212, 147, 18);
    m_tools = AboutLabel(QStringLiteral("Made with") + QChar(10) + QStringLiteral("Qt 6, C++ / 自作の描画ツール"),
                         m_canvas1, FrameworkFont(QStringLiteral("System"), 11), QColor(88, 71, 49), Qt::AlignHCenter);
    m_tools->setGeometry(237, 537, 180, 35);
    m_followLink = AboutLink(QStringLiteral("Follow me on Twitter !"), this, false);
    // This place lies outside the 435 by 585 content area, so the link is not seen in the window.
    m_followLink->setGeometry(589, -53, 147, 18);
    // The name and the version are siblings of the picture, not its children. They show above it
    // because Qt stacks later siblings on top; creating them before the picture would let it cover
    // them.
    m_name = AboutLabel(QStringLiteral("タ  ヴ  ラ"), this, FrameworkFont(QStringLiteral("ヒラギノ角ゴ Pro W3"), 24),
                        QColor(111, 91, 63), Qt::AlignLeft);
    m_name->setGeometry(196, 33, 247, 61);
    // Kept with its carriage returns; the label gets the form made by ShownText.
    m_versionText = VersionText(AppVersion::ShortVersion(), AppVersion::LongVersion());
    m_version = AboutLabel(FeedbackWidgets::ShownText(m_versionText), this, FrameworkFont(QStringLiteral("System"), 11),
                           QColor(80, 68, 52), Qt::AlignLeft);
    m_version->setGeometry(196, 106, 247, 94);

    connect(m_homeLink, &FeedbackLinkLabel::Activated, this,
            [] { FeedbackSite::OpenUrl(FeedbackSite::HomePageWithVersion(AppVersion::LongVersion())); });
    connect(m_twitter, &FeedbackLinkLabel::Activated, this,
            [this] { FeedbackSite::OpenUrl(QUrl(m_twitter->text(), QUrl::StrictMode)); });
    connect(m_followLink, &FeedbackLinkLabel::Activated, this,
            [this] { FeedbackSite::OpenUrl(QUrl(m_twitter->text(), QUrl::StrictMode)); });
    m_handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    // No menu bar of its own: Ctrl+W and the menu's other keys reach it through the window.
    MenuDispatch::ForwardMenuKeys(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The available area leaves out panels. With 1920 by 1040 at 0, 0 the centre is 959, 519,
        // and taking off 217 and 292 gives 742, 227.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

bool WinAboutTavra::_FileClose_Action() {
    // Deletion follows later from the event loop, so the handler table that holds the running call
    // outlives it.
    close();
    return false;
}

bool WinAboutTavra::eventFilter(QObject* watched, QEvent* event) {
    // Every mouse button counts, and the event is passed on to the label because the base class
    // returns false.
    if (watched == m_canvas1 && event->type() == QEvent::MouseButtonPress)
        FeedbackSite::OpenUrl(FeedbackSite::GalleryPage());
    return QWidget::eventFilter(watched, event);
}
