/*
 * A small window for typing a script, choosing its context and running it. Instance creates the
 * single window or returns the open one; closing deletes it, and the QPointer behind Instance and
 * Current then reads null. The constructor builds the controls, and an event filter places the
 * editor and the two buttons at each resize. The popup supplies both the context name for the
 * runner and the index that decides which sample fills the editor. Menu commands arrive through
 * handlers registered under the item names that EnableMenuItems looks up.
 */
#include "scripting/TavraScriptWindow.h"

#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "framework/Fonts.h"
#include "framework/MenuItem.h"
#include "scripting/TavraZUScript.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace {
QPointer<TavraScriptWindow>& ScriptWindowOpen() {
    static QPointer<TavraScriptWindow> window;
    return window;
}

// The editor keeps its lines with LF; the runner makes every line end CR.
QString EditorText(QString text) { return text.replace(QChar(13), QChar(10)); }

// Joins with CR, the runner's line end, so the samples need EditorText before they go into the
// editor.
QString Lines(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* line : lines) out << QString::fromUtf8(line);
    return out.join(QChar(13));
}

// Keeps the editor on all four sides and the buttons at the bottom right as the window grows.
class ScriptWindowLayout : public QObject {
public:
    // The window becomes the parent, so Qt deletes the filter with it and the bare pointers to the
    // window's children need no cleanup.
    ScriptWindowLayout(QWidget* window, QMenuBar* bar, QWidget* edit, QWidget* run, QWidget* clear)
        : QObject(window), m_bar(bar), m_edit(edit), m_run(run), m_clear(clear) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // The filter is installed on the window alone, so the watched object is that window
            // and the cast holds.
            auto* w = static_cast<QWidget*>(watched);
            const int top = m_bar->sizeHint().height();
            m_bar->setGeometry(0, 0, w->width(), top);
            // At 607 wide and 514 below the bar the editor is 567 by 385, with 20 free on both
            // sides and 57 below. Run then spans x 518 to 587 and Clear 437 to 506, which leaves
            // 12 between them.
            m_edit->setGeometry(20, top + 72, w->width() - 40, w->height() - top - 129);
            m_run->setGeometry(w->width() - 89, w->height() - 40, 69, 20);
            m_clear->setGeometry(w->width() - 170, w->height() - 40, 69, 20);
        }
        // False lets the event go on to the window's own handling.
        return false;
    }

private:
    QMenuBar* m_bar;
    QWidget* m_edit;
    QWidget* m_run;
    QWidget* m_clear;
};
}  // namespace

QString TavraScriptWindow::FolderViewerSample() {
    return Lines({"//このウインドウはタヴラの簡易スクリプティング環境である",
                  "//TavraZUScriptのスクリプトを入力し、テストするために",
                  "//使用します。",
                  "",
                  "//TavraZUScriptはツールバー項目等で使用されます",
                  "//TavraZUScriptの詳細は付属のドキュメントを参照して下さい",
                  "",
                  "//          Sample Code           //",
                  "",
                  "Dim Path as String",
                  "Path = TS_SelectFolder",
                  "",
                  "If NOT(Path = \"\") Then",
                  "     Viewer_OpenNewViewer(Path)",
                  "     TS_MsgBox(\"フォルダ「\" + Path + \"」を開きました\")",
                  "End If"});
}

// The order of the sample's calls matters: Grad takes its size from Width and Height, so it is
// called after Graphics_NewPicture has made "tavra" the drawing target.
QString TavraScriptWindow::GraphicsSample() {
    return Lines({"//グラデーションを描画するサブルーチン",
                  "Sub Grad()",
                  "Dim X,Y,W,H as Integer",
                  "",
                  "W = Width",
                  "H = Height",
                  "For Y = 0 to H - 1",
                  "  For X = 0 to W - 1",
                  "",
                  "    Rof(X,Y) = (X / W) * 255",
                  "    Gof(X,Y) = (Y / H) * 255",
                  "",
                  "  Next",
                  "Next",
                  "End Sub",
                  "",
                  "//メイン（処理はここから始まります）",
                  "Dim Re as Boolean",
                  "Dim Path as String",
                  "",
                  "TS_MsgBox \"TavraZUScriptのサンプルを実行します。\" + Chr(13)+Chr(13) + \"画像ファイルを選択して下さい...\"",
                  "",
                  "//ファイルを取得",
                  "Path = TS_GetOpenFolderItem",
                  "If Path = \"\" Then //ユーザーがキャンセルを押した",
                  "    Return",
                  "End If",
                  "",
                  "//取得したファイルを展開。\"bg\"という名前をつける。",
                  "//展開に成功した場合True",
                  "Re = Graphics_OpenImgFile(Path,\"bg\")",
                  "If Re Then",
                  "  //デフォルトの画像に戻る",
                  "  Graphics_SelectPicture \"\"",
                  "  //画像\"bg\"を描画",
                  "  DrawPicture \"bg\",0,0",
                  "End If",
                  "",
                  "//\"tavra\"という名前で400*300の画像を作る",
                  "//成功した場合True。描画対象は\"tavra\"になる",
                  "Re = Graphics_NewPicture(\"tavra\",400,300)",
                  "If Re Then",
                  "  Grad   //上で定義したサブルーチンを呼ぶ",
                  "  //描画先を現在の画像のマスクに変更",
                  "  Graphics_FocusMask",
                  "  ClearRect 0,0,400,300",
                  "  TextSize  = 160",
                  "  ForeColor = RGB(120,120,120)",
                  "  DrawString \"タヴラ\",20,200,400",
                  "  //デフォルトの画像に戻る",
                  "  Graphics_SelectPicture \"\"",
                  "  //画像\"tavra\"を描画",
                  "  DrawPicture \"tavra\",0,0",
                  "End If"});
}

