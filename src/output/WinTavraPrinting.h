#pragma once
// WinTavraPrinting: the "印刷設定" window: a list of picture files printed one to nine a sheet,
// with turning to the cell's orientation, filling the cells without margins, one picture repeated
// over its sheet and a minimum printing resolution, and a preview of the first sheet that follows
// every change of layout. "OK" prints through the print dialog, drawing the pictures in slices from
// the event loop with a progress window ("印刷中...") shown; pictures that cannot be opened are
// reported afterwards and, when only some failed, may be picked up into "印刷に失敗した項目".
//
// Not modal: several may be open at once. The window deletes itself when closed. Its preview's
// pictures (thumbnails fitting 512 × 512) are made on the program's thread pool and kept while
// the window lives. Threads: main thread.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

#include "framework/EdgeLocks.h"
#include "framework/Picture.h"
#include "model/FList.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ParallelJobs {
class Group;
}

class WinTavraPrinting : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 457;
    static constexpr int kHeight = 362;

    WinTavraPrinting();
    ~WinTavraPrinting() override;

    // The files to print, set by the opener before UpdatePreview.
    std::shared_ptr<FList> ImgFileList;

    // Rebuilds the preview of the first sheet from the current settings and shows it.
    void UpdatePreview();
    // Prints the list: 0 printed (also with failures), 1 print dialog cancelled, 100 nothing to
    // print. Returns once the job is drawn; the event loop runs meanwhile.
    int32_t Print();

    // Settings and state, for tests.
    int32_t XCount() const { return m_xCount; }
    int32_t YCount() const { return m_yCount; }
    int32_t MinResolution() const { return m_minResolution; }
    bool ShouldTurn() const { return m_shouldTurn; }
    bool ShouldRemoveMargin() const { return m_shouldRemoveMargin; }
    bool ShouldRepeat() const { return m_shouldRepeat; }
    const PicturePtr& PagePreviewImg() const { return m_pagePreviewImg; }
    // Where the preview's sheet lies on the canvas.
    QRect PreviewRect() const;
    // How many preview thumbnails the window keeps.
    size_t KeptPreviews() const { return m_previews.size(); }

    // Controls.
    QWidget* Canvas1() const { return m_canvas; }
    QComboBox* PopupMenu1() const { return m_popup; }
    QCheckBox* CheckBox1() const { return m_turn; }
    QCheckBox* CheckBox2() const { return m_removeMargin; }
    QCheckBox* CheckBox3() const { return m_minOn; }
    QCheckBox* CheckBox4() const { return m_repeat; }
    QLineEdit* EFMinRes() const { return m_efMinRes; }
    QLabel* STInfo() const { return m_stInfo; }
    QPushButton* PushButton1() const { return m_ok; }
    QPushButton* PushButton2() const { return m_cancel; }

    // Handlers.
    void PopupMenu1_Change();
    void CheckBox1_Action();
    void CheckBox2_Action();
    void CheckBox3_Action();
    void CheckBox4_Action();
    void EFMinRes_TextChange();
    void EFMinRes_LostFocus();
    void PushButton1_Action();
    void PushButton2_Action();

    // The blank sheet: white, with light grey 20 × 20 squares where (x / 20 + y / 20) is even.
    static PicturePtr NewPreviewPicture(int32_t width, int32_t height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The minimum resolution field's text colour: black for a number above 0, else red.
    void ShowMinResValidity();
    void paintCanvas(QPainter& painter);
    // The kept thumbnails of the files, made on the thread pool for those not kept yet.
    void fetchPreviews(const std::vector<FolderItem>& files);
    void reportFailures(const FList& failed, int32_t total);

    QWidget* m_canvas = nullptr;
    QComboBox* m_popup = nullptr;
    QCheckBox* m_turn = nullptr;
    QCheckBox* m_removeMargin = nullptr;
    QCheckBox* m_minOn = nullptr;
    QCheckBox* m_repeat = nullptr;
    QLineEdit* m_efMinRes = nullptr;
    QLabel* m_stInfo = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    EdgeLocks m_locks{QSize(kWidth, kHeight)};

    int32_t m_xCount = 1;
    int32_t m_yCount = 1;
    bool m_shouldRemoveMargin = false;
    bool m_shouldTurn = false;
    bool m_shouldRepeat = false;
    int32_t m_minResolution = 72;
    // The minimum typed in the field, kept while the box is off.
    int32_t m_fieldResolution = 72;
    // While Print draws its job (the window ignores closing then).
    bool m_printing = false;
    PicturePtr m_pagePreviewImg;
    // The preview's workers, ended with the window.
    std::unique_ptr<ParallelJobs::Group> m_previewJobs;
    // Path bytes to the thumbnail (null: none could be made).
    std::map<QByteArray, PicturePtr> m_previews;
};
