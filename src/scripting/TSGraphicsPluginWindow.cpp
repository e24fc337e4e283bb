/*
 * Builds a modal settings dialog from rows of controls, turns their values into the variable
 * declarations and assignments put in front of a plug-in script, and runs that script on a small
 * picture to show the result. Each CreateElement method places a row at LastElement_X, moves it
 * down and adds the row to ItemNameList and ItemList, which CreateParamStr later walks side by
 * side. Changes to a control end in UpdatePreview, directly or through a timer; it does nothing
 * until InitWithScript has set Preview and OrgSource, so rows can be filled beforehand. The
 * closing paths meet in the two button actions, which refuse while IsLocked is set.
 */
#include "scripting/TSGraphicsPluginWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "controls/ColorWell.h"
#include "foundation/ModMessage.h"
#include "framework/Hook.h"
#include "scripting/TSGraphicsPluginCodeEditor.h"
#include "scripting/TavraZUScript.h"
#include "tasks/MPicMng.h"
#include "tasks/MPicture.h"

namespace {
// Script texts assembled here end their lines with CR alone, and ParamLines splits on the same
// character, so the writer and the counter must change together.
const QChar kCR(13);
constexpr int kWidth = 488;
constexpr int kMinHeight = 309;
// The canvas takes x 20 to 220 and the right-aligned captions 232 to 312, so the controls start at
// 324; at 130 wide they end at 454, inside the 488 of the window.
constexpr int kValueLeft = 324;
constexpr int kPreviewSide = 200;

// One slot for the whole program, made on first use: a chooser set here applies to every window,
// not to a single one.
Hook<TSGraphicsPluginWindow::FileChooser>& FileChooserHook() {
    static Hook<TSGraphicsPluginWindow::FileChooser> hook;
    return hook;
}
Hook<TSGraphicsPluginWindow::ModalHook>& ModalHookSlot() {
    static Hook<TSGraphicsPluginWindow::ModalHook> hook;
    return hook;
}

QFont OsakaFont(int pixelSize, bool underline = false) {
    QFont font(QStringLiteral("Osaka"));
    font.setPixelSize(pixelSize);
    font.setUnderline(underline);
    return font;
}

// Sets the flag when the time runs out, unless the run ended first.
class PreviewDeadline {
public:
    // The flag is written from the helper thread, hence the atomic, and it must outlive this
    // object. The thread starts at once, so the time counts from construction.
    PreviewDeadline(std::atomic<bool>& flag, int ms)
        : m_thread([this, &flag, ms] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // With the predicate, wait_for answers false only when the time is up and m_done is
              // still false. A spurious wake-up goes back to waiting, and a run that ended before
              // the thread got here returns at once, because m_done is tested first.
              if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; }))
                  flag.store(true);
          }) {}
    // m_done is set under the mutex so that the wake-up cannot fall between the thread's test and
    // its sleep. The join then guarantees that the flag is not touched after the destructor, and a
    // short run does not have to sit out the full limit.
    ~PreviewDeadline() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    // Declared last on purpose: members are constructed in declaration order, and the thread uses
    // the mutex, the condition variable and m_done as soon as it starts.
    std::thread m_thread;
};

// Looks up by an index counted from 1. In a list of three, 3 gives list[2], while 0, 4 and
// negative numbers give nullptr, so callers have to test the result.
template <typename T>
T* At(const std::vector<T*>& list, int index) {
    return index >= 1 && index <= int(list.size()) ? list[size_t(index - 1)] : nullptr;
}
}  // namespace

// ---- Canvas.

TSGraphicsPluginCanvas::TSGraphicsPluginCanvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

// The canvas paints from its own deep copy, so drawing into the picture later does not change what
// is shown until SetBackdrop is called again. A null picture empties the canvas.
void TSGraphicsPluginCanvas::SetBackdrop(const PicturePtr& picture) {
    m_backdrop = picture;
    m_shown = picture && !picture->IsNull() ? picture->ToQImageWithAlpha().copy() : QImage();
    update();
}

void TSGraphicsPluginCanvas::paintEvent(QPaintEvent*) {
    if (m_shown.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_shown);
}

// ---- Window.

