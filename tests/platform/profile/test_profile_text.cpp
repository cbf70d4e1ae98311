#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile/profile_text.h"

using platform::ProfileNamesEqual;
using platform::ProfileText;

namespace {

// A hand-edited file: other letter cases (Latin-1 too), quotes, an empty value, blanks around
// names and values, a line without "=", comments, a duplicate section, LF-only and CR LF ends,
// a key before any section and a last line without its line end.
const std::string kOdd =
    "orphan=1\r\n"
    "; comment\r\n"
    "[Main]\r\n"
    "  Alpha  =  one two  \r\n"
    "EMPTY=\r\n"
    "quoted=\"q v\"\r\n"
    "single='s'\r\n"
    "inner=\"\"x\"\"\r\n"
    "half=\"open\r\n"
    "path=C:\\dir;x#y\\f.exe\r\n"
    "no equals sign here\r\n"
    "alpha=second\r\n"
    "\r\n"
    "[R\xC9PERTOIRES]\n"
    "r\xE9pertoire lecture=/img/\n"
    "[ spaced ]\n"
    "k=v\n"
    "[a]b]\n"
    "k=bracket\n"
    "[main]\n"
    "Alpha=dup\n"
    "onlyInSecond=2\n"
    "[Last]\n"
    "end=yes";

struct FindCase {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(ProfileText, FindFollowsTheWindowsRules) {
    const ProfileText text(kOdd);
    const FindCase cases[] = {
        {"main", "ALPHA", "one two"},            // letter case, trimmed, first key wins
        {"Main", "empty", ""},                   // present but empty: no default
        {"Main", "missing", std::nullopt},
        {"Main", "quoted", "q v"},               // one pair of quotes removed
        {"Main", "single", "s"},
        {"Main", "inner", "\"x\""},              // only one pair
        {"Main", "half", "\"open"},              // unmatched quote kept
        {"Main", "path", "C:\\dir;x#y\\f.exe"},  // no escapes, no inline comments
        {"Main", "no equals sign here", std::nullopt},
        {"Main", "onlyInSecond", std::nullopt},  // the first matching section is the one
        {"", "orphan", std::nullopt},            // lines before any section belong to none
        {"R\xE9pertoires", "R\xC9PERTOIRE LECTURE", "/img/"},  // Latin-1 letters fold too
        {"spaced", "k", "v"},
        {"a]b", "k", "bracket"},                 // the name runs to the last "]"
        {"Last", "end", "yes"},
        {"Missing", "end", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text.Find(c.section, c.key), c.expected) << c.section << " / " << c.key;
    }
    EXPECT_TRUE(text.HasSection("MAIN"));
    EXPECT_FALSE(text.HasSection("orphan"));
}

TEST(ProfileText, NamesFoldAsciiAndLatin1Only) {
    EXPECT_TRUE(ProfileNamesEqual("Barre d'\xC9TAT", "barre d'\xE9tat"));
    EXPECT_FALSE(ProfileNamesEqual("\xD7", "\xF7"));  // multiplication and division signs
    EXPECT_FALSE(ProfileNamesEqual("ab", "abc"));
    EXPECT_FALSE(ProfileNamesEqual("a b", "ab"));
}

struct SetCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST(ProfileText, SetChangesOnlyWhatItMust) {
    const SetCase cases[] = {
        {"in place, spelling and spacing kept", "[S]\r\n  KEY = old  \r\nx=1\r\n", "s", "key", "new",
         "[S]\r\n  KEY = new  \r\nx=1\r\n"},
        {"an LF-only line keeps its end", "[S]\nk=1\nx=1\n", "S", "K", "22", "[S]\nk=22\nx=1\n"},
        {"empty value filled", "[S]\r\nk=\r\n", "S", "k", "5", "[S]\r\nk=5\r\n"},
        {"same value leaves quotes", "[S]\r\nk = \"Arial\"\r\n", "S", "k", "Arial",
         "[S]\r\nk = \"Arial\"\r\n"},
        {"new key after the last line of its section", "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\n", "A", "y",
         "2", "[A]\r\nx=1\r\n; note\r\ny=2\r\n\r\n[B]\r\n"},
        {"new key after a last line without end", "[A]\nx=1", "a", "y", "2", "[A]\nx=1\r\ny=2\r\n"},
        {"new key in an empty section", "[A]\r\n[B]\r\n", "A", "y", "2", "[A]\r\ny=2\r\n[B]\r\n"},
        {"new section in an empty file", "", "A", "x", "1", "[A]\r\nx=1\r\n"},
        {"new section after a last line without end", "[B]\nz=0", "A", "x", "1",
         "[B]\nz=0\r\n[A]\r\nx=1\r\n"},
        {"a duplicate section is left alone", "[A]\r\nx=1\r\n[a]\r\ny=1\r\n", "A", "y", "2",
         "[A]\r\nx=1\r\ny=2\r\n[a]\r\ny=1\r\n"},
        {"a line without = is no key", "[A]\r\nk\r\n", "A", "k", "1", "[A]\r\nk\r\nk=1\r\n"},
    };
    for (const auto& c : cases) {
        ProfileText text(c.before);
        EXPECT_TRUE(text.Set(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(text.Bytes(), c.after) << c.what;
        EXPECT_EQ(text.Find(c.section, c.key), std::string(c.value)) << c.what;
    }
}

// After every change, the bytes are those a fresh read of the text before it would give, and
// each lookup answers as a fresh read of them: the lines a change touches are read again and
// the rest of the file is not.
TEST(ProfileText, ChangesAnswerAsAFreshReadOfTheirBytes) {
    struct Step {
        const char* section;
        const char* key;
        const char* value;
    };
    struct Sequence {
        const char* what;
        std::string before;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        {"keys and sections added to an odd file", kOdd,
         {{"Main", "new", "1"}, {"Last", "more", "2"}, {"Fresh", "k", "3"}, {"main", "ALPHA", "changed"},
          {"a]b", "k", "x"}, {"Fresh", "k", "4"}, {"Fresh", "j", "5"}, {"Main", "new", ""}}},
        {"keys added before the next section", "[A]\r\nx=1\r\n[B]\r\ny=1\r\n[C]\r\n",
         {{"A", "z", "2"}, {"B", "w", "3"}, {"A", "v", "4"}, {"C", "u", "5"}, {"B", "y", "6"}}},
        {"a key that becomes a section header", "[A]\r\nk=1\r\n[B]\r\nz=1\r\n",
         {{"A", "[B", "]"}, {"B", "z", "2"}, {"A", "k", "3"}, {"B", "y", "4"}}},
        {"a value that turns its line into a header", "[A]\r\n[x=1\r\nk=2\r\n",
         {{"A", "[x", "]"}, {"x=", "k", "3"}, {"A", "k", "4"}}},
        {"a key spelled with blanks around it", "[A]\r\na=1\r\n",
         {{"A", " a", "2"}, {"A", "a", "3"}, {"A", " b ", "4"}, {"A", "b", "5"}}},
        {"a file without a last line end", "[A]\r\nk=1", {{"A", "j", "2"}, {"B", "k", "3"}, {"A", "k", "4"}}},
        {"a last line of carriage returns only", "[A]\r\nk=1\r\r", {{"B", "k", "3"}, {"A", "j", "2"}}},
        {"sections before any key, and one without a name", "x=0\r\n[]\r\n",
         {{"", "k", "1"}, {"A", "k", "2"}, {"", "x", "3"}, {"a", "k", "4"}}},
        {"an empty text", "", {{"A", "k", "1"}, {"A", "k", "\"q\""}, {"A", "j", "2"}, {"A", "k", "q"}}},
    };
    for (const Sequence& seq : sequences) {
        ProfileText text(seq.before);
        for (const Step& step : seq.steps) {
            ProfileText reference(text.Bytes());
            ASSERT_TRUE(reference.Set(step.section, step.key, step.value)) << seq.what;
            ASSERT_TRUE(text.Set(step.section, step.key, step.value)) << seq.what;
            ASSERT_EQ(text.Bytes(), reference.Bytes()) << seq.what << ": setting " << step.key;
            const ProfileText fresh(text.Bytes());
            for (const Step& probe : seq.steps) {
                for (const char* section : {probe.section, step.section, "Main", "B", "x="}) {
                    EXPECT_EQ(text.Find(section, probe.key), fresh.Find(section, probe.key))
                        << seq.what << ": [" << section << "] " << probe.key << " after setting "
                        << step.key;
                    EXPECT_EQ(text.HasSection(section), fresh.HasSection(section)) << seq.what;
                }
            }
        }
        // Copies and moves carry the lines with them.
        ProfileText copy(text);
        ProfileText moved(std::move(copy));
        for (const Step& probe : seq.steps) {
            EXPECT_EQ(moved.Find(probe.section, probe.key), text.Find(probe.section, probe.key)) << seq.what;
        }
    }
}

// Reading trims blanks and takes away one pair of quotes: a value with either is written inside
// double quotes, and every value reads back as it was set, in a new key and in place.
TEST(ProfileText, EveryValueReadsBackAsItWasSet) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"plain", "plain"},           {" lead", "\" lead\""},       {"trail\t", "\"trail\t\""},
        {"\"q\"", "\"\"q\"\""},         {"'s'", "\"'s'\""},         {"''", "\"''\""},
        {"\"", "\""},                 {"\"open", "\"open"},         {"a \"b\" c", "a \"b\" c"},
        {" ", "\" \""},               {"", ""},                     {"'mixed\"", "'mixed\""},
    };
    for (const auto& c : cases) {
        ProfileText added("[S]\r\n");
        ASSERT_TRUE(added.Set("S", "k", c.value));
        EXPECT_EQ(added.Bytes(), std::string("[S]\r\nk=") + c.written + "\r\n") << c.value;
        ProfileText replaced("[S]\r\nk=old\r\nx=1\r\n");
        ASSERT_TRUE(replaced.Set("S", "k", c.value));
        EXPECT_EQ(replaced.Bytes(), std::string("[S]\r\nk=") + c.written + "\r\nx=1\r\n") << c.value;
        for (const ProfileText* text : {&added, &replaced}) {
            EXPECT_EQ(text->Find("S", "k"), std::string(c.value));
            EXPECT_EQ(ProfileText(text->Bytes()).Find("S", "k"), std::string(c.value));
        }
    }
}

TEST(ProfileText, LineBreaksAreRefusedAndChangeNothing) {
    const std::string before = "[A]\r\nk=1\r\n";
    const char* bad[][3] = {
        {"A", "k", "two\r\nlines"}, {"A", "k", "cr\r"}, {"A", "k", "lf\n"},
        {"A\n", "k", "1"},          {"A", "k\r", "1"},
    };
    for (const auto& b : bad) {
        ProfileText text(before);
        EXPECT_FALSE(text.Set(b[0], b[1], b[2]));
        EXPECT_EQ(text.Bytes(), before);
    }
}

}  // namespace
