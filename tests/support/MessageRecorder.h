#pragma once
// Answers the message boxes asked while it lives, instead of a user, and keeps every request.
// The answer is the caption set in `answer`, else the chooser's, else the box's action caption.
#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "foundation/ModMessage.h"

class MessageRecorder {
public:
    using Chooser = std::function<QString(const MessageRequest&)>;

    explicit MessageRecorder(Chooser choose = {}) : m_choose(std::move(choose)) {
        m_previous = ModMessage::SetResponder([this](const MessageRequest& request) {
            asked.push_back(request);
            if (!answer.isEmpty()) return answer;
            return m_choose ? m_choose(request) : request.action;
        });
    }
    ~MessageRecorder() { ModMessage::SetResponder(std::move(m_previous)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<MessageRequest>& Requests() const { return asked; }
    // The boxes whose message or explanation holds the text.
    int CountHolding(const QString& text) const {
        int n = 0;
        for (const MessageRequest& r : asked) n += r.message.contains(text) || r.explanation.contains(text);
        return n;
    }

    QString answer;
    std::vector<MessageRequest> asked;

private:
    Chooser m_choose;
    ModMessage::Responder m_previous;
};
