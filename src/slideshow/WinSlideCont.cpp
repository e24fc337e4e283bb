/*
 * Builds the small controller palette of the slide show and turns its buttons, picture list and
 * music row into calls on the player window and on the music. One palette exists at a time,
 * reached through Instance or Existing. It sits in the lower right corner of the main screen, is
 * kept stacked above the player, and hides when the pointer leaves it or it loses activation.
 * Flags tell a user's choice in the list from one set by code, and record that a music failure has
 * been told. Where the platform does not let a window place itself, the placing steps are skipped.
 */
#include "slideshow/WinSlideCont.h"

#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "controls/ProjectCursors.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "slideshow/SlideMusic.h"
#include "slideshow/WinSlideView.h"

namespace {

// Turns null by itself when the window is destroyed, so the next Instance makes a new palette.
QPointer<WinSlideCont> g_slidePalette;
const QString kContSender = QStringLiteral("WinSlideCont");

QRect ContMainScreen() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QToolButton* ContBevel(QWidget* parent, const QString& text, QRect at) {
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

QLabel* ContCaption(QWidget* parent, const QString& text, QRect at, bool centred) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    QFont f = l->font();
    f.setPixelSize(10);
    l->setFont(f);
    l->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    return l;
}

// Runs a handler and logs whatever it throws under the given message; Qt does not support
// exceptions that leave a slot.
template <class F>
void ContGuarded(const char* message, F&& f) {
    try {
        f();
    } catch (...) {
        ErrMng::LogError(kContSender, QString::fromUtf8(message));
    }
}

}  // namespace

WinSlideCont* WinSlideCont::Instance() {
    if (!g_slidePalette) {
        g_slidePalette = new WinSlideCont();
        // Before Show, so that the window already has its transient parent when it is first
        // mapped.
        g_slidePalette->KeepAbovePlayer();
        g_slidePalette->Show();
    }
    return g_slidePalette;
}

WinSlideCont* WinSlideCont::Existing() { return g_slidePalette; }

