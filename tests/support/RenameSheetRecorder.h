#pragma once
// The viewers' rename sheet replaced, while it lives, by a function of the test (an empty one
// opens nothing); the previous sheet comes back after. Main thread.
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "viewers/RenameSheet.h"

class RenameSheetRecorder {
public:
    using Open = std::function<void(QWidget* parent, const TavraFilePtr& file, const QString& header)>;
    explicit RenameSheetRecorder(Open open = {}) : m_sheet(std::make_shared<Sheet>()), m_scope(m_sheet) {
        m_sheet->open = std::move(open);
    }
    void Set(Open open) { m_sheet->open = std::move(open); }

private:
    struct Sheet : RenameSheet {
        Open open;
        void EditName(QWidget* parent, const TavraFilePtr& file, const QString& header) override {
            if (open) open(parent, file, header);
        }
    };
    std::shared_ptr<Sheet> m_sheet;
    RenameSheet::Scoped m_scope;
};
