/*
 * Runs the renaming of one item from the filled-in sheet to the finished rename. SetFile opens the
 * sheet and fills it, OK compares the name, lets CheckExtension object and passes the text to
 * FileAction, and each way of closing goes through CloseSheet. The shared state is m_file: it is
 * null until SetFile has accepted an item and null again once the sheet closes, so the handlers
 * test it before use.
 */
#include "panels/WinFileNameEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTextCharFormat>

#include <algorithm>
#include <exception>

#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "foundation/StringUtil.h"
#include "framework/FolderItem.h"
#include "framework/Fonts.h"
#include "framework/Picture.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "model/FileTypeMng.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"

namespace {

const QString kNameEditSender = QStringLiteral("WinFileNameEdit");
const QString kNameEditHeadTail = QStringLiteral("の新しい名前：");
constexpr int kNameEditCellSize = 64;
// The header follows the sheet's right edge at this distance; nothing else moves.
constexpr int kNameEditHeadRightGap = 360 - 112 - 235;

// CheckExtension picks one of these six texts by two questions: is the item's type code known, and
// what is the new extension? For a known code, E2 is for a removed extension, E4 for one belonging
// to an image type and E0 for any other; without a known code these are E3, E5 and E1. ^0 and ^1
// are placeholders filled in there.
const QString kNameEditE0 = QStringLiteral(
    "新しい拡張子はこの画像の形式(^0)に対応するものとして認識されません。このまま確定すると画像ファイルをメールや"
    "インターネット経由で他のコンピュータに転送した時に、相手のコンピュータが画像を正しく表示できなくなる可能性があり"
    "ます。");
const QString kNameEditE1 = QStringLiteral(
    "このファイルには「ファイルタイプ」情報が設定されていないため、このまま確定するとソフトによってはこれを正しく表示"
    "できなくなる可能性があります");
const QString kNameEditE2 = QStringLiteral(
    "このまま確定すると画像ファイルをメールやインターネット経由で他のコンピュータに転送した時に、相手のコンピュータが"
    "画像を正しく表示できなくなる可能性があります。");
const QString kNameEditE3 = QStringLiteral(
    "このフアイルには「ファイルタイプ」情報が設定されていないため、このまま確定するとソフトによってはこれを正しく表示"
    "できなくなる可能性があります");
const QString kNameEditE4 = QStringLiteral(
    "この画像ファイルは「^0」形式です。この拡張子を変更しても、画像を「^1」形式に変更する事はできません。画像形式の"
    "変更には「ファイル」メニューの「保存/変換」を使用します。");
const QString kNameEditE5 =
    QStringLiteral("このファイルの拡張子を変更しても、画像を「^1」形式に変更する事はできません。画像形式の変更には"
                   "「ファイル」メニューの「保存/変換」を使用します。") +
    QChar(13) +
    QStringLiteral("ファイルの正しい形式が元々「^0」ではなく「^1」であると分かっている場合以外この変更を行うべきではありません。");

// A slash separates path parts and NUL ends a C string, so neither can be part of a stored file
// name. This test only spares the user the extension warning; the refusal itself comes from the
// rename.
bool nameEditHoldsSeparatorOrNul(const QString& name) {
    return name.contains(QLatin1Char('/')) || name.contains(QChar(0));
}

}  // namespace