TSGraphicsPluginWindow::TSGraphicsPluginWindow() {
    setWindowTitle(QStringLiteral("Plugin Window"));
    // A document window without a close box, with a minimise button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    setFixedSize(kWidth, kMinHeight);

    m_canvas = new TSGraphicsPluginCanvas(this);
    m_canvas->setGeometry(20, 50, kPreviewSide, kPreviewSide);

    m_info = new QLabel(QStringLiteral("PluginName"), this);
    m_info->setGeometry(20, 14, 440, 20);
    m_info->setFont(OsakaFont(12, true));
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_edit = new QPushButton(QStringLiteral("スクリプトを編集"), this);
    m_edit->setFont(OsakaFont(12));
    // A push button in a QDialog is auto-default and would take over Return while it has the
    // focus. Switching that off here and on the other secondary buttons leaves Return to m_run.
    m_edit->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setFont(OsakaFont(12));
    m_cancel->setAutoDefault(false);
    m_run = new QPushButton(QStringLiteral("実行"), this);
    m_run->setFont(OsakaFont(12));
    m_run->setDefault(true);
    connect(m_run, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { PBEdit_Action(); });
    m_edit->setVisible(false);

    // Delays the preview while someone types: RestartTimer begins the 700 ms again at each key
    // press. The start below also makes it fire once without a key, which adds a preview run
    // shortly after the window has opened.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(700);
    connect(m_timer, &QTimer::timeout, this, [this] { Timer1_Action(); });
    m_timer->start();

    // Despite its name this is a vertical position: the top of the next row. It begins level with
    // the canvas.
    LastElement_X = 50;
    SetHeight();
}

TSGraphicsPluginWindow::~TSGraphicsPluginWindow() {
    // Script editors outlive the window: they keep their text and their script file.
    for (TSGraphicsPluginCodeEditor* editor : findChildren<TSGraphicsPluginCodeEditor*>(Qt::FindDirectChildrenOnly)) {
        // setParent hides a widget, so the visibility is read first and restored afterwards.
        // Detaching has to happen in this body, because the base class destructor deletes whatever
        // is still a child.
        const bool shown = editor->isVisible();
        editor->setParent(nullptr, editor->windowFlags());
        if (shown) editor->show();
    }
}

// Each of these counts within its own kind of control, except that captions count every row. With
// the rows slider, edit field, slider, the last row is Item_Slider(2) and Item_SliderVal(2) but
// Item_Caption(3).
QLabel* TSGraphicsPluginWindow::Item_Caption(int index) const { return At(m_captions, index); }
QSlider* TSGraphicsPluginWindow::Item_Slider(int index) const { return At(m_sliders, index); }
QLabel* TSGraphicsPluginWindow::Item_SliderVal(int index) const { return At(m_sliderVals, index); }
QLineEdit* TSGraphicsPluginWindow::Item_EditField(int index) const { return At(m_editFields, index); }
QComboBox* TSGraphicsPluginWindow::Item_Popup(int index) const { return At(m_popups, index); }
ColorWell* TSGraphicsPluginWindow::Item_ColorWell(int index) const { return At(m_colorWells, index); }
QLabel* TSGraphicsPluginWindow::Item_File(int index) const { return At(m_files, index); }
QPushButton* TSGraphicsPluginWindow::Item_FileButton(int index) const { return At(m_fileButtons, index); }

QLabel* TSGraphicsPluginWindow::MakeCaption(const QString& caption, int top) {
    auto* label = new QLabel(caption + QStringLiteral(" :"), this);
    label->setFont(OsakaFont(12));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(232, top, 80, 20);
    label->setVisible(true);
    m_captions.push_back(label);
    return label;
}

