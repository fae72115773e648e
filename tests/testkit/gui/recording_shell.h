#pragma once
// A notification area for tests: records every call with the picture and tip
// passed, and can be told that there is no area or that it refuses an add.

#include "gui/tray/shell_icon.h"

#include <string>
#include <vector>

namespace gryndle::testkit {

class RecordingShell : public ShellNotifyIcon {
public:
    struct Call {
        unsigned Message;
        unsigned Flags;
        const QIcon* Picture;
        std::string Tip;
    };

    // Shared with the test, which keeps reading it after the component took the shell.
    struct Log {
        std::vector<Call> Calls;
        bool Supported = true;
        bool RefuseAdd = false;
        bool Present = false;
    };

    explicit RecordingShell(Log& log) : log_(log) {}

    bool Supported() const override { return log_.Supported; }

    bool Notify(unsigned message, const TNotifyIconData& data) override {
        log_.Calls.push_back({message, data.uFlags, data.hIcon, data.szTip});
        if (message == NIM_ADD) {
            if (log_.RefuseAdd || log_.Present)
                return false;
            log_.Present = true;
            return true;
        }
        if (message == NIM_DELETE) {
            bool was = log_.Present;
            log_.Present = false;
            return was;
        }
        return log_.Present;
    }

    void Click(unsigned mouseMessage) { Callback(mouseMessage); }

private:
    Log& log_;
};

} // namespace gryndle::testkit