WinFileNameEdit::WinFileNameEdit(QWidget* parent) : QDialog(parent) {
    // Where the window system gives the sheet a title bar, it bears the command's name.
    setWindowTitle(QStringLiteral("名前を編集"));
    setWindowModality(Qt::WindowModal);
    // The sheet is still hidden, so Qt holds the resize event back until it is shown. By then
    // CreateControls has made m_head, which resizeEvent uses.
    resize(360, 117);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    CreateControls();
    // Hidden, not deleted, by done(): the sheet goes once it has finished.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

void WinFileNameEdit::CreateControls() {
    const QFont font = FrameworkFont(QStringLiteral("Osaka"), 12);
    m_canvas = new QLabel(this);
    m_canvas->setObjectName(QStringLiteral("Canvas1"));
    m_canvas->setGeometry(10, 14, 92, 86);

    m_head = new QLabel(kNameEditHeadTail, this);
    m_head->setObjectName(QStringLiteral("STHead"));
    m_head->setGeometry(112, 14, 235, 20);
    m_head->setFont(font);
    m_head->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EFName"));
    m_name->setGeometry(112, 43, 222, 22);
    m_name->setFont(font);
    m_name->setMaxLength(32767);
    QPalette palette = m_name->palette();
    // Fixed colours, whatever the application's palette, so that the grey of a hidden extension
    // always lies on white beside black text.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    m_name->setPalette(palette);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("PBOK"));
    m_ok->setGeometry(265, 80, 69, 20);
    m_ok->setFont(font);
    m_ok->setDefault(true);

    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("PushButton2"));
    m_cancel->setGeometry(173, 80, 80, 20);
    m_cancel->setFont(font);
    // Buttons in a QDialog are auto-default and would take Enter while focused. With this off,
    // Enter means OK even when Cancel has the focus.
    m_cancel->setAutoDefault(false);

    setTabOrder(m_name, m_ok);
    setTabOrder(m_ok, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &WinFileNameEdit::PBOK_Action);
    connect(m_cancel, &QPushButton::clicked, this, &WinFileNameEdit::PushButton2_Action);
}

void WinFileNameEdit::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The gap is 360 - 112 - 235 = 13, so a sheet 500 wide gives the header 500 - 112 - 13 = 375.
    // At the minimum width of 64 the result would be -61, hence the floor of 0.
    m_head->resize(std::max(0, width() - m_head->x() - kNameEditHeadRightGap), m_head->height());
}

void WinFileNameEdit::SetFile(QWidget* parent, const TavraFilePtr& file, const QString& header) {
    if (!parent || !file || !file->Exists()) {
        // Closing also schedules the sheet's deletion, so the caller must not keep using it after
        // this.
        CloseSheet(QDialog::Rejected);
        return;
    }
    // The flags are passed along because setParent() without them would turn the dialog into a
    // plain child widget. It also hides the widget, so it has to come before open().
    if (parentWidget() != parent) setParent(parent, windowFlags());
    open();
    m_file = file;
    const FolderItem item = file->GetFolderItem();
    m_head->setText(header.isEmpty() ? file->DisplayName() + kNameEditHeadTail : header);

    const QString name = item.Name();
    m_name->setText(name);
    const QString extension = BasicFileInfo::FInfo_GetNameExtension(name);
    const QString body = BasicFileInfo::FInfo_GetNameBody(name);
    if (!extension.isEmpty() && !item.ExtensionVisible()) GreyOut(name.size() - extension.size(), extension.size());
    // Typing at once replaces the body and leaves the extension as it was.
    m_name->setSelection(0, body.size());

    // The picture comes last: if drawing it throws, the error is logged and the header and name
    // are already filled in.
    try {
        if (const std::shared_ptr<TavraFileView> view = file->FileView()) {
            const int32_t oldSize = view->ImgSize.load();
            const bool wasSelected = file->IsSelected();
            view->ImgSize = kNameEditCellSize;
            file->SetSelect(true);
            const PicturePtr cell = view->GetImgView(*file, m_canvas->width(), m_canvas->height());
            file->SetSelect(wasSelected);
            view->ImgSize = oldSize;
            if (cell) m_canvas->setPixmap(QPixmap::fromImage(cell->ToQImageWithAlpha()));
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kNameEditSender, QStringLiteral("SetFile:") + QString::fromUtf8(e.what()));
    }
}

// QLineEdit draws one colour; the input method's text formats are its only way to colour a part
// of the text, and an event without text leaves the text and the selection alone.
void WinFileNameEdit::GreyOut(int start, int length) {
    QTextCharFormat grey;
    grey.setForeground(QColor(128, 128, 128));
    // Positions in the attribute count from the cursor, not from the start of the text. After
    // setText the cursor is at the end, so greying "jpg" in "photo.jpg" (start 6, cursor 9) gives
    // -3 with length 3.
    const QList<QInputMethodEvent::Attribute> attributes{
        QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, start - m_name->cursorPosition(), length, grey)};
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(m_name, &event);
    m_grey = {start, length};
}

