#pragma once
// The resize settings window "サイズを調整": how the resize step sizes a picture, either as a maximum
// size (tab 0, "最大サイズを指定": the longer side brought to it, up or down) or as a width and a
// height in pixels or percent (tab 1, "縦横を指定") with an aspect lock and drawing options
// (stretch, fit inside with "余白を裁ち落とす", fill with "はみ出したらキャンバスを拡張"). Every change is
// written into the window's rule (Rs) at once; the sizes below the preview, the preview and OK
// follow it.
//
// The answer: a dictionary holding the rule's archive text under "Resizer"; OK stores it in the
// editing settings store as "PictureResizer" (the next opening starts on the tab of its method),
// Cancel stores nothing. The window has no close box: OK (Return) and Cancel (Escape) end it.
//
// The preview shows what the full-size result would show at the view's scale: the sizes, the
// labels, "プレビュー@" and OK follow GetSizeFor of the whole picture, while the picture shown is
// made at the scale it is shown at, from a copy of the picture reduced once per opening
// (PictureResizer::ResizePreview): no change of a control makes a full-size result. The
// renderer is the picture view IVPreview (hidden, at its design place), which draws into the
// visible canvas IVPreviewView.
//
// Handlers that act "only while the field has the focus" act on the user's edits (textEdited):
// text the window writes itself never starts them. The maximum size is one editable combo box:
// its field is CmSizeMax, its list the presets CmSizeMaxSel.
//
// Order of use (the resize step): make it, ShowWithPreviwPicture (returns when OK or Cancel hid
// it), IsUserAnserOk, GetSettingDict, CloseSetting.
// Main thread only.
#include "framework/Runtime.h"
#include <QDialog>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

#include "foundation/Coodinates.h"
#include "framework/Dictionary.h"
#include "framework/EdgeLocks.h"
#include "framework/Picture.h"
#include "picedit/PicEditSettingExecutable.h"
#include "picedit/PictureResizer.h"

class KiriImgView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class WinPicEdit_ResizerCanvas;

class WinPicEdit_Resizer : public QDialog, public PicEditSettingExecutable, public RuntimeCounted<WinPicEdit_Resizer> {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 380;
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 380;

    // Builds the window and opens it (Event_Open: Init from the stored settings).
    explicit WinPicEdit_Resizer(QWidget* parent = nullptr);
    ~WinPicEdit_Resizer() override;

    // ---- PicEditSettingExecutable ----
    bool IsUserAnserOk() override { return IsAnsOk; }
    QString SigName() override { return QStringLiteral("PictureResizer"); }
    // A copy of the settings dictionary through its archive text; changes to it never reach the store.
    DictionaryPtr GetSettingDict() override;
    // Sets the window up for the picture and runs it modally, within the parent when one is given
    // (window-modal), else application-modal; returns when OK or Cancel hid it. A null picture
    // shows nothing to resize: the sizes read 0 and OK stays disabled.
    void ShowWithPreviwPicture(const PicturePtr& picture, QWidget* parent) override;
    void CloseSetting() override;

    // ---- The window's own operations ----
    // Makes Rs from the stored settings (nothing once Rs exists).
    void Init();
    // Fills the fields from the picture's own size and picks the tab of the stored method.
    void ResetSetting();
    // Writes the controls into Rs and brings the sizes, the preview and OK up to date.
    void UpdateSetting();

    // The rule the controls describe; null before Init.
    const PictureResizerPtr& Rule() const { return Rs; }
    PicturePtr SourcePicture() const { return SourceImg; }
    // The reduced copy of this opening the preview is made from (null before the window is shown).
    PicturePtr ReducedSource() const { return m_reduced; }
    // The picture the preview shows (made at its shown scale); null when nothing is drawable.
    PicturePtr PreviewPicture() const { return m_preview; }
    // The sizes of the last update (GetSizeFor of the whole picture).
    Coodinates::sSize CanvasSize() const { return m_canvasSize; }
    Coodinates::sSize ImageSize() const { return m_imageSize; }
    // How often the preview canvas has painted.
    int PreviewPaints() const { return m_previewPaints; }

    // Controls, by their design names.
    KiriImgView* IVPreview() const { return m_ivPreview; }
    QPushButton* PBOK() const { return m_pbOK; }
    QPushButton* PushButton2() const { return m_pushButton2; }
    QTabWidget* TPSetting() const { return m_tpSetting; }
    QLabel* StaticText1() const { return m_staticText1; }
    QComboBox* CmSizeMaxSel() const { return m_cmSizeMaxSel; }
    QLineEdit* CmSizeMax() const;
    QCheckBox* CBLimit() const { return m_cbLimit; }
    QLabel* StaticText2() const { return m_staticText2; }
    QComboBox* PopUnit() const { return m_popUnit; }
    QLabel* StaticText4() const { return m_staticText4; }
    QLineEdit* TFHeight() const { return m_tfHeight; }
    QLineEdit* TFWidth() const { return m_tfWidth; }
    QLabel* StaticText3() const { return m_staticText3; }
    QLabel* StaticText9() const { return m_staticText9; }
    QToolButton* DTOption() const { return m_dtOption; }
    QStackedWidget* PPOption() const { return m_ppOption; }
    QCheckBox* CBClipExtend() const { return m_cbClipExtend; }
    QRadioButton* RBScaleMethod(int index) const;
    QCheckBox* CBClipTrim() const { return m_cbClipTrim; }
    QLabel* StaticText18() const { return m_staticText18; }
    QWidget* CanLock() const;
    QToolButton* BBLock() const { return m_bbLock; }
    QLabel* StaticText10() const { return m_staticText10; }
    QLabel* StaticText11() const { return m_staticText11; }
    QLabel* StaticText12() const { return m_staticText12; }
    QLabel* StaticText13() const { return m_staticText13; }
    QLabel* STSourceWidth() const { return m_stSourceWidth; }
    QLabel* STSourceHeight() const { return m_stSourceHeight; }
    QLabel* StaticText16() const { return m_staticText16; }
    QLabel* StaticText17() const { return m_staticText17; }
    QLabel* STResizedWidth() const { return m_stResizedWidth; }
    QLabel* STResizedHeight() const { return m_stResizedHeight; }
    QWidget* IVPreviewView() const;
    QLabel* STPreviewScale() const { return m_stPreviewScale; }