// The window has no parent and deletes itself on close, so callers must not delete it or keep the
// plain pointer. One opened after that starts again with the first context and its sample.
TavraScriptWindow* TavraScriptWindow::Instance() {
    if (!ScriptWindowOpen()) ScriptWindowOpen() = new TavraScriptWindow();
    return ScriptWindowOpen();
}

// Unlike Instance it creates nothing, so the answer is null while no window is open.
TavraScriptWindow* TavraScriptWindow::Current() { return ScriptWindowOpen(); }

TavraScriptWindow::TavraScriptWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TavraZUScript"));
    m_menuBar = new QMenuBar(this);
    FillMenuBar(m_menuBar);
    // Measured after FillMenuBar, because the bar's size hint depends on its items; the fixed
    // positions below are counted from this height.
    const int top = MenuBarHeight();
    setMinimumSize(64, 64 + top);
    setMaximumSize(32000, 32000);
    const QFont osaka = FrameworkFont(QStringLiteral("Osaka"), 12);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("EditField1"));
    m_edit->setFont(FrameworkFont(QStringLiteral("Osaka−等幅"), 12));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab character in the editor, for indenting, instead of moving to the next
    // control.
    m_edit->setTabChangesFocus(false);
    m_edit->setPlainText(EditorText(FolderViewerSample()));

    m_run = new QPushButton(QStringLiteral("Run"), this);
    m_run->setObjectName(QStringLiteral("PushButton1"));
    m_run->setDefault(true);
    m_run->setFont(osaka);

    auto* context = new QLabel(QStringLiteral("InitalContext : "), this);
    context->setObjectName(QStringLiteral("StaticText1"));
    context->setGeometry(20, top + 15, 100, 20);
    context->setFont(osaka);
    auto* source = new QLabel(QStringLiteral("Source : "), this);
    source->setObjectName(QStringLiteral("StaticText2"));
    source->setGeometry(20, top + 42, 100, 20);
    source->setFont(osaka);

    m_popup = new QComboBox(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->setGeometry(112, top + 14, 250, 21);
    m_popup->setFont(osaka);
    // The order is tied to PopupMenu1_Change, where 0 and 1 select the samples, and the texts are
    // passed to the runner as context names. A new entry placed before Graphics would shift the
    // samples.
    m_popup->addItems({QStringLiteral("FolderViewer"), QStringLiteral("Graphics"), QStringLiteral("Runtime"),
                       QStringLiteral("Window"), QStringLiteral("Screen"), QStringLiteral("TavraScriptGlobalContext")});
    m_popup->setCurrentIndex(0);

    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("PushButton2"));
    m_clear->setFont(osaka);

    setTabOrder(m_edit, m_run);
    setTabOrder(m_run, m_popup);
    setTabOrder(m_popup, m_clear);
    // The editor, the buttons and the menu bar get their places from this filter, so it has to be
    // installed before the first resize event arrives.
    new ScriptWindowLayout(this, m_menuBar, m_edit, m_run, m_clear);
    // The content is 607 by 514 below the menu bar.
    resize(607, 514 + top);

    // Bound after the first choice is set, so it raises no change.
    connect(m_run, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    // activated fires when the user picks an entry, even the current one, and not on
    // setCurrentIndex.
    connect(m_popup, &QComboBox::activated, this, [this](int index) { PopupMenu1_Change(index); });

    m_handlers.Add(QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
    m_handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

int TavraScriptWindow::MenuBarHeight() const { return m_menuBar->sizeHint().height(); }

void TavraScriptWindow::EnableMenuItems() {
    // Lookup can give null, hence the tests; Select All is enabled only while the editor holds
    // text.
    if (MenuItem* item = MenuAccessors::Lookup(QStringLiteral("EditSelectAll"))) item->setEnabled(!m_edit->document()->isEmpty());
    if (MenuItem* item = MenuAccessors::Lookup(QStringLiteral("FileClose"))) item->setEnabled(true);
}

// Starts a run of its own: no chain is handed over, unlike the nested scripts of TS_RunScript. The
// text goes in with LF line ends, and the script's result is not read.
void TavraScriptWindow::PushButton1_Action() {
    TavraZUScript runner(m_popup->currentText());
    runner.Source = m_edit->toPlainText();
    runner.Run();
}

void TavraScriptWindow::PushButton2_Action() { m_edit->clear(); }

void TavraScriptWindow::PopupMenu1_Change(int index) {
    // The context already chosen, picked again: the typed script stays.
    if (index == m_chosen) return;
    // From here the typed text is replaced without a question. Indexes 0 and 1 bring their
    // samples; the other contexts have none and leave the editor empty.
    m_chosen = index;
    switch (index) {
    case 0: m_edit->setPlainText(EditorText(FolderViewerSample())); break;
    case 1: m_edit->setPlainText(EditorText(GraphicsSample())); break;
    default: m_edit->clear(); break;
    }
}

bool TavraScriptWindow::_EditSelectAll_Action() {
    m_edit->selectAll();
    return true;
}

bool TavraScriptWindow::_FileClose_Action() {
    // The deletion set by WA_DeleteOnClose waits for the event loop, so the object is still there
    // when this returns to the menu code.
    close();
    return true;
}
