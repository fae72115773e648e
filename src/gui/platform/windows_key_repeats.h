#pragma once
// Windows says in bit 30 of every key-down message whether the key was already
// down. Qt's key events drop that bit where its own bookkeeping of held keys is
// reset (a modifier changed, the window got the keyboard while the key was
// held), so it is read from the messages themselves.

#include <QAbstractNativeEventFilter>

#include <deque>
#include <map>

namespace gryndle {

class WindowsKeyRepeats : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Bit 30 of the oldest key-down of this virtual key not yet taken; false when none is waiting.
    bool TakeWasDown(unsigned virtualKey);

private:
    // Per virtual key, in the order the messages came: Qt may turn several
    // messages into key events before the first of them is delivered.
    std::map<unsigned, std::deque<bool>> pending_;
};

} // namespace gryndle