void TSGraphicsPluginWindow::CreateElement_Slider(const QString& name, const QString& caption, int32_t value,
                                                  int32_t minimum, int32_t maximum) {
    const int y = LastElement_X;
    MakeCaption(caption, y);
    auto* slider = new QSlider(Qt::Horizontal, this);
    auto* label = new QLabel(QStringLiteral("0"), this);
    m_sliders.push_back(slider);
    m_sliderVals.push_back(label);
    // The number is taken after the push, so it counts from 1 as Item_Slider expects. Slider and
    // label are stored before the signal is connected, so the handler finds both.
    const int index = int(m_sliders.size());
    label->setFont(OsakaFont(10));
    label->setAlignment(Qt::AlignCenter);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    // valueChanged comes during a drag too, so the preview follows the handle instead of waiting
    // for its release.
    slider->setTracking(true);
    slider->setRange(0, 100);
    slider->setValue(0);
    connect(slider, &QSlider::valueChanged, this, [this, index] { Item_Slider_ValueChanged(index); });
    slider->setGeometry(kValueLeft, y + 4, 128, 16);
    // QSlider keeps its value inside the range: with -50 to 50, a value of 80 becomes 50. The
    // signals raised by these three calls reach the handler, but UpdatePreview returns early as
    // long as InitWithScript has not run.
    slider->setMinimum(minimum);
    slider->setMaximum(maximum);
    slider->setValue(value);
    // The label follows the handler; an unchanged value (0) raised none.
    label->setText(QString::number(slider->value()));
    slider->setVisible(true);
    label->setGeometry(kValueLeft, y + 20, 130, 20);
    label->setVisible(true);
    LastElement_X = y + 45;
    // Name and control must be appended together: CreateParamStr pairs the two lists by position,
    // so a missing entry would give the later names the wrong values.
    ItemNameList << name;
    ItemList.push_back(slider);
    SetHeight();
}

void TSGraphicsPluginWindow::CreateElement_EditField(const QString& name, const QString& caption, const QString& value) {
    const int y = LastElement_X;
    MakeCaption(caption, y);
    auto* field = new QLineEdit(this);
    m_editFields.push_back(field);
    field->setFont(OsakaFont(12));
    field->setGeometry(kValueLeft, y + 1, 130, 22);
    field->setText(value);
    // Typing is noticed through eventFilter rather than a text signal, so a later setText from
    // code starts no preview by itself.
    field->installEventFilter(this);
    field->setVisible(true);
    LastElement_X = y + 36;
    ItemNameList << name;
    ItemList.push_back(field);
    SetHeight();
}

void TSGraphicsPluginWindow::CreateElement_PopupMenu(const QString& name, const QString& caption, const QString& value,
                                                     const QString& list) {
    const int y = LastElement_X;
    MakeCaption(caption, y);
    auto* popup = new QComboBox(this);
    m_popups.push_back(popup);
    popup->setFont(OsakaFont(12));
    // Empty parts are dropped and the others keep their blanks. For "Red,,Blue" and the value
    // "blue" the items are Red and Blue, with Blue selected; the script later receives the
    // spelling of the list. Without a match the first item stays current, as QComboBox selects it
    // when it is added, and of several matches the last one wins.
    for (const QString& part : list.split(QLatin1Char(','))) {
        if (part.isEmpty()) continue;
        popup->addItem(part);
        if (part.compare(value, Qt::CaseInsensitive) == 0) popup->setCurrentIndex(popup->count() - 1);
    }
    // Connected after the list is filled, so that adding and selecting items does not call
    // UpdatePreview.
    connect(popup, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    popup->setGeometry(kValueLeft, y, 130, 20);
    popup->setVisible(true);
    LastElement_X = y + 36;
    ItemNameList << name;
    ItemList.push_back(popup);
    SetHeight();
}

void TSGraphicsPluginWindow::CreateElement_ColorWell(const QString& name, const QString& caption, const Color& value) {
    const int y = LastElement_X;
    MakeCaption(caption, y);
    auto* well = new ColorWell(this);
    m_colorWells.push_back(well);
    well->setGeometry(kValueLeft, y, 100, 22);
    well->SelColor = value;
    connect(well, &ColorWell::Change, this, [this] { UpdatePreview(); });
    well->setVisible(true);
    LastElement_X = y + 36;
    ItemNameList << name;
    ItemList.push_back(well);
    SetHeight();
}

void TSGraphicsPluginWindow::CreateElement_FileSelector(const QString& name, const QString& caption, const QString& value) {
    const int y = LastElement_X;
    MakeCaption(caption, y);
    auto* path = new QLabel(QStringLiteral("選択されていません"), this);
    auto* button = new QPushButton(QStringLiteral("選択"), this);
    m_files.push_back(path);
    m_fileButtons.push_back(button);
    const int index = int(m_files.size());
    path->setFont(OsakaFont(12));
    path->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A path may contain characters that QLabel would otherwise take for rich text.
    path->setTextFormat(Qt::PlainText);
    button->setFont(OsakaFont(12));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, index] { Item_FileButton_Action(index); });
    path->setGeometry(kValueLeft, y, 130, 20);
    // Replaces the placeholder text even when value is empty. CreateParamStr reads this label, so
    // a row without a file passes an empty text to the script and not the placeholder.
    path->setText(value);
    path->setVisible(true);
    button->setGeometry(391, y + 24, 69, 20);
    button->setVisible(true);
    LastElement_X = y + 46;
    ItemNameList << name;
    ItemList.push_back(path);
    SetHeight();
}

