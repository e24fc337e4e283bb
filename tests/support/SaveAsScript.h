#pragma once
// Answers the save dialog (framework's SaveAsDialog) for a test's scope: each request is kept, and
// the answers given are used in turn (a null item is Cancel); once they are used up, Cancel. The
// previous answerer comes back at the end of the scope. With `real` the scope shows the real
// dialog instead (a test that drives its widgets), and keeps no requests.
#include <deque>
#include <mutex>
#include <vector>

#include "framework/SaveAsDialog.h"

class SaveAsScript {
public:
    explicit SaveAsScript(std::vector<FolderItem> answers = {}, bool real = false)
        : m_answers(answers.begin(), answers.end()) {
        if (real) {
            m_previous = SaveAsDialog::SetResponder(nullptr);
            return;
        }
        m_previous = SaveAsDialog::SetResponder([this](const SaveAsDialog::Request& request) {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            if (m_answers.empty()) return FolderItem();
            FolderItem answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~SaveAsScript() { SaveAsDialog::SetResponder(std::move(m_previous)); }
    SaveAsScript(const SaveAsScript&) = delete;
    SaveAsScript& operator=(const SaveAsScript&) = delete;

    std::vector<SaveAsDialog::Request> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    mutable std::mutex m_mutex;
    std::deque<FolderItem> m_answers;
    std::vector<SaveAsDialog::Request> m_requests;
    SaveAsDialog::Responder m_previous;
};
