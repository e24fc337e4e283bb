#pragma once
// The colour change dialog "色調の変更": how the colour step changes a picture, either as a hue
// turn with saturation and value factors ("HSV(色相彩度明度)") or as red, green and blue offsets
// ("RGB(赤緑青)"). Three sliders set the three values of the chosen type, labels show them, and a
// live preview shows the preview source with the change applied after every step of a slider.
//
// The answer dictionary is the very one the editing settings store keeps under "ChangeColorHSV"
// (PicEditHSVPrefs): every move reaches the store at once, whichever way the dialog ends, and the
// next opening starts from it; OK marks it "UserSelectedOK" true, Cancel and the close box false.
// A stored answer with keys missing (or of a kind that cannot stand for them) is made whole with
// neutral values when the dialog opens.
//
// Values set in code on a slider or the popup raise their handlers, as a change by the user does;
// restoring, resetting and switching the type rely on this to bring labels, answer and preview in
// line. Switching the type resets that type's sliders and keys to neutral; reset does the same
// for the type shown. The preview is the colour step's own per-pixel change (PicEditServices) on
// a fresh copy of the preview source, laid out by the hidden picture view CanPreview and painted
// into the canvas CanPreviewView at once. A source larger than the view (the step hands in one
// fitted into 200 x 190) is fitted into it once per source, so a step costs what can be shown.
//
// Order of use (the colour step): make it, ShowWithPreviwPicture (returns when OK, Cancel or the
// close box ended it), GetSettingDict, CloseSetting.
// Main thread only.
#include "framework/Runtime.h"
#include <QDialog>
#include <QRect>

#include <functional>
#include <vector>

#include "framework/Dictionary.h"
#include "framework/EdgeLocks.h"
#include "framework/Picture.h"
#include "picedit/PicEditSettingExecutable.h"

class KiriImgView;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

class WinPicEdit_HSV : public QDialog, public PicEditSettingExecutable, public RuntimeCounted<WinPicEdit_HSV> {
    Q_OBJECT
public:
    static constexpr int kWidth = 526;
    static constexpr int kHeight = 281;

    explicit WinPicEdit_HSV(QWidget* parent = nullptr);
    ~WinPicEdit_HSV() override;

    // ---- PicEditSettingExecutable ----
    // The answer's "UserSelectedOK": true once OK ended this run.
    bool IsUserAnserOk() override;
    QString SigName() override;
    // A copy of the answer through its archive text; changes to it never reach the store.
    DictionaryPtr GetSettingDict() override;
    // Restores the stored answer (or stores a neutral one), takes the picture as the preview
    // source and runs the dialog application-modal (the parent is not used); returns when it was
    // hidden or closed. A null picture leaves the preview empty; the dialog still answers.
    void ShowWithPreviwPicture(const PicturePtr& picture, QWidget* parent) override;
    void CloseSetting() override;

    // Switches the sliders, labels and the answer to "HSV" or "RGB", each at neutral; any other
    // text changes nothing.
    void SetExchangeType(const QString& type);

    // The colour step's settings request: the dialog on the preview, its answer copied, closed.
    static DictionaryPtr AskForColour(const PicturePtr& preview);

    // For tests and benches: runs instead of the modal loop while set (the window is shown); an
    // empty function puts the loop back. Answers the previous one.
    using ModalRunner = std::function<void(WinPicEdit_HSV& window)>;
    static ModalRunner SetModalRunnerForTesting(ModalRunner runner);

    // The preview source (after OK: the last changed preview) and the answer (the store's own).
    PicturePtr ParmPreviewPic;
    DictionaryPtr SettingDict;
    // The last changed preview; null before the first.
    const PicturePtr& AttachedPreviewPicture() const { return AttachedPreview; }
    // How often a preview was made, and how often the preview canvas painted.
    int PreviewDraws() const { return m_previewDraws; }
    int PreviewPaints() const { return m_previewPaints; }

    // Controls, by their design names.
    QWidget* CanPreviewView() const { return m_canPreviewView; }
    QSlider* SlH() const { return m_slH; }
    QSlider* SlS() const { return m_slS; }
    QFrame* Separator1() const { return m_separator1; }
    QSlider* SlV() const { return m_slV; }
    QFrame* Separator2() const { return m_separator2; }
    QLabel* STTagH() const { return m_stTagH; }
    QLabel* STTagS() const { return m_stTagS; }
    QLabel* STTagV() const { return m_stTagV; }
    QPushButton* PushButton1() const { return m_pushButton1; }
    QPushButton* PushButton2() const { return m_pushButton2; }
    QLabel* STH() const { return m_stH; }
    QLabel* STS() const { return m_stS; }
    QLabel* STV() const { return m_stV; }
    QPushButton* PushButton3() const { return m_pushButton3; }
    QFrame* Separator3() const { return m_separator3; }
    QComboBox* PopupMenu1() const { return m_popupMenu1; }
    QLabel* StaticText4() const { return m_staticText4; }
    QFrame* Separator4() const { return m_separator4; }
    KiriImgView* CanPreview() const { return m_canPreview; }

    // A slider's value label: the value with its sign ("+10", "-20"), "0" for 0; the factors'
    // with "%" ("150%", "0%").
    static QString SignedText(int32_t value);
    static QString PercentText(int32_t value);

public slots:
    // Escape, Cancel and the close box.
    void reject() override;

protected:
    // Recomputes the changed preview from a fresh copy of the source and paints it at once.
    void DrawPreview();
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    PicturePtr AttachedPreview;

private:
    void Layout();
    void CreateControls();

    // ---- Handlers ----
    void CanPreviewView_Paint(QPainter& painter);
    void SlH_ValueChanged();
    void SlS_ValueChanged();
    void SlV_ValueChanged();
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PopupMenu1_Change();
    void Event_Activate();

    // The slider handlers' shared part: label and key of the slider's place (0 to 2) for the
    // answer's type, then the preview.
    void sliderChanged(int place, QSlider* slider, QLabel* label);
    void setSlider(QSlider* slider, int minimum, int maximum, int value);
    // What each preview starts from: the preview source, or, when it is larger than the view,
    // the source fitted into the view once (made again only when the source is replaced).
    PicturePtr workingSource();

    QWidget* m_canPreviewView = nullptr;
    QSlider* m_slH = nullptr;
    QSlider* m_slS = nullptr;
    QFrame* m_separator1 = nullptr;
    QSlider* m_slV = nullptr;
    QFrame* m_separator2 = nullptr;
    QLabel* m_stTagH = nullptr;
    QLabel* m_stTagS = nullptr;
    QLabel* m_stTagV = nullptr;
    QPushButton* m_pushButton1 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QLabel* m_stH = nullptr;
    QLabel* m_stS = nullptr;
    QLabel* m_stV = nullptr;
    QPushButton* m_pushButton3 = nullptr;
    QFrame* m_separator3 = nullptr;
    QComboBox* m_popupMenu1 = nullptr;
    QLabel* m_staticText4 = nullptr;
    QFrame* m_separator4 = nullptr;
    KiriImgView* m_canPreview = nullptr;

    // Controls that follow the window's edges.
    EdgeLocks m_locks{QSize(kWidth, kHeight)};

    PicturePtr m_working;
    PicturePtr m_workingFor;
    int m_previewDraws = 0;
    int m_previewPaints = 0;
};