void TSGraphicsPluginWindow::SetHeight() {
    // The window keeps its minimum height up to a LastElement_X of 289 and grows with the rows
    // from there; 302, for example, gives 322.
    const int height = std::max(kMinHeight, LastElement_X + 20);
    setFixedSize(kWidth, height);
    // The buttons keep to the bottom edge.
    m_run->setGeometry(386, height - 40, 80, 20);
    m_cancel->setGeometry(294, height - 40, 80, 20);
    m_edit->setGeometry(20, height - 40, 110, 20);
}

void TSGraphicsPluginWindow::InitWithScript(const QString& source, const QString& title, const QString& info,
                                            const PicturePtr& picture, const FolderItem& scriptFile) {
    // If no picture can be made, UpdatePreview returns early and the window still opens, just
    // without a preview. Without a usable source picture the script runs on the new picture as it
    // is.
    Preview = MPicMng::NewMPicture(kPreviewSide, kPreviewSide, 32);
    if (Preview && picture && !picture->IsNull()) {
        const double w = picture->Width(), h = picture->Height();
        // The longer side is scaled to 200 and the other is centred. A 400 x 100 picture gets
        // scale 0.5, is drawn at 200 x 50 and lands at left 0, top (200 - 50) / 2 = 75. Smaller
        // pictures are enlarged by the same rule.
        const double scale = double(kPreviewSide) / std::max(w, h);
        const int left = int((Preview->Width() - scale * w) / 2);
        const int top = int((Preview->Height() - scale * h) / 2);
        const int drawnW = int(scale * w), drawnH = int(scale * h);
        Preview->Graphics().DrawPicture(*picture, left, top, drawnW, drawnH, 0, 0, picture->Width(), picture->Height());
    }
    OrgSource = source;
    setWindowTitle(title);
    m_info->setText(info);
    ScrFile = scriptFile;
    m_edit->setVisible(!ScrFile.IsNull());
    UpdatePreview();
    m_hidden = false;
    // The hook is held in a local copy for the length of the call, so replacing it from within
    // does not destroy the function that is running.
    if (const ModalHook hook = ModalHookSlot().Get()) {
        hook(*this);
    } else {
        exec();
    }
}

// Reads the controls at the time of the call, not when the button was pressed, so the window and
// its rows must still exist. The assignments already end with a CR, so two more make exactly the
// two empty lines that ParamLines looks for.
QString TSGraphicsPluginWindow::GetScript() const {
    if (!IsUserSelectOK) return QString();
    return CreateParamStr(false) + kCR + kCR + OrgSource;
}

QString TSGraphicsPluginWindow::GetScriptForPreview() const { return CreateParamStr(true) + kCR + kCR + OrgSource; }

// The pieces are joined so that the quotes stay balanced wherever a control character stands. The
// text a"b followed by a CR becomes "a""b" + Chr(13) + "", and an empty text becomes "". As no raw
// line break gets through, each assignment stays on one line, which ParamLines relies on.
QString TSGraphicsPluginWindow::ScriptLiteral(const QString& text) {
    QString out(QLatin1Char('"'));
    for (const QChar ch : text) {
        const ushort code = ch.unicode();
        if (code < 0x20 || code == 0x7F) {
            out += QStringLiteral("\" + Chr(") + QString::number(code) + QStringLiteral(") + \"");
        } else if (ch == QLatin1Char('"')) {
            out += QStringLiteral("\"\"");
        } else {
            out += ch;
        }
    }
    out += QLatin1Char('"');
    return out;
}

