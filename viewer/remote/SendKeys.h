// The keystrokes of the remote "sendkeys" command: the text is parsed on the remote-command
// thread into key strokes and syntax errors; on the main thread the strokes become key events
// delivered within the viewer where typed keys would go (never to the system) and each error a
// message box captioned "SendKeys".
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

// Main thread: queues a press and a release per stroke, in order, each delivered as a typed key
// from the event loop to where a typed key would go when it is handled: an open popup menu, else
// the focused widget of the active window (a modal dialog opened by an earlier key included),
// else that window, else mainWindow. While the main thread holds its work (a poll or a wait that
// lets events run) the keys wait until it ends, as they would for a busy thread: a key that opens
// a dialog or asks for a snapshot never runs inside it.
void PostKeyStrokes(QWidget* mainWindow, const std::vector<KeyStroke>& keys);

// Main thread: one message box captioned "SendKeys" per error, shown without waiting, so that
// the request is answered at once, once the keys posted before have been delivered. parent (the
// main window) takes them with it when it goes.
void ShowSendKeysErrors(QWidget* parent, const QStringList& errors);
