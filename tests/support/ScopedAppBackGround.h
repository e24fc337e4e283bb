#pragma once
// A task manager of one worker installed as the program's shared background manager while the
// object lives. At the end the previous manager comes back and the test waits until this one has
// gone idle, so that its thread ends inside the test (no thread outlives it under TSan).
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

class ScopedAppBackGround {
public:
    ScopedAppBackGround() : m_manager(TaskMng::Create(1, 5)), m_previous(SetAppBackGround(m_manager)) {}
    ~ScopedAppBackGround() {
        SetAppBackGround(std::move(m_previous));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_manager->IsActive(); }, 20000));
    }
    ScopedAppBackGround(const ScopedAppBackGround&) = delete;
    ScopedAppBackGround& operator=(const ScopedAppBackGround&) = delete;

    const std::shared_ptr<TaskMng>& Manager() const { return m_manager; }

private:
    std::shared_ptr<TaskMng> m_manager;
    std::shared_ptr<TaskMng> m_previous;
};