int TSGraphicsPluginWindow::ParamLines(const QString& complete) {
    // "Dim …" lines (k of them), two empty lines, k assignments, two empty lines.
    const QStringList lines = TavraZUScript::WithCRLineEnds(complete).split(kCR);
    int k = 0;
    while (k < lines.size() && lines[k].startsWith(QLatin1String("Dim "))) ++k;
    if (k == 0 || lines.size() < 2 * k + 4) return 0;
    if (!lines[k].isEmpty() || !lines[k + 1].isEmpty() || !lines[2 * k + 2].isEmpty() || !lines[2 * k + 3].isEmpty()) return 0;
    // Keeps a plug-in script that merely opens with Dim lines of its own from being taken for the
    // parameter block.
    if (!lines[k + 2].startsWith(QLatin1String("IsPreviewRun = "))) return 0;
    return 2 * k + 4;
}

QString TSGraphicsPluginWindow::CreateParamStr(bool isPreview) const {
    QString declarations = QStringLiteral("Dim IsPreviewRun as Boolean") + kCR;
    QString assignments = (isPreview ? QStringLiteral("IsPreviewRun = True") : QStringLiteral("IsPreviewRun = False")) + kCR;
    // Stops at the shorter list, so a name without a control, or the reverse, is left out.
    for (int i = 0; i < ItemNameList.size() && i < int(ItemList.size()); ++i) {
        const QString& name = ItemNameList[i];
        QWidget* control = ItemList[size_t(i)];
        if (auto* well = qobject_cast<ColorWell*>(control)) {
            const Color c = well->SelColor;
            declarations += QStringLiteral("Dim ") + name + QStringLiteral(" as Color") + kCR;
            assignments += name + QStringLiteral(" = RGB(") + QString::number(c.Red) + QLatin1Char(',') +
                           QString::number(c.Green) + QLatin1Char(',') + QString::number(c.Blue) + QLatin1Char(')') + kCR;
        } else if (auto* slider = qobject_cast<QSlider*>(control)) {
            declarations += QStringLiteral("Dim ") + name + QStringLiteral(" as Integer") + kCR;
            assignments += name + QStringLiteral(" = ") + QString::number(slider->value()) + kCR;
        } else {
            // Everything that is neither a colour nor a slider is passed as a String: the typed
            // text, the popup's current item (empty when nothing is selected) or the path on the
            // file label.
            QString text;
            if (auto* field = qobject_cast<QLineEdit*>(control))
                text = field->text();
            else if (auto* popup = qobject_cast<QComboBox*>(control))
                text = popup->currentIndex() >= 0 ? popup->currentText() : QString();
            else if (auto* label = qobject_cast<QLabel*>(control))
                text = label->text();
            declarations += QStringLiteral("Dim ") + name + QStringLiteral(" as String") + kCR;
            assignments += name + QStringLiteral(" = ") + ScriptLiteral(text) + kCR;
        }
    }
    return declarations + kCR + kCR + assignments;
}

void TSGraphicsPluginWindow::UpdatePreview() {
    if (!Preview || OrgSource.isEmpty()) return;
    PicturePtr copy = MPicMng::NewMPicture(kPreviewSide, kPreviewSide, 32);
    if (!copy) return;
    // Each run draws on a new copy, so Preview stays untouched and the effects of successive runs
    // do not pile up.
    copy->Graphics().DrawPicture(*Preview, 0, 0);
    m_canvas->SetBackdrop(nullptr);
    ++m_previewRuns;
    {
        // The picture is the runner's own target: a step running on a worker never sees it.
        TavraZUScript runner(QStringLiteral("Graphics"), {}, copy);
        runner.Source = GetScriptForPreview();
        runner.SetHiddenLines(ParamLines(runner.Source));
        // The list of errors already shown belongs to one script text. When OrgSource has changed
        // it is emptied, so an error that remains after an edit can be shown again.
        if (m_previewErrorsSource != OrgSource) {
            m_previewErrorsSource = OrgSource;
            m_previewErrors.clear();
        }
        runner.SetShownErrors(&m_previewErrors);
        runner.SetSourceDirectory(!ScrFile.IsNull() ? ScrFile.Parent() : m_pluginDirectory);
        // Declared before the deadline and therefore destroyed after it: the deadline's thread is
        // joined while the flag still exists.
        std::atomic<bool> cancel{false};
        runner.SetRunCancelFlag(&cancel);
        PreviewDeadline deadline(cancel, kPreviewLimitMs);
        runner.Run();
    }
    // Set only after the block has ended the runner and the deadline, so the canvas copies the
    // finished pixels. A cancelled run shows whatever it had drawn until then.
    m_canvas->SetBackdrop(copy);
}

