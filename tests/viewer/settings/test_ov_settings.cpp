/*
 * Exercises TOvSettings against a real settings file in a temporary folder. Each test writes raw
 * bytes, constructs the object (which loads the file), changes fields, then calls Save() or lets
 * the destructor save. It then checks the fields, or the file through the platform profile readers
 * or byte for byte. UserLocale and ScopedEnv set LC_ALL, HOME and the XDG variables for one scope,
 * because the contrast's decimal separator and the fallback folders depend on them. Expected file
 * images are literal CRLF strings, so any change in key order, spelling or line ending shows up as
 * a byte difference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/platform/profile/temp_folder.h"
#include "platform/profile/private_profile.h"
#include "viewer/settings/regional_format.h"
#include "viewer/settings/OvSettings.h"

namespace {

// Tests search captured stderr for these two texts to tell a failed write from a failed read, so
// they must match what the settings code prints byte for byte.
const char* const kWriteError = "erreur en écriture du fichier .ini";
const char* const kReadError = "erreur en lecture du fichier .ini";

// Sets LC_ALL for one scope, as the user's regional settings.
class UserLocale {
public:
    explicit UserLocale(const char* name) {
        // The comma operator stores the old value and sets the flag together; an LC_ALL that was
        // unset is recorded as absent, so the destructor unsets it instead of setting it to an
        // empty string.
        if (const char* old = std::getenv("LC_ALL")) old_ = old, hadOld_ = true;
        ::setenv("LC_ALL", name, 1);
    }
    // Restoring matters because later tests in the same process read the locale through
    // OvUserDecimalSeparator() and through the save.
    ~UserLocale() {
        if (hadOld_) ::setenv("LC_ALL", old_.c_str(), 1);
        else ::unsetenv("LC_ALL");
    }

private:
    std::string old_;
    // Needed because getenv cannot tell an absent variable from one whose value was captured as
    // empty in old_.
    bool hadOld_ = false;
};

// Builds the exact bytes that a save of default settings produces when no file exists yet, in the
// order the save emits sections. The image folder and both folder keys point at folder +
// "Images/", so the result depends on the folder passed in.
std::string Fresh(const std::string& folder) {
    const std::string images = folder + "Images/";
    return "[Premier lancement]\r\n"
           "valeur=0\r\n"
           "[Fenetre]\r\n"
           "haut=50\r\n"
           "gauche=50\r\n"
           "hauteur=534\r\n"
           "largeur=648\r\n"
           "plein ecran=0\r\n"
           "[Demarrage]\r\n"
           "traitement=0\r\n"
           "driver=0\r\n"
           "filtre temporel=0\r\n"
           "rotation=0\r\n"
           "modeWin=0\r\n"
           "lumiere=0\r\n"
           "contraste=1\r\n"
           "param=50\r\n"
           "couleur=1\r\n"
           "inversion=0\r\n"
           "fausses couleurs=0\r\n"
           "pre config=1\r\n"
           "[Capture]\r\n"
           "frequence=20\r\n"
           "resolution max=1\r\n"
           "mode eco=0\r\n"
           "[Fausses Couleurs]\r\n"
           "Couleur Fond=8421376\r\n"
           "Couleur Traits=65535\r\n"
           "[Afficheur]\r\n"
           "Couleur Fond=8421376\r\n"
           "Couleur Texte=65535\r\n"
           "Affichage=1\r\n"
           "Police=Arial\r\n"
           "[Navigateur]\r\n"
           "Couleur Fond=8421376\r\n"
           "Couleur Forme=65535\r\n"
           "Affichage=1\r\n"
           "[Sauvegarde Images]\r\n"
           "sauve Image Brute=1\r\n"
           "sauve Format Jpeg=1\r\n"
           "sauve Format PDF=0\r\n"
           "fichier Image=im\r\n"
           "Repertoire=" + images + "\r\n"
           "[R\xE9" "pertoires]\r\n"
           "R\xE9" "pertoire Lecture=" + images + "\r\n"
           "R\xE9" "pertoire Ecriture=" + images + "\r\n"
           "[Traitement de texte]\r\n"
           "Chemin=notepad.exe\r\n"
           "[Son]\r\n"
           "Retour=0\r\n"
           "[Interpolation]\r\n"
           "mode=1\r\n"
           "[Traitements]\r\n"
           "mode Tr1=0\r\n"
           "mode Tr2=0\r\n"
           "mode Tr3=0\r\n"
           "mode Tr4=0\r\n"
           "mode Tr5=0\r\n"
           "[Client]\r\n"
           "config reseau active=\r\n"
           "alias actif=\r\n";
}

// Under en_US the contrast default 1 is written as "contraste=1", with no separator, so the byte
// comparison does not depend on the machine's locale.
TEST(OvSettings, AFreshFileHoldsTheViewersSectionsByteForByte) {
    UserLocale locale("en_US.UTF-8");
    TempFolder folder;
    {
        TOvSettings settings(folder.path);
        EXPECT_EQ(settings.FilePath(), folder.path + "Ovelio.ini");
        // No file exists yet, so the first-launch key is absent and the field takes its default,
        // true.
        EXPECT_TRUE(settings.files.firstLaunch);
        EXPECT_TRUE(settings.Save());
        // The first launch lasts for the whole run although the file now says otherwise.
        EXPECT_TRUE(settings.files.firstLaunch);
    }
    // The destructor's save changes nothing.
    EXPECT_EQ(ReadBytes(folder.path + "Ovelio.ini"), Fresh(folder.path));
    // A second object reads "valeur=0" from the saved file and so no longer sees a first launch.
    TOvSettings again(folder.path);
    EXPECT_FALSE(again.files.firstLaunch);
}

// Checks identity and other fields that no save writes: their values come only from the
// constructor. programFolder equals the folder given to the constructor.
TEST(OvSettings, FieldsThatAreNeverWrittenHoldTheirDefaults) {
    TempFolder folder;
    TOvSettings s(folder.path);
    EXPECT_EQ(s.identity.productName.View(), "Ovelio");
    EXPECT_EQ(s.identity.version.View(), "4.6.0");
    EXPECT_EQ(s.identity.company.View(), "Quenor");
    EXPECT_FALSE(s.identity.credits.View().empty());
    EXPECT_EQ(s.navigator.fontName.View(), "Arial");
    EXPECT_EQ(s.files.settingsFileName.View(), "Ovelio.ini");
    EXPECT_EQ(s.files.programFolder.View(), folder.path);
    EXPECT_FALSE(s.files.demonstration);
    EXPECT_FALSE(s.expert.statisticsShown);
    EXPECT_FALSE(s.expert.statusBarShown);
    EXPECT_FALSE(s.expert.logStatistics);
    // 8421376 and 65535 are the same numbers Fresh() writes for the colour keys.
    EXPECT_EQ(s.falseColours.background, 8421376u);
    EXPECT_EQ(s.falseColours.lines, 65535u);
}

// The demonstration and control keys are loaded, but changing their fields in memory must not
// reach the file: after the destructor's save both keys still read "1".
TEST(OvSettings, ReadOnlyKeysAreReadAndNeverWritten) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    // The status bar key is written in upper case here and looked up in another case at 158, so
    // lookups must ignore case.
    WriteBytes(path, "[Programme Demo]\r\nvaleur=1\r\n[Controle]\r\nStatistiques=1\r\nBARRE D'\xC9TAT=1\r\n");
    {
        TOvSettings s(folder.path);
        EXPECT_TRUE(s.files.demonstration);
        EXPECT_TRUE(s.expert.statisticsShown);
        EXPECT_TRUE(s.expert.statusBarShown);
        s.expert.statisticsShown = false;
        s.expert.statusBarShown = false;
    }
    EXPECT_EQ(platform::ReadProfileString("Controle", "Statistiques", "", path), "1");
    EXPECT_EQ(platform::ReadProfileString("Controle", "Barre d'\xE9tat", "", path), "1");
    // A file written by this program only: the two keys are also read in their UTF-8 spelling.
    WriteBytes(path, "[Controle]\r\nBarre d'\xC3\xA9tat=1\r\n");
    TOvSettings utf8(folder.path);
    EXPECT_TRUE(utf8.expert.statusBarShown);
}

// A hand-edited file; see Saved() for the same file after a save.
const std::string kOdd =
    "; Ovelio settings, edited by hand\r\n"
    "[premier LANCEMENT]\r\n"
    "VALEUR=true\r\n"
    "[FENETRE]\n"
    "haut = 0x20\n"
    "Gauche=12abc\n"
    "hauteur=\n"
    "largeur=\"700\"\n"
    "this line has no equals sign\n"
    "[Fenetre]\n"
    "haut=99\n"
    "plein ecran=1\n"
    "\r\n"
    "[pluginFaussesCouleurs]\r\n"
    "LUT=2\r\n"
    "[FAUSSES COULEURS]\r\n"
    "# a comment\r\n"
    "couleur traits=255\r\n"
    "[traitement de texte]\r\n"
    "CHEMIN=C:\\Program Files\\Editeur;v2#x\\edit.exe\r\n"
    "[R\xC9PERTOIRES]\r\n"
    "r\xE9pertoire lecture=/data/images/\r\n"
    "[Demarrage]\r\n"
    "contraste=2\r\n"
    "lumiere=-20\r\n"
    "[Afficheur]\r\n"
    "Police='Courier New'";

// The image of kOdd after one save. Lines that already read as the value being saved stay as
// written ("largeur" keeps its quotes); differing ones are rewritten in place keeping the text
// before "=" ("haut = 32"). Missing keys are added with CRLF after the last line of the first
// matching section, and absent sections are appended at the end.
std::string Saved(const std::string& folder) {
    const std::string images = folder + "Images/";
    return "; Ovelio settings, edited by hand\r\n"
           "[premier LANCEMENT]\r\n"
           "VALEUR=0\r\n"
           "[FENETRE]\n"
           "haut = 32\n"
           "Gauche=50\n"
           "hauteur=534\n"
           "largeur=\"700\"\n"
           "this line has no equals sign\n"
           "plein ecran=0\r\n"
           "[Fenetre]\n"
           "haut=99\n"
           "plein ecran=1\n"
           "\r\n"
           "[pluginFaussesCouleurs]\r\n"
           "LUT=2\r\n"
           "[FAUSSES COULEURS]\r\n"
           "# a comment\r\n"
           "couleur traits=255\r\n"
           "Couleur Fond=8421376\r\n"
           "[traitement de texte]\r\n"
           "CHEMIN=C:\\Program Files\\Editeur;v2#x\\edit.exe\r\n"
           "[R\xC9PERTOIRES]\r\n"
           "r\xE9pertoire lecture=/data/images/\r\n"
           "R\xE9" "pertoire Ecriture=" + images + "\r\n"
           "[Demarrage]\r\n"
           "contraste=2\r\n"
           "lumiere=-20\r\n"
           "traitement=0\r\n"
           "driver=0\r\n"
           "filtre temporel=0\r\n"
           "rotation=0\r\n"
           "modeWin=0\r\n"
           "param=50\r\n"
           "couleur=1\r\n"
           "inversion=0\r\n"
           "fausses couleurs=0\r\n"
           "pre config=1\r\n"
           "[Afficheur]\r\n"
           "Police='Courier New'\r\n"
           "Couleur Fond=8421376\r\n"
           "Couleur Texte=65535\r\n"
           "Affichage=1\r\n"
           "[Capture]\r\n"
           "frequence=20\r\n"
           "resolution max=1\r\n"
           "mode eco=0\r\n"
           "[Navigateur]\r\n"
           "Couleur Fond=8421376\r\n"
           "Couleur Forme=65535\r\n"
           "Affichage=1\r\n"
           "[Sauvegarde Images]\r\n"
           "sauve Image Brute=1\r\n"
           "sauve Format Jpeg=1\r\n"
           "sauve Format PDF=0\r\n"
           "fichier Image=im\r\n"
           "Repertoire=" + images + "\r\n"
           "[Son]\r\n"
           "Retour=0\r\n"
           "[Interpolation]\r\n"
           "mode=1\r\n"
           "[Traitements]\r\n"
           "mode Tr1=0\r\n"
           "mode Tr2=0\r\n"
           "mode Tr3=0\r\n"
           "mode Tr4=0\r\n"
           "mode Tr5=0\r\n"
           "[Client]\r\n"
           "config reseau active=\r\n"
           "alias actif=\r\n";
}

// French locale, so the decimal separator is a comma; contraste=2 has none, which is why it still
// loads.
TEST(OvSettings, OddSpellingsAreReadAndOnlyChangedValuesReplacedInPlace) {
    UserLocale locale("fr_FR.UTF-8");
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    WriteBytes(path, kOdd);
    {
        TOvSettings s(folder.path);
        EXPECT_TRUE(s.files.firstLaunch);           // "true" is no integer: the default
        // "0x20" is read as hexadecimal: 2 × 16 = 32, and the save writes "32" back in decimal.
        EXPECT_EQ(s.window.top, 32);                // hexadecimal
        EXPECT_EQ(s.window.left, 50);               // "12abc": the default
        EXPECT_EQ(s.window.height, 534);            // empty: the default
        EXPECT_EQ(s.window.width, 700);             // quotes removed
        // The duplicate [Fenetre] section holds "plein ecran=1", but only the first section that
        // matches ignoring case is read, and it has no such key.
        EXPECT_FALSE(s.window.maximised);           // only in the duplicate section
        EXPECT_EQ(s.falseColours.lines, 255u);      // "couleur traits"
        EXPECT_EQ(s.files.textEditor.View(), "C:\\Program Files\\Editeur;v2#x\\edit.exe");
        EXPECT_EQ(s.files.readFolder.View(), "/data/images/");
        EXPECT_EQ(s.files.writeFolder.View(), folder.path + "Images/");
        EXPECT_EQ(s.held.contrast, 2.0f);           // no separator: any locale
        EXPECT_EQ(s.held.brightness, -20);
        EXPECT_EQ(s.display.fontName.View(), "Courier New");
        EXPECT_TRUE(s.Save());
    }
    // The whole file must equal Saved(): foreign lines, comments and the plugin section keep their
    // place and bytes.
    EXPECT_EQ(ReadBytes(path), Saved(folder.path));
}

// The two ASSERTs first prove the test machine has both locales; without them a missing locale
// would make the table below fail for the wrong reason.
TEST(OvSettings, TheContrastFollowsTheUsersDecimalSeparator) {
    {
        UserLocale fr("fr_FR.UTF-8");
        ASSERT_EQ(OvUserDecimalSeparator(), ",");
    }
    {
        UserLocale en("en_US.UTF-8");
        ASSERT_EQ(OvUserDecimalSeparator(), ".");
    }
    // Each row: the locale the file is written under, the contrast, the exact text expected for
    // the key, the locale it is read under, and the value read. A value written with one separator
    // and read under the other falls back to the default 1.0, except a whole number such as 2
    // written with no separator.
    const struct {
        const char* writer;
        float contrast;
        const char* written;
        const char* reader;
        float read;
    } cases[] = {
        {"fr_FR.UTF-8", 1.1f, "1,10000002384186", "fr_FR.UTF-8", 1.1f},
        {"fr_FR.UTF-8", 1.1f, "1,10000002384186", "en_US.UTF-8", 1.0f},
        {"en_US.UTF-8", 1.1f, "1.10000002384186", "en_US.UTF-8", 1.1f},
        {"en_US.UTF-8", 1.1f, "1.10000002384186", "fr_FR.UTF-8", 1.0f},
        {"en_US.UTF-8", 0.5f, "0.5", "fr_FR.UTF-8", 1.0f},
        {"fr_FR.UTF-8", 2.0f, "2", "en_US.UTF-8", 2.0f},
        {"en_US.UTF-8", 12.5f, "12.5", "en_US.UTF-8", 12.5f},
    };
    // A new folder per row, so no row reads a file left by another.
    for (const auto& c : cases) {
        TempFolder folder;
        {
            UserLocale writer(c.writer);
            TOvSettings s(folder.path);
            s.held.contrast = c.contrast;
            ASSERT_TRUE(s.Save());
            // The writer's locale is still in force here, so the text is checked before the
            // reader's locale replaces it.
            EXPECT_EQ(platform::ReadProfileString("Demarrage", "contraste", "", s.FilePath()), c.written);
        }
        UserLocale reader(c.reader);
        TOvSettings s(folder.path);
        EXPECT_EQ(s.held.contrast, c.read) << c.written << " read under " << c.reader;
    }
}

// Every positive float that is saved loads back to itself, in either decimal separator; the
// largest one is written as 3.40282346638529e+38, above FLT_MAX itself.
TEST(OvSettings, EverySavedContrastLoadsBackUnchanged) {
    // The values cover the largest float, its lower neighbour, the smallest normal and the
    // smallest subnormal, plus two ordinary values; each must survive a save and a load in both
    // locales.
    const float values[] = {FLT_MAX, std::nextafter(FLT_MAX, 0.0f), FLT_MIN,
                            std::numeric_limits<float>::denorm_min(), 1.1f, 3.0e38f};
    for (const char* locale : {"en_US.UTF-8", "fr_FR.UTF-8"}) {
        UserLocale user(locale);
        for (const float value : values) {
            TempFolder folder;
            {
                TOvSettings s(folder.path);
                s.held.contrast = value;
                ASSERT_TRUE(s.Save());
            }
            const TOvSettings s(folder.path);
            EXPECT_EQ(s.held.contrast, value) << value << " under " << locale;
        }
    }
    // Beyond what rounds to FLT_MAX the default stays.
    TempFolder folder;
    // 3.4028236e38 lies above the halfway point between FLT_MAX and the next step (about
    // 3.40282357e38), so it rounds to infinity rather than FLT_MAX and is refused.
    WriteBytes(folder.path + "Ovelio.ini", "[Demarrage]\r\ncontraste=3.4028236e38\r\n");
    const TOvSettings s(folder.path);
    EXPECT_EQ(s.held.contrast, 1.0f);
}

// A carriage return alone inside a line belongs to the value as read, but cannot be written
// back: such a text keeps its default, and every later save succeeds and mends the file.
TEST(OvSettings, ATextHoldingALoneCarriageReturnKeepsItsDefault) {
    UserLocale locale("en_US.UTF-8");
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    // Each of the three texts holds a lone CR inside its value; "haut=7" is a normal line to show
    // the rest of the file still loads.
    WriteBytes(path, "[Afficheur]\r\nPolice=Ari\ral\r\n"
                     "[Traitement de texte]\r\nChemin=/usr/bin/ed\rx\r\n"
                     "[Client]\r\nalias actif=Salle\r1\r\n"
                     "[Fenetre]\r\nhaut=7\r\n");
    testing::internal::CaptureStderr();
    {
        TOvSettings s(folder.path);
        // The three texts take their defaults instead of the CR-bearing values.
        EXPECT_EQ(s.display.fontName.View(), "Arial");
        EXPECT_EQ(s.files.textEditor.View(), "notepad.exe");
        EXPECT_EQ(s.expert.lastAlias.View(), "");
        EXPECT_EQ(s.window.top, 7);
        // Two saves in a row: the second must also succeed without writing anything that reports a
        // write error.
        EXPECT_TRUE(s.Save());
        EXPECT_TRUE(s.Save());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find(kWriteError), std::string::npos) << err;
    // No "\r" followed by "a" means the "Ari\ral" bytes are gone from the file, replaced by the
    // default font.
    EXPECT_EQ(ReadBytes(path).find('\r' + std::string("a")), std::string::npos);
    EXPECT_EQ(platform::ReadProfileString("Afficheur", "Police", "", path), "Arial");
}

// A file of a megabyte, mostly lines without "]" or "=" (where a search that leaves its line
// runs to the end of the file), loads and saves with every foreign line kept. Each lookup used
// to split and search the whole file again: this took hours. The guard only ends a run that
// hangs; the work itself takes milliseconds, sanitised or not.
TEST(OvSettings, AMegabyteFileLoadsAndSavesInOnePass) {
    UserLocale locale("en_US.UTF-8");
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    std::string comments;
    // Appends numbered comment lines until the text reaches at least 1 << 20 = 1048576 bytes; each
    // holds "[" but no "]" or "=", so it is neither a section header nor a key.
    for (int i = 0; comments.size() < (1u << 20); ++i) {
        comments += "; note " + std::to_string(i) + " [ of a hand-edited file\r\n";
    }
    // The block appears three times: inside [Fenetre] before "haut", after it, and after [Son], so
    // both the lookups and the section ends must skip about a megabyte each.
    WriteBytes(path, "[Fenetre]\r\n" + comments + "haut=7\r\n" + comments + "[Son]\r\nRetour=1\r\n" + comments);

    std::atomic<bool> done = false;
    // Polls every 100 ms up to 1200 times, 120 seconds in all; if the load and save have not set
    // done by then, it prints a message and aborts the whole process, since a hung test would
    // otherwise never report.
    std::thread guard([&done] {
        for (int i = 0; i < 1200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            std::fprintf(stderr, "a megabyte settings file still loading after two minutes\n");
            std::abort();
        }
    });
    {
        TOvSettings s(folder.path);
        EXPECT_EQ(s.window.top, 7);
        EXPECT_TRUE(s.expert.soundFeedback);
        s.window.top = 8;
        EXPECT_TRUE(s.Save());
    }
    // Set only after the destructor's save has finished, so the guard also covers that save.
    done = true;
    guard.join();
    const std::string bytes = ReadBytes(path);
    // rfind with position 0 succeeds only when the file starts with this text: the section header,
    // the first comment block and the rewritten "haut=8".
    EXPECT_EQ(bytes.rfind("[Fenetre]\r\n" + comments + "haut=8\r\n", 0), 0u);
    // The section's new keys follow its last line, the comments after "haut".
    EXPECT_NE(bytes.find(comments + "gauche=50\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[Son]\r\nRetour=1\r\n" + comments), std::string::npos);
    // A key from a section missing in the original file is readable, proving the appended sections
    // were written.
    EXPECT_EQ(platform::ReadProfileInt("Demarrage", "param", -1, path), 50);
}

// A text cut to its field may end in blanks or between a pair of quotes: it is saved so that
// it loads back as it was, not trimmed or unquoted once more.
TEST(OvSettings, ACutTextLoadsBackAsItWasSaved) {
    UserLocale locale("en_US.UTF-8");
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    // Thirty spaces inside quotes: the value is cut to 19 bytes, leaving "a" and 18 spaces, which
    // ends in blanks the save must keep.
    const std::string spaces(30, ' ');
    WriteBytes(path, "[Afficheur]\r\nPolice=\"a" + spaces + "b\"\r\n"
                     "[Client]\r\nalias actif=\"'" + std::string(17, 'x') + "'yyyy\"\r\n"
                     "config reseau active=\"  " + std::string(25, 'r') + "\"\r\n");
    std::string font, alias, room;
    {
        TOvSettings s(folder.path);
        font = s.display.fontName.Str();
        alias = s.expert.lastAlias.Str();
        room = s.expert.lastRoom.Str();
        // These three expectations show the cut length of these fields: 1 + 18, 1 + 17 + 1 and 2 +
        // 17, all 19 bytes.
        EXPECT_EQ(font, "a" + std::string(18, ' '));
        EXPECT_EQ(alias, "'" + std::string(17, 'x') + "'");
        EXPECT_EQ(room, "  " + std::string(17, 'r'));
        EXPECT_TRUE(s.Save());
    }
    // A second load of the saved file must give the same three texts, so the save wrote them in a
    // form that is not trimmed or unquoted again.
    const TOvSettings s(folder.path);
    EXPECT_EQ(s.display.fontName.Str(), font);
    EXPECT_EQ(s.expert.lastAlias.Str(), alias);
    EXPECT_EQ(s.expert.lastRoom.Str(), room);
}

// One line of the file, the field it lands in, and what the field then holds.
struct RangeCase {
    const char* line;
    std::function<double(const TOvSettings&)> field;
    double expected;
};

// Each row writes a single key into an otherwise empty file and checks what the field holds after
// loading; the default appears when the value is outside the range or is not a number.
TEST(OvSettings, ValuesOutsideTheirRangeFallBackToTheDefault) {
    UserLocale locale("en_US.UTF-8");
    auto rotation = [](const TOvSettings& s) { return s.held.rotation; };
    auto level = [](const TOvSettings& s) { return s.held.level; };
    auto modeWin = [](const TOvSettings& s) { return s.held.windowSizeMode; };
    auto brightness = [](const TOvSettings& s) { return s.held.brightness; };
    auto device = [](const TOvSettings& s) { return s.held.captureDevice; };
    auto contrast = [](const TOvSettings& s) { return static_cast<double>(s.held.contrast); };
    auto interpolation = [](const TOvSettings& s) { return s.expert.interpolation; };
    auto tr1 = [](const TOvSettings& s) { return s.expert.processingOptions[0]; };
    auto tr3 = [](const TOvSettings& s) { return s.expert.processingOptions[2]; };
    auto tr4 = [](const TOvSettings& s) { return s.expert.processingOptions[3]; };
    auto tr5 = [](const TOvSettings& s) { return s.expert.processingOptions[4]; };
    auto frequency = [](const TOvSettings& s) { return s.expert.frameFrequency; };
    auto top = [](const TOvSettings& s) { return s.window.top; };
    auto left = [](const TOvSettings& s) { return s.window.left; };
    auto height = [](const TOvSettings& s) { return s.window.height; };
    auto width = [](const TOvSettings& s) { return s.window.width; };
    const RangeCase cases[] = {
        {"[Demarrage]\r\nrotation=3", rotation, 3},
        {"[Demarrage]\r\nrotation=4", rotation, 0},
        {"[Demarrage]\r\nrotation=-1", rotation, 0},
        {"[Demarrage]\r\nparam=0", level, 0},
        {"[Demarrage]\r\nparam=100", level, 100},
        {"[Demarrage]\r\nparam=101", level, 50},
        {"[Demarrage]\r\nmodeWin=2", modeWin, 2},
        {"[Demarrage]\r\nmodeWin=3", modeWin, 0},
        {"[Demarrage]\r\nlumiere=-127", brightness, -127},
        {"[Demarrage]\r\nlumiere=127", brightness, 127},
        {"[Demarrage]\r\nlumiere=128", brightness, 0},
        {"[Demarrage]\r\nlumiere=-2000000000", brightness, 0},
        {"[Demarrage]\r\ndriver=2", device, 2},
        {"[Demarrage]\r\ndriver=-1", device, 0},
        {"[Demarrage]\r\ncontraste=0.25", contrast, 0.25},
        {"[Demarrage]\r\ncontraste=nan", contrast, 1.0},
        {"[Demarrage]\r\ncontraste=inf", contrast, 1.0},
        {"[Demarrage]\r\ncontraste=0", contrast, 1.0},
        {"[Demarrage]\r\ncontraste=-2", contrast, 1.0},
        {"[Demarrage]\r\ncontraste=1e39", contrast, 1.0},
        {"[Demarrage]\r\ncontraste=1e-50", contrast, 1.0},
        {"[Interpolation]\r\nmode=2", interpolation, 2},
        {"[Interpolation]\r\nmode=3", interpolation, 1},
        {"[Interpolation]\r\nmode=-1", interpolation, 1},
        {"[Traitements]\r\nmode Tr1=3", tr1, 3},
        {"[Traitements]\r\nmode Tr1=4", tr1, 0},
        {"[Traitements]\r\nmode Tr3=3", tr3, 3},
        {"[Traitements]\r\nmode Tr3=10", tr3, 0},
        {"[Traitements]\r\nmode Tr4=1", tr4, 0},
        {"[Traitements]\r\nmode Tr5=-1", tr5, 0},
        {"[Capture]\r\nfrequence=5", frequency, 5},
        {"[Capture]\r\nfrequence=0", frequency, 0},    // the device's own rate
        {"[Capture]\r\nfrequence=-1", frequency, -1},  // so is any rate below 0
        {"[Capture]\r\nfrequence=-2147483648", frequency, std::numeric_limits<std::int32_t>::min()},
        {"[Capture]\r\nfrequence=1000", frequency, 1000},
        {"[Capture]\r\nfrequence=1001", frequency, 1001},
        {"[Capture]\r\nfrequence=2147483647", frequency, std::numeric_limits<std::int32_t>::max()},
        {"[Capture]\r\nfrequence=2147483648", frequency, 20},  // beyond 32 bits: no integer
        {"[Capture]\r\nfrequence=vingt", frequency, 20},
        {"[Fenetre]\r\nhaut=-32768", top, -32768},
        {"[Fenetre]\r\nhaut=-32769", top, 50},
        {"[Fenetre]\r\nhaut=32768", top, 50},
        {"[Fenetre]\r\ngauche=-1200", left, -1200},  // a screen left of the main one
        {"[Fenetre]\r\ngauche=100000", left, 50},
        {"[Fenetre]\r\nhauteur=200", height, 200},
        {"[Fenetre]\r\nhauteur=0", height, 534},
        {"[Fenetre]\r\nhauteur=199", height, 534},
        {"[Fenetre]\r\nhauteur=100000", height, 534},
        {"[Fenetre]\r\nlargeur=250", width, 250},
        {"[Fenetre]\r\nlargeur=32767", width, 32767},
        {"[Fenetre]\r\nlargeur=249", width, 648},
        {"[Fenetre]\r\nlargeur=-648", width, 648},
        {"[Fenetre]\r\nlargeur=32768", width, 648},
    };
    // Each row gets its own folder, so a key from one row cannot leak into the next.
    for (const auto& c : cases) {
        TempFolder folder;
        WriteBytes(folder.path + "Ovelio.ini", c.line);
        const TOvSettings s(folder.path);
        EXPECT_EQ(c.field(s), c.expected) << c.line;
    }
}

TEST(OvSettings, LongTextsAreCutOnACharacterAndLongPathsRefused) {
    TempFolder folder;
    // Counting bytes: "/" + 126 + "/" is 128 and is refused; "/" + 125 + "/" is 127 and is kept,
    // so a folder must fit in 127 bytes.
    const std::string longFolder = "/" + std::string(126, 'f') + "/";  // 128 bytes
    const std::string fitting = "/" + std::string(125, 'f') + "/";     // 127 bytes
    // "/usr/bin/" is 9 bytes, plus 120 makes 129, too long for the editor path, which then keeps
    // its default.
    const std::string longEditor = "/usr/bin/" + std::string(120, 'e');
    WriteBytes(folder.path + "Ovelio.ini",
               "[Afficheur]\r\nPolice=" + std::string(18, 'A') + "\xC3\xA9\r\n"
               "[Sauvegarde Images]\r\nfichier Image=" + std::string(25, 'p') + "\r\n"
               "Repertoire=" + longFolder + "\r\n"
               "[R\xE9pertoires]\r\nR\xE9pertoire Lecture=" + fitting + "\r\n"
               "[Traitement de texte]\r\nChemin=" + longEditor + "\r\n"
               "[Client]\r\nalias actif=Cam\xC3\xA9ra 1\r\n");
    const TOvSettings s(folder.path);
    EXPECT_EQ(s.display.fontName.View(), std::string(18, 'A'));  // "é" would not fit whole
    // 25 bytes cut to 19: texts are cut, while the too-long folder and editor path are refused
    // whole.
    EXPECT_EQ(s.images.namePrefix.View(), std::string(19, 'p'));
    EXPECT_EQ(s.images.saveFolder.View(), folder.path + "Images/");
    EXPECT_EQ(s.files.readFolder.View(), fitting);
    EXPECT_EQ(s.files.textEditor.View(), "notepad.exe");
    // The alias keeps its two-byte character because the whole text fits.
    EXPECT_EQ(s.expert.lastAlias.View(), "Cam\xC3\xA9ra 1");
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // name_ keeps the pointer, so the name must outlive the object; the string literals passed
    // here do.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (hadOld_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Copying is deleted because two copies would each restore the variable in their destructors.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

// The program folder fits the folder fields, but the default image folder under it does not; the
// fallbacks tried are the XDG documents folder, then the home folder.
TEST(OvSettings, AProgramFolderTooLongForTheFoldersFallsBackToDocumentsThenHome) {
    TempFolder place;
    // The program folder fits its own field; with "Images/" it does not.
    const std::string program = place.path + std::string(126 - place.path.size(), 'p') + "/";
    ASSERT_EQ(program.size(), 127u);
    std::filesystem::create_directories(program);
    const std::string home = place.path + "home";
    std::filesystem::create_directories(home + "/.config");
    const ScopedEnv homeEnv("HOME", home);
    // Points the XDG lookup at a config folder the test controls, so user-dirs.dirs below decides
    // the documents folder.
    const ScopedEnv configEnv("XDG_CONFIG_HOME", home + "/.config");
    struct {
        const char* name;
        std::string documents;  // XDG_DOCUMENTS_DIR
        std::string expected;
    } const cases[] = {
        {"the Documents folder", "$HOME/Documents", home + "/Documents/"},
        {"Documents too long: the home folder", "$HOME/" + std::string(130, 'd'), home + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + c.documents + "\"\n");
        testing::internal::CaptureStderr();
        {
            TOvSettings s(program);
            EXPECT_EQ(s.images.saveFolder.View(), c.expected);
            EXPECT_EQ(s.files.readFolder.View(), c.expected);
            EXPECT_EQ(s.files.writeFolder.View(), c.expected);
            // A folder in the file that fits is still taken; one that does not gets the fallback.
            WriteBytes(program + "Ovelio.ini", "[R\xE9pertoires]\r\nR\xE9pertoire Lecture=/x/\r\n"
                                               "R\xE9pertoire Ecriture=/" +
                                                   std::string(130, 'w') + "/\r\n");
            // Load() can be called again on a live object and re-reads the file.
            s.Load();
            EXPECT_EQ(s.files.readFolder.View(), "/x/");
            EXPECT_EQ(s.files.writeFolder.View(), c.expected);
        }
        // The destructor saved a file into the program folder; removing it lets the next case
        // start again from defaults.
        std::filesystem::remove(program + "Ovelio.ini");  // written again by the destruction
        const std::string err = testing::internal::GetCapturedStderr();
        // The report names the refused folder and the one chosen, the latter followed by "
        // instead".
        EXPECT_NE(err.find(program + "Images/"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected + " instead"), std::string::npos) << err;
    }
}

TEST(OvSettings, TheUtf8SpellingOfTheFoldersSectionIsReadAndWrittenInPlace) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    // The folders section and key are written here only in their UTF-8 spelling.
    WriteBytes(path, "[R\xC3\xA9pertoires]\r\nR\xC3\xA9pertoire Lecture=/x/\r\n");
    {
        TOvSettings s(folder.path);
        EXPECT_EQ(s.files.readFolder.View(), "/x/");
        s.files.readFolder.AssignWhole("/y/");
    }
    const std::string bytes = ReadBytes(path);
    // After the save, no section in the other spelling was added: the key was updated under the
    // header it was found in, and the missing key follows in the same section.
    EXPECT_EQ(bytes.find("[R\xE9pertoires]"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.rfind("[R\xC3\xA9pertoires]\r\nR\xC3\xA9pertoire Lecture=/y/\r\n"
                          "R\xC3\xA9pertoire Ecriture=", 0), 0u) << bytes;
}

TEST(OvSettings, AReadOnlyFileKeepsItsValuesAndStaysUnwritten) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    const std::string content = "[Fenetre]\r\nhaut=7\r\n[pluginFaussesCouleurs]\r\nLUT=1\r\n";
    WriteBytes(path, content);
    // Mode 0444 removes write permission, so the load succeeds and every save fails.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    testing::internal::CaptureStderr();
    {
        TOvSettings s(folder.path);
        EXPECT_EQ(s.window.top, 7);
        s.window.top = 8;
        EXPECT_FALSE(s.Save());
        // A failed save does not revert the field.
        EXPECT_EQ(s.window.top, 8);  // the choice lasts for the run
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(kWriteError), std::string::npos) << err;
    EXPECT_EQ(err.find(kReadError), std::string::npos) << err;
    // The bytes are unchanged and the folder still holds one entry, so the failed save left no
    // other file beside it.
    EXPECT_EQ(ReadBytes(path), content);
    EXPECT_EQ(EntryCount(folder.path), 1u);
}

// Two places where the file cannot be used; each case captures stderr separately.
TEST(OvSettings, UnwritableOrUnreadablePlacesAreReportedAndTouchNothing) {
    TempFolder folder;
    {
        // A missing folder: the defaults, silently; the save fails.
        testing::internal::CaptureStderr();
        {
            // A folder that does not exist: a file that cannot be found is not reported as a read
            // error, but the failed save is, with the folder's path.
            TOvSettings s(folder.path + "missing/");
            EXPECT_EQ(s.window.width, 648);
            EXPECT_FALSE(s.Save());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find(kReadError), std::string::npos) << err;
        EXPECT_NE(err.find(kWriteError), std::string::npos) << err;
        EXPECT_NE(err.find(folder.path + "missing/"), std::string::npos) << err;
    }
    {
        // A folder in the file's place: both fail, and the folder is left as it is.
        const std::string path = folder.path + "Ovelio.ini";
        // A directory named like the settings file makes both the read and the write fail and be
        // reported, and the directory must survive as a directory with nothing added beside it.
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        testing::internal::CaptureStderr();
        {
            TOvSettings s(folder.path);
            EXPECT_EQ(s.window.width, 648);
            EXPECT_FALSE(s.Save());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(kReadError), std::string::npos) << err;
        EXPECT_NE(err.find(kWriteError), std::string::npos) << err;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(EntryCount(folder.path), 1u);
    }
}

// A file is placed in the current directory, and an empty program folder must neither read it (top
// stays 50) nor write it (9 never appears).
TEST(OvSettings, WithoutAProgramFolderNoFileIsUsedInTheCurrentDirectory) {
    TempFolder folder;
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.path.c_str()), 0);
    WriteBytes("Ovelio.ini", "[Fenetre]\r\nhaut=7\r\n");
    testing::internal::CaptureStderr();
    {
        TOvSettings s("");
        EXPECT_EQ(s.window.top, 50);
        s.window.top = 9;
        EXPECT_FALSE(s.Save());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(kWriteError), std::string::npos) << err;
    EXPECT_EQ(ReadBytes("Ovelio.ini"), "[Fenetre]\r\nhaut=7\r\n");
    // Restores the working directory so that later tests run from where they started.
    ASSERT_EQ(::chdir(previous), 0);
}

// The object loads first; the plug-in sections are written afterwards, so the save must keep what
// the file holds at save time, not only what was loaded.
TEST(OvSettings, ForeignSectionsWrittenSinceTheLoadSurviveTheSave) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    WriteBytes(path, "[TableauVert]\r\nmode=2\r\n");
    TOvSettings s(folder.path);
    // A plug-in writes its section while the viewer runs.
    ASSERT_TRUE(platform::WriteProfileString("pluginFaussesCouleurs", "LUT", "3", path));
    ASSERT_TRUE(platform::WriteProfileString("Contours", "couleur", "255", path));
    s.window.top = 120;
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(platform::ReadProfileInt("pluginFaussesCouleurs", "LUT", -1, path), 3);
    EXPECT_EQ(platform::ReadProfileInt("Contours", "couleur", -1, path), 255);
    EXPECT_EQ(platform::ReadProfileInt("TableauVert", "mode", -1, path), 2);
    EXPECT_EQ(platform::ReadProfileInt("Fenetre", "haut", -1, path), 120);
    // The file starts with the original section, then the two sections written since, in the order
    // they were added; the settings sections follow them.
    EXPECT_EQ(ReadBytes(path).rfind("[TableauVert]\r\nmode=2\r\n[pluginFaussesCouleurs]\r\nLUT=3\r\n"
                                    "[Contours]\r\ncouleur=255\r\n[Premier lancement]\r\n", 0), 0u);
}

TEST(OvSettings, AValueWithALineBreakIsRefusedAndTheOthersSaved) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    WriteBytes(path, "[Client]\r\nalias actif=Salle 1\r\n");
    testing::internal::CaptureStderr();
    {
        TOvSettings s(folder.path);
        // A value holding CR LF and a header: writing it would add a section line to the file.
        s.expert.lastAlias.Assign("evil\r\n[Fenetre]");
        s.window.top = 77;
        // The save returns false because one value was refused, yet at 746 the other values are
        // written.
        EXPECT_FALSE(s.Save());
        // Setting a writable alias again lets the destructor's save run without a refused value.
        s.expert.lastAlias.Assign("Salle 1");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(kWriteError), std::string::npos) << err;
    EXPECT_EQ(platform::ReadProfileString("Client", "alias actif", "", path), "Salle 1");
    EXPECT_EQ(platform::ReadProfileInt("Fenetre", "haut", -1, path), 77);
    // No part of the refused text reaches the file; the previous alias stays.
    EXPECT_EQ(ReadBytes(path).find("evil"), std::string::npos);
}

TEST(OvSettings, ClosingTheExpertDialogPostsTheControlsMessageThenSaves) {
    TempFolder folder;
    const std::string path = folder.path + "Ovelio.ini";
    TOvSettings s(folder.path);
    int posted = 0;
    bool fileExistedWhenPosted = true;
    // Records each call and whether the file already existed at that moment.
    s.postApplyControls = [&] {
        ++posted;
        fileExistedWhenPosted = ::access(path.c_str(), F_OK) == 0;
    };
    s.expert.soundFeedback = true;
    s.ExpertDialogClosed();
    EXPECT_EQ(posted, 1);
    // The folder had no file before, so the callback ran once, before the save wrote the file.
    EXPECT_FALSE(fileExistedWhenPosted);
    EXPECT_EQ(platform::ReadProfileInt("Son", "Retour", -1, path), 1);
}

TEST(OvSettings, TheDestructorSavesAndHeldValuesComeBack) {
    UserLocale locale("fr_FR.UTF-8");
    TempFolder folder;
    {
        TOvSettings s(folder.path);
        // The aggregate's order, as the checks below show: brightness, contrast, level, false
        // colours, colour, negative, processing mode, capture device, image stability, window size
        // mode, rotation.
        s.held = OvHeldAdjustments{-30, 1.5f, 80, true, false, true, 4, 1, true, 2, 3};
        // The window block's order: maximised, top, left, height, width.
        s.window = OvWindowBlock{true, 10, 20, 300, 400};
        s.expert.lastRoom.Assign("Salle B");
        // 0x00FF8040 is 16744512; only the destructor's save can have written it.
        s.falseColours.background = 0x00FF8040;
    }
    const TOvSettings s(folder.path);
    EXPECT_EQ(s.held.brightness, -30);
    EXPECT_EQ(s.held.contrast, 1.5f);
    EXPECT_EQ(s.held.level, 80);
    EXPECT_TRUE(s.held.falseColours);
    EXPECT_FALSE(s.held.colour);
    EXPECT_TRUE(s.held.negative);
    EXPECT_EQ(s.held.processingMode, 4);
    EXPECT_EQ(s.held.captureDevice, 1);
    EXPECT_TRUE(s.held.imageStability);
    EXPECT_EQ(s.held.windowSizeMode, 2);
    EXPECT_EQ(s.held.rotation, 3);
    EXPECT_TRUE(s.window.maximised);
    EXPECT_EQ(s.window.top, 10);
    EXPECT_EQ(s.window.left, 20);
    EXPECT_EQ(s.window.height, 300);
    EXPECT_EQ(s.window.width, 400);
    EXPECT_EQ(s.expert.lastRoom.View(), "Salle B");
    EXPECT_EQ(s.falseColours.background, 0x00FF8040u);
    // Under the French locale 1.5 is written with a comma.
    EXPECT_EQ(platform::ReadProfileString("Demarrage", "contraste", "", s.FilePath()), "1,5");
}

}  // namespace
