#pragma once
// The custom filter window "カスタムフィルタ": a kernel typed into a 5 × 5 grid of cells (a 3 × 3
// filter while the outer ring is all zero), the weight (the cells' sum while "自動設定" is ticked),
// the composition mode and the amount, applied live to a 120 × 120 crop from the middle of the
// picture. It saves filters to files and loads them back, in the library overlay's "Filter"
// folder.
//
// Its settings live in the editing settings store as "FilterCustom" ("EditFunctionName",
// "UserSelectedOK", "FilterString"), the store's own dictionary: Apply and Load write into it, also
// when the user cancels afterwards. Every opening sets "UserSelectedOK" back to false and restores
// the controls from "FilterString" (a missing or unreadable one leaves the layout's values).
//
// Values set in code raise the controls' handlers as the user's changes do; while the window
// writes its own controls (SetWindow, Clear) `IsNowSetting` holds and no filter or preview is
// made; it is cleared however the write ends.
//
// Files: saved through the atomic-save helper (an old file stays when the save fails, and the user
// is told), with type "TvFl" and creator "tVra"; the load dialog lists only filter files; a
// loaded file that holds no valid filter is reported and changes nothing.
//
// Order of use (the filter step, through Ask): make it, SetPreviewSource, ShowModal (returns when
// Apply, Cancel or the close box hid it), GetSettingDict and GetPreviewOfresult, then close it.
// Main thread only.
#include "framework/Runtime.h"
#include <QDialog>
#include <QFileDialog>

#include <array>
#include <functional>
#include <memory>

#include "framework/Dictionary.h"
#include "framework/Picture.h"
#include "picedit/PictureFilter.h"

class FolderItem;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class WinFilterCustomCanvas;

class WinFilterCustom : public QDialog, public RuntimeCounted<WinFilterCustom> {
    Q_OBJECT
public:
    static constexpr int kWidth = 503;
    static constexpr int kHeight = 347;
    static constexpr int kCells = 25;
    static constexpr int kCropSide = 120;

    // Builds the window and opens it on the stored settings.
    explicit WinFilterCustom(QWidget* parent = nullptr);
    ~WinFilterCustom() override;

    // The 120 × 120 crop from the middle of the picture becomes the source preview; then the
    // result preview is made.
    void SetPreviewSource(const PicturePtr& picture);
    // Runs the window modally; returns when it was hidden.
    void ShowModal();
    // An independent copy of the settings dictionary.
    DictionaryPtr GetSettingDict() const;
    // The picture the result canvas shows (not a copy); null when no preview was made.
    PicturePtr GetPreviewOfresult() const { return m_preview; }

    // The filter the controls describe; null while the window writes its own controls.
    std::unique_ptr<PictureFilter> CreateFilter() const;
    // Filters a copy of the crop into the result canvas.
    void CreatePreview();
    // Writes the controls from the stored "FilterString".
    void SetWindow();

    // The filter step's settings request.
    struct Answer {
        DictionaryPtr settings;
        PicturePtr preview;
    };
    static Answer Ask(const PicturePtr& picture);

    // Controls, by their design names.
    QWidget* Canvas1() const;
    QWidget* Canvas2() const;
    QPushButton* PushButton1() const { return m_pushButton1; }
    QPushButton* PushButton2() const { return m_pushButton2; }
    QPushButton* PushButton3() const { return m_pushButton3; }
    QPushButton* PushButton4() const { return m_pushButton4; }
    QPushButton* PushButton5() const { return m_pushButton5; }
    QLabel* StaticText2() const { return m_staticText2; }
    QGroupBox* GroupBox1() const { return m_groupBox1; }
    QLineEdit* EFWeight() const { return m_efWeight; }
    QLabel* StaticText3() const { return m_staticText3; }
    QCheckBox* CheckBox1() const { return m_checkBox1; }
    QLineEdit* EFCell(int index) const { return m_cells[size_t(index)]; }
    QLabel* StaticText4() const { return m_staticText4; }
    QComboBox* PopMode() const { return m_popMode; }
    QLabel* StaticText5() const { return m_staticText5; }
    QSlider* SlAlpher() const { return m_slAlpher; }
    QFrame* Separator1() const { return m_separator1; }
    PicturePtr ParamPreviewPic() const { return m_paramPreviewPic; }
    bool IsNowSetting() const { return m_isNowSetting; }
    int32_t Mode() const { return m_mode; }
    int32_t Alpher() const { return m_alpher; }

    // For tests: runs instead of the modal loop while set (the window is shown); answers the
    // previous one.
    using ModalRunner = std::function<void(WinFilterCustom& window)>;
    static ModalRunner SetModalRunnerForTesting(ModalRunner runner);
    // For tests: answers the file dialogs (save: true for the save dialog; the folder the dialog
    // starts in; the suggested name); a null item is a cancelled dialog. Answers the previous one.
    using FileChooser = std::function<FolderItem(bool save, const FolderItem& folder, const QString& suggested)>;
    static FileChooser SetFileChooserForTesting(FileChooser chooser);
    // The folder the file dialogs start in: "Filter" in the library overlay (created).
    static FolderItem FilterFolder();
    // The files the load dialog lists: filter files of type "TvFl" (what the save writes) and the
    // Filter menu's own filter files (PicEditMng::IsFilterFile); folders are listed to move through.
    static bool IsLoadableFilterFile(const FolderItem& file);
    // The load dialog, starting in the folder and listing only those files (made, not shown).
    static QFileDialog* NewLoadDialog(QWidget* parent, const FolderItem& folder);

    // The handlers, as the controls call them.
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    void PushButton5_Action();
    void EFWeight_TextChange();
    void CheckBox1_Action();
    void EFCell_TextChange(int index);
    void PopMode_Change();
    void SlAlpher_ValueChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void PlaceBottomRow();

    QPushButton* m_pushButton1 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QPushButton* m_pushButton3 = nullptr;
    QPushButton* m_pushButton4 = nullptr;
    QPushButton* m_pushButton5 = nullptr;
    WinFilterCustomCanvas* m_canvas1 = nullptr;
    WinFilterCustomCanvas* m_canvas2 = nullptr;
    QLabel* m_staticText2 = nullptr;
    QGroupBox* m_groupBox1 = nullptr;
    QLineEdit* m_efWeight = nullptr;
    QLabel* m_staticText3 = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    std::array<QLineEdit*, kCells> m_cells{};
    QLabel* m_staticText4 = nullptr;
    QComboBox* m_popMode = nullptr;
    QLabel* m_staticText5 = nullptr;
    QSlider* m_slAlpher = nullptr;
    QFrame* m_separator1 = nullptr;

    PicturePtr m_paramPreviewPic;
    PicturePtr m_preview;
    DictionaryPtr m_settingDic;  // the store's own dictionary
    int32_t m_mode = 0;
    int32_t m_alpher = 0;
    bool m_isNowSetting = false;
};
