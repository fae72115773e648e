#pragma once
// The application-wide keyboard shortcuts: a scanner that sees every key
// message before the application handles it. Esc minimises the application,
// Delete deletes the message on display.

#include "gui/platform/application.h"

namespace gryndle {

class KeyScanner {
public:
    KeyScanner() = default;
    virtual ~KeyScanner() = default;

    bool Enabled() const { return enabled_; }
    void Enable() { enabled_ = true; }

    // The application's message hook: hands key-downs and key-ups to HandleKey
    // while enabled; handled messages go no further.
    void FilterMessage(TMsg& msg, bool& handled);

protected:
    virtual void HandleKey(TMsg& msg, bool& handled) = 0;

private:
    bool enabled_ = false;
};

class MainKeyScanner : public KeyScanner {
protected:
    // A first press of Esc or Delete typed in the main window; any modifier but Alt.
    void HandleKey(TMsg& msg, bool& handled) override;
};

} // namespace gryndle