// A missing item or a file error answers false, meaning only that there is no objection to the
// extension; PBOK_Action tests for both itself.
bool WinFileNameEdit::CheckExtension(bool ask) {
    if (!m_file) return false;
    const FolderItem item = m_file->GetFolderItem();
    if (BasicFileInfo::CheckBasicalFileErr(item)) return false;
    const QString fileType = FileTypeMng::GetImgFileMacType(item);
    const QString newExtension = BasicFileInfo::FInfo_GetNameExtension(m_name->text());
    const QString oldExtension = FileTypeMng::GetFileExtension(item);
    const QString typeCode = item.MacType();
    const bool knownType = !FileTypeMng::GetImgExtensionForMacType(typeCode).isEmpty();
    const QString newType = FileTypeMng::GetImgMacTypeForExtension(newExtension);

    // Going from "jpg" to "jpeg" needs no warning if both belong to the file's type. The test for
    // an empty type matters, because an unknown file and an unknown extension would otherwise
    // count as a match.
    if (!fileType.isEmpty() && Equals(fileType, newType)) return false;
    if (Equals(oldExtension, newExtension)) return false;

    QString message;
    QString explanation;
    if (newExtension.isEmpty()) {
        message = QStringLiteral("このファイルの拡張子「") + oldExtension + QStringLiteral("」を削除しようとしています。");
        explanation = knownType ? kNameEditE2 : kNameEditE3;
    } else {
        message = oldExtension.isEmpty()
                      ? QStringLiteral("このファイルに拡張子「") + newExtension + QStringLiteral("」を付加しようとしています。")
                      : QStringLiteral("拡張子を「") + oldExtension + QStringLiteral("」から「") + newExtension +
                            QStringLiteral("」に変更しようとしています。");
        // Each text is copied into a new QString first, since replace() changes the string it is
        // called on and the constants must keep their placeholders.
        if (knownType && !newType.isEmpty())
            explanation = QString(kNameEditE4).replace(QStringLiteral("^0"), fileType).replace(QStringLiteral("^1"), newType);
        else if (knownType)
            explanation = QString(kNameEditE0).replace(QStringLiteral("^0"), typeCode);
        else if (!newType.isEmpty())
            explanation = QString(kNameEditE5).replace(QStringLiteral("^0"), fileType).replace(QStringLiteral("^1"), newType);
        else
            explanation = kNameEditE1;
    }
    if (!ask) return true;
    QApplication::beep();
    // The answer is returned as it is: true stands for "キャンセル" and holds the rename back, false
    // lets it go on.
    return ModMessage::Msg_ShowMessage(message, explanation, QStringLiteral("キャンセル"), QStringLiteral("変更"), 2);
}

void WinFileNameEdit::PBOK_Action() {
    if (!m_file) {
        CloseSheet(QDialog::Rejected);
        return;
    }
    FolderItem item = m_file->GetFolderItem();
    const QString text = m_name->text();
    // Exactly, by bytes: a change of letter case alone is a rename too.
    if (QFile::encodeName(text) == item.NameBytes() || BasicFileInfo::CheckBasicalFileErr(item)) {
        // An unchanged name closes as Rejected as well, so Accepted is reported only after a
        // rename that was done.
        CloseSheet(QDialog::Rejected);
        return;
    }
    // A name that cannot be stored goes straight to the refusal; a warning about its extension
    // first would only be noise.
    if (!nameEditHoldsSeparatorOrNul(text) && CheckExtension(true)) return;
    // Any result but kDone leaves the sheet open with m_file still set, so the user can correct
    // the name and press OK again.
    if (FileAction::SetFileNameWithUI(item, text) != FileAction::kDone) return;
    CloseSheet(QDialog::Accepted);
}

void WinFileNameEdit::PushButton2_Action() { CloseSheet(QDialog::Rejected); }

// QDialog's own reject() would finish the dialog without releasing m_file, so Escape is sent
// through CloseSheet too.
void WinFileNameEdit::reject() { PushButton2_Action(); }

// The item is released before done(), which emits finished(): whoever handles that signal already
// finds TvF() null.
void WinFileNameEdit::CloseSheet(int result) {
    m_file.reset();
    done(result);
}
