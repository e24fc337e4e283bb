#pragma once
// The settings window "スライドショーの設定": how slides move on (a key, or after 0.1 to 13 s),
// looping, full screen, music, the background colour, and the transition chosen from the 133
// wipes in three nested lists (family, group, variant; TransitionCatalogue) with a live preview.
// It edits the dictionary SlideShowMng hands out: "OK" writes the controls into it and stores
// it, "キャンセル" and the close box write nothing, "リセット" stores the defaults at once.
//
// A modal dialog that does not block its opener (Show returns at once); every opening makes
// another window, deleted when closed. Main thread only.
#include "framework/Runtime.h"
#include <QDialog>
#include <QPointer>

#include <cstdint>

#include "framework/Color.h"
#include "framework/Dictionary.h"
#include "slideshow/SlideEffectMaker.h"

class ColorWell;
class FolderItem;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSlider;
class QWidget;
class SlidePreviewCanvas;
class SlideMusicBox;

class WinSlidePrefe : public QDialog, public RuntimeCounted<WinSlidePrefe> {
    Q_OBJECT
public:
    WinSlidePrefe(QWidget* parent = nullptr);
    ~WinSlidePrefe() override;

    // Shows the window, window-modal to nothing: returns at once.
    void Show();

    void SetPrefData();
    void SavePref();
    void ShowPreview();

    void Slider1_ValueChanged();
    void PushButton1_Action();   // OK
    void PushButton2_Action();   // リセット
    void PushButton3_Action();   // キャンセル
    void ListEff1_Change();
    void ListEff2_Change();
    void ListEff3_Change();
    void SlEffLen_ValueChanged();
    void SlEffLen_MouseUp();
    void SlEffLen_MouseExit();
    void PopColor_Change();
    void CanBGMBox_DropObject(const FolderItem& file);

    // What tests read and set.
    int32_t EffNum = 0;
    double EffLen = 0;
    int32_t PreEffLen = 0;
    QString BGMF;
    DictionaryPtr PrefDict;
    bool PrevewPicNumIs1 = false;
    SlideEffectMaker* EffMaker() const { return m_effMaker; }
    QListWidget* ListEff(int n) const;  // 1..3
    QSlider* Slider1() const { return m_slider1; }
    QSlider* SlEffLen() const { return m_slEffLen; }
    QLabel* STSec() const { return m_stSec; }
    QLabel* STEffLen() const { return m_stEffLen; }
    QLabel* STBGMName() const { return m_stBgmName; }
    QComboBox* PopColor() const { return m_popColor; }
    ColorWell* CWBackColor() const { return m_well; }
    QRadioButton* RB(int index) const { return index == 0 ? m_rbManual : m_rbAuto; }
    QCheckBox* CB1() const { return m_cb1; }
    QCheckBox* CB2() const { return m_cb2; }
    QCheckBox* CB3() const { return m_cb3; }
    QCheckBox* CBFullScreen() const { return m_cbFull; }
    QWidget* CanSlidePre() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void PopColor_Open();
    static int32_t EffNameField(const DictionaryPtr& dict, int n);

    QRadioButton* m_rbManual = nullptr;
    QRadioButton* m_rbAuto = nullptr;
    QSlider* m_slider1 = nullptr;
    QSlider* m_slEffLen = nullptr;
    QLabel* m_stSec = nullptr;
    QLabel* m_stEffLen = nullptr;
    QLabel* m_stBgmName = nullptr;
    QCheckBox* m_cb1 = nullptr;
    QCheckBox* m_cb2 = nullptr;
    QCheckBox* m_cb3 = nullptr;
    QCheckBox* m_cbFull = nullptr;
    QListWidget* m_list[3] = {nullptr, nullptr, nullptr};
    SlidePreviewCanvas* m_preview = nullptr;
    SlideMusicBox* m_musicBox = nullptr;
    QComboBox* m_popColor = nullptr;
    ColorWell* m_well = nullptr;
    QPointer<SlideEffectMaker> m_effMaker;
};
