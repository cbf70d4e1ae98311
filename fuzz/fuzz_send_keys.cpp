// The keystrokes of "sendkeys": any text gives at most one stroke per character outside braces
// and at most kMaxKeyCount per braces, at most one error per character, and only strokes a
// keyboard can make: a key, Shift, Ctrl and Alt alone as modifiers, at most one character typed
// and nothing typed under Ctrl. Plain letters, digits and blanks type themselves one by one.
//
// Input: the text, as local 8-bit bytes like a request's arguments.
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "viewer/remote/SendKeys.h"

namespace {

[[noreturn]] void Fail(const char* what, const QString& text) {
    std::fprintf(stderr, "fuzz_send_keys: %s\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

bool IsPlain(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SendKeysResult result = ParseSendKeys(text);

    const auto braces = static_cast<std::size_t>(text.count(u'{'));
    const auto characters = static_cast<std::size_t>(text.size());
    if (result.keys.size() > characters + braces * static_cast<std::size_t>(kMaxKeyCount))
        Fail("more strokes than the text can ask for", text);
    if (static_cast<std::size_t>(result.errors.size()) > characters) Fail("more errors than characters", text);
    for (const QString& error : result.errors) {
        if (error != QStringLiteral("Invalid KeyName") && error != QStringLiteral("Invalid Key Name") &&
            error != QStringLiteral("No Close"))
            Fail("an error of another wording", text);
    }
    if (result.errors.count(QStringLiteral("No Close")) > 1) Fail("a text left unclosed twice", text);

    const Qt::KeyboardModifiers allowed = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    for (const KeyStroke& key : result.keys) {
        if (key.key == 0) Fail("a stroke of no key", text);
        if ((key.modifiers & ~allowed) != Qt::KeyboardModifiers()) Fail("a stroke under another modifier", text);
        if (key.text.size() > 1) Fail("a stroke typing more than one character", text);
        if (key.modifiers.testFlag(Qt::ControlModifier) && !key.text.isEmpty()) Fail("a stroke typing under Ctrl", text);
    }

    if (std::all_of(text.begin(), text.end(), IsPlain)) {
        if (!result.errors.isEmpty() || result.keys.size() != characters) Fail("plain text not typed key by key", text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const KeyStroke& key = result.keys[static_cast<std::size_t>(i)];
            const bool upper = text[i].isUpper();
            if (key.text != QString(text[i]) || key.key != text[i].toUpper().unicode() ||
                key.modifiers != (upper ? Qt::ShiftModifier : Qt::NoModifier))
                Fail("a plain character typed otherwise", text);
        }
    }
    return 0;
}
