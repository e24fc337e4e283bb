/*
 * Builds the script editor's controls at fixed places and keeps its two texts, its buttons and its
 * settings window in step. InitWithSettingWindow must run first: it takes the lock, copies the
 * script file and fills the areas; until then saving and reverting do nothing. Edits pass through
 * EFImp_TextChange, which enables both buttons; from there the text goes to the settings window
 * through SyncToSettingWin or to disk through PBSave_Action. The enabled state of the save button
 * is the record of unsaved changes, read by the menu and by the closing question. Each way of
 * closing ends in Event_Close, which releases the lock once.
 */
#include "scripting/TSGraphicsPluginCodeEditor.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QPushButton>

#include <algorithm>

#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "controls/ProjectCursors.h"
#include "foundation/AtomicSave.h"
#include "foundation/ModMessage.h"
#include "framework/Fonts.h"
#include "framework/MenuItem.h"
#include "scripting/ScriptFiles.h"
#include "scripting/TSGraphicsPluginWindow.h"

namespace {
// Separates the lines of alert texts and of the header text, where SyncFromSettingWin counts it to
// find the header's height.
const QChar kCodeEditorCR(13);
// The places add up from the top: 46 + 116 + 12 puts the script area at 174 when the window is
// made.
constexpr int kCodeDefTop = 46;
constexpr int kCodeCreatedDefHeight = 116;
constexpr int kCodeSplitterHeight = 12;
constexpr int kCodeSplitterMargin = 100;
// Room under the script area for the button row: 16 pixels of gap, 20 of button and 20 of margin.
constexpr int kCodeBottomRoom = 56;
constexpr int kCodeButtonWidth = 80;
constexpr int kCodeButtonHeight = 20;

QString CodeEditorFont() { return QStringLiteral("Osaka−等幅"); }

// The areas show lines split at CR, LF or CRLF alike.
QString CodeForDisplay(QString text) {
    // CRLF has to go first: with the CR step first, "a\r\nb" would become "a\n\nb" and show an
    // empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(kCodeEditorCR, QLatin1Char('\n'));
    return text;
}

void CodeEditorAlert(const QString& headline, const QString& detail) {
    ModMessage::Msg_ShowMessage(headline + kCodeEditorCR + kCodeEditorCR + detail, QString(), QStringLiteral("OK"), QString(), 3);
}

void EnableCodeEditorItem(const char* name, bool on) {
    if (MenuItem* item = MenuAccessors::Lookup(QString::fromLatin1(name))) item->setEnabled(on);
}
}  // namespace

// ---- Splitter.

TSCodeEditorSplitter::TSCodeEditorSplitter(QWidget* parent) : DragableCanvas(parent) { setFocusPolicy(Qt::NoFocus); }

void TSCodeEditorSplitter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QColor(128, 128, 128));
    // The grip is 24 pixels wide and centred: a strip of 494 gives left = 235, so the lines run
    // from 235 to 258.
    const int left = (width() - 24) / 2;
    for (const int y : {3, 5, 7}) painter.drawLine(left, y, left + 23, y);
}

// ---- Editor.

