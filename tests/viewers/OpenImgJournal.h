#pragma once
// The picture windows as the viewers see them (PictureWindowService), installed while the journal
// lives: the files of every opening asked for, oldest first, and the pictures the test says the
// open windows show (for the Window menu).
#include <mutex>
#include <vector>

#include "commands/PictureWindowService.h"
#include "framework/FolderItem.h"
#include "support/QuietServices.h"

class OpenImgJournal {
public:
    OpenImgJournal() : m_service(std::make_shared<Windows>(*this)), m_scope(m_service) {}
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
    // What the open picture windows show.
    PictureWindowService::OpenedPictures opened;

private:
    struct Windows : QuietPictureWindows {
        explicit Windows(OpenImgJournal& j) : j(j) {}
        void OpenPictures(const std::vector<FolderItem>& pictures) override {
            std::lock_guard lock(j.m_mutex);
            j.m_tasks.push_back(pictures);
        }
        OpenedPictures Opened() const override { return j.opened; }
        OpenImgJournal& j;
    };

    mutable std::mutex m_mutex;
    std::vector<std::vector<FolderItem>> m_tasks;
    std::shared_ptr<Windows> m_service;
    PictureWindowService::Scoped m_scope;
};
