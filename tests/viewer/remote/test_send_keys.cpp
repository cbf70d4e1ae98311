// The keystroke syntax of "sendkeys" parsed into key strokes and syntax errors.
#include "viewer/remote/SendKeys.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace {

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;

KeyStroke K(int key, Qt::KeyboardModifiers modifiers, const QString& text) { return {key, modifiers, text}; }

std::vector<KeyStroke> Times(int count, const KeyStroke& key) { return std::vector<KeyStroke>(count, key); }

struct KeysCase {
    QString text;
    std::vector<KeyStroke> keys;
    QStringList errors;
};

void Check(const std::vector<KeysCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("keys \"" + c.text.toStdString() + "\"");
        const SendKeysResult result = ParseSendKeys(c.text);
        ASSERT_EQ(result.keys.size(), c.keys.size());
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(result.keys[i].key, c.keys[i].key) << "stroke " << i;
            EXPECT_EQ(result.keys[i].modifiers, c.keys[i].modifiers) << "stroke " << i;
            EXPECT_EQ(result.keys[i].text, c.keys[i].text) << "stroke " << i;
        }
        EXPECT_EQ(result.errors, c.errors);
    }
}

TEST(SendKeys, Characters) {
    Check({
        {"", {}, {}},
        {"abc", {K(Qt::Key_A, None, "a"), K(Qt::Key_B, None, "b"), K(Qt::Key_C, None, "c")}, {}},
        {"A", {K(Qt::Key_A, Shift, "A")}, {}},
        {"1!", {K(Qt::Key_1, None, "1"), K(Qt::Key_Exclam, Shift, "!")}, {}},
        {"a b", {K(Qt::Key_A, None, "a"), K(Qt::Key_Space, None, " "), K(Qt::Key_B, None, "b")}, {}},
        {"?/", {K(Qt::Key_Question, Shift, "?"), K(Qt::Key_Slash, None, "/")}, {}},
        {"a\tb", {K(Qt::Key_A, None, "a"), K(Qt::Key_Tab, None, "\t"), K(Qt::Key_B, None, "b")}, {}},
        {QString::fromUtf8("é"), {K(Qt::Key_Eacute, None, QString::fromUtf8("é"))}, {}},
        {QString::fromUtf8("É"), {K(Qt::Key_Eacute, Shift, QString::fromUtf8("É"))}, {}},
        {"~", {K(Qt::Key_Return, None, "\r")}, {}},
        // A character that no key types is skipped with its message; the rest goes on.
        {QString::fromUtf8("a€b"), {K(Qt::Key_A, None, "a"), K(Qt::Key_B, None, "b")}, {"Invalid KeyName"}},
        {QStringLiteral("\x01"), {}, {"Invalid KeyName"}},
    });
}

TEST(SendKeys, ModifiersAndGroups) {
    Check({
        {"+a", {K(Qt::Key_A, Shift, "a")}, {}},
        {"^s", {K(Qt::Key_S, Ctrl, "")}, {}},
        {"%f", {K(Qt::Key_F, Alt, "f")}, {}},
        {"+^a", {K(Qt::Key_A, Shift | Ctrl, "")}, {}},
        // A modifier holds for the next key only.
        {"+ab", {K(Qt::Key_A, Shift, "a"), K(Qt::Key_B, None, "b")}, {}},
        {"+~", {K(Qt::Key_Return, Shift, "\r")}, {}},
        {"+", {}, {}},
        {"+(ab)c", {K(Qt::Key_A, Shift, "a"), K(Qt::Key_B, Shift, "b"), K(Qt::Key_C, None, "c")}, {}},
        // Groups nest: the inner modifiers add to the outer ones until the inner ")".
        {"^(a+(b)c)d",
         {K(Qt::Key_A, Ctrl, ""), K(Qt::Key_B, Ctrl | Shift, ""), K(Qt::Key_C, Ctrl, ""), K(Qt::Key_D, None, "d")},
         {}},
        {"%(a(b)c)", {K(Qt::Key_A, Alt, "a"), K(Qt::Key_B, Alt, "b"), K(Qt::Key_C, Alt, "c")}, {}},
        // A group never closed holds to the end; a ")" without "(" closes nothing.
        {"+(ab", {K(Qt::Key_A, Shift, "a"), K(Qt::Key_B, Shift, "b")}, {}},
        {"a)b", {K(Qt::Key_A, None, "a"), K(Qt::Key_B, None, "b")}, {}},
        {"+(a))b", {K(Qt::Key_A, Shift, "a"), K(Qt::Key_B, None, "b")}, {}},
        // The modifiers of a refused key do not fall on the next one.
        {QString::fromUtf8("+€a"), {K(Qt::Key_A, None, "a")}, {"Invalid KeyName"}},
        {"+{BOGUS}a", {K(Qt::Key_A, None, "a")}, {"Invalid Key Name"}},
        {"+{TAB}", {K(Qt::Key_Tab, Shift, "\t")}, {}},
    });
}

