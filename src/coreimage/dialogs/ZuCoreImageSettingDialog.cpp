#include "coreimage/dialogs/ZuCoreImageSettingDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <mutex>

#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/dialogs/CIFilterDialogs.h"
#include "coreimage/dialogs/WinCIFilterPreview.h"
#include "foundation/ErrMng.h"
#include "framework/TsanAnnotations.h"

namespace {
const QString kSender = QStringLiteral("ZuCoreImageSettingDialog");
}

ZuCoreImageSettingDialog::ZuCoreImageSettingDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
    setModal(true);
}

// The full-size previews waiting for the pool and the one it renders, shared by the dialog and
// the pool job. The job posts each result to the dialog while it holds the lock, and the dialog
// clears `owner` under the same lock before it goes, so no post reaches a dialog that has gone.
struct ZuCoreImageSettingDialog::SettleQueue {
    std::mutex mutex;
    ZuCoreImageSettingDialog* owner = nullptr;  // guarded by mutex
    ZuCoreImage::ZuCIImagePtr waiting;          // guarded by mutex
    uint64_t waitingPreview = 0;                // guarded by mutex
    bool running = false;                       // guarded by mutex: a job is on the pool

    // Runs on the pool: renders the waiting previews, the latest each time, until none waits.
    static void Work(const std::shared_ptr<SettleQueue>& queue) {
        for (;;) {
            ZuCoreImage::ZuCIImagePtr image;
            uint64_t preview = 0;
            {
                const std::lock_guard<std::mutex> lock(queue->mutex);
                if (!queue->waiting || !queue->owner) {
                    queue->waiting.reset();
                    queue->running = false;
                    return;
                }
                image = std::move(queue->waiting);
                queue->waiting.reset();
                preview = queue->waitingPreview;
            }
            try {
                if (image->Pixels().isNull()) image.reset();
            } catch (const std::exception& e) {
                ErrMng::LogError(kSender, QStringLiteral("SettleInBackground: the full-size preview could not be rendered: ") +
                                              QString::fromUtf8(e.what()));
                image.reset();
            }
            if (!image) continue;
            const std::lock_guard<std::mutex> lock(queue->mutex);
            if (!queue->owner || queue->waiting) continue;  // gone, or already superseded
            ZuCoreImageSettingDialog* const owner = queue->owner;
            QMetaObject::invokeMethod(
                owner, TsanAnnotations::HandOver([owner, image, preview] { owner->ShowFullSizePreview(image, preview); }),
                Qt::QueuedConnection);
        }
    }
};

ZuCoreImageSettingDialog::~ZuCoreImageSettingDialog() {
    if (m_settle) {
        const std::lock_guard<std::mutex> lock(m_settle->mutex);
        m_settle->owner = nullptr;
        m_settle->waiting.reset();
    }
    Event_Close();
}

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
    // The applier starts without a picture so that a failing SetInputPicture can be caught by
    // itself and still leave an applier to return on OK.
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
        // The larger ratio lets the scaled input cover the output on both axes: 4000 × 3000 into
        // 1000 × 600 gives 0.25 and 0.2, so 0.25 is used. The check above also keeps a zero side
        // out of the divisions.
        m_previewScale = float(std::max(sx, sy));
    }
    // In a first run m_isInitted is still false here, so an UpdatePreview set off by the subclass
    // filling its controls returns at once.
    Event_Init(filter);
    m_isInitted = true;
    UpdatePreview();
    // Hiding the dialog ends exec. Its result code is ignored, as m_isOk holds the answer.
    exec();
    return m_isOk ? m_filterApp : nullptr;
}

void ZuCoreImageSettingDialog::UpdatePreview() {
    if (!m_isInitted || !m_previewIn || !m_previewOut) return;
    if (m_previewBox && !m_previewBox->isVisible() && isVisible()) m_previewBox->show();
    const uint64_t preview = ++m_latestPreview;
    try {
        Event_updateFilter(FirstFilter());
        const PicturePtr result = m_filterApp->ExecuteFilter(m_previewScale, m_previewOut, true);
        ++m_previewCount;
        if (!result || result != m_previewOut) return;
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, QStringLiteral("UpdatePreview: the preview could not be rendered: ") + QString::fromUtf8(e.what()));
        return;
    }
    ShowPreview();
    if (m_filterApp->PreviewNeedsFullSize(m_previewScale)) {
        SettleInBackground();
    } else {
        m_settledPreview = preview;
        emit previewSettled();
    }
}

void ZuCoreImageSettingDialog::ShowPreview() {
    if (m_previewCb) {
        try {
            m_previewCb();
        } catch (const std::exception& e) {
            ErrMng::LogError(kSender, QStringLiteral("UpdatePreview: the preview callback failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (m_previewBox) m_previewBox->RedrawPreview();
}

void ZuCoreImageSettingDialog::SettleInBackground() {
    ZuCoreImage::ZuCIImagePtr image;
    try {
        // The chain's settings of this moment: the image renders them whatever the controls do next.
        image = m_filterApp->FullSizePreviewImage(m_previewScale);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, QStringLiteral("SettleInBackground: ") + QString::fromUtf8(e.what()));
    }
    if (!image) return;
    if (!m_settle) {
        m_settle = std::make_shared<SettleQueue>();
        m_settle->owner = this;
    }
    {
        const std::lock_guard<std::mutex> lock(m_settle->mutex);
        m_settle->waiting = std::move(image);
        m_settle->waitingPreview = m_latestPreview;
        if (m_settle->running) return;
        m_settle->running = true;
    }
    QThreadPool* const pool = QThreadPool::globalInstance();
    const std::shared_ptr<SettleQueue> queue = m_settle;
    if (pool) {
        pool->start(TsanAnnotations::HandOver([queue] { SettleQueue::Work(queue); }));
    } else {
        SettleQueue::Work(queue);
    }
}

void ZuCoreImageSettingDialog::ShowFullSizePreview(const ZuCoreImage::ZuCIImagePtr& image, uint64_t preview) {
    // A result overtaken by a newer preview, or arriving after OK or Cancel, draws nothing.
    if (preview != m_latestPreview || !isVisible() || !m_previewOut) return;
    try {
        ZuCIFilterApplier::PlacePreview(image, m_previewOut);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, QStringLiteral("ShowFullSizePreview: ") + QString::fromUtf8(e.what()));
        return;
    }
    ++m_fullSizeCount;
    m_settledPreview = preview;
    ShowPreview();
    emit previewSettled();
}

void ZuCoreImageSettingDialog::RequestPreview() {
    if (m_previewQueued) return;
    m_previewQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before rendering, so a request made during the render queues a new one
            // instead of being lost. With this as the context object, Qt drops the queued call if
            // the dialog is destroyed first.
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
            // A failed update is only logged: the dialog still answers OK and hides.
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
    // Runs once, at the first showing. The base constructor would be too early for the search,
    // since the subclass has not created its buttons by then.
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

// Replaces QDialog's own handling, so Escape goes through the button's click handler and does
// nothing while that button is disabled.
void ZuCoreImageSettingDialog::reject() {
    // Escape: the cancel button's press, or nothing without one.
    if (m_cancelButton) m_cancelButton->click();
}

void ZuCoreImageSettingDialog::Close() { close(); }

// The base handler is not called because it would go through reject and so press the cancel
// button.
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
