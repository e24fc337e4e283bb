// The single-picture panel's keys, button presses and size prompt.
#include <QClipboard>
#include <QGuiApplication>

#include <exception>

#include "controls/KeyText.h"
#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/InputState.h"
#include "model/TavraPickUpFolder.h"
#include "panels/TavraSingleViewPanel.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace OFI = ViewerOptionalFuncsInterface;

namespace {
const QString kSingleKeysLogSender = QStringLiteral("TavraSingleViewPanel");
}  // namespace

// Shared by the command keys, a plain Backspace and the list button. Without a viewer it does
// nothing; the view type is set before the redraw so that the redraw already uses it.
void TavraSingleViewPanel::backToList() {
    if (!VIF) return;
    OFI::ViewerOFI_SetViewType(VIF, QString());
    VIF->Redraw();
}

// Does no range check of its own: PostKeyEvent passes only numbers from 1 to Count().
void TavraSingleViewPanel::stepTo(int32_t target) {
    if (!VIF) return;
    // A target already selected (several were chosen in the list) leaves the panel where it is.
    if (VIF->SelectAtNum(target, false, true)) VIF->Redraw(true);
}

// The null test comes first because the later tests dereference Folder. A pickup folder, or one
// whose item has no parent, answers false, and Command+Up then does nothing.
bool TavraSingleViewPanel::canGoUpToList() {
    if (!Folder || !Folder->Exists()) return false;
    if (dynamic_cast<TavraPickUpFolder*>(Folder.get())) return false;
    return !Folder->GetFolderItem().Parent().IsNull();
}

// Answers true only when an arrow key led to a step. Other keys run their action and still answer
// false, as does an exception, which is logged here and goes no further.
bool TavraSingleViewPanel::PostKeyEvent(const QString& key) {
    if (key.isEmpty()) return false;
    try {
        const InputState& input = InputState::Current();
        const bool command = input.CommandKey();
        const bool shift = input.ShiftKey();
        // A key text longer than one UTF-16 unit leaves c at 0.
        const char16_t c = key.size() == 1 ? key.at(0).unicode() : 0;
        if (c == FrameworkKeyCode::Return) OFI::ViewerOFI_Open(VIF);
        if (command && !shift) {
            if (c == FrameworkKeyCode::Left) backToList();
            if (c == FrameworkKeyCode::Right && VIF) VIF->History_Prev();
            if (c == FrameworkKeyCode::Up && canGoUpToList()) backToList();
            if (c == FrameworkKeyCode::Down) OFI::ViewerOFI_Open(VIF);
        } else {
            // Items count from 1, so 0 means no step. With five items, Left on item 1 and Right on
            // item 5 both leave 0 and fall through to the tests below. Command+Shift with an arrow
            // also lands here and steps.
            int32_t target = 0;
            if ((c == FrameworkKeyCode::Left || c == FrameworkKeyCode::Up) && _FirstNum > 1) target = _FirstNum - 1;
            if ((c == FrameworkKeyCode::Right || c == FrameworkKeyCode::Down) && _FirstNum < Count()) target = _FirstNum + 1;
            if (target > 0) {
                stepTo(target);
                return true;
            }
        }
        if (c == FrameworkKeyCode::Backspace) {
            if (command)
                OFI::ViewerOFI_TrashAll(VIF);
            else
                backToList();
        }
        // The full-width space counts too, since a Japanese input mode can produce it.
        if (key == QStringLiteral(" ") || key == QStringLiteral("　")) OFI::ViewerOFI_QuickLook(VIF);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSingleKeysLogSender, QStringLiteral("キー操作に失敗 : ") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Takes the focus even when no button is hit, so that later keys reach the panel. The VIF test
// here also covers pressButton, whose ▲ and ▼ branch uses VIF unchecked.
bool TavraSingleViewPanel::MouseDown(int32_t x, int32_t y) {
    setFocus(Qt::MouseFocusReason);
    const KiriImgViewButtonPtr hit = m_toolButtons.ButtonAt(x, y);
    if (!hit || !hit->Visible || !VIF) return false;
    return pressButton(hit->Caption());
}

void TavraSingleViewPanel::UpdateCursor() {
    // ButtonAt takes panel coordinates, as in MouseDown, so the global pointer position is mapped
    // first.
    const QPoint at = mapFromGlobal(InputState::Current().PointerPosition());
    const KiriImgViewButtonPtr hit = m_toolButtons.ButtonAt(at.x(), at.y());
    if (hit && hit->Visible) {
        setCursorKind(CursorKind::FingerPointer);
        return;
    }
    KiriImgViewEdit::UpdateCursor();
}

// The caption selects the action, so these strings must match the buttons' captions exactly. A
// known caption answers true even when its action threw.
bool TavraSingleViewPanel::pressButton(const QString& caption) {
    try {
        if (caption == QStringLiteral("コピー")) {
            // With no selection image the clipboard keeps its content.
            if (const PicturePtr part = SelectionImage())
                QGuiApplication::clipboard()->setImage(part->Image());
        } else if (caption == QStringLiteral("編集画面で開く")) {
            OFI::ViewerOFI_Open(VIF);
        } else if (caption == QStringLiteral("一覧に戻る")) {
            backToList();
        } else if (caption == QStringLiteral("▲") || caption == QStringLiteral("▼")) {
            // The viewer is redrawn whatever the selection answered.
            VIF->SelectAtNum(_FirstNum + (caption == QStringLiteral("▲") ? -1 : 1), false, true);
            VIF->Redraw(true);
        } else {
            return false;
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kSingleKeysLogSender, caption + QStringLiteral(" に失敗 : ") + QString::fromUtf8(e.what()));
    }
    return true;
}

QString TavraSingleViewPanel::AskUserValue(const QString& defaultText, const QString& label) {
    return ModMessage::Msg_GetUserInputValue(defaultText, label, QStringLiteral("px"), this);
}

int32_t TavraSingleViewPanel::InputValue(const QString& name, int32_t value) {
    QString label;
    if (name == QStringLiteral("w"))
        label = QStringLiteral("選択領域の幅");
    else if (name == QStringLiteral("h"))
        label = QStringLiteral("選択領域の高さ");
    else
        return 0;
    try {
        bool ok = false;
        const double answer = AskUserValue(QString::number(value), label).trimmed().toDouble(&ok);
        if (!ok || answer != answer || answer >= 2147483648.0 || answer <= -2147483649.0) return 0;
        // Truncates toward zero, so "12.9" gives 12; negative numbers pass through.
        return int32_t(answer);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSingleKeysLogSender, label + QStringLiteral(" を読めません : ") + QString::fromUtf8(e.what()));
        return 0;
    }
}
