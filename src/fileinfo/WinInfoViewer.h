#pragma once
// WinInfoViewer: the floating file information window. It shows one item (a file or a folder):
// its picture (the type's icon at once, the 64 x 64 preview when a worker has made it), its name
// in an editable field (a rename of the item), whether its extension is hidden, an alias mark and
// the general information text, whose wrapped height fixes the window's height. Only
// FileInfoViewerMng makes, targets, shows and closes it.
//
// Renames: only after the user edited the name field, by Return or when another target arrives,
// and only of the item the edit was made for. The (hidden) comment area is written back only when
// it was edited, to the item its comment was read from.
//
// Ownership: a top-level widget deleted on close (WA_DeleteOnClose); keep it in a QPointer.
// Threads: main thread only; the preview is made on a worker and handed back with a generation
// number, a result for an item no longer shown is dropped.
#include "framework/Runtime.h"
#include <QImage>
#include <QPair>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "framework/FolderItem.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TavraFile;

class WinInfoViewer : public QWidget, public RuntimeCounted<WinInfoViewer> {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 313;
    static constexpr int kDefaultHeight = 376;
    static constexpr int kIconBox = 64;

    explicit WinInfoViewer(QWidget* parent = nullptr);
    ~WinInfoViewer() override;

    // How the name field shows an item's name.
    struct NameField {
        QString text;         // Name, or DisplayName when that does not begin Name
        bool enabled = false; // a rename is offered
        int baseLength = 0;   // the selected part
        int greyStart = -1;   // the grey part (the hidden extension with its dot); -1 for none
        int greyLength = 0;
    };
    static NameField NameFieldOf(const QString& name, const QString& displayName, bool extensionHidden);

    // The frame (left, top, width) that a stored frame text gives on a screen of that available
    // geometry; nullopt fields are not restored (an empty text: neither place nor width).
    struct Frame {
        std::optional<int> left, top, width;
    };
    static Frame FrameOf(const QString& text, const QRect& available);

    // Makes the file the target (see the header comment); nothing for a null or missing file.
    void SetInfo(const std::shared_ptr<TavraFile>& file);
    // Fills every control from the target and fits the height to the information text.
    void UpdateInfo();
    // Closes the window (its close stores the frame and an edited comment).
    void DelInfo();
    // Writes an edited comment area back to the item it was read from.
    void ChangeComment();
    // Restores the frame from the stored text (primary screen's available geometry, unless a
    // screen was injected with SetScreenGeometry) and marks the window ready.
    void Init(const QString& frameText);
    // A closed window is never shown again.
    bool IsClosed() const { return m_closed; }

    // Tests: the available screen geometry Init uses (nullopt: the primary screen's).
    static void SetScreenGeometry(std::optional<QRect> available);

    // What the window shows, for tests and the manager.
    FolderItem Target() const { return m_target; }
    QString InfoType() const { return m_infoType; }
    int Refreshes() const { return m_refreshes; }
    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* HideExtensionBox() const { return m_hideExt; }
    QLabel* AliasLabel() const { return m_alias; }
    QLabel* InfoLabel() const { return m_info; }
    QPlainTextEdit* CommentEdit() const { return m_comment; }
    QComboBox* InfoKindChooser() const { return m_kind; }
    QImage ShownPicture() const { return m_picture; }
    // The grey range of the name field (start, length); length 0 for none.
    QPair<int, int> GreyRange() const { return m_greyRange; }

signals:
    // The worker's preview has replaced the icon.
    void PreviewShown();
    // The user's window manager closed the window (not the program).
    void ClosedByWindowManager();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void LayoutForWidth(int width);
    void EFName_KeyDown();
    // Fills the name field and the title from the target's name; true when its extension is
    // hidden.
    bool ShowName();
    void CBHideEx_Action(bool checked);
    void PopupMenu1_Change(int index);
    void SavePrefs();
    void CommitPendingName();
    void ShowPicture(const QImage& picture);
    void RequestPreview(const FolderItem& item);
    void ApplyGrey(int start, int length);

    bool m_inited = false;
    bool m_closed = false;
    bool m_programClose = false;
    QString m_infoType = QStringLiteral("Gen");
    FolderItem m_target;
    std::weak_ptr<TavraFile> m_targetFile;
    FolderItem m_nameEditFor;      // the item whose name the user is editing
    FolderItem m_commentFor;       // the item whose comment the area holds
    uint64_t m_previewGeneration = 0;
    int m_refreshes = 0;
    QImage m_picture;
    QPair<int, int> m_greyRange{0, 0};

    QLabel* m_canvas = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_hideExt = nullptr;
    QLabel* m_alias = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLabel* m_commentHint = nullptr;
    QGroupBox* m_group = nullptr;
    QComboBox* m_kind = nullptr;
    QLabel* m_info = nullptr;
};