TSGraphicsPluginCodeEditor::TSGraphicsPluginCodeEditor(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Qt deletes the editor after an accepted close, so a pointer to it must not be used once
    // close() has gone through.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("スクリプトエディタ"));
    m_menuBar = new QMenuBar(this);
    FillMenuBar(m_menuBar);
    m_content = new QWidget(this);
    // The bar's height is added so that the content under it keeps at least 64 pixels.
    setMinimumSize(64, 64 + MenuBarHeight());
    setMaximumSize(32000, 32000);
    QWidget* const content = m_content;

    m_context = new QLabel(QStringLiteral("Context : Graphics(TSGraphicsContext)"), content);
    m_context->setGeometry(20, 14, 256, 20);
    m_context->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));

    m_def = new QPlainTextEdit(content);
    m_def->setGeometry(20, kCodeDefTop, 494, kCodeCreatedDefHeight);
    m_def->setReadOnly(true);
    m_def->setTabChangesFocus(true);
    m_def->setFont(FrameworkFont(CodeEditorFont(), 12));
    m_def->setPlainText(QStringLiteral("//設定ウインドウによりセットされたプロパティ"));
    // The header is as high as its lines: no frame or margin takes a part of it.
    m_def->setFrameShape(QFrame::NoFrame);
    m_def->document()->setDocumentMargin(0);
    m_def->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_splitter = new TSCodeEditorSplitter(content);
    m_splitter->setGeometry(20, kCodeDefTop + kCodeCreatedDefHeight, 494, kCodeSplitterHeight);
    m_splitter->setCursor(ProjectCursors::HandCURS());
    // The press goes through a handler because it has to answer a bool; drag and release are plain
    // signals.
    m_splitter->MouseDownHandler = [this](int32_t x, int32_t y) { return DragableCanvas1_MouseDown(x, y); };
    connect(m_splitter, &DragableCanvas::MouseDrag, this, [this](int32_t x, int32_t y) { DragableCanvas1_MouseDrag(x, y); });
    connect(m_splitter, &DragableCanvas::MouseUp, this, [this](int32_t x, int32_t y) { DragableCanvas1_MouseUp(x, y); });

    m_imp = new QPlainTextEdit(content);
    m_imp->setGeometry(20, kCodeDefTop + kCodeCreatedDefHeight + kCodeSplitterHeight, 494, 222);
    m_imp->setFont(FrameworkFont(CodeEditorFont(), 12));
    m_imp->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab character into the script, whereas in the read-only header it moves the
    // focus on.
    m_imp->setTabChangesFocus(false);
    m_imp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_imp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The handler uses m_save and m_apply, which are made further down: no text may be put into
    // the area before they exist.
    connect(m_imp, &QPlainTextEdit::textChanged, this, [this] { EFImp_TextChange(); });

    const QFont buttonFont = FrameworkFont(QStringLiteral("Osaka"), 12);
    m_revert = new QPushButton(QStringLiteral("元に戻す..."), content);
    m_save = new QPushButton(QStringLiteral("保存"), content);
    m_apply = new QPushButton(QStringLiteral("適用"), content);
    for (QPushButton* b : {m_revert, m_save, m_apply}) {
        b->setFont(buttonFont);
        b->resize(kCodeButtonWidth, kCodeButtonHeight);
        b->setAutoDefault(false);
    }
    m_apply->setDefault(true);
    m_save->setEnabled(false);
    m_apply->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, [this] { PBSave_Action(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { PBApply_Action(); });
    connect(m_revert, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    setTabOrder(m_def, m_imp);
    setTabOrder(m_imp, m_save);
    setTabOrder(m_save, m_apply);
    setTabOrder(m_apply, m_revert);
    // The first real layout: 536 wide gives areas of 494, apply at x 434 and save at 342; 452 high
    // gives a script area of 222 and buttons at y 412.
    ResizeContent(536, 452);
    AddMenuHandlers();
}

TSGraphicsPluginCodeEditor::~TSGraphicsPluginCodeEditor() {
    // Deleted without a close (with its settings window, say): the lock goes all the same.
    if (!m_closed) Event_Close();
}

int TSGraphicsPluginCodeEditor::LineHeight() const { return QFontMetrics(m_def->font()).lineSpacing(); }

// Asks for the size hint, not the current height, because LayoutContent sets the bar's height from
// this very value.
int TSGraphicsPluginCodeEditor::MenuBarHeight() const { return m_menuBar->sizeHint().height(); }

int TSGraphicsPluginCodeEditor::ContentHeight() const { return m_content->height(); }

// Lays out directly as well, since resize() sends no event at once to a hidden window and none for
// an unchanged size. A later resize event only repeats the same layout.
void TSGraphicsPluginCodeEditor::ResizeContent(int width, int height) {
    resize(width, height + MenuBarHeight());
    LayoutContent();
}

// Places the bar and the content by hand: the controls stand where the window's sizes put them,
// also before the window is first shown (when no resize event has come yet).
void TSGraphicsPluginCodeEditor::LayoutContent() {
    // The content gets its size first, because both calls at the end compute from it.
    const int bar = MenuBarHeight();
    m_menuBar->setGeometry(0, 0, width(), bar);
    m_content->setGeometry(0, bar, width(), std::max(0, height() - bar));
    LayoutWidths();
    SetContsHeight();
}

void TSGraphicsPluginCodeEditor::AddMenuHandlers() {
    m_handlers.Add(QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
    m_handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    m_handlers.Add(QStringLiteral("FileSaveSeve"), [this] { return _FileSaveSeve_Action(); });
}

void TSGraphicsPluginCodeEditor::InitWithSettingWindow(TSGraphicsPluginWindow* window) {
    if (!window) {
        close();
        return;
    }
    SW = window;
    // Stays set for the editor's life: saving and reverting test this flag and not SW, which turns
    // null when the settings window goes.
    m_linked = true;
    SW->IsLocked = true;
    m_scriptFile = SW->ScrFile;
    SyncFromSettingWin();
    // Putting text into the area emits textChanged; the flag makes EFImp_TextChange ignore it, so
    // a freshly opened script does not count as edited.
    m_filling = true;
    // Keeps the source with its own line ends, before CodeForDisplay evens them out; PBSave_Action
    // needs them.
    m_loadedText = SW->OrgSource;
    m_imp->setPlainText(CodeForDisplay(SW->OrgSource));
    m_filling = false;
    m_save->setEnabled(false);
    m_apply->setEnabled(false);
    show();
    raise();
    activateWindow();
    m_imp->setFocus();
}

void TSGraphicsPluginCodeEditor::SyncFromSettingWin() {
    if (!SW) {
        close();
        return;
    }
    const int before = m_def->height();
    const QString text = QStringLiteral("//設定ウインドウによりセットされたプロパティ：") + kCodeEditorCR + SW->CreateParamStr(true);
    m_def->setPlainText(CodeForDisplay(text));
    // Lines are the fields between CRs: a text ending in CR has one more, empty, line.
    const int lines = int(text.count(kCodeEditorCR)) + 1;
    // With 3 lines of 15 pixels, say, the header shrinks from 116 to 45 and grow is -71: the
    // script area moves from 174 to 103 and the content from 452 to 381, which leaves the script
    // area 222 high as before.
    const int height = LineHeight() * lines;
    m_def->resize(m_def->width(), height);
    m_splitter->move(m_splitter->x(), kCodeDefTop + height);
    const int grow = height - before;
    m_imp->move(m_imp->x(), m_imp->y() + grow);
    // Comes after the move of m_imp, because the layout it starts takes the script area's height
    // from its top.
    ResizeContent(m_content->width(), m_content->height() + grow);
    m_apply->setEnabled(false);
    m_save->setEnabled(false);
}

// Fills what lies between the script area's top and the button row, so m_imp must already stand at
// its new y. Content too low for that gives a height of 0.
void TSGraphicsPluginCodeEditor::SetContsHeight() {
    m_imp->resize(m_imp->width(), std::max(0, ContentHeight() - m_imp->y() - kCodeBottomRoom));
}

void TSGraphicsPluginCodeEditor::LayoutWidths() {
    const int w = m_content->width(), h = ContentHeight();
    // 42 is the left margin of 20 and the right one of 22. Heights are kept here; the script
    // area's follows in SetContsHeight.
    const int areaWidth = std::max(0, w - 42);
    m_def->resize(areaWidth, m_def->height());
    m_imp->resize(areaWidth, m_imp->height());
    const int buttonsTop = h - 20 - kCodeButtonHeight;
    m_revert->move(20, buttonsTop);
    m_apply->move(w - 22 - kCodeButtonWidth, buttonsTop);
    m_save->move(m_apply->x() - 12 - kCodeButtonWidth, buttonsTop);
}

void TSGraphicsPluginCodeEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutContent();
}

void TSGraphicsPluginCodeEditor::EFImp_TextChange() {
    if (m_filling) return;
    m_apply->setEnabled(true);
    m_save->setEnabled(true);
}

QString TSGraphicsPluginCodeEditor::EditedText() const {
    // toPlainText would turn non-breaking spaces into spaces: the blocks' own texts keep them.
    QStringList lines;
    // An empty document still has one block, which gives an empty string. A final line break is
    // kept as a last empty block: "a" and "" join to "a\n".
    for (QTextBlock block = m_imp->document()->begin(); block.isValid(); block = block.next()) lines << block.text();
    return lines.join(QLatin1Char('\n'));
}

void TSGraphicsPluginCodeEditor::SyncToSettingWin() {
    // The settings window closed meanwhile: there is nothing left to apply to.
    if (!SW) {
        // This close still asks about unsaved changes, so the text can be saved to the file even
        // now.
        close();
        return;
    }
    // The source must be in place before the preview is made from it. The save button is left
    // alone: applying writes no file, so the closing question still comes.
    SW->OrgSource = EditedText();
    SW->UpdatePreview();
    m_apply->setEnabled(false);
}

void TSGraphicsPluginCodeEditor::PBApply_Action() { SyncToSettingWin(); }

// The answer matters to Event_CancelClose, which keeps the window open on false.
bool TSGraphicsPluginCodeEditor::PBSave_Action() {
    if (!m_linked) return false;
    if (m_scriptFile.IsNull()) {
        CodeEditorAlert(QStringLiteral("ファイルを保存できません"), QStringLiteral("保存先のファイルが見つかりません"));
        return false;
    }
    // A script file its author made read-only is not replaced behind their back.
    const bool locked = m_scriptFile.Exists() && m_scriptFile.Locked();
    // Lines the user did not touch keep the file's line ends.
    const QString text = ScriptFiles::WithLineEndsOf(EditedText(), m_loadedText);
    // A locked file ends the test before the write is tried; both cases show the same alert.
    if (locked || !AtomicSave::WriteFile(m_scriptFile.NativePathBytes(), text.toUtf8()).Ok()) {
        CodeEditorAlert(QStringLiteral("ファイルを保存できません"), QStringLiteral("ファイルを作成する事ができませんでした"));
        return false;
    }
    // The next save compares with what the file now holds. The apply button keeps its state, as
    // saving hands nothing to the settings window.
    m_loadedText = text;
    m_save->setEnabled(false);
    return true;
}

void TSGraphicsPluginCodeEditor::PushButton1_Action() {
    if (!m_linked) return;
    if (!ModMessage::Msg_ShowMessage(QStringLiteral("スクリプトを最後に保存した時の状態に戻します。よろしいですか？"), QString(),
                                     QStringLiteral("OK"), QStringLiteral("キャンセル"), 2))
        return;
    if (m_scriptFile.IsNull()) {
        CodeEditorAlert(QStringLiteral("ファイルを展開できません"), QStringLiteral("展開対象のファイルが見つかりません"));
        return;
    }
    const QString text = ScriptFiles::ReadText(m_scriptFile);
    const bool readable = m_scriptFile.Exists() && !m_scriptFile.Directory() && m_scriptFile.IsReadable();
    // An empty text is accepted only from an empty file: no text from a file with a length above 0
    // counts as a failed read, and the edited text stays.
    if (!readable || (text.isEmpty() && m_scriptFile.Length() > 0)) {
        CodeEditorAlert(QStringLiteral("ファイルを展開できません"), QStringLiteral("ファイルを展開する事ができませんでした"));
        return;
    }
    // A change of the text like any other: both buttons come on.
    m_loadedText = text;
    // m_filling is off here, so the signal gets through; the call after it sets the same state
    // without relying on the signal.
    m_imp->setPlainText(CodeForDisplay(text));
    EFImp_TextChange();
}

bool TSGraphicsPluginCodeEditor::DragableCanvas1_MouseDown(int32_t, int32_t) {
    m_splitter->IsLockX = true;
    m_splitter->setCursor(ProjectCursors::GravCURS());
    return true;
}

void TSGraphicsPluginCodeEditor::DragableCanvas1_MouseDrag(int32_t, int32_t) {
    // The upper limit is applied last and wins in a low window: a content height of 150 gives min
    // 50, then max 100. At 452 the splitter moves between 100 and 352; at 200 the header is 154
    // high and the script area starts at 212 with a height of 184.
    const int top = std::max(std::min(m_splitter->y(), ContentHeight() - kCodeSplitterMargin), kCodeSplitterMargin);
    m_splitter->move(m_splitter->x(), top);
    m_def->resize(m_def->width(), top - kCodeDefTop);
    m_imp->move(m_imp->x(), top + kCodeSplitterHeight);
    SetContsHeight();
}

void TSGraphicsPluginCodeEditor::DragableCanvas1_MouseUp(int32_t, int32_t) { m_splitter->setCursor(ProjectCursors::HandCURS()); }

void TSGraphicsPluginCodeEditor::EnableMenuItems() {
    EnableCodeEditorItem("EditSelectAll", !m_imp->document()->isEmpty());
    EnableCodeEditorItem("FileClose", true);
    // Follows the button, so the menu item is on just while there are unsaved changes.
    EnableCodeEditorItem("FileSaveSeve", m_save->isEnabled());
}

bool TSGraphicsPluginCodeEditor::_EditSelectAll_Action() {
    m_imp->selectAll();
    return true;
}

// Answers true also when the user cancels the closing question: the command counts as handled
// either way.
bool TSGraphicsPluginCodeEditor::_FileClose_Action() {
    close();
    return true;
}

bool TSGraphicsPluginCodeEditor::_FileSaveSeve_Action() {
    if (m_save->isEnabled()) m_save->click();
    return true;
}

// True means the window has to stay open. The answer is the label of the chosen button, so the
// strings compared below must match those passed to the message.
bool TSGraphicsPluginCodeEditor::Event_CancelClose() {
    if (!m_save->isEnabled()) return false;
    const QString answer = ModMessage::Msg_ShowMessage_3(
        QStringLiteral("このスクリプトは編集されています。閉じる前に保存しますか？"),
        QStringLiteral("保存しない場合、変更は今回のプラグイン実行に限り適用されます。"), QStringLiteral("保存"),
        QStringLiteral("保存しない"), QStringLiteral("キャンセル"), 2);
    if (answer == QStringLiteral("キャンセル")) return true;
    // A save that failed keeps the window, and its text, open.
    if (answer == QStringLiteral("保存")) return !PBSave_Action();
    // The changes are given up: with the button off, a further close does not ask again.
    m_save->setEnabled(false);
    return false;
}

void TSGraphicsPluginCodeEditor::Event_Close() {
    // Set before the rest so that neither the destructor nor a second close event comes here again
    // and clears a lock taken since.
    m_closed = true;
    if (SW) SW->IsLocked = false;
    SW = nullptr;
}

void TSGraphicsPluginCodeEditor::closeEvent(QCloseEvent* event) {
    if (m_closed) {
        event->accept();
        return;
    }
    if (Event_CancelClose()) {
        // An ignored event also keeps Qt from deleting the editor.
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}
