#pragma once
// The rotation settings dialog "回転": the angle in whole degrees, whether the canvas grows to hold
// the whole rotated picture, and the colour of the pixels the rotated picture leaves uncovered,
// with a preview of the picture rotated by the same operation the rotation step uses
// (PicEditServices::TurnPictureWithRadian).
//
// The answers live in the editing settings store as "TurnPictureWithRadian" (PicEditTurnPrefs):
// making the window reads them (making and storing the defaults the first time) and resets
// "UserSelectedOK"; OK writes the angle, the box and the colour and sets "UserSelectedOK"; Cancel
// and the close box store nothing. Escape is Cancel.
//
// Order of use (the rotation step, through AskForRotation): make it, SetParmPreviewPic, ShowModal
// (returns when the window hid itself), GetSettingDict and GetPreviewOfResult, then close it.
//
// The preview works on a copy of the picture scaled to the preview (made once per opening, when
// the preview is first drawn); each change of the angle, the box or the colour turns only that
// copy again and repaints.
//
// Main thread only.
#include "framework/Runtime.h"
#include <QDialog>
#include <QRect>

#include <functional>

#include "framework/Color.h"
#include "framework/Dictionary.h"
#include "framework/Picture.h"
#include "picedit/TPicEditRotate.h"

class ColorWell;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class WinPicEdit_TurnCanvas;

class WinPicEdit_Turn : public QDialog, public RuntimeCounted<WinPicEdit_Turn> {
    Q_OBJECT
public:
    static constexpr int kWidth = 373;
    static constexpr int kHeight = 306;

    // Builds the window and opens it on the stored settings.
    explicit WinPicEdit_Turn(QWidget* parent = nullptr);
    ~WinPicEdit_Turn() override;

    // The picture to preview (null: the preview is a rotated empty frame).
    void SetParmPreviewPic(const PicturePtr& picture);
    PicturePtr ParmPreviewPic() const { return m_parmPreviewPic; }

    // Runs the window modally: within its parent when it has one, else application-modal.
    // Returns when it has been hidden (OK, Cancel or the close box).
    void ShowModal();
    // An independent copy of the settings dictionary (through its archive text).
    DictionaryPtr GetSettingDict() const;
    // The last rotated preview; null while none was drawn.
    PicturePtr GetPreviewOfResult() const { return m_previewOfResult; }
    // Turns the working picture by the current settings and repaints the preview.
    void DrawPreview();

    // Controls, by their design names.
    QWidget* Canvas1() const;
    QLabel* StaticText1() const { return m_staticText1; }
    QLineEdit* EFAngle() const { return m_efAngle; }
    QPushButton* PushButton1() const { return m_pushButton1; }
    QPushButton* PushButton2() const { return m_pushButton2; }
    QLabel* StaticText2() const { return m_staticText2; }
    QCheckBox* CBReSize() const { return m_cbReSize; }
    QFrame* Separator1() const { return m_separator1; }
    ColorWell* CanBGColor() const { return m_canBGColor; }

    // The background colour in use.
    Color BGColor() const { return m_bgColor; }
    // Where the last preview was drawn on the canvas; empty before the first.
    QRect PreviewRect() const { return m_previewRect; }
    // The scaled working picture of this opening (null until the preview was first drawn).
    PicturePtr WorkingPicture() const { return m_working; }

    // The rotation step's settings request: a window previewed on the picture, run
    // application-modal, its answer and preview read, then closed.
    static TPicEditRotate::SettingAnswer AskForRotation(const PicturePtr& picture);

    // For tests: runs instead of the modal loop while set (the window is shown); an empty
    // function puts the loop back. Answers the previous one.
    using ModalRunner = std::function<void(WinPicEdit_Turn& window)>;
    static ModalRunner SetModalRunnerForTesting(ModalRunner runner);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class WinPicEdit_TurnCanvas;

    void Layout();
    void CreateControls();
    void Event_Open();
    void EFAngle_Open();
    void CanBGColor_Open();
    void Canvas1_Paint(QPainter& painter);
    void EFAngle_TextChange();
    void PushButton1_Action();
    void PushButton2_Action();
    void CBReSize_Action();
    void CanBGColor_Change();
    // Turns the working picture into the preview and places it (no repaint asked).
    void TurnPreview();
    // The working picture of this opening, made on first need; null when a side would be below 1.
    PicturePtr Working();

    WinPicEdit_TurnCanvas* m_canvas1 = nullptr;
    QLabel* m_staticText1 = nullptr;
    QLineEdit* m_efAngle = nullptr;
    QPushButton* m_pushButton1 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QLabel* m_staticText2 = nullptr;
    QCheckBox* m_cbReSize = nullptr;
    QFrame* m_separator1 = nullptr;
    ColorWell* m_canBGColor = nullptr;

    PicturePtr m_parmPreviewPic;
    DictionaryPtr m_settingDict;  // the store's own dictionary, not a copy
    PicturePtr m_previewOfResult;
    Color m_bgColor = Color(0, 0, 0, 0);
    PicturePtr m_working;
    QRect m_previewRect;
    bool m_opened = false;        // built and opened: changes redraw from now on
    bool m_previewStale = true;   // the next paint draws the preview first
};
