#pragma once
// Helpers of the file-type and file-action tests: a capture of the error rows that reach the
// system log, and a scripted message-box responder that records what was asked.
#include <QString>
#include <QStringList>

#include <mutex>
#include <utility>
#include <vector>

#include "foundation/ModMessage.h"
#include "support/SyslogLines.h"

// Every system-log line while it lives.
using LogLines = SyslogLines;

// Answers every message box with its action caption and keeps the requests.
class MessageScript {
public:
    MessageScript() {
        m_previous = ModMessage::SetResponder([this](const MessageRequest& request) {
            m_requests.push_back(request);
            return request.action;
        });
    }
    ~MessageScript() { ModMessage::SetResponder(std::move(m_previous)); }
    const std::vector<MessageRequest>& Requests() const { return m_requests; }

private:
    std::vector<MessageRequest> m_requests;
    ModMessage::Responder m_previous;
};
