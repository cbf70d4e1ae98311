// The keystrokes of the remote "sendkeys" command: the text is parsed on the remote-command
// thread into key strokes and syntax errors; on the main thread the strokes become key events
// posted to the viewer's own focused window (never to the system) and each error a message
// box captioned "SendKeys".
//
// Syntax: a character types its key (Shift when the layout needs it); "+", "^", "%" hold Shift,
// Ctrl, Alt for the next key or group; "(" ... ")" a group under the modifiers given before it
// (groups nest); "~" Enter; "{NAME}" a named key in any letter case, "{x}" the key of the
// character x taken in upper case, "{NAME count}" the key count times (at most kMaxKeyCount).
// Characters are those of a US layout plus the Latin-1 letters and signs.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <vector>

class QObject;
class QWidget;

// Counts in braces above this are brought down to it.
inline constexpr int kMaxKeyCount = 100;

// One key pressed and released under its modifiers.
struct KeyStroke {
    int key = 0;  // a Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;  // what the key types; empty for keys that type nothing and under Ctrl
    bool operator==(const KeyStroke&) const = default;
};

struct SendKeysResult {
    std::vector<KeyStroke> keys;
    QStringList errors;  // "Invalid KeyName", "Invalid Key Name", "No Close", in order
};

SendKeysResult ParseSendKeys(const QString& text);

// Main thread: queues a press and a release per stroke for receiver, in order, each delivered as
// a typed key from the event loop. While the main thread holds its work (a poll or a wait that
// lets events run) the keys wait until it ends, as they would for a busy thread: a key that opens
// a dialog or asks for a snapshot never runs inside it.
void PostKeyStrokes(QObject* receiver, const std::vector<KeyStroke>& keys);

// Main thread: one message box captioned "SendKeys" per error, shown without waiting, so that
// the request is answered at once. parent (the main window) takes them with it when it goes.
void ShowSendKeysErrors(QWidget* parent, const QStringList& errors);
