#include "slideshow/WinSlideCont.h"

#include <QAudioOutput>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "slideshow/WinSlideView.h"

namespace {

QPointer<WinSlideCont> g_palette;
const QString kSender = QStringLiteral("WinSlideCont");

QRect MainScreen() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QToolButton* Bevel(QWidget* parent, const QString& text, QRect at) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setGeometry(at);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setBold(true);
    f.setPixelSize(14);
    b->setFont(f);
    return b;
}

QLabel* Caption(QWidget* parent, const QString& text, QRect at, bool centred) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    QFont f = l->font();
    f.setPixelSize(10);
    l->setFont(f);
    l->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    return l;
}

template <class F>
void Guarded(const char* message, F&& f) {
    try {
        f();
    } catch (...) {
        ErrMng::LogError(kSender, QString::fromUtf8(message));
    }
}

}  // namespace

WinSlideCont* WinSlideCont::Instance() {
    if (!g_palette) {
        g_palette = new WinSlideCont();
        g_palette->Show();
    }
    return g_palette;
}

WinSlideCont* WinSlideCont::Existing() { return g_palette; }

WinSlideCont::WinSlideCont()
    : FadingWindow(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("コントローラ"));
    setFixedSize(208, 117);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    m_back = Bevel(this, QStringLiteral("←"), QRect(21, 68, 25, 25));
    m_next = Bevel(this, QStringLiteral("→"), QRect(53, 68, 25, 25));
    Caption(this, QStringLiteral("戻る    進む"), QRect(25, 93, 57, 20), false);
    m_end = Bevel(this, QStringLiteral("×"), QRect(165, 69, 25, 25));
    Caption(this, QStringLiteral("終了"), QRect(165, 93, 25, 20), true);
    m_stop = Bevel(this, QStringLiteral("■"), QRect(93, 68, 25, 25));
    m_stop->setCheckable(true);
    Caption(this, QStringLiteral("停止"), QRect(94, 93, 25, 20), true);
    m_pick = Bevel(this, QStringLiteral("P"), QRect(130, 69, 25, 25));
    Caption(this, QStringLiteral("PickUp"), QRect(122, 93, 43, 20), true);
    m_pop = new QComboBox(this);
    m_pop->setGeometry(62, 15, 127, 20);
    m_pop->setFocusPolicy(Qt::NoFocus);
    m_pop->installEventFilter(this);
    Caption(this, QStringLiteral("画像名："), QRect(21, 15, 44, 21), false);
    Caption(this, QStringLiteral("ＢＧＭ："), QRect(21, 40, 44, 21), false);
    m_bgmNote = Caption(this, QString(), QRect(62, 42, 127, 15), false);

    connect(m_back, &QToolButton::clicked, this, [this] { BBack_Action(); });
    connect(m_next, &QToolButton::clicked, this, [this] { BNext_Action(); });
    connect(m_end, &QToolButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(m_stop, &QToolButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(m_pick, &QToolButton::clicked, this, [this] { BevelButton3_Action(); });
    connect(m_pop, &QComboBox::currentIndexChanged, this, [this](int i) { PopPicName_Change(i); });
    setCursor(Qt::OpenHandCursor);
}

WinSlideCont::~WinSlideCont() {
    StopMusic();
    if (g_palette == this) g_palette = nullptr;
}

bool WinSlideCont::CanPlaceWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WinSlideCont::Event_Open() {
    const QRect screen = MainScreen();
    move(screen.width() - width() - 10, screen.height() - height() - 10);
}

void WinSlideCont::PopPicName_AddRow(const QString& name) {
    m_settingRow = true;
    m_pop->addItem(name);
    m_settingRow = false;
}

void WinSlideCont::PopPicName_SetListIndex(int index) {
    m_settingRow = true;
    m_pop->setCurrentIndex(index >= 0 && index < m_pop->count() ? index : -1);
    m_settingRow = false;
}

int WinSlideCont::PopPicNameCount() const { return m_pop->count(); }
int WinSlideCont::PopPicNameIndex() const { return m_pop->currentIndex(); }
void WinSlideCont::PopPicName_MouseEnter() { UserAction = true; }
void WinSlideCont::PopPicName_MouseExit() { UserAction = false; }

void WinSlideCont::PopPicName_Change(int index) {
    Guarded("PopPicName:Change", [&] {
        if (UserAction && !m_settingRow && index >= 0) WinSlideView::Instance()->SlideGoAtIndex(index);
    });
}

void WinSlideCont::BBack_Action() { Guarded("BBack:Action", [] { WinSlideView::Instance()->SlideGoBack(); }); }
void WinSlideCont::BNext_Action() { Guarded("BNext:Action", [] { WinSlideView::Instance()->SlideGoNext(); }); }
void WinSlideCont::BevelButton1_Action() { Guarded("BB1:Action", [] { WinSlideView::Instance()->FinishSlide(0); }); }
void WinSlideCont::BevelButton2_Action() { Guarded("BB2:Action", [] { WinSlideView::Instance()->SlideStop_Start(); }); }

void WinSlideCont::BevelButton3_Action() {
    Guarded("BB3:Ation", [] {
        WinSlideView* player = WinSlideView::Existing();
        if (!player) return;
        // With no slide there is nothing to pick.
        const SlideObjPtr slide = player->SData().GetSObjAtIndex(player->SData().NowSObjIndex());
        if (slide && !slide->PicF.IsNull()) player->SelectItem(slide->PicF);
    });
}

void WinSlideCont::TellMusic(const QString& text) {
    if (m_told) return;
    m_told = true;
    m_bgmNote->setText(text);
    m_bgmNote->setToolTip(text);
    LogMng::AddToLog(kSender, text);
}

QString WinSlideCont::MusicNote() const { return m_bgmNote->text(); }

void WinSlideCont::PlayMusic(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        TellMusic(QStringLiteral("BGMが見つかりません：") + info.fileName());
        return;
    }
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this, name = info.fileName()](QMediaPlayer::Error error, const QString&) {
            if (error != QMediaPlayer::NoError) TellMusic(QStringLiteral("BGMを再生できません：") + name);
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this, name = info.fileName()](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) TellMusic(QStringLiteral("BGMを再生できません：") + name);
        });
    }
    m_bgmNote->setText(QStringLiteral("♪ ") + info.fileName());
    m_player->setLoops(QMediaPlayer::Infinite);
    m_player->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    m_player->play();
}

