/*
 * Carries one preview's size, target generation and outcome from the main thread through a worker
 * and back, with Deliver queuing the finished picture as a call that settles the shared outcome.
 */
#include "panels/SidePreviewTask.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "framework/TsanAnnotations.h"
#include "panels/SideFilePreview.h"

SidePreviewTask::SidePreviewTask(SideFilePreview* pane)
    : m_pane(pane),
      m_hadPane(pane != nullptr),
      m_width(pane ? pane->width() : 0),
      m_height(pane ? pane->height() : 0),
      m_generation(pane ? pane->TargetGeneration() : 0),
      m_outcome(std::make_shared<std::atomic<Delivery>>(Delivery::Waiting)) {}

// Sharing m_outcome rather than making a new one lets the earlier step's Outcome report what
// became of the picture this later step draws.
SidePreviewTask::SidePreviewTask(const SidePreviewTask& earlierStep, NextStep)
    : m_pane(earlierStep.m_pane),
      m_hadPane(earlierStep.m_hadPane),
      m_width(earlierStep.m_width),
      m_height(earlierStep.m_height),
      m_generation(earlierStep.m_generation),
      m_outcome(earlierStep.m_outcome) {}

bool SidePreviewTask::TargetStillWanted() const { return m_pane && m_pane->TargetGeneration() == m_generation; }

void SidePreviewTask::Deliver(QImage image) {
    // Copies only: this task may be gone by the time the main thread runs the call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        TsanAnnotations::HandOver(
            [pane = m_pane, generation = m_generation, outcome = m_outcome, image = std::move(image)]() {
                // Taken needs both a living pane and its acceptance for this generation; a refusal
                // counts as Dropped, so Outcome leaves Waiting either way.
                const bool taken = pane && pane->TakePicture(generation, image);
                outcome->store(taken ? Delivery::Taken : Delivery::Dropped);
            }),
        Qt::QueuedConnection);
}
