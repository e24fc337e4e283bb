#pragma once
// The "書き出し" dialog of the picture export: the pictures with their present Mac type, the new
// format, the extension and the destination folder; "設定..." opens the exporter's options. Every
// change goes into the job at once; the window keeps only the user's answer.
//
// 386 × 394 with the file list open, 234 without it (the triangle, or a press on the count label);
// no close box; Return is "実行", Escape "キャンセル". Both hide the window, which ends the modal
// showing. "実行" is offered only while the job can post a conversion that works (a writer for
// the format, a usable extension, a writable destination); a refused extension turns the field red.
//
// Ownership: the job (ImgFormatExchanger) owns the window; the window's pointer to the job is
// cleared when it closes. Threads: main thread.
#include "framework/Runtime.h"
#include <QDialog>

#include <functional>

#include "framework/EdgeLocks.h"
#include "framework/FolderItem.h"

class ImgFormatExchanger;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class WinExchangeFormat : public QDialog, public RuntimeCounted<WinExchangeFormat> {
    Q_OBJECT
public:
    static constexpr int kWidth = 386;
    static constexpr int kFullHeight = 394;
    static constexpr int kListHeight = 160;

    WinExchangeFormat();
    ~WinExchangeFormat() override;

    // Binds the job and fills every control from it; the answer becomes false.
    void SetParent(ImgFormatExchanger* job);
    bool IsUserSelectOK() const { return UserRes; }
    ImgFormatExchanger* Exchanger() const { return m_exchanger; }

    // Controls, for the job and tests.
    QTreeWidget* LBFiles() const { return m_lbFiles; }
    QComboBox* PopFormat() const { return m_popFormat; }
    QLineEdit* EFEx() const { return m_efEx; }
    QLabel* STFileCount() const { return m_stFileCount; }
    QLabel* CanLocation() const { return m_canLocation; }
    QToolButton* DTList() const { return m_dtList; }
    QPushButton* PushButton3() const { return m_run; }
    QPushButton* PushButton4() const { return m_cancel; }
    QPushButton* PushButton5() const { return m_options; }
    QPushButton* PushButton6() const { return m_change; }

    // Handlers.
    void PushButton3_Action();
    void PushButton4_Action();
    void PopFormat_Change();
    void PushButton5_Action();
    void DTList_Action();
    void PushButton6_Action();
    void EFEx_TextChange();

    // The folder chooser of "変更..." (null: cancelled), opened in `start` (ChooserStart). Tests
    // answer in its place; an empty chooser brings the real one back. Answers the previous one.
    using FolderChooser = std::function<FolderItem(QWidget* parent, const FolderItem& start)>;
    static FolderChooser SetFolderChooser(FolderChooser chooser);
    // Where the chooser opens: the job's destination while it exists, else the first picture's
    // folder, else the user's home folder.
    FolderItem ChooserStart() const;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void PopFormat_Open();
    void ShowLocation();
    void UpdateOffers();

    ImgFormatExchanger* m_exchanger = nullptr;
    bool UserRes = false;
    bool m_filling = false;
    EdgeLocks m_locks{QSize(kWidth, kFullHeight)};

    QToolButton* m_dtList = nullptr;
    QLabel* m_stFileCount = nullptr;
    QTreeWidget* m_lbFiles = nullptr;
    QComboBox* m_popFormat = nullptr;
    QPushButton* m_options = nullptr;
    QLineEdit* m_efEx = nullptr;
    QLabel* m_canLocation = nullptr;
    QPushButton* m_change = nullptr;
    QFrame* m_separator = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_run = nullptr;
};