TEST(SendKeys, NamedKeysInAnyLetterCase) {
    Check({
        {"{ENTER}{enter}{Enter}", Times(3, K(Qt::Key_Return, None, "\r")), {}},
        {"{F7}", {K(Qt::Key_F7, None, "")}, {}},
        {"{f1}{F16}", {K(Qt::Key_F1, None, ""), K(Qt::Key_F16, None, "")}, {}},
        {"{BS}{BKSP}{BACKSPACE}", Times(3, K(Qt::Key_Backspace, None, "\b")), {}},
        {"{DEL}{delete}", Times(2, K(Qt::Key_Delete, None, "\x7f")), {}},
        {"{esc}{ESCAPE}", Times(2, K(Qt::Key_Escape, None, "\x1b")), {}},
        {"{Left}{UP}{down}{right}",
         {K(Qt::Key_Left, None, ""), K(Qt::Key_Up, None, ""), K(Qt::Key_Down, None, ""), K(Qt::Key_Right, None, "")},
         {}},
        {"{PGUP}{PGDN}{HOME}{END}{INS}",
         {K(Qt::Key_PageUp, None, ""), K(Qt::Key_PageDown, None, ""), K(Qt::Key_Home, None, ""),
          K(Qt::Key_End, None, ""), K(Qt::Key_Insert, None, "")},
         {}},
        {"{BREAK}{CAPSLOCK}{CLEAR}{HELP}{NUMLOCK}{PRTSC}{SCROLLLOCK}",
         {K(Qt::Key_Cancel, None, ""), K(Qt::Key_CapsLock, None, ""), K(Qt::Key_Clear, None, ""),
          K(Qt::Key_Help, None, ""), K(Qt::Key_NumLock, None, ""), K(Qt::Key_Print, None, ""),
          K(Qt::Key_ScrollLock, None, "")},
         {}},
        // A single character in braces is taken in upper case.
        {"{a}", {K(Qt::Key_A, Shift, "A")}, {}},
        {"{ }", {K(Qt::Key_Space, None, " ")}, {}},
        // The syntax characters in braces.
        {"{+}{^}{%}{~}{(}{)}",
         {K(Qt::Key_Plus, Shift, "+"), K(Qt::Key_AsciiCircum, Shift, "^"), K(Qt::Key_Percent, Shift, "%"),
          K(Qt::Key_AsciiTilde, Shift, "~"), K(Qt::Key_ParenLeft, Shift, "("), K(Qt::Key_ParenRight, Shift, ")")},
         {}},
        {"{{}{}}", {K(Qt::Key_BraceLeft, Shift, "{"), K(Qt::Key_BraceRight, Shift, "}")}, {}},
        // Unknown names are skipped with their message.
        {"{F0}{F17}{BOGUS}{}{ENTERX}", {}, QStringList(5, "Invalid Key Name")},
        {"a{F+1}b", {K(Qt::Key_A, None, "a"), K(Qt::Key_B, None, "b")}, {"Invalid Key Name"}},
        // "F" and a count: the letter, not a function key.
        {"{F 1}", {K(Qt::Key_F, Shift, "F")}, {}},
    });
}

TEST(SendKeys, Counts) {
    Check({
        {"{LEFT 3}", Times(3, K(Qt::Key_Left, None, "")), {}},
        {"{left 0}x", {K(Qt::Key_X, None, "x")}, {}},
        {"{a 2}", Times(2, K(Qt::Key_A, Shift, "A")), {}},
        {"{  2}", Times(2, K(Qt::Key_Space, None, " ")), {}},
        {"{} 2}", Times(2, K(Qt::Key_BraceRight, Shift, "}")), {}},
        {"{{ 2}", Times(2, K(Qt::Key_BraceLeft, Shift, "{")), {}},
        {"^{DOWN 2}", Times(2, K(Qt::Key_Down, Ctrl, "")), {}},
        // Counts are capped, however large.
        {"{x 100}", Times(kMaxKeyCount, K(Qt::Key_X, Shift, "X")), {}},
        {"{x 101}", Times(kMaxKeyCount, K(Qt::Key_X, Shift, "X")), {}},
        {"{TAB 99999999999999999999}", Times(kMaxKeyCount, K(Qt::Key_Tab, None, "\t")), {}},
        {"{LEFT x}{LEFT -1}{LEFT +2}{LEFT 2 }", {}, QStringList(4, "Invalid Key Name")},
    });
}

TEST(SendKeys, UnbalancedBraces) {
    Check({
        {"{LEFT", {}, {"No Close"}},
        // The rest of the keystrokes is dropped at an unclosed "{".
        {"a{LEFTb(c)", {K(Qt::Key_A, None, "a")}, {"No Close"}},
        {"{", {}, {"No Close"}},
        {"a{BOGUS}b{", {K(Qt::Key_A, None, "a"), K(Qt::Key_B, None, "b")}, {"Invalid Key Name", "No Close"}},
        // A "}" outside braces is a character like any other.
        {"}", {K(Qt::Key_BraceRight, Shift, "}")}, {}},
    });
}

}  // namespace