void WinSlideCont::StopMusic() {
    if (m_player) m_player->stop();
}

void WinSlideCont::ShowIntoScreen() {
    if (CanPlaceWindows()) {
        const QRect screen = MainScreen();
        move(screen.width() - width(), screen.height() - height());
    }
    Show();
}

void WinSlideCont::HideOutOfScreen() {
    if (!CanPlaceWindows()) return;  // it could not come back where it belongs
    const QRect screen = MainScreen();
    WinSlideView* player = WinSlideView::Existing();
    if (player && player->width() >= screen.width() && player->height() >= screen.height())
        move(screen.width() - width(), screen.height() + 10);
    Hide();
}

void WinSlideCont::mousePressEvent(QMouseEvent* event) {
    MDownPoint = event->position().toPoint();
    if (!CanPlaceWindows() && windowHandle()) windowHandle()->startSystemMove();
}

void WinSlideCont::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !CanPlaceWindows()) return;
    const QPoint at = event->position().toPoint();
    move(x() + at.x() - MDownPoint.x(), y() + at.y() - MDownPoint.y());
}

void WinSlideCont::leaveEvent(QEvent* event) {
    FadingWindow::leaveEvent(event);
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) HideOutOfScreen();
}

bool WinSlideCont::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pop) {
        if (event->type() == QEvent::Enter) PopPicName_MouseEnter();
        else if (event->type() == QEvent::Leave) PopPicName_MouseExit();
    }
    return FadingWindow::eventFilter(watched, event);
}
