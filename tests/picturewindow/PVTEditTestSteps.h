#pragma once
// Editing steps for the edit-chain tests: one that paints its input (optionally waiting at a
// gate first, so that a test can act while the chain stands inside the edit), one marked
// NOTAttachParam that makes a new picture, and one that answers no picture. Each records the group
// that ran it (the task its item's queue held at the time).
#include <QColor>
#include <QImage>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>

#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/TPVTPicEditTaskGroup.h"
#include "tasks/TaskMng.h"

// What a step saw of its group while it ran.
struct SeenGroup {
    std::mutex mutex;
    QString name;
    int32_t steps = 0;
};

class PaintStep : public PicEditTask {
public:
    PaintStep(PVTItemPtr item, QColor colour, std::shared_ptr<SeenGroup> seen = nullptr)
        : m_item(std::move(item)), m_colour(colour), m_seen(std::move(seen)) {
        SetTaskName(QStringLiteral("塗る"));
    }
    // Makes the step wait inside its run until Open() (at most 20 s).
    void AddGate() { m_gate = std::make_shared<std::promise<void>>(); m_gateFuture = m_gate->get_future().share(); }
    void Open() {
        if (m_gate) m_gate->set_value();
    }
    std::atomic<bool> Entered{false};

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override {
        Record(input);
        Entered = true;
        if (m_gateFuture.valid()) m_gateFuture.wait_for(std::chrono::seconds(20));
        if (!input) return nullptr;
        input->Image().setPixelColor(0, 0, m_colour);
        return input;
    }
    // The group's name, and its steps: the take step (and the copy step, when the input is not
    // the item's own picture) have run and left the group, which still holds this step and the
    // put-back step.
    void Record(const PicturePtr& input) {
        if (!m_seen) return;
        const bool copied = input && input != m_item->PictureStack()->Picture();
        for (const TaskPtr& task : m_item->Manager()->GetCrTask()) {
            if (const auto group = std::dynamic_pointer_cast<TPVTPicEditTaskGroup>(task)) {
                std::lock_guard lock(m_seen->mutex);
                m_seen->name = group->GroupTaskName();
                m_seen->steps = group->MemberCount() + 1 + (copied ? 1 : 0);
            }
        }
    }

    PVTItemPtr m_item;
    QColor m_colour;
    std::shared_ptr<SeenGroup> m_seen;
    std::shared_ptr<std::promise<void>> m_gate;
    std::shared_future<void> m_gateFuture;
};

// Makes a new picture of its own: the chain gives it the item's picture itself, uncopied.
class NewPictureStep : public PaintStep, public NOTAttachParam {
public:
    using PaintStep::PaintStep;

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override {
        Record(input);
        if (!input) return nullptr;
        QImage image(input->Width() + 1, input->Height(), QImage::Format_ARGB32);
        image.fill(m_colour);
        return Picture::FromQImage(image);
    }
};

class NoPictureStep : public PicEditTask {
public:
    NoPictureStep() { SetTaskName(QStringLiteral("空")); }

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override {
        (void)input;
        return nullptr;
    }
};
