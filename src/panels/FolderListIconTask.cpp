/*
 * Renders one row's preview on a worker and queues the image to the main thread, where the list
 * takes or refuses it. The returned Variant stays empty, since image and outcome travel through
 * the queued call and the shared atomic.
 */
#include "panels/FolderListIconTask.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>

#include "framework/TsanAnnotations.h"
#include "panels/TavraFolderListbox.h"

FolderListIconTask::FolderListIconTask(TavraFolderListbox* list, int32_t row, const TavraFilePtr& item,
                                       double itemTime, int32_t size, const QColor& fill, uint64_t generation)
    : m_list(list),
      m_row(row),
      m_item(item),
      m_itemTime(itemTime),
      m_size(size),
      m_fill(fill),
      m_generation(generation),
      m_outcome(std::make_shared<std::atomic<Result>>(Result::Waiting)) {
    SetTaskName(QStringLiteral("フォルダリストのアイコン"));
    // A scroll posts dozens of these; they are not worth the progress window.
    SetVisible(false);
}

Variant FolderListIconTask::RunTask(const Variant& input) {
    (void)input;
    QImage image;
    if (!IsCanceled() && m_item && m_size > 0) {
        const PicturePtr preview = m_item->Preview(m_size, m_size, true);
        if (preview && !preview->IsNull()) {
            image = QImage(m_size, m_size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels; the fill also shows through where the preview is
            // transparent.
            image.fill(m_fill);
            QPainter painter(&image);
            painter.drawImage(QRect(0, 0, m_size, m_size), preview->ToQImageWithAlpha());
        }
    }
    // Cancelling is checked again because decoding takes time. A failed decode passes on with a
    // null image, so its outcome still leaves Waiting.
    if (IsCanceled()) {
        m_outcome->store(Result::Dropped);
        return Variant();
    }
    // Copies only: this task may be gone by the time the main thread runs the call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        TsanAnnotations::HandOver([list = m_list, row = m_row, item = m_item, time = m_itemTime,
                                   generation = m_generation, outcome = m_outcome, image = std::move(image)]() {
            // Runs on the thread that owns the widgets, so the list cannot be deleted between the
            // check and the call.
            const bool taken = list && list->TakeRowIcon(row, item, time, generation, image);
            outcome->store(taken ? Result::Taken : Result::Dropped);
        }),
        Qt::QueuedConnection);
    return Variant();
}
