#include "viewer/remote/SendKeys.h"

#include "platform/qt/main_thread_hold.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

namespace {

const QString kInvalidCharacter = QStringLiteral("Invalid KeyName");
const QString kInvalidName = QStringLiteral("Invalid Key Name");
const QString kNoClose = QStringLiteral("No Close");

struct NamedKey {
    std::string_view name;
    int key;
};

constexpr std::array kNamedKeys{
    NamedKey{"BACKSPACE", Qt::Key_Backspace}, NamedKey{"BKSP", Qt::Key_Backspace},
    NamedKey{"BS", Qt::Key_Backspace},        NamedKey{"BREAK", Qt::Key_Cancel},
    NamedKey{"CAPSLOCK", Qt::Key_CapsLock},   NamedKey{"CLEAR", Qt::Key_Clear},
    NamedKey{"DEL", Qt::Key_Delete},          NamedKey{"DELETE", Qt::Key_Delete},
    NamedKey{"DOWN", Qt::Key_Down},           NamedKey{"END", Qt::Key_End},
    NamedKey{"ENTER", Qt::Key_Return},        NamedKey{"ESC", Qt::Key_Escape},
    NamedKey{"ESCAPE", Qt::Key_Escape},       NamedKey{"HELP", Qt::Key_Help},
    NamedKey{"HOME", Qt::Key_Home},           NamedKey{"INS", Qt::Key_Insert},
    NamedKey{"LEFT", Qt::Key_Left},           NamedKey{"NUMLOCK", Qt::Key_NumLock},
    NamedKey{"PGDN", Qt::Key_PageDown},       NamedKey{"PGUP", Qt::Key_PageUp},
    NamedKey{"PRTSC", Qt::Key_Print},         NamedKey{"RIGHT", Qt::Key_Right},
    NamedKey{"SCROLLLOCK", Qt::Key_ScrollLock}, NamedKey{"TAB", Qt::Key_Tab},
    NamedKey{"UP", Qt::Key_Up},
};

// What the keys that type a control character type.
QString KeyText(int key) {
    switch (key) {
        case Qt::Key_Backspace: return QStringLiteral("\b");
        case Qt::Key_Tab: return QStringLiteral("\t");
        case Qt::Key_Return: return QStringLiteral("\r");
        case Qt::Key_Escape: return QStringLiteral("\x1b");
        case Qt::Key_Delete: return QStringLiteral("\x7f");
        default: return {};
    }
}

KeyStroke Stroke(int key, Qt::KeyboardModifiers modifiers, QString text) {
    if (modifiers.testFlag(Qt::ControlModifier)) text.clear();
    return KeyStroke{key, modifiers, std::move(text)};
}

// The key that types c on a US layout (Latin-1 letters on keys of their own), with Shift when
// the character needs it; nothing for a character that no key types.
std::optional<KeyStroke> CharacterKey(QChar c) {
    const char16_t u = c.unicode();
    switch (u) {
        case u'\t': return Stroke(Qt::Key_Tab, {}, QStringLiteral("\t"));
        case u'\r':
        case u'\n': return Stroke(Qt::Key_Return, {}, QStringLiteral("\r"));
        case u'\b': return Stroke(Qt::Key_Backspace, {}, QStringLiteral("\b"));
        case 0x1b: return Stroke(Qt::Key_Escape, {}, QStringLiteral("\x1b"));
        default: break;
    }
    constexpr std::u16string_view kShifted = u"~!@#$%^&*()_+{}|:\"<>?";
    if (u >= 0x20 && u <= 0x7e) {
        const bool upper = u >= u'A' && u <= u'Z';
        const bool lower = u >= u'a' && u <= u'z';
        const bool shift = upper || kShifted.find(u) != std::u16string_view::npos;
        const int key = lower ? u - (u'a' - u'A') : u;
        return Stroke(key, shift ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
    if (u >= 0xa0 && u <= 0xff) {
        // Key codes of the Latin-1 letters are their upper-case codes; ÿ has no Latin-1 capital.
        const QChar upper = c.toUpper();
        const int key = upper.unicode() <= 0xff ? upper.unicode() : u;
        return Stroke(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
    return std::nullopt;
}

std::optional<int> NamedKeyCode(const QString& name) {
    const QString upper = name.toUpper();
    for (const auto& entry : kNamedKeys) {
        if (upper == QLatin1String(entry.name.data(), static_cast<qsizetype>(entry.name.size()))) return entry.key;
    }
    if (upper.size() >= 2 && upper.front() == u'F') {
        bool ok = false;
        const int number = upper.mid(1).toInt(&ok);
        // Digits only: "F+1" and "F 1" are no names.
        const bool digits = std::all_of(upper.begin() + 1, upper.end(), [](QChar d) { return d.isDigit(); });
        if (ok && digits && number >= 1 && number <= 16) return Qt::Key_F1 + (number - 1);
    }
    return std::nullopt;
}

// A count: decimal digits only, brought down to kMaxKeyCount.
std::optional<int> KeyCount(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    int count = 0;
    for (const QChar d : text) {
        if (d < u'0' || d > u'9') return std::nullopt;
        count = std::min(kMaxKeyCount, count * 10 + (d.unicode() - u'0'));
    }
    return count;
}

class Parser {
public:
    explicit Parser(const QString& text) : text_(text) {}

    SendKeysResult run() {
        qsizetype i = 0;
        while (i < text_.size()) {
            const QChar c = text_[i];
            if (c == u'+') {
                pending_ |= Qt::ShiftModifier;
            } else if (c == u'^') {
                pending_ |= Qt::ControlModifier;
            } else if (c == u'%') {
                pending_ |= Qt::AltModifier;
            } else if (c == u'(') {
                groups_.push_back(held() | pending_);
                pending_ = {};
            } else if (c == u')') {
                // A ")" without its "(" closes nothing.
                if (!groups_.empty()) groups_.pop_back();
                pending_ = {};
            } else if (c == u'~') {
                press(Stroke(Qt::Key_Return, {}, KeyText(Qt::Key_Return)), 1);
            } else if (c == u'{') {
                const qsizetype close = closingBrace(i + 1);
                if (close < 0) {
                    result_.errors << kNoClose;
                    break;  // the rest of the keystrokes is dropped
                }
                braces(text_.mid(i + 1, close - i - 1));
                i = close;
            } else if (const auto key = CharacterKey(c)) {
                press(*key, 1);
            } else {
                error(kInvalidCharacter);
            }
            ++i;
        }
        return std::move(result_);
    }

private:
    Qt::KeyboardModifiers held() const { return groups_.empty() ? Qt::KeyboardModifiers() : groups_.back(); }

    void press(KeyStroke key, int count) {
        key = Stroke(key.key, key.modifiers | held() | pending_, key.text);
        pending_ = {};
        for (int n = 0; n < count; ++n) result_.keys.push_back(key);
    }

    void error(const QString& message) {
        result_.errors << message;
        pending_ = {};  // the modifiers were meant for the key that was refused
    }

    // The "}" that closes the braces opened before start; "{}}" and "{} count}" name the brace.
    qsizetype closingBrace(qsizetype start) const {
        if (start < text_.size() && text_[start] == u'}') {
            if (start + 1 < text_.size() && text_[start + 1] == u'}') return start + 1;
            if (start + 1 < text_.size() && text_[start + 1] == u' ') return text_.indexOf(u'}', start + 1);
            return start;
        }
        return text_.indexOf(u'}', start);
    }

    void braces(const QString& content) {
        QString name = content;
        int count = 1;
        const qsizetype blank = content.size() > 1 ? content.lastIndexOf(u' ') : -1;
        if (blank > 0) {
            const auto parsed = KeyCount(content.mid(blank + 1));
            if (!parsed) return error(kInvalidName);
            name = content.left(blank);
            count = *parsed;
        }
        if (name.size() == 1) {
            const auto key = CharacterKey(name[0].toUpper());
            if (!key) return error(kInvalidName);
            return press(*key, count);
        }
        const auto code = NamedKeyCode(name);
        if (!code) return error(kInvalidName);
        press(Stroke(*code, {}, KeyText(*code)), count);
    }

    const QString& text_;
    SendKeysResult result_;
    std::vector<Qt::KeyboardModifiers> groups_;  // modifiers held by each open group, outermost first
    Qt::KeyboardModifiers pending_;              // modifiers for the next key or group
};

}  // namespace

SendKeysResult ParseSendKeys(const QString& text) { return Parser(text).run(); }

namespace {

// Whether widget is window or lies in it, in a window of its own or not.
bool Within(const QWidget* widget, const QWidget* window) {
    for (; widget != nullptr; widget = widget->parentWidget())
        if (widget == window) return true;
    return false;
}

// Where a key typed now would go: an open popup menu; else the focused widget of the active
// window, a modal dialog counting as active from its opening, since the toolkit gives no other
// window a key while it is open and its activation may still be on its way; else that window;
// else the main window. A window shown but not yet activated has no focused widget yet: its
// activation would focus its first widget that takes the Tab key.
QWidget* KeyTarget(QWidget* mainWindow) {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    QWidget* window = QApplication::activeWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && !Within(window, modal)) window = modal;
    if (window == nullptr) window = mainWindow;
    if (QWidget* focus = window->focusWidget()) return focus;
    for (QWidget* next = window->nextInFocusChain(); next != nullptr && next != window;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isEnabled() && next->isVisibleTo(window) &&
            Within(next, window)) {
            next->setFocus(Qt::ActiveWindowFocusReason);
            return next;
        }
    }
    return window;
}

}  // namespace

void PostKeyStrokes(QWidget* mainWindow, const std::vector<KeyStroke>& keys) {
    if (mainWindow == nullptr || keys.empty()) return;
    struct Pending {
        QEvent::Type type;
        KeyStroke key;
    };
    auto pending = std::make_shared<std::deque<Pending>>();
    for (const auto& key : keys) {
        pending->push_back({QEvent::KeyPress, key});
        pending->push_back({QEvent::KeyRelease, key});
    }
    // One queued delivery per event, each of which sends the next key in order: a key kept by a
    // hold and queued again later cannot overtake the ones behind it. Each key goes where a typed
    // key would go when it is handled: after a key that opens a dialog, the following ones go to
    // that dialog from its event loop. A release goes where its press went.
    auto pressedOn = std::make_shared<QPointer<QWidget>>();
    const auto deliverNext = [mainWindow, pending, pressedOn] {
        if (pending->empty()) return;
        const Pending next = pending->front();
        pending->pop_front();
        QWidget* target =
            next.type == QEvent::KeyRelease && !pressedOn->isNull() ? pressedOn->data() : KeyTarget(mainWindow);
        if (next.type == QEvent::KeyPress) *pressedOn = target;
        QKeyEvent event(next.type, next.key.key, next.key.modifiers, next.key.text);
        QCoreApplication::sendEvent(target, &event);
    };
    for (std::size_t n = pending->size(); n > 0; --n)
        QMetaObject::invokeMethod(
            mainWindow,
            [mainWindow, deliverNext] { platform::MainThreadHold::runWhenReleased(mainWindow, deliverNext); },
            Qt::QueuedConnection);
}

void ShowSendKeysErrors(QWidget* parent, const QStringList& errors) {
    if (errors.isEmpty()) return;
    // Behind the keys posted before them: a box that showed first would take the keys meant for
    // the program, as the active window.
    const auto show = [parent, errors] {
        for (const auto& text : errors) {
            auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("SendKeys"), text, QMessageBox::Ok, parent);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setModal(false);
            box->show();
        }
    };
    QObject* context = parent != nullptr ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    QMetaObject::invokeMethod(
        context, [context, show] { platform::MainThreadHold::runWhenReleased(context, show); }, Qt::QueuedConnection);
}
