#pragma once
// Answers the program's message boxes in place of a person and keeps what they said.

#include "gui/platform/application.h"

#include <vector>

namespace gryndle::testkit {

class MessageBoxes {
public:
    explicit MessageBoxes(int answer = mrOk) : answer_(answer) {
        Application::SetMessageBoxAnswerer([this](const TMessageBoxRequest& request) {
            Shown.push_back(request);
            return answer_;
        });
    }
    ~MessageBoxes() { Application::SetMessageBoxAnswerer(nullptr); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    void Answer(int answer) { answer_ = answer; }

    std::vector<TMessageBoxRequest> Shown;

private:
    int answer_;
};

} // namespace gryndle::testkit
