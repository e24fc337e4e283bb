#include "coreimage/dialogs/ZuCoreImageSettingDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>

#include <algorithm>
#include <exception>

#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/dialogs/CIFilterDialogs.h"
#include "coreimage/dialogs/WinCIFilterPreview.h"
#include "foundation/ErrMng.h"

namespace {
const QString kSender = QStringLiteral("ZuCoreImageSettingDialog");
}

ZuCoreImageSettingDialog::ZuCoreImageSettingDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
    setModal(true);
}

ZuCoreImageSettingDialog::~ZuCoreImageSettingDialog() { Event_Close(); }

std::unique_ptr<ZuCoreImageSettingDialog> ZuCoreImageSettingDialog::NewDialogForFilter(const ZuCIFilterPtr& filter) {
    return CIFilterDialogs::NewDialogFor(filter);
}

WinCIFilterPreview* ZuCoreImageSettingDialog::PreviewBox() const { return m_previewBox.data(); }

QPushButton* ZuCoreImageSettingDialog::CancelButton() const { return m_cancelButton.data(); }

ZuCIFilterPtr ZuCoreImageSettingDialog::FirstFilter() const {
    if (!m_filterApp || m_filterApp->Filters().empty()) return nullptr;
    return m_filterApp->Filters().front();
}

std::shared_ptr<ZuCIFilterApplier> ZuCoreImageSettingDialog::ShowModalWithFilter(const ZuCIFilterPtr& filter,
                                                                                  const PicturePtr& previewIn,
                                                                                  const PicturePtr& previewOut,
                                                                                  PreviewCallback callback,
                                                                                  bool openPreview) {
    m_filterApp = std::make_shared<ZuCIFilterApplier>(PicturePtr(), filter);
    if (previewIn && !previewIn->IsNull()) {
        try {
            m_filterApp->SetInputPicture(previewIn);
        } catch (const std::exception& e) {
            // The previews will fail and say so; the dialog still runs and answers.
            ErrMng::LogError(kSender, QStringLiteral("ShowModalWithFilter: ") + QString::fromUtf8(e.what()));
        }
    }
    m_previewIn = previewIn;
    m_previewOut = previewOut;
    m_previewCb = std::move(callback);
    if (!m_previewOut && openPreview) m_previewOut = OpenPreviewOutput(m_previewIn);
    if (m_previewOut && m_previewIn && m_previewIn->Width() > 0 && m_previewIn->Height() > 0) {
        const double sx = double(m_previewOut->Width()) / m_previewIn->Width();
        const double sy = double(m_previewOut->Height()) / m_previewIn->Height();
        m_previewScale = float(std::max(sx, sy));
    }
    Event_Init(filter);
    m_isInitted = true;
    UpdatePreview();
    exec();
    return m_isOk ? m_filterApp : nullptr;
}

void ZuCoreImageSettingDialog::UpdatePreview() {
    if (!m_isInitted || !m_previewIn || !m_previewOut) return;
    if (m_previewBox && !m_previewBox->isVisible() && isVisible()) m_previewBox->show();
    try {
        Event_updateFilter(FirstFilter());
        const PicturePtr result = m_filterApp->ExecuteFilter(m_previewScale, m_previewOut, true);
        ++m_previewCount;
        if (!result || result != m_previewOut) return;
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, QStringLiteral("UpdatePreview: the preview could not be rendered: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (m_previewCb) {
        try {
            m_previewCb();
        } catch (const std::exception& e) {
            ErrMng::LogError(kSender, QStringLiteral("UpdatePreview: the preview callback failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (m_previewBox) m_previewBox->RedrawPreview();
}

void ZuCoreImageSettingDialog::RequestPreview() {
    if (m_previewQueued) return;
    m_previewQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_previewQueued = false;
            // A request left over from a drag that ended with OK or Cancel draws nothing more.
            if (isVisible()) UpdatePreview();
        },
        Qt::QueuedConnection);
}

void ZuCoreImageSettingDialog::AnswerOk() {
    if (const ZuCIFilterPtr filter = FirstFilter()) {
        try {
            Event_updateFilter(filter);
        } catch (const std::exception& e) {
            ErrMng::LogError(kSender, QStringLiteral("AnswerOk: ") + QString::fromUtf8(e.what()));
        }
    }
    SetAnswer(true);
    hide();
}

PicturePtr ZuCoreImageSettingDialog::OpenPreviewOutput(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) return nullptr;
    // A window of the dialog's own, so that the modal run does not block it (its close box works),
    // placed beside the dialog so that neither hides the other.
    m_previewBox = new WinCIFilterPreview(this);
    connect(m_previewBox.data(), &WinCIFilterPreview::ClosedByUser, this, &ZuCoreImageSettingDialog::PreviewClosed);
    KiriImgViewEdit* view = m_previewBox->SetPictureBeside(picture, this);
    return view ? view->GetPreviewOut() : nullptr;
}

void ZuCoreImageSettingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void ZuCoreImageSettingDialog::Event_Open() {
    // Children in creation order, as the window's control list runs.
    for (QObject* child : children()) {
        auto* button = qobject_cast<QPushButton*>(child);
        if (button && button->text() == QStringLiteral("キャンセル")) {
            m_cancelButton = button;
            return;
        }
    }
}

void ZuCoreImageSettingDialog::reject() {
    // Escape: the cancel button's press, or nothing without one.
    if (m_cancelButton) m_cancelButton->click();
}

void ZuCoreImageSettingDialog::Close() { close(); }

void ZuCoreImageSettingDialog::closeEvent(QCloseEvent* event) {
    Event_Close();
    hide();
    event->accept();
}

void ZuCoreImageSettingDialog::PreviewClosed() {
    // Closing the preview window ends the preview: Preview goes off (no more renders), and
    // switching it on again brings the window back.
    if (auto* check = findChild<QCheckBox*>(QStringLiteral("CBPreview"), Qt::FindDirectChildrenOnly)) {
        const QSignalBlocker quiet(check);
        check->setChecked(false);
    }
}

void ZuCoreImageSettingDialog::Event_Close() {
    if (m_previewBox) {
        disconnect(m_previewBox.data(), nullptr, this, nullptr);
        m_previewBox->close();
        delete m_previewBox.data();
        m_previewBox = nullptr;
    }
}