WinSlideCont::WinSlideCont()
    : FadingWindow(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("コントローラ"));
    setFixedSize(208, 117);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    m_back = ContBevel(this, QStringLiteral("←"), QRect(21, 68, 25, 25));
    m_next = ContBevel(this, QStringLiteral("→"), QRect(53, 68, 25, 25));
    ContCaption(this, QStringLiteral("戻る    進む"), QRect(25, 93, 57, 20), false);
    m_end = ContBevel(this, QStringLiteral("×"), QRect(165, 69, 25, 25));
    ContCaption(this, QStringLiteral("終了"), QRect(165, 93, 25, 20), true);
    m_stop = ContBevel(this, QStringLiteral("■"), QRect(93, 68, 25, 25));
    m_stop->setCheckable(true);
    ContCaption(this, QStringLiteral("停止"), QRect(94, 93, 25, 20), true);
    m_pick = ContBevel(this, QStringLiteral("P"), QRect(130, 69, 25, 25));
    ContCaption(this, QStringLiteral("PickUp"), QRect(122, 93, 43, 20), true);
    m_pop = new QComboBox(this);
    m_pop->setGeometry(62, 15, 127, 20);
    m_pop->setFocusPolicy(Qt::NoFocus);
    // Its size is fixed: no size hint measured over every slide's name (a show may have thousands).
    m_pop->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pop->setMinimumContentsLength(8);
    // The filter reports the pointer entering and leaving the list, which decides whether a change
    // of row counts as the user's.
    m_pop->installEventFilter(this);
    ContCaption(this, QStringLiteral("画像名："), QRect(21, 15, 44, 21), false);
    ContCaption(this, QStringLiteral("ＢＧＭ："), QRect(21, 40, 44, 21), false);
    // The music row: pause or play, step back, step on, the note, the speaker.
    auto musicButton = [this](QStyle::StandardPixmap icon, int x, const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(11, 11));
        b->setAutoRaise(true);
        b->setGeometry(x, 42, 15, 15);
        b->setFocusPolicy(Qt::NoFocus);
        // Disabled until UpdateMusicControls finds music that plays.
        b->setEnabled(false);
        b->installEventFilter(this);
        return b;
    };
    m_bgmPlay = musicButton(QStyle::SP_MediaPause, 62, "MPBgmPlay");
    m_bgmBack = musicButton(QStyle::SP_MediaSeekBackward, 77, "MPBgmBack");
    m_bgmStep = musicButton(QStyle::SP_MediaSeekForward, 92, "MPBgmStep");
    m_bgmNote = ContCaption(this, QString(), QRect(108, 42, 66, 15), false);
    m_bgmNote->setObjectName(QStringLiteral("MPBgmNote"));
    m_bgmNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_bgmNote->installEventFilter(this);
    m_bgmSpeaker = musicButton(QStyle::SP_MediaVolume, 174, "MPBgmSpeaker");
    // A popup is a window of its own on the screen, yet as a child it is deleted with the palette.
    m_volumePopup = new QWidget(this, Qt::Popup);
    auto* popupLayout = new QVBoxLayout(m_volumePopup);
    popupLayout->setContentsMargins(2, 4, 2, 4);
    m_volume = new QSlider(Qt::Vertical, m_volumePopup);
    m_volume->setObjectName(QStringLiteral("MPBgmVolume"));
    m_volume->setRange(0, 100);
    // Set before valueChanged is connected, so the starting value does not run MPBgm_SetVolume.
    m_volume->setValue(100);
    popupLayout->addWidget(m_volume);
    m_volumePopup->resize(22, 90);
    connect(m_bgmPlay, &QToolButton::clicked, this, [this] { MPBgm_PlayPause(); });
    connect(m_bgmBack, &QToolButton::clicked, this, [this] { MPBgm_Step(-1); });
    connect(m_bgmStep, &QToolButton::clicked, this, [this] { MPBgm_Step(1); });
    connect(m_bgmSpeaker, &QToolButton::clicked, this, [this] {
        // Centres the popup over the speaker with its lower edge at the button's top: for a button
        // 15 wide and a popup of 22 x 90 the offset is 7 - 11 = -4 across and -90 down.
        m_volumePopup->move(m_bgmSpeaker->mapToGlobal(QPoint(m_bgmSpeaker->width() / 2 - m_volumePopup->width() / 2,
                                                             -m_volumePopup->height())));
        m_volumePopup->show();
    });
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) { MPBgm_SetVolume(v); });

    connect(m_back, &QToolButton::clicked, this, [this] { BBack_Action(); });
    connect(m_next, &QToolButton::clicked, this, [this] { BNext_Action(); });
    connect(m_end, &QToolButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(m_stop, &QToolButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(m_pick, &QToolButton::clicked, this, [this] { BevelButton3_Action(); });
    connect(m_pop, &QComboBox::currentIndexChanged, this, [this](int i) { PopPicName_Change(i); });
    setCursor(ProjectCursors::HandCURS());
}

WinSlideCont::~WinSlideCont() {
    StopMusic();
    // Cleared here so that Existing does not hand out a window that is being destroyed; the
    // comparison leaves a different palette registered.
    if (g_slidePalette == this) g_slidePalette = nullptr;
}

// Wayland does not let a client choose the position of its top-level windows, so callers skip
// their moves there and leave dragging to the compositor.
bool WinSlideCont::CanPlaceWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WinSlideCont::Event_Open() { PlaceInCorner(10); }

void WinSlideCont::PlaceInCorner(int margin) {
    const QRect screen = ContMainScreen();
    const QRect frame = frameGeometry();
    // move() places the frame; its size counts the title bar once the window manager has told it.
    move(screen.width() - frame.width() - margin, screen.height() - frame.height() - margin);
    m_cornerMargin = margin;
}

void WinSlideCont::moveEvent(QMoveEvent* event) {
    FadingWindow::moveEvent(event);
    // A negative margin means the palette has left its corner, by a drag or by being put below the
    // screen, and must not be pulled back.
    if (m_cornerMargin < 0 || !CanPlaceWindows()) return;
    const QRect screen = ContMainScreen();
    const QRect frame = frameGeometry();
    // The frame became known after the placement: placed again, whole on the screen.
    if (frame.right() != screen.width() - 1 - m_cornerMargin || frame.bottom() != screen.height() - 1 - m_cornerMargin)
        PlaceInCorner(m_cornerMargin);
}

void WinSlideCont::KeepAbovePlayer() {
    WinSlideView* player = WinSlideView::Existing();
    if (!player || player->IsFinished()) return;
    // Both windows need a native handle before one can be made the transient parent of the other;
    // create and winId force them into being.
    if (!windowHandle()) create();
    if (!player->windowHandle()) player->winId();
    if (!windowHandle() || !player->windowHandle()) return;
    if (windowHandle()->transientParent() != player->windowHandle()) windowHandle()->setTransientParent(player->windowHandle());
    if (!isVisible()) return;
    // The window system learns the transient parent when the palette is mapped: mapped again
    // once the player is on the screen (a window manager stacks it with the player from then on).
    if (player->isVisible() && m_mappedAbove != player) {
        QWidget::hide();
        QWidget::show();
    }
    if (player->isVisible()) m_mappedAbove = player;
    raise();
}

// While a show is running, closing only hides the palette, so its music and list of names live on.
// Once the player is gone or finished, or the application quits, false lets the close go through,
// and the window is then deleted.
bool WinSlideCont::Event_CancelClose() {
    const WinSlideView* player = WinSlideView::Existing();
    if (FadingWindow::IsAppQuitting() || !player || player->IsFinished()) return false;
    Hide();
    return true;
}

void WinSlideCont::PopPicName_AddRow(const QString& name) {
    // Adding the first row to an empty combo box makes it current and emits currentIndexChanged;
    // the flag keeps PopPicName_Change from taking that for a choice and moving the show.
    m_settingRow = true;
    m_pop->addItem(name);
    m_settingRow = false;
}

void WinSlideCont::PopPicName_AddRows(const QStringList& names) {
    m_settingRow = true;
    m_pop->addItems(names);
    m_settingRow = false;
}

void WinSlideCont::PopPicName_SetListIndex(int index) {
    m_settingRow = true;
    // An index outside the list clears the choice instead of keeping the old one.
    m_pop->setCurrentIndex(index >= 0 && index < m_pop->count() ? index : -1);
    m_settingRow = false;
}

int WinSlideCont::PopPicNameCount() const { return m_pop->count(); }
int WinSlideCont::PopPicNameIndex() const { return m_pop->currentIndex(); }
void WinSlideCont::PopPicName_MouseEnter() {
    setCursor(Qt::ArrowCursor);
    // Marks row changes from here on as the user's until the pointer leaves the list.
    UserAction = true;
}

void WinSlideCont::PopPicName_MouseExit() {
    setCursor(ProjectCursors::HandCURS());
    UserAction = false;
}

void WinSlideCont::MPBgm_MouseEnter() { setCursor(Qt::ArrowCursor); }
void WinSlideCont::MPBgm_MouseExit() { setCursor(ProjectCursors::HandCURS()); }

void WinSlideCont::Event_Deactivate() { Hide(); }

void WinSlideCont::PopPicName_Change(int index) {
    ContGuarded("PopPicName:Change", [&] {
        // Goes to the slide only when the pointer is on the list, the row was not set by code and
        // a row is really chosen; -1 is what the combo box reports when the choice is cleared.
        if (UserAction && !m_settingRow && index >= 0) WinSlideView::Instance()->SlideGoAtIndex(index);
    });
}

void WinSlideCont::BBack_Action() { ContGuarded("BBack:Action", [] { WinSlideView::Instance()->SlideGoBack(); }); }
void WinSlideCont::BNext_Action() { ContGuarded("BNext:Action", [] { WinSlideView::Instance()->SlideGoNext(); }); }
void WinSlideCont::BevelButton1_Action() { ContGuarded("BB1:Action", [] { WinSlideView::Instance()->FinishSlide(0); }); }
void WinSlideCont::BevelButton2_Action() { ContGuarded("BB2:Action", [] { WinSlideView::Instance()->SlideStop_Start(); }); }

void WinSlideCont::BevelButton3_Action() {
    ContGuarded("BB3:Ation", [] {
        WinSlideView* player = WinSlideView::Existing();
        if (!player) return;
        // With no slide there is nothing to pick.
        const SlideObjPtr slide = player->SData().GetSObjAtIndex(player->SData().NowSObjIndex());
        if (slide && !slide->PicF.IsNull()) player->SelectItem(slide->PicF);
    });
}

void WinSlideCont::TellMusic(const QString& text) {
    if (m_told) return;
    // Set before SetNote, whose update of the controls reads it to disable the buttons. Only the
    // first message is shown and logged, so repeated errors from the player do not pile up.
    m_told = true;
    SetNote(text);
    LogMng::AddToLog(kContSender, text);
}

void WinSlideCont::SetNote(const QString& text) {
    m_note = text;
    // The label shows a text cut to its width with an ellipsis; the whole text stays in m_note and
    // in the tool tip.
    m_bgmNote->setText(m_bgmNote->fontMetrics().elidedText(text, Qt::ElideRight, m_bgmNote->width()));
    m_bgmNote->setToolTip(text);
    UpdateMusicControls();
}

QString WinSlideCont::MusicNote() const { return m_note; }
QString WinSlideCont::ShownMusicNote() const { return m_bgmNote->text(); }

void WinSlideCont::UpdateMusicControls() {
    const bool playing = m_music && !m_told;
    for (QToolButton* b : {m_bgmPlay, m_bgmBack, m_bgmStep, m_bgmSpeaker}) b->setEnabled(playing);
    // Asks the player only when playing is true, which also guarantees that m_music is not null.
    const bool paused = playing && m_music->Paused();
    m_bgmPlay->setIcon(style()->standardIcon(paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    m_bgmPlay->setToolTip(paused ? QStringLiteral("再生") : QStringLiteral("一時停止"));
}

void WinSlideCont::MPBgm_PlayPause() {
    ContGuarded("MPBgm:Play", [&] {
        if (!m_music || m_told) return;
        m_music->SetPaused(!m_music->Paused());
        UpdateMusicControls();
    });
}

void WinSlideCont::MPBgm_Step(int direction) {
    ContGuarded("MPBgm:Step", [&] {
        if (m_music && !m_told) m_music->Step(direction);
    });
}

void WinSlideCont::MPBgm_SetVolume(int percent) {
    ContGuarded("MPBgm:Volume", [&] {
        percent = std::clamp(percent, 0, 100);
        // Setting the slider emits valueChanged and enters this method again with the same number;
        // the values then agree and the recursion ends. A call with 130 is clamped to 100, and 30
        // reaches the music as 0.3.
        if (m_volume->value() != percent) m_volume->setValue(percent);  // comes back here once
        if (m_music) m_music->SetVolume(float(percent) / 100.0f);
        m_bgmSpeaker->setIcon(style()->standardIcon(percent == 0 ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    });
}

bool WinSlideCont::MusicPaused() const { return m_music && m_music->Paused(); }
// Rounded, not cut, because a percentage held in single precision can come back slightly below the
// whole number. Without music the answer is 100, whatever the slider shows.
int WinSlideCont::MusicVolume() const { return m_music ? int(std::lround(m_music->Volume() * 100)) : 100; }

void WinSlideCont::PlayMusic(const QString& path) {
    const QFileInfo info(path);
    // Refuses a folder and an empty path as well as a file that is gone.
    if (!info.isFile()) {
        TellMusic(QStringLiteral("BGMが見つかりません：") + info.fileName());
        return;
    }
    if (!m_music) m_music = SlideMusic::Make();
    if (!m_music) {
        TellMusic(QStringLiteral("BGMを再生できません：") + info.fileName());
        return;
    }
    // The slider keeps the volume while there is no music, so it is applied before the first
    // sound.
    m_music->SetVolume(float(m_volume->value()) / 100.0f);
    m_music->Play(info.absoluteFilePath(), [this, name = info.fileName()] { TellMusic(QStringLiteral("BGMを再生できません：") + name); });
    // The callback may already have told a failure during Play; the file's name must not overwrite
    // that message.
    if (!m_told) SetNote(QStringLiteral("♪ ") + info.fileName());
}

QObject* WinSlideCont::MPBgm() const { return m_music ? m_music->Player() : nullptr; }

void WinSlideCont::StopMusic() {
    if (m_music) m_music->Stop();
}

void WinSlideCont::ShowIntoScreen() {
    if (CanPlaceWindows()) PlaceInCorner(0);
    KeepAbovePlayer();  // before the show maps it
    // Read before Show: if the palette is hidden here, that Show maps it with its transient parent
    // set, and recording the player below spares KeepAbovePlayer a second mapping.
    const bool mapped = !isVisible();
    Show();
    if (WinSlideView* player = WinSlideView::Existing(); mapped && player && player->isVisible()) m_mappedAbove = player;
    raise();
}

void WinSlideCont::HideOutOfScreen() {
    if (!CanPlaceWindows()) return;  // it could not come back where it belongs
    const QRect screen = ContMainScreen();
    WinSlideView* player = WinSlideView::Existing();
    // Only a player that covers the whole screen has the palette moved out below the edge, to y
    // 1090 on a screen 1080 high. The margin is cleared first, or moveEvent would put the palette
    // back in its corner.
    if (player && player->width() >= screen.width() && player->height() >= screen.height()) {
        m_cornerMargin = -1;
        move(screen.width() - frameGeometry().width(), screen.height() + 10);
    }
    Hide();
}

void WinSlideCont::mousePressEvent(QMouseEvent* event) {
    MDownPoint = event->position().toPoint();
    // Hands the drag to the window system, since mouseMoveEvent cannot move the window there.
    if (!CanPlaceWindows() && windowHandle()) windowHandle()->startSystemMove();
}

void WinSlideCont::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !CanPlaceWindows()) return;
    const QPoint at = event->position().toPoint();
    m_cornerMargin = -1;
    // Both points are relative to the window: pressed at (20, 30) and now at (25, 28), it moves by
    // (5, -2). The pointer is then over the pressed point again, so each event adds only the new
    // step.
    move(x() + at.x() - MDownPoint.x(), y() + at.y() - MDownPoint.y());
}

void WinSlideCont::changeEvent(QEvent* event) {
    FadingWindow::changeEvent(event);
    // The event comes for gaining activation as well as losing it; only the loss hides the
    // palette.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) Event_Deactivate();
}

void WinSlideCont::leaveEvent(QEvent* event) {
    FadingWindow::leaveEvent(event);
    // Not while its volume slider is open: the pointer has gone to the slider.
    if (!m_volumePopup->isVisible() && !rect().contains(mapFromGlobal(QCursor::pos()))) HideOutOfScreen();
}

bool WinSlideCont::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pop) {
        if (event->type() == QEvent::Enter) PopPicName_MouseEnter();
        else if (event->type() == QEvent::Leave) PopPicName_MouseExit();
    } else if (watched == m_bgmNote || watched == m_bgmPlay || watched == m_bgmBack || watched == m_bgmStep ||
               watched == m_bgmSpeaker) {
        if (event->type() == QEvent::Enter) MPBgm_MouseEnter();
        else if (event->type() == QEvent::Leave) MPBgm_MouseExit();
    }
    // The filter only watches: the events it acts on still go through the base class and are not
    // swallowed here.
    return FadingWindow::eventFilter(watched, event);
}
