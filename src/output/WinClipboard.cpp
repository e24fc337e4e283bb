/*
 * Mirrors the system clipboard in one window and sends edits back to it. UpdateContents(), reached
 * from Instance(), the timer and a resize of the visible window, refreshes m_clipImg and
 * m_display, picks the page and sets the title; painting, menu enabling and saving then work from
 * that state. An edit leaves m_clipImg alone: RunEditCommand() makes a step, PostImgTask() queues
 * it between the clipboard steps, and the result shows up at a later reading. Text travels the
 * other way, from the text area straight to the clipboard. m_clipImg is cleared before the text or
 * notice page is shown, so a null picture is the sign that picture commands have nothing to work
 * on.
 */
#include "output/WinClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/PicEditCommands.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PicturePluginMenu.h"
#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/Fonts.h"
#include "framework/MenuItem.h"
#include "framework/SaveAsDialog.h"
#include "output/ClipboardAccess.h"
#include "output/TGetImgFromClipBoard.h"
#include "output/TSetImgToClipBoard.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditSave.h"
#include "picedit/PicEditTask.h"
#include "picedit/TCopyPicture.h"
#include "platform/GraphicsExporter.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

namespace {

// A QPointer turns null by itself when the window is destroyed, so the next Instance() call makes
// a new window instead of answering a dangling pointer.
QPointer<WinClipboard>& Open() {
    static QPointer<WinClipboard> window;
    return window;
}

// The commands that answer false whatever happened: the fixed flips and turns and the colour
// change; the others answer true when they end without posting.
bool AnswersFalse(const PicEditCommand& command) {
    // The comparison ignores case, so a row's spelling in the table may differ in capitals from
    // the names here.
    for (const char* name : {"MPicRefH", "MPicRefV", "MPicTurnR", "MPicTurnL", "MPicColorHSV"})
        if (qstricmp(command.name, name) == 0) return true;
    return false;
}

// A name with no menu item is skipped silently.
void Enable(const char* name, bool on) {
    if (MenuItem* item = MenuAccessors::Lookup(QString::fromLatin1(name))) item->setEnabled(on);
}

}  // namespace

// The pointer is stored before show(), so code reached while the window is being shown already
// finds it. The explicit reading fills the window at once, without waiting a second for the first
// timer tick.
WinClipboard* WinClipboard::Instance() {
    if (!Open()) {
        Open() = new WinClipboard();
        Open()->show();
        Open()->UpdateContents();
    }
    return Open().data();
}

WinClipboard::WinClipboard() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("クリップボード"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    // The application's menu bar on top, the pages under it: the pages get the window's design
    // size, the window grows by the bar's height.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // The order in which the three pages are added is their meaning: ContentType() answers the
    // page index, and showPage() is called with the same numbers (0 picture, 1 text, 2 notice).
    m_pages = new QStackedWidget(this);
    frame->addWidget(m_pages);
    m_menuBar = AttachMenuBar(this);
    if (m_menuBar) m_menuBar->setVisible(true);
    resize(kWidth, kHeight + (m_menuBar ? m_menuBar->sizeHint().height() : 0));
    m_canvas = new QWidget();
    m_canvas->setFocusPolicy(Qt::NoFocus);
    m_canvas->setCursor(Qt::OpenHandCursor);
    // The canvas is a plain QWidget without a class of its own, so its painting and mouse handling
    // take place in eventFilter().
    m_canvas->installEventFilter(this);
    m_pages->addWidget(m_canvas);

    auto* textPage = new QWidget();
    auto* textFrame = new QVBoxLayout(textPage);
    textFrame->setContentsMargins(0, 0, 0, 20);  // the text area ends 20 pixels above the bottom
    m_text = new QPlainTextEdit(textPage);
    textFrame->addWidget(m_text);
    m_text->setFrameShape(QFrame::NoFrame);
    // Tab moves the focus on instead of putting a tab character into the text.
    m_text->setTabChangesFocus(true);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_text->installEventFilter(this);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    m_text->setPalette(palette);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { textEdited(); });
    m_pages->addWidget(textPage);

    auto* noticePage = new QWidget();
    m_notice = new QLabel(QStringLiteral("クリップボードには画像・テキストがありません"), noticePage);
    m_notice->setGeometry(16, 152, 392, 20);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_pages->addWidget(noticePage);
    m_pages->setCurrentIndex(0);

    // The signal only raises a flag; the reading waits for the next UpdateContents(). Several
    // changes within one second therefore cost one reading of the picture.
    if (QClipboard* board = QGuiApplication::clipboard())
        connect(board, &QClipboard::dataChanged, this, [this] { m_clipboardChanged = true; });

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { UpdateContents(); });
    m_timer->start();
    AddMenuHandlers();
}

