#pragma once
// The settings window of one graphics plug-in: a modal dialog of 488 x 309 (growing with its
// rows, SetHeight) with the plug-in's description, one row of controls per setting item to the
// right of a 200 x 200 live preview, and "実行", "キャンセル" and "スクリプトを編集". Its answer
// (GetScript) is the parameter script (CreateParamStr), two CRs and the plug-in's script after
// "実行"; "" after "キャンセル".
//
// Protocol: the opener makes the window, adds the rows (CreateElement_*), calls InitWithScript
// (which fits the picture into the preview, runs the first preview and shows the window modally
// until a button hides it), reads GetScript and closes the window.
//
// The parameter script declares one variable per row and assigns the row's value: texts are
// written as literals with '"' doubled and every control character (CR and LF among them) as a
// piece `" + Chr(n) + "`, so the script receives exactly the text the row shows; names are
// written as they stand (a bad one is a compile error of the run).
//
// Preview: synchronous on the main thread, on a fresh copy of the fitted 200 x 200 picture given
// to the runner as its target; it is cancelled after about a second so that a runaway plug-in
// leaves the window usable. Its source directory is the folder of the script file, or the
// plug-in folder (SetPluginDirectory) when the script sits in the document.
//
// "スクリプトを編集" opens a script editor (TSGraphicsPluginCodeEditor) as a window of this one, so
// that the modal window does not block it; editors still open when the window goes are let go
// to stand on their own.
//
// Main thread only.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "framework/Color.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"

class ColorWell;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

// The preview area: shows its backdrop picture, nothing else.
class TSGraphicsPluginCanvas : public QWidget {
public:
    explicit TSGraphicsPluginCanvas(QWidget* parent);
    void SetBackdrop(const PicturePtr& picture);
    const PicturePtr& Backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PicturePtr m_backdrop;
    QImage m_shown;
};

class TSGraphicsPluginWindow : public QDialog {
    Q_OBJECT
public:
    TSGraphicsPluginWindow();
    ~TSGraphicsPluginWindow() override;

    // ---- Rows (before InitWithScript).
    void CreateElement_Slider(const QString& name, const QString& caption, int32_t value, int32_t minimum, int32_t maximum);
    void CreateElement_EditField(const QString& name, const QString& caption, const QString& value);
    void CreateElement_PopupMenu(const QString& name, const QString& caption, const QString& value, const QString& list);
    void CreateElement_ColorWell(const QString& name, const QString& caption, const Color& value);
    void CreateElement_FileSelector(const QString& name, const QString& caption, const QString& value);

    // The folder of the plug-in: the preview's source directory when there is no script file.
    void SetPluginDirectory(const FolderItem& folder) { m_pluginDirectory = folder; }
    // Fills the window, runs the first preview and shows it modally; returns once it is hidden.
    void InitWithScript(const QString& source, const QString& title, const QString& info, const PicturePtr& picture,
                        const FolderItem& scriptFile);
    QString GetScript() const;
    QString GetScriptForPreview() const;
    QString CreateParamStr(bool isPreview) const;
    void UpdatePreview();
    void SetHeight();

    // A text as a literal of the script language that evaluates to exactly that text.
    static QString ScriptLiteral(const QString& text);
    // The lines of the parameter script and the two empty lines after it at the start of a
    // complete script text (GetScript, GetScriptForPreview); 0 for a text that does not start so.
    static int ParamLines(const QString& complete);

    // ---- State the script editor and the rows use.
    int32_t LastElement_X = 50;
    PicturePtr Preview;
    QStringList ItemNameList;
    std::vector<QWidget*> ItemList;
    QString OrgSource;
    bool IsUserSelectOK = false;
    FolderItem ScrFile;
    bool IsLocked = false;

    // ---- Controls.
    TSGraphicsPluginCanvas* Canvas1() const { return m_canvas; }
    QLabel* STPluginInfo() const { return m_info; }
    QPushButton* PushButton1() const { return m_run; }
    QPushButton* PushButton2() const { return m_cancel; }
    QPushButton* PBEdit() const { return m_edit; }
    QTimer* Timer1() const { return m_timer; }
    QLabel* Item_Caption(int index) const;
    QSlider* Item_Slider(int index) const;
    QLabel* Item_SliderVal(int index) const;
    QLineEdit* Item_EditField(int index) const;
    QComboBox* Item_Popup(int index) const;
    ColorWell* Item_ColorWell(int index) const;
    QLabel* Item_File(int index) const;
    QPushButton* Item_FileButton(int index) const;
    // How many preview runs have been made (tests and the benchmark watch it).
    int PreviewRuns() const { return m_previewRuns; }

    // ---- Handlers.
    void PushButton1_Action();
    void PushButton2_Action();
    void PBEdit_Action();
    void Timer1_Action();
    void Item_Slider_ValueChanged(int index);
    void Item_FileButton_Action(int index);

    // ---- Hooks.
    // The open-file dialog: answers the chosen path, "" for a cancel. Tests put their own in.
    using FileChooser = std::function<QString(QWidget* parent)>;
    static FileChooser SetFileChooserForTesting(FileChooser chooser);
    // What shows the window modally; tests drive the window in their own hook instead. Empty: exec.
    using ModalHook = std::function<void(TSGraphicsPluginWindow& window)>;
    static ModalHook SetModalHookForTesting(ModalHook hook);
    // The longest a preview runs before it is cancelled.
    static constexpr int kPreviewLimitMs = 1000;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* MakeCaption(const QString& caption, int top);
    void ShowLockMessage();
    void RestartTimer();

    TSGraphicsPluginCanvas* m_canvas = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_edit = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<QLabel*> m_captions;
    std::vector<QSlider*> m_sliders;
    std::vector<QLabel*> m_sliderVals;
    std::vector<QLineEdit*> m_editFields;
    std::vector<QComboBox*> m_popups;
    std::vector<ColorWell*> m_colorWells;
    std::vector<QLabel*> m_files;
    std::vector<QPushButton*> m_fileButtons;
    FolderItem m_pluginDirectory;
    bool m_hidden = false;
    int m_previewRuns = 0;
    // The errors the previews of OrgSource showed: each one once, not at every slider step.
    QStringList m_previewErrors;
    QString m_previewErrorsSource;
};