void TSGraphicsPluginWindow::ShowLockMessage() {
    ModMessage::Msg_ShowMessage(QStringLiteral("このプラグインのスクリプトは編集中です。先に編集ウインドウを閉じてください"), QString(),
                                QStringLiteral("OK"), QString(), 0);
}

// While IsLocked is set the window stays open and only the message appears. Otherwise m_hidden is
// set before done, so that a close event following it is accepted by closeEvent instead of being
// turned into a cancel.
void TSGraphicsPluginWindow::PushButton1_Action() {
    if (IsLocked) {
        ShowLockMessage();
        return;
    }
    IsUserSelectOK = true;
    m_hidden = true;
    done(QDialog::Accepted);
}

void TSGraphicsPluginWindow::PushButton2_Action() {
    if (IsLocked) {
        ShowLockMessage();
        return;
    }
    m_hidden = true;
    done(QDialog::Rejected);
}

// Escape arrives here through QDialog, so it respects the lock just as the cancel button does.
void TSGraphicsPluginWindow::reject() { PushButton2_Action(); }

void TSGraphicsPluginWindow::closeEvent(QCloseEvent* event) {
    // Hidden by a button already: the opener's close goes through.
    if (m_hidden || !isVisible()) {
        event->accept();
        return;
    }
    // A close that did not come from a button is refused and handled as a cancel, which can then
    // decline because of the lock.
    event->ignore();
    PushButton2_Action();
}

void TSGraphicsPluginWindow::PBEdit_Action() {
    // Every press opens another editor, whatever the lock holds.
    auto* editor = new TSGraphicsPluginCodeEditor(this);
    // The editor is a direct child of this window, which is how the destructor finds it.
    editor->InitWithSettingWindow(this);
}

void TSGraphicsPluginWindow::Timer1_Action() { UpdatePreview(); }

void TSGraphicsPluginWindow::RestartTimer() {
    m_timer->stop();
    m_timer->setSingleShot(true);
    m_timer->start();
}

// The preview runs inside this handler, so a slider step returns only after the script has ended
// or has been cancelled.
void TSGraphicsPluginWindow::Item_Slider_ValueChanged(int index) {
    QSlider* slider = Item_Slider(index);
    if (QLabel* label = Item_SliderVal(index); slider && label) label->setText(QString::number(slider->value()));
    UpdatePreview();
}

void TSGraphicsPluginWindow::Item_FileButton_Action(int index) {
    const FileChooser chooser = FileChooserHook().Get();
    QString path;
    if (chooser) {
        path = chooser(this);
    } else {
        path = QFileDialog::getOpenFileName(this);
    }
    // An empty path means the dialog was cancelled: the earlier choice stays and no preview runs.
    if (path.isEmpty()) return;
    if (QLabel* label = Item_File(index)) label->setText(FolderItem(path).AbsolutePath());
    UpdatePreview();
}

bool TSGraphicsPluginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::KeyPress) {
            // The filter sees the key before the field has taken it in, so a preview run right
            // here would still use the old text. By the time the timer fires, the field is up to
            // date.
            RestartTimer();
        } else if (event->type() == QEvent::FocusOut) {
            UpdatePreview();
        }
    }
    // The events are only observed: passing them on lets the field handle its keys and focus as
    // usual.
    return QDialog::eventFilter(watched, event);
}

// An empty chooser brings back the QFileDialog, as Item_FileButton_Action falls back to it.
TSGraphicsPluginWindow::FileChooser TSGraphicsPluginWindow::SetFileChooserForTesting(FileChooser chooser) {
    return FileChooserHook().Set(std::move(chooser));
}

// InitWithScript reads the hook just before showing the window, so it has to be set before that
// call.
TSGraphicsPluginWindow::ModalHook TSGraphicsPluginWindow::SetModalHookForTesting(ModalHook hook) {
    return ModalHookSlot().Set(std::move(hook));
}

