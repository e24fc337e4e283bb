// The start-up splash and the about box, offscreen: version texts, links and their edges, hover
// colours, one window of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include "FeedbackTestSupport.h"
#include "commands/Menu.h"
#include "commands/MenuDispatch.h"
#include "feedback/FeedbackServices.h"
#include "feedback/FeedbackWidgets.h"
#include "feedback/WinAboutFirst.h"
#include "feedback/WinAboutTavra.h"
#include "foundation/AppVersion.h"
#include "model/ProjectPictures.h"
#include "support/ScopedReset.h"

#include <functional>
#include <optional>

namespace {

TEST(Splash, VersionTexts) {
    FeedbackSandbox box;
    struct Case {
        int32_t stored;
        QString text;
    };
    const Case cases[] = {
        {0, QStringLiteral("Welcome to Tavra !\r") + AppVersion::PackageInfo()},
        {345, QStringLiteral("バージョンアップありがとうございます\r3.4.5 → 4.0.0")},
        {390, QStringLiteral("バージョンアップありがとうございます\r3.9.0 → 4.0.0")},
        {1020, QStringLiteral("バージョンアップありがとうございます\r10.2.0 → 4.0.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FeedbackServices().ShowFirstRun(c.stored);
        WinAboutFirst* splash = WinAboutFirst::Existing();
        ASSERT_TRUE(splash);
        EXPECT_EQ(splash->VerInfo(), c.text);
        EXPECT_EQ(splash->STVerInfo()->text(), FeedbackWidgets::ShownText(c.text));
        EXPECT_TRUE(splash->isVisible());
        EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(splash->size(), QSize(440, 591));
        splash->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(WinAboutFirst::Existing());
    }
}

TEST(Splash, ClosableAfterAppInitedAndOnlyByTheUser) {
    FeedbackSandbox box;
    FeedbackServices services;
    services.ShowFirstRun(345);
    WinAboutFirst* splash = WinAboutFirst::Existing();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->STWait()->isVisible());
    EXPECT_FALSE(splash->BBClose()->isVisible());
    services.ShowFirstRun(345);
    EXPECT_EQ(WinAboutFirst::Existing(), splash);  // one splash
    services.FirstRunAppInited();
    EXPECT_FALSE(splash->STWait()->isVisible());
    EXPECT_TRUE(splash->BBClose()->isVisible());
    EXPECT_TRUE(splash->isVisible());
    splash->BBClose()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(WinAboutFirst::Existing());
    // Start-up ending after the user closed it makes no new one.
    services.FirstRunAppInited();
    EXPECT_FALSE(WinAboutFirst::Existing());
    // Ctrl+W (FileClose) closes it and counts as not handled.
    services.ShowFirstRun(0);
    splash = WinAboutFirst::Existing();
    EXPECT_FALSE(MenuDispatch::RunIn(splash, nullptr, QStringLiteral("FileClose")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(WinAboutFirst::Existing());
}

// The splash floats above the document windows, and the menu's Ctrl+W typed in it or in the about
// box closes that window.
TEST(Splash, FloatsAboveAndCtrlWClosesItAndTheAboutBox) {
    FeedbackSandbox box;
    ScopedReset<&Menu::ResetForTesting> freshMenus;
    Menu::Install();
    FeedbackServices services;
    services.ShowFirstRun(0);
    QPointer<WinAboutFirst> splash = WinAboutFirst::Existing();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    services.FirstRunAppInited();
    QApplication::setActiveWindow(splash);
    ASSERT_TRUE(QTest::qWaitForWindowActive(splash));
    QTest::keyClick(splash->BBClose(), Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(splash);

    QPointer<WinAboutTavra> about = WinAboutTavra::Instance();
    ASSERT_TRUE(about);
    about->show();
    QApplication::setActiveWindow(about);
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(about);
}

// Held by start-up, the splash asked for shows only at the release, in the state it was told:
// the close button once start-up's end was told, else the wait label; it leaves the active window
// the keyboard. Nothing asked, nothing shows; a release without a hold changes nothing.
TEST(Splash, HeldUntilReleasedAndShownAsTold) {
    struct Case {
        const char* name;
        bool hold;
        std::optional<int32_t> asked;  // ShowFirstRun's stored version; none: not asked
        bool inited;                   // FirstRunAppInited told before the release
        bool shownBeforeRelease;
    };
    const Case cases[] = {
        {"held, asked and told", true, 0, true, false},
        {"held, asked", true, 345, false, false},
        {"held, told but never asked", true, std::nullopt, true, false},
        {"not held", false, 345, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedbackSandbox box;
        QWidget active;
        active.show();
        QApplication::setActiveWindow(&active);
        FeedbackServices services;
        if (c.hold) services.HoldFirstRun();
        if (c.asked) services.ShowFirstRun(*c.asked);
        if (c.inited) services.FirstRunAppInited();
        EXPECT_EQ(WinAboutFirst::Existing() != nullptr, c.shownBeforeRelease);
        services.ReleaseFirstRun();
        WinAboutFirst* splash = WinAboutFirst::Existing();
        ASSERT_EQ(splash != nullptr, c.asked.has_value());
        if (!splash) continue;
        EXPECT_TRUE(splash->isVisible());
        EXPECT_EQ(splash->VerInfo(), WinAboutFirst::VerInfoText(*c.asked));
        EXPECT_EQ(splash->BBClose()->isVisible(), c.inited);
        EXPECT_EQ(splash->STWait()->isVisible(), !c.inited);
        if (c.hold) {
            QTest::qWait(20);
            EXPECT_EQ(QApplication::activeWindow(), &active);
        }
        // A second release shows no second window.
        services.ReleaseFirstRun();
        EXPECT_EQ(WinAboutFirst::Existing(), splash);
        splash->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The about art read ahead on its own thread is the art read in place, pixel for pixel.
TEST(Splash, ArtReadAheadIsTheArt) {
    FeedbackSandbox box;
    const PicturePtr art = ProjectPictures::tavra420about();
    ASSERT_TRUE(art);
    FeedbackWidgets::PrepareAboutArt();
    const QPixmap pixmap = FeedbackWidgets::AboutArt();
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), art->Image().size());
    // As the pixmap made from the art on the spot.
    EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
              QPixmap::fromImage(art->Image()).toImage().convertToFormat(QImage::Format_ARGB32));
}

// Presses and releases on a link label at the given points: what opened.
struct EdgeCase {
    const char* name;
    QPoint release;  // (-1, -1) stands for (width, height)
    bool opens;
};

std::vector<EdgeCase> LinkEdges() {
    return {{"x = 0", {0, 5}, false},       {"y = 0", {5, 0}, false},  {"x = width", {-1, 5}, false},
            {"y = height", {5, -1}, false}, {"inside", {1, 1}, true},  {"width-1, height-1", {-2, -2}, true}};
}

QPoint EdgePoint(const QWidget* w, QPoint p) {
    if (p.x() < 0) p.setX(w->width() + p.x() + 1);
    if (p.y() < 0) p.setY(w->height() + p.y() + 1);
    return p;
}

void CheckLinkLabel(FeedbackSandbox& box, FeedbackLinkLabel* label, const QUrl& target) {
    for (const EdgeCase& e : LinkEdges()) {
        SCOPED_TRACE(e.name);
        box.opened.clear();
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(box.opened.empty());  // the press opens nothing
        QTest::mouseRelease(label, Qt::LeftButton, {}, EdgePoint(label, e.release));
        ASSERT_EQ(box.opened.size(), e.opens ? 1u : 0u);
        if (e.opens) {
            EXPECT_EQ(box.opened[0], target);
        }
    }
    // Hover colours.
    EXPECT_EQ(FeedbackWidgets::TextColor(label), QColor(50, 101, 152));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(label, &enter);
    EXPECT_EQ(FeedbackWidgets::TextColor(label), QColor(250, 60, 20));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    EXPECT_EQ(FeedbackWidgets::TextColor(label), QColor(50, 101, 152));
}

TEST(Splash, LinksOpenTheMakersPages) {
    FeedbackSandbox box;
    FeedbackServices().ShowFirstRun(0);
    WinAboutFirst* splash = WinAboutFirst::Existing();
    ASSERT_TRUE(splash);
    const QUrl home = FeedbackSite::HomePageWithVersion(AppVersion::LongVersion());
    EXPECT_EQ(QUrlQuery(home).queryItemValue(QStringLiteral("ver"), QUrl::FullyDecoded), AppVersion::LongVersion());
    EXPECT_TRUE(home.toEncoded().contains("ver=Tavra%204.0.0%20for%20Linux%2C%20"));
    CheckLinkLabel(box, splash->StaticText3(), home);
    CheckLinkLabel(box, splash->StaticText6(), FeedbackSite::AuthorPage());
    EXPECT_TRUE(FeedbackSite::IsMakerUrl(FeedbackSite::AuthorPage()));
    box.opened.clear();
    QTest::mousePress(splash->Canvas1(), Qt::LeftButton, {}, QPoint(20, 580));
    ASSERT_EQ(box.opened.size(), 1u);  // on the press
    EXPECT_EQ(box.opened[0], FeedbackSite::GalleryPage());
    EXPECT_EQ(splash->Canvas1()->toolTip(), FeedbackSite::GalleryPage().toString());
    splash->close();
}

TEST(AboutBox, TextsLinksAndOneWindow) {
    FeedbackSandbox box;
    EXPECT_EQ(WinAboutTavra::VersionText(QStringLiteral("3.1.1"), QStringLiteral("a, b")).split(QChar(13)).mid(0, 3),
              (QStringList{"tavra ver3.1.1 for Linux", "a", " b"}));
    EXPECT_EQ(WinAboutTavra::VersionText(QStringLiteral("3.1.1"), QStringLiteral("one")).split(QChar(13)).size(), 3);
    EXPECT_EQ(WinAboutTavra::VersionText(QStringLiteral("3.1.1"), QString()).split(QChar(13)).value(1), QString());

    FeedbackServices services;
    services.ShowAbout();
    WinAboutTavra* about = WinAboutTavra::Existing();
    ASSERT_TRUE(about);
    services.ShowAbout();
    EXPECT_EQ(WinAboutTavra::Existing(), about);
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) count += qobject_cast<WinAboutTavra*>(w) != nullptr;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(about->ShownVersionText().startsWith(QStringLiteral("tavra ver4.0.0 for Linux\r")));
    EXPECT_FALSE(about->ShownVersionText().contains(QStringLiteral("OSX")));
    EXPECT_EQ(about->size(), QSize(435, 585));
    CheckLinkLabel(box, about->StaticText5(), FeedbackSite::HomePageWithVersion(AppVersion::LongVersion()));
    CheckLinkLabel(box, about->STTwitter(), FeedbackSite::AuthorPage());
    EXPECT_FALSE(MenuDispatch::RunIn(about, nullptr, QStringLiteral("FileClose")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(WinAboutTavra::Existing());
}

// A link too narrow for its text widens within its parent when shown: about its centre when
// centred, away from its aligned side otherwise, then wherever the parent has room, never past its
// edges; a text that still does not fit keeps its whole text (the link opens it) and shows it in
// the tool tip.
TEST(LinkLabel, WidensForItsTextWithinItsParent) {
    struct Case {
        const char* name;
        Qt::Alignment alignment;
        QRect frame;
        int textWidth;                      // about this many pixels of text
        std::function<QRect(int)> shown;    // the geometry once shown, for the text's true width
    };
    const Case cases[] = {
        {"centred, fits", Qt::AlignHCenter, {100, 10, 60, 16}, 40, [](int) { return QRect(100, 10, 60, 16); }},
        {"centred, widened both ways", Qt::AlignHCenter, {100, 10, 60, 16}, 120,
         [](int w) { return QRect(100 - (w - 59) / 2, 10, 60 + 2 * ((w - 59) / 2), 16); }},
        {"centred, past the nearer edge", Qt::AlignHCenter, {40, 10, 60, 16}, 250, [](int w) { return QRect(0, 10, w, 16); }},
        {"centred, the whole parent", Qt::AlignHCenter, {100, 10, 60, 16}, 400, [](int) { return QRect(0, 10, 300, 16); }},
        {"left, widened to the right", Qt::AlignLeft, {100, 10, 60, 16}, 120, [](int w) { return QRect(100, 10, w, 16); }},
        {"left, then to the left", Qt::AlignLeft, {200, 10, 60, 16}, 150, [](int w) { return QRect(300 - w, 10, w, 16); }},
        {"right, widened to the left", Qt::AlignRight, {200, 10, 60, 16}, 120, [](int w) { return QRect(260 - w, 10, w, 16); }},
        {"right, then to the right", Qt::AlignRight, {20, 10, 60, 16}, 150, [](int w) { return QRect(0, 10, w, 16); }},
        {"outside its parent, left as it is", Qt::AlignHCenter, {320, -40, 60, 16}, 400,
         [](int) { return QRect(320, -40, 60, 16); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(300, 100);
        auto* label = new FeedbackLinkLabel(QString(), &parent);
        QString text = QStringLiteral("https://");
        while (label->fontMetrics().horizontalAdvance(text) < c.textWidth) text += QLatin1Char('w');
        label->setText(text);
        label->setAlignment(c.alignment | Qt::AlignTop);
        label->setGeometry(c.frame);
        parent.show();
        const int width = label->fontMetrics().horizontalAdvance(text);
        EXPECT_EQ(label->geometry(), c.shown(width));
        const bool fits = width <= label->width();
        EXPECT_EQ(label->TextFits(), fits);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->toolTip(), fits ? QString() : text);
        const QImage drawn = label->grab().toImage();  // the elided text draws without a fault
        EXPECT_EQ(drawn.size(), label->size() * drawn.devicePixelRatio());
    }
}

// The windows' links with the default server show the whole address, within their window; a
// server address too long for them is elided, whole in the tool tip.
TEST(LinkLabel, TheWindowsShowTheServersAddressWhole) {
    for (const bool longServer : {false, true}) {
        SCOPED_TRACE(longServer ? "a long server name" : "the default server");
        FeedbackSandbox box;
        if (longServer) box.SetServer("https://pictures-and-downloads.a-very-long-mirror-name.tavra.korvane.example");
        FeedbackServices services;
        services.ShowFirstRun(0);
        services.ShowAbout();
        WinAboutFirst* splash = WinAboutFirst::Existing();
        WinAboutTavra* about = WinAboutTavra::Existing();
        ASSERT_TRUE(splash && about);
        about->show();
        for (FeedbackLinkLabel* link : {splash->StaticText3(), splash->StaticText6(), about->StaticText5(), about->STTwitter()}) {
            SCOPED_TRACE(link->text().toStdString());
            const QRect inWindow(link->mapTo(link->window(), QPoint(0, 0)), link->size());
            EXPECT_TRUE(link->window()->rect().contains(inWindow));
            const bool address = link->text().startsWith(QStringLiteral("https://"));
            EXPECT_EQ(link->TextFits(), !(longServer && address));
            EXPECT_EQ(link->toolTip(), link->TextFits() ? QString() : link->text());
        }
    }
}

}  // namespace