WinClipboard::~WinClipboard() = default;

void WinClipboard::AddMenuHandlers() {
    m_handlers.Add(QStringLiteral("FileSaveSeve"), [this] { return _FileSaveSeve_Action(); });
    m_handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    m_handlers.Add(QStringLiteral("EditCopy"), [this] { return _EditCopy_Action(); });
    m_handlers.Add(QStringLiteral("EditPaste"), [this] { return _EditPaste_Action(); });
    m_handlers.Add(QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
    // The editing commands: every row of their table the clipboard window offers.
    PicEditCommands::Bind(m_handlers, PicEditCommand::ClipboardWindow,
                          [this](const PicEditCommand& command, int index) { return RunEditCommand(command, index); });
}

int32_t WinClipboard::ContentType() const { return m_pages->currentIndex(); }

void WinClipboard::showPage(int page) {
    if (m_pages->currentIndex() != page) m_pages->setCurrentIndex(page);
}

// A picture wins over text when the clipboard offers both. An offered picture that cannot be read
// falls through to the text, or to the notice if there is none, and is tried again at the next
// pass because m_clipImg is still null.
void WinClipboard::UpdateContents() {
    const ClipboardAccess::Offer offer = ClipboardAccess::Read();
    if (offer.picture) {
        // Taken again only when the clipboard changed since: a reading costs nothing otherwise.
        if (m_clipboardChanged || !m_clipImg) {
            // Lowered before the reading, so that a change signalled during it raises the flag
            // again and is picked up by the next pass.
            m_clipboardChanged = false;
            m_clipImg = ClipboardAccess::ReadPicture();
            // Counts readings, including one that gives no picture.
            ++m_taken;
            m_display = QImage();
            if (m_clipImg) {
                const QImage& full = m_clipImg->Image();
                // The longer side is brought to 2048 with the proportions kept: 4096 × 1024
                // becomes 2048 × 512, while 1000 × 800 is used at full size.
                m_display = (full.width() > kDisplaySide || full.height() > kDisplaySide)
                                ? full.scaled(kDisplaySide, kDisplaySide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                : full;
                // QPainter draws premultiplied ARGB fastest, and this copy is drawn at each
                // repaint.
                m_display = m_display.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
        }
        if (m_clipImg) {
            showPage(0);
            Redraw(nullptr);
            return;
        }
    }
    // Dropping the picture also makes the next offered picture be read whatever the change flag
    // says.
    m_clipImg.reset();
    m_display = QImage();
    if (offer.text) {
        // setPlainText() resets the cursor, the selection and the undo history, so an unchanged
        // text is left alone; otherwise each tick would disturb someone typing.
        if (m_text->toPlainText() != offer.textValue) {
            // Without the blocker, textChanged would run textEdited() and write the text just read
            // back to the clipboard.
            const QSignalBlocker quiet(m_text);
            m_text->setPlainText(offer.textValue);
        }
        showPage(1);
        // Counted in code points, not UTF-16 units: a character stored as a surrogate pair counts
        // as one.
        setWindowTitle(QStringLiteral("クリップボード（") + QString::number(m_text->toPlainText().toUcs4().size()) +
                       QStringLiteral("文字）"));
        return;
    }
    showPage(2);
    setWindowTitle(QStringLiteral("クリップボード"));
}

// The tighter of the two directions decides, and 1 is the ceiling. A 2036 × 766 picture on a 509 ×
// 383 canvas gives min(0.25, 0.5) = 0.25. Sizes come from the full picture, not the reduced copy.
// Without a picture the answer is 0.
float WinClipboard::DrawnScale() const {
    if (!m_clipImg) return 0;
    const double cw = m_canvas->width(), ch = m_canvas->height();
    float scale = float(std::min(cw / m_clipImg->Width(), ch / m_clipImg->Height()));
    scale = std::min(scale, 1.0f);
    return scale;
}

// Sizes are rounded to the nearest pixel, then centred with integer division. The 2036 × 766
// picture at 0.25 on 509 × 383 becomes 509 × 192 (191.5 rounded up), placed at x 0, y 95.
QRect WinClipboard::DrawnRect() const {
    if (!m_clipImg) return QRect();
    const float scale = DrawnScale();
    const int dw = int(m_clipImg->Width() * scale + 0.5);
    const int dh = int(m_clipImg->Height() * scale + 0.5);
    return QRect((m_canvas->width() - dw) / 2, (m_canvas->height() - dh) / 2, dw, dh);
}

// Runs twice for one refresh: the call with null schedules a repaint, and the paint event caught
// in eventFilter() calls again with a painter. Painting must stay inside that event, since Qt does
// not allow a widget to be painted outside it.
void WinClipboard::Redraw(QPainter* painter) {
    if (!painter) {
        m_canvas->update();
    } else {
        painter->fillRect(m_canvas->rect(), palette().color(QPalette::Window));
        if (m_clipImg && !m_display.isNull()) {
            const QRect r = DrawnRect();
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(r, m_display);
            painter->setPen(QColor(0x80, 0x80, 0x80));
            painter->setBrush(Qt::NoBrush);
            // With a one-pixel pen, drawRect() reaches one pixel past the given width and height;
            // shrinking the rectangle keeps the outline on the picture's own edge pixels.
            painter->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    if (!m_clipImg) {
        // Only the picture page's title is reset, so the character count in the text page's title
        // survives.
        if (ContentType() == 0) setWindowTitle(QStringLiteral("クリップボード"));
        return;
    }
    setWindowTitle(QStringLiteral("クリップボード(") + QString::number(m_clipImg->Width()) + QStringLiteral("px*") +
                   QString::number(m_clipImg->Height()) + QStringLiteral("px) @ ") +
                   QString::number(std::lround(DrawnScale() * 100.0f)) + QStringLiteral("%"));
}

// A null step is ignored. The manager is made once and kept, so later edits go to the same one;
// each edit is a group of its own.
void WinClipboard::PostImgTask(const std::shared_ptr<PicEditTask>& step) {
    if (!step) return;
    if (!m_tm) {
        m_tm = TaskMng::Create(1, 5);
        m_tm->ShouldShowTaskViewer = true;
    }
    auto group = std::make_shared<TaskGroup>();
    for (const TaskPtr& task : MakeChain(step)) group->AddTaskToGroup(task);
    m_tm->AddTask(group);
}

// An ordinary step gives four tasks: get, copy, step, set. One that is also a NOTAttachParam gives
// three, without the copy. The step must not be null here; PostImgTask() has already turned null
// away.
std::vector<TaskPtr> WinClipboard::MakeChain(const std::shared_ptr<PicEditTask>& step) {
    std::vector<TaskPtr> chain{std::make_shared<TGetImgFromClipBoard>()};
    if (!dynamic_cast<const NOTAttachParam*>(step.get())) chain.push_back(std::make_shared<TCopyPicture>());
    chain.push_back(step);
    chain.push_back(std::make_shared<TSetImgToClipBoard>());
    return chain;
}

// The shown picture is handed only to the settings window. The edit itself works on what the
// clipboard holds when the chain's first task runs, which may be newer. A posted edit answers
// false; a cancelled resize answers true, a flip for which no step was made false.
bool WinClipboard::RunEditCommand(const PicEditCommand& command, int index) {
    const std::shared_ptr<PicEditTask> step = PicEditCommands::MakeStep(command, index, nullptr);
    const bool post = step && (!command.asksSettings || step->OpenSettingWindow(m_clipImg));
    if (post) PostImgTask(step);
    return !post && !AnswersFalse(command);
}

bool WinClipboard::RunEditCommand(const char* name, int index) {
    const PicEditCommand* command = PicEditCommands::Find(QString::fromLatin1(name));
    return !command || RunEditCommand(*command, index);
}

bool WinClipboard::_MPicRefH_Action() { return RunEditCommand("MPicRefH"); }
bool WinClipboard::_MpicRefV_Action() { return RunEditCommand("MPicRefV"); }
bool WinClipboard::_MPicTurnR_Action() { return RunEditCommand("MPicTurnR"); }
bool WinClipboard::_MPicTurnL_Action() { return RunEditCommand("MPicTurnL"); }
bool WinClipboard::_MPicRotateWithAngle_Action() { return RunEditCommand("MPicRotateWithAngle"); }
bool WinClipboard::_MPicResize_Action() { return RunEditCommand("MPicResize"); }
bool WinClipboard::_MPicColorHSV_Action() { return RunEditCommand("MPicColorHSV"); }
bool WinClipboard::_MPicFilterItem_Action(int index) { return RunEditCommand("MPicFilterItem", index); }
bool WinClipboard::_MPicFilterEdit_Action() { return RunEditCommand("MPicFilterEdit"); }
bool WinClipboard::_MPicPluginItem_Action(int index) { return RunEditCommand("MPicPluginItem", index); }

// Passes the menu member itself instead of an index. It relies on the table having the
// "MPicPluginItem" row and on a step factory being current.
std::shared_ptr<PicEditTask> WinClipboard::MakePluginStep(const PicturePluginMenu& member) {
    const PicEditCommand* command = PicEditCommands::Find(QStringLiteral("MPicPluginItem"));
    return command->make(*PicEditStepFactory::Current(), *command, {&member, nullptr});
}

void WinClipboard::saveFailed(const QString& explanation) {
    ErrMng::LogError(QStringLiteral("WinClipboard"), QStringLiteral("FileSaveSeve -- ") + explanation);
    ModMessage::Msg_ShowMessage(PicEditSave::CannotSaveTitle(), explanation, QStringLiteral("OK"), QString(), 3);
}

bool WinClipboard::_FileSaveSeve_Action() {
    if (!m_clipImg) return false;
    SaveAsDialog dialog;
    dialog.SuggestedFileName = QStringLiteral("クリップボード.png");
    const FolderItem file = dialog.ShowModal(this);
    if (file.IsNull()) return false;
    const QString fallbackType = QStringLiteral("PNGf");
    const GraphicsExporterPtr exporter = PicEditSave::ExporterFor(file, fallbackType);
    if (!exporter) {
        saveFailed(PicEditSave::NoExporterText(PicEditSave::TypeFor(file, fallbackType)));
        return false;
    }
    const QByteArray bytes = exporter->Encode(*m_clipImg);
    // Encoding is done in memory first, so when it fails this handler has written nothing to the
    // chosen location.
    if (bytes.isEmpty()) {
        saveFailed(PicEditSave::FailureText(file, QStringLiteral("画像ファイルを生成できませんでした。")));
        return false;
    }
    const AtomicSave::Result saved = AtomicSave::WriteFile(file.NativePathBytes(), bytes);
    if (!saved.Ok()) saveFailed(PicEditSave::FailureText(file, saved.message));
    return false;
}

// Closing also deletes the window through WA_DeleteOnClose, but Qt leaves the deletion to the
// event loop, so the handler can still return normally.
bool WinClipboard::_FileClose_Action() {
    close();
    return false;
}

// Neither handler does any work; EnableMenuItems() turns both items off for this window.
bool WinClipboard::_EditCopy_Action() { return true; }
bool WinClipboard::_EditPaste_Action() { return true; }

bool WinClipboard::_EditSelectAll_Action() {
    if (ContentType() == 1) m_text->selectAll();
    return false;
}

// Plug-in items are handled before the picture test, so they are enabled even when no picture is
// shown. Without a picture the save and editing items are not switched here at all, neither on nor
// off.
void WinClipboard::EnableMenuItems() {
    Enable("EditCopy", false);
    Enable("EditPaste", false);
    Enable("EditSelectAll", ContentType() == 1);
    Enable("FileClose", true);
    enablePluginItems();
    if (!m_clipImg) return;
    Enable("FileSaveSeve", true);
    // Rows that stand for an item array are passed over, as their members are enabled one by one:
    // the filters just below, the plug-ins in enablePluginItems().
    for (const PicEditCommand& command : PicEditCommands::Rows())
        if (command.OfferedIn(PicEditCommand::ClipboardWindow) && !command.itemArray) Enable(command.name, true);
    if (MenuItem* filters = MenuAccessors::Lookup(QStringLiteral("MPicFilter")))
        for (MenuItem* child : filters->Children()) child->setEnabled(true);
}

void WinClipboard::enablePluginItems() {
    // The window handles the plug-in items: each bound to a plug-in can be chosen while it is in
    // front (the items disable themselves in every pass until the front window turns them on).
    MenuItem* plugins = MenuAccessors::Lookup(QStringLiteral("MPicPlugin"));
    if (!plugins) return;
    for (MenuItem* child : plugins->Children())
        if (auto* member = dynamic_cast<PicturePluginMenu*>(child); member && !member->PluginFile().IsNull())
            member->setEnabled(true);
}

// Restarting the timer puts the next reading a full second after the last edit, so steady typing
// keeps pushing it back.
void WinClipboard::textEdited() {
    ClipboardAccess::WriteText(m_text->toPlainText());
    m_timer->start();
}

// Readings pause during a drag; CanImg_MouseUp() starts the timer again. Any mouse button starts a
// drag, as the button is not examined.
void WinClipboard::CanImg_MouseDown(const QPoint& globalPosition) {
    m_canvas->setCursor(Qt::ClosedHandCursor);
    m_timer->stop();
    // Where the window system refuses to place windows, it moves the window itself.
    if (QGuiApplication::platformName() == QStringLiteral("wayland") && windowHandle() &&
        windowHandle()->startSystemMove())
        return;
    // Set only when this code moves the window itself. After a system move has begun it stays
    // false, and CanImg_MouseDrag() does nothing.
    m_dragging = true;
    m_dragStart = globalPosition;
    m_windowStart = pos();
}

// Measured from the press, in global coordinates, because the canvas moves along with the window.
// With the window at (100, 100) and a press at (300, 200), a pointer at (310, 195) puts the window
// at (110, 95). Skipped move events leave no error behind.
void WinClipboard::CanImg_MouseDrag(const QPoint& globalPosition) {
    if (m_dragging) move(m_windowStart + (globalPosition - m_dragStart));
}

void WinClipboard::CanImg_MouseUp() {
    m_dragging = false;
    m_canvas->setCursor(Qt::OpenHandCursor);
    m_timer->start();
}

// A new size changes the scale, and so the title. Before the window is visible nothing is read;
// Instance() does the first reading after show().
void WinClipboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isVisible()) return;
    UpdateContents();
    m_timer->start();
}

// Answering true ends the event here, so the canvas's own handlers never see painting or these
// mouse events. Key presses in the text area are passed on, so the key still takes effect; if it
// changes the text, textEdited() then writes the new text as well.
bool WinClipboard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvas) {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter painter(m_canvas);
            Redraw(&painter);
            return true;
        }
        case QEvent::MouseButtonPress:
            CanImg_MouseDown(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseMove:
            CanImg_MouseDrag(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            CanImg_MouseUp();
            return true;
        default:
            break;
        }
    }
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        // The text as it was before the key: the clipboard follows the area at once.
        ClipboardAccess::WriteText(m_text->toPlainText());
        m_timer->start();
    }
    return QWidget::eventFilter(watched, event);
}
