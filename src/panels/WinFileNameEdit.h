#pragma once
// The rename sheet of one item: its cell picture, a header line, the name with its body
// selected (a hidden extension drawn grey), "キャンセル" and "OK". A window-modal dialog on
// the folder window, opened with open() so that the caller goes on at once. OK warns when the
// new extension does not fit the picture's format, then renames through
// FileAction::SetFileNameWithUI; a refused name (a "/" or NUL among others) keeps the sheet open
// with the text as typed. The sheet deletes itself once it closes.
// Threads: main thread only.
#include "framework/Runtime.h"
#include <QDialog>
#include <QPair>
#include <QString>

#include <memory>

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class QLabel;
class QLineEdit;
class QPushButton;

class WinFileNameEdit : public QDialog, public RuntimeCounted<WinFileNameEdit> {
    Q_OBJECT
public:
    explicit WinFileNameEdit(QWidget* parent = nullptr);

    // Shows the sheet on the parent and fills it for the item; closes it at once when the parent
    // or the item is missing or the item's file is gone. An empty header gives the standard one.
    void SetFile(QWidget* parent, const TavraFilePtr& file, const QString& header);

    QLabel* Canvas1() const { return m_canvas; }
    QLabel* STHead() const { return m_head; }
    QLineEdit* EFName() const { return m_name; }
    QPushButton* PBOK() const { return m_ok; }
    QPushButton* PushButton2() const { return m_cancel; }
    TavraFilePtr TvF() const { return m_file; }
    // The characters of the field drawn grey (start, length); length 0 when none.
    QPair<int, int> GreyRange() const { return m_grey; }

    // True when the name must not be applied now: the new extension differs from the old one
    // and does not fit the file's picture format. With ask the user is warned and may go on
    // ("変更" answers false); without, nothing is shown.
    bool CheckExtension(bool ask);

    void PBOK_Action();
    void PushButton2_Action();

    // Escape and the window's close button mean Cancel.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void CloseSheet(int result);
    void GreyOut(int start, int length);

    QLabel* m_canvas = nullptr;
    QLabel* m_head = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    TavraFilePtr m_file;
    QPair<int, int> m_grey{0, 0};
};
