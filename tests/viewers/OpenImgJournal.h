#pragma once
// The files of every picture-opening task made while the journal lives, oldest task first.
#include <mutex>
#include <vector>

#include "framework/FolderItem.h"
#include "model/FList.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"

class OpenImgJournal {
public:
    OpenImgJournal() {
        m_previous = PVT_TOpenImgOnDef::SetMadeObserver([this](const FList& files) {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(files.GetFiles());
        });
    }
    ~OpenImgJournal() { PVT_TOpenImgOnDef::SetMadeObserver(std::move(m_previous)); }
    OpenImgJournal(const OpenImgJournal&) = delete;
    OpenImgJournal& operator=(const OpenImgJournal&) = delete;

    std::vector<std::vector<FolderItem>> Tasks() const {
        std::lock_guard lock(m_mutex);
        return m_tasks;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_tasks.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<FolderItem>> m_tasks;
    PVT_TOpenImgOnDef::MadeObserver m_previous;
};
