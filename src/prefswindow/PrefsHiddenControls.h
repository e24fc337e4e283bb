#pragma once
// The preferences window's controls that lie beyond its 587 × 444 area and stay hidden: the
// editing switch (CheckBox8, plain, ticked by design, which also enables the picture page's undo
// field and multi-thread box), the photo overwrite warning (inverted) and Exif correction
// (plain), the picture memory budget in MB (Slider1, guarded) with "詳細を表示" showing the cache
// window, the PICT preview size (Slider2, guarded), the preview-resource choice (PopupMenu1,
// guarded), PDF previews (CheckBox1, plain) and the folder-opening animation (CheckBox7,
// guarded, disabled by design). Nothing shows or moves them; their handlers run as the others'.
//
// Conversions: Slider1 spans 8 to 4096 MB and writes value × 1048576 bytes; Slider2 spans 16 to
// 512 pixels; PopupMenu1's rows are 0 "データフォークから読み込む" (no resource made, read from
// the file), 1 "プレビューリソースを作成する" (made and read), 2 "読み込まない" (neither);
// CheckBox7 stores 1 ticked, 0 unticked.
// Main thread only.
#include <QObject>

#include <functional>
#include <vector>

class PrefsPicturePage;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

class PrefsHiddenControls : public QObject {
    Q_OBJECT
public:
    // Makes the controls as hidden children of the window; the picture page's editing controls
    // follow CheckBox8.
    PrefsHiddenControls(QWidget* window, PrefsPicturePage* picturePage);

    void AddOpenSteps(std::vector<std::function<void()>>& steps);

    static constexpr int kMinMemMB = 8;
    static constexpr int kMaxMemMB = 4096;
    static constexpr int kMinThumb = 16;
    static constexpr int kMaxThumb = 512;

    QCheckBox* CheckBox8() const { return m_checkBox8; }
    QCheckBox* PagePict_Edit_SavePhoto() const { return m_savePhoto; }
    QCheckBox* PagePict_Edit_ModifExif() const { return m_modifExif; }
    QSlider* Slider1() const { return m_slider1; }
    QLabel* PageHigh_STMemSize() const { return m_memSize; }
    QPushButton* PushButton2() const { return m_pushButton2; }
    QSlider* Slider2() const { return m_slider2; }
    QLabel* PageHigh_STThumbSize() const { return m_thumbSize; }
    QComboBox* PopupMenu1() const { return m_popupMenu1; }
    QCheckBox* CheckBox1() const { return m_checkBox1; }
    QCheckBox* CheckBox7() const { return m_checkBox7; }

    void CheckBox8_Open();
    void CheckBox8_Action();
    void PagePict_Edit_SavePhoto_Open();
    void PagePict_Edit_SavePhoto_Action();
    void PagePict_Edit_ModifExif_Open();
    void PagePict_Edit_ModifExif_Action();
    void Slider1_Open();
    void Slider1_ValueChanged();
    void PushButton2_Action();
    void Slider2_Open();
    void Slider2_ValueChanged();
    void PopupMenu1_Open();
    void PopupMenu1_Change();
    void CheckBox1_Open();
    void CheckBox1_Action();
    void CheckBox7_Open();
    void CheckBox7_Action();

private:
    PrefsPicturePage* m_picturePage;
    QCheckBox* m_checkBox8 = nullptr;
    QCheckBox* m_savePhoto = nullptr;
    QCheckBox* m_modifExif = nullptr;
    QSlider* m_slider1 = nullptr;
    QLabel* m_memSize = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QSlider* m_slider2 = nullptr;
    QLabel* m_thumbSize = nullptr;
    QComboBox* m_popupMenu1 = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_checkBox7 = nullptr;
};