    // The resize step's settings request: a window previewed on the picture, run application-modal;
    // its answer after OK (null after Cancel); then closed.
    static DictionaryPtr AskForResize(const PicturePtr& picture);

    // The scale the preview view gives a canvas of that size: fitted into the view, never above
    // 1, and once 0.75 of that when the fitted canvas would take more than 0.75 of the view.
    static double PreviewScaleFor(const Coodinates::sSize& canvas, const QSize& view);

    // For tests: runs instead of the modal loop while set (the window is shown); an empty
    // function puts the loop back. Answers the previous one.
    using ModalRunner = std::function<void(WinPicEdit_Resizer& window)>;
    static ModalRunner SetModalRunnerForTesting(ModalRunner runner);

public slots:
    // Escape and Cancel.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WinPicEdit_ResizerCanvas;

    // ---- Building (WinPicEdit_ResizerLayout.cpp) ----
    void Layout();
    void CreateControls();
    // Places a control of a tab page at its window position (at the design size), now and
    // whenever the page moves within its panel.
    void placeOnPage(QWidget* control, QWidget* page, const QRect& inWindow);
    void placeOnPages();
    // Keeps the anchored controls at their distances to the window's right and bottom edges.
    // The lock's picture (PicLock or PicUnLock) and its bracket.
    void showLock(bool locked);

    // ---- Handlers ----
    void PBOK_Action();
    void PushButton2_Action();
    void TPSetting_Change();
    void CmSizeMaxSel_Change();
    void PopUnit_Change();
    void TFHeight_TextChange(bool edited);
    void TFWidth_TextChange(bool edited);
    void StaticText9_MouseDown();
    void DTOption_Action();
    void CBClipExtend_Action();
    void RBScaleMethod_Action();
    void CBClipTrim_Action();
    void CmSizeMax_TextChange(bool edited);
    void CanLock_Open();
    void BBLock_Action();
    void IVPreviewView_Paint(QPainter& painter);
    void CanLock_Paint(QPainter& painter);
    void Event_Open();

    // Limits the number in the field to [0, high], writing the limited number back when it
    // differs; answers the number.
    double limitField(QLineEdit* field, double high);
    // Pixels of the unit popup ("px"), else percent.
    bool inPixels() const;
    // The reduced copy of this opening, made on first need.
    PicturePtr reducedSource();
    // Shows the rule's preview in IVPreview (see the header comment).
    void updatePreview();

    // Controls.
    KiriImgView* m_ivPreview = nullptr;
    QPushButton* m_pbOK = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QTabWidget* m_tpSetting = nullptr;
    QWidget* m_tab0 = nullptr;
    QWidget* m_tab1 = nullptr;
    QLabel* m_staticText1 = nullptr;
    QComboBox* m_cmSizeMaxSel = nullptr;
    QCheckBox* m_cbLimit = nullptr;
    QLabel* m_staticText2 = nullptr;
    QComboBox* m_popUnit = nullptr;
    QLabel* m_staticText4 = nullptr;
    QLineEdit* m_tfHeight = nullptr;
    QLineEdit* m_tfWidth = nullptr;
    QLabel* m_staticText3 = nullptr;
    QLabel* m_staticText9 = nullptr;
    QToolButton* m_dtOption = nullptr;
    QStackedWidget* m_ppOption = nullptr;
    QWidget* m_ppPage1 = nullptr;
    QCheckBox* m_cbClipExtend = nullptr;
    QRadioButton* m_rbScaleMethod[3] = {nullptr, nullptr, nullptr};
    QButtonGroup* m_rbGroup = nullptr;
    QCheckBox* m_cbClipTrim = nullptr;
    QLabel* m_staticText18 = nullptr;
    WinPicEdit_ResizerCanvas* m_canLock = nullptr;
    QToolButton* m_bbLock = nullptr;
    QLabel* m_staticText10 = nullptr;
    QLabel* m_staticText11 = nullptr;
    QLabel* m_staticText12 = nullptr;
    QLabel* m_staticText13 = nullptr;
    QLabel* m_stSourceWidth = nullptr;
    QLabel* m_stSourceHeight = nullptr;
    QLabel* m_staticText16 = nullptr;
    QLabel* m_staticText17 = nullptr;
    QLabel* m_stResizedWidth = nullptr;
    QLabel* m_stResizedHeight = nullptr;
    WinPicEdit_ResizerCanvas* m_ivPreviewView = nullptr;
    QLabel* m_stPreviewScale = nullptr;

    // Controls that follow the window's right or bottom edge.
    EdgeLocks m_locks{QSize(kWidth, kHeight)};
    struct OnPage {
        QWidget* control;
        QWidget* page;
        QRect inWindow;  // at the design size
    };
    std::vector<OnPage> m_onPages;

    // State.
    PicturePtr SourceImg;
    PictureResizerPtr Rs;
    bool IsUpdating = false;
    DictionaryPtr SettingDict;
    bool IsAnsOk = false;
    PicturePtr m_reduced;
    PicturePtr m_preview;
    PicturePtr m_lockBracket;
    Coodinates::sSize m_canvasSize;
    Coodinates::sSize m_imageSize;
    int m_previewPaints = 0;
};
