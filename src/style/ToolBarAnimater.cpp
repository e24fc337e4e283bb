/*
 * Interpolates the Left of the store's items between two recorded layouts on timer ticks. SetStart
 * and SetFinish must both come before Run, which turns off the store's automatic layout so that
 * each tick's repaint shows the in-between positions. The last tick, or an earlier Close, turns it
 * back on and drops the records, so an instance serves for one run.
 */
#include "style/ToolBarAnimater.h"

#include <algorithm>

#include "framework/Clock.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarItemView.h"
#include "style/ToolBarView.h"

ToolBarAnimater::ToolBarAnimater(ToolBarDB* db) : m_db(db) {
    m_timer.setInterval(kPeriodMs);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &ToolBarAnimater::Event_Action);
}

ToolBarAnimater::~ToolBarAnimater() = default;

ToolBarAnimater::Positions ToolBarAnimater::record() const {
    Positions positions;
    if (!m_db) return positions;
    for (const ToolBarItemPtr& item : m_db->Items()) positions[item] = item->Left;
    return positions;
}

void ToolBarAnimater::SetStart() { m_startP = std::make_unique<Positions>(record()); }

void ToolBarAnimater::SetFinish() { m_finishP = std::make_unique<Positions>(record()); }

void ToolBarAnimater::Run(ToolBarView* view) {
    if (!view || !m_startP || !m_finishP || !m_db) return;
    m_view = view;
    m_db->ShouldOrderAuto = false;
    m_startMS = Microseconds();
    m_finishMS = m_startMS + kDurationUs;
    m_timer.start();
}

void ToolBarAnimater::Event_Action() {
    if (!m_view || !m_startP || !m_finishP || !m_db) return;
    // Held in single precision, as the time share always was; no lower bound.
    float p = float((Microseconds() - m_startMS) / (m_finishMS - m_startMS));
    p = std::min(1.0f, p);
    m_lastProgress = p;
    for (const ToolBarItemPtr& item : m_db->Items()) {
        const auto start = m_startP->find(item);
        const auto finish = m_finishP->find(item);
        if (start == m_startP->end() || finish == m_finishP->end()) continue;
        // Going from 10 to 45, after 50 ms p is 0.25, and 7.5 + 11.25 = 18.75 is stored as 18.
        item->Left = int32_t(double(start->second) * (1.0 - double(p)) + double(finish->second) * double(p));
    }
    m_db->Update(m_view);
    // The exact comparison works because p was capped at 1.0f; the final positions are painted
    // before the layout is handed back.
    if (p == 1.0f) Close();
}

void ToolBarAnimater::Close() {
    m_timer.stop();
    if (m_db) m_db->ShouldOrderAuto = true;
    m_view.clear();
    // With the store pointer gone, a later Run or tick returns at once.
    m_db = nullptr;
    m_startP.reset();
    m_finishP.reset();
}
