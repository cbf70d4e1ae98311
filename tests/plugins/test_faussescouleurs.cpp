// The false-colour plug-in: processing, table files, settings at load and unload, dialog.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/plugins/dialog_test_support.h"
#include "tests/plugins/plugin_test_support.h"
#include "plugins/pluginFaussesCouleurs/FaussesCouleurs.h"
#include "plugins/pluginFaussesCouleurs/FaussesCouleursDialog.h"

namespace fc = faussescouleurs;
using plugintest::Frame;
using plugintest::ProgramFolder;

namespace {

// Entry i of every table holds (i, 255 - i, i ^ 0x5A), so a pixel tells which entry it took.
void PositionTables() {
    // Fills every entry with a value that differs in each table, so a single output pixel shows
    // which entry each of the three tables supplied.
    for (int i = 0; i < 256; ++i) {
        fc::tables.blue[i] = static_cast<unsigned char>(i);
        fc::tables.green[i] = static_cast<unsigned char>(255 - i);
        fc::tables.red[i] = static_cast<unsigned char>(i ^ 0x5A);
    }
}

// With PositionTables in place, blue equals the entry index, so reading that one byte is enough.
int EntryOf(const unsigned char* pixel) { return pixel[0]; }

class FalseColours : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the process-wide tables and setting, because tests change them and they outlive
        // each test.
        fc::tables = fc::ColourTables();
        fc::lutSetting = 0;
    }
};

TEST_F(FalseColours, EntryByLevel) {
    PositionTables();
    const struct {
        unsigned char b, g, r;
        std::int32_t level;
        int entry;
    } cases[] = {
        {255, 255, 255, 0, 0},     // level 0: entry 0 whatever the pixel
        {200, 10, 30, 0, 0},
        {255, 255, 255, 64, 255},  // level 64 spreads the whole range: white 255, black 0
        {0, 0, 0, 64, 0},
        {163, 163, 163, 100, 254}, // sum 652 at level 100: 65200 / 256
        {164, 163, 163, 100, 255}, // sum 653: 65300 saturates at 65280
        {255, 255, 255, 50, 199},  // default level: 51000 / 256
        {1, 0, 0, 255, 0},         // 255 / 256
        {1, 0, 1, 255, 1},
        {255, 255, 255, -1, 0},    // a negative level takes entry 0, never one before the table
        {255, 255, 255, -2147483647 - 1, 0},
        {1, 0, 0, 2147483647, 255},// a huge level saturates without overflowing
        {0, 0, 0, 2147483647, 0},
    };
    // The sum b + 2g + r runs from 0 to 1020, so level 64 maps white to exactly 1020 x 64 = 65280,
    // which gives entry 255.
    for (const auto& c : cases) {
        Frame src(1, 1), dst(1, 1);
        src.Set(0, 0, c.b, c.g, c.r);
        EXPECT_EQ(fc::Process(src.bytes.data(), src.step, dst.bytes.data(), dst.step, 1, 1, c.level), 0);
        EXPECT_EQ(EntryOf(dst.Pixel(0, 0)), c.entry) << int(c.b) << ',' << int(c.g) << ',' << int(c.r) << " level " << c.level;
        // Green and red must come from the same entry, which shows that all three tables are
        // indexed by one value.
        EXPECT_EQ(dst.Pixel(0, 0)[1], 255 - c.entry);
        EXPECT_EQ(dst.Pixel(0, 0)[2], c.entry ^ 0x5A);
    }
}

TEST_F(FalseColours, FramesOfEverySizeAgainstTheFormula) {
    PositionTables();
    std::uint32_t seed = 1;
    for (const auto& size : plugintest::kSizes) {
        for (const std::int32_t level : {0, 1, 37, 50, 64, 100}) {
            Frame src(size.width, size.height, size.extraStep), dst(size.width, size.height, size.extraStep);
            src.Randomise(seed++);
            const auto before = src.bytes;
            fc::Process(src.bytes.data(), src.step, dst.bytes.data(), dst.step, size.width, size.height, level);
            EXPECT_EQ(src.bytes, before);
            EXPECT_TRUE(dst.PaddingUntouched());
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    const unsigned char* s = src.Pixel(x, y);
                    // Same formula as the hand cases: for example, 652 x 100 = 65200 gives entry
                    // 254, and anything above 65280 is clamped to entry 255.
                    const long v = std::min<long>((s[0] + 2L * s[1] + s[2]) * level, 65280);
                    ASSERT_EQ(EntryOf(dst.Pixel(x, y)), v / 256) << x << ',' << y << " level " << level;
                }
            }
        }
    }
}

// Each buffer with its own step; the destination exactly as large as its step says, so ASan
// sees any write past it.
TEST_F(FalseColours, DestinationStepOfItsOwn) {
    PositionTables();
    const int w = 7, h = 5;
    Frame src(w, h, 16);
    src.Randomise(7);
    // The destination steps are an exact row of 21 bytes, one byte more, the source's step, and
    // wider still. Each buffer is allocated to exactly step x h bytes.
    for (const int dstStep : {w * 3, w * 3 + 1, src.step, src.step + 9}) {
        std::unique_ptr<unsigned char[]> dst(new unsigned char[std::size_t(dstStep) * h]);
        std::fill_n(dst.get(), dstStep * h, 0xEE);
        fc::Process(src.bytes.data(), src.step, dst.get(), dstStep, w, h, 64);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* s = src.Pixel(x, y);
                // Only the blue byte, the entry index, is compared here; the other channels follow
                // from the table layout.
                ASSERT_EQ(dst[y * dstStep + 3 * x], std::min((s[0] + 2 * s[1] + s[2]) * 64, 65280) / 256);
            }
            for (int x = 3 * w; x < dstStep; ++x) ASSERT_EQ(dst[y * dstStep + x], 0xEE);
        }
    }
    // A step shorter than a row of pixels, no size or no buffer: nothing is written.
    std::vector<unsigned char> dst(256, 0xEE);
    const std::vector<unsigned char> untouched = dst;
    // These five calls cover a destination step of 20 below the 21-byte row, a short source step,
    // width 0, a negative height and a null source. Each is expected to return 0 and write
    // nothing.
    EXPECT_EQ(fc::Process(src.bytes.data(), src.step, dst.data(), w * 3 - 1, w, h, 64), 0);
    EXPECT_EQ(fc::Process(src.bytes.data(), w * 3 - 1, dst.data(), src.step, w, 1, 64), 0);
    EXPECT_EQ(fc::Process(src.bytes.data(), src.step, dst.data(), src.step, 0, h, 64), 0);
    EXPECT_EQ(fc::Process(src.bytes.data(), src.step, dst.data(), src.step, w, -1, 64), 0);
    EXPECT_EQ(fc::Process(nullptr, src.step, dst.data(), src.step, w, 1, 64), 0);
    EXPECT_EQ(dst, untouched);
}

// Hand-written file: duplicates, an index outside the table, octal, hexadecimal and signed
// values, a colour beyond a byte; the header's words may be of any length.
TEST_F(FalseColours, TableFileRules) {
    ProgramFolder folder;
    // Sets every entry to 7, so entries the file does not set remain recognisable.
    for (int i = 0; i < 256; ++i) fc::tables.blue[i] = fc::tables.green[i] = fc::tables.red[i] = 7;
    // The header is skipped as four words of any length. Each record after it is index, red, green
    // and blue, and reading continues past records whose index is out of range.
    folder.Write("t.txt",
                 std::string(200, 'h') + " red\ngreen\tblue\n"
                 "5 1 2 3\n"
                 "5 10 20 30\n"      // the later record for 5 wins
                 "256 9 9 9\n"       // index outside the table: skipped
                 "-1 9 9 9\n"
                 "99999999999999999999 9 9 9\n"
                 "010 0x10 -1 300\n" // octal 8; hexadecimal 16; -1 is 255; 300 is 44
                 "0xFF 0377 +1 256\n"
                 "3 4 5\n");        // cut short: reading ends, the records before stay
    ASSERT_TRUE(fc::ReadLutFile(folder.path + "t.txt", fc::tables));
    const struct {
        int index, r, g, b;
    } expected[] = {{5, 10, 20, 30}, {8, 16, 255, 44}, {255, 255, 1, 0}, {3, 7, 7, 7}, {0, 7, 7, 7}, {254, 7, 7, 7}};
    for (const auto& e : expected) {
        EXPECT_EQ(fc::tables.red[e.index], e.r) << e.index;
        EXPECT_EQ(fc::tables.green[e.index], e.g) << e.index;
        EXPECT_EQ(fc::tables.blue[e.index], e.b) << e.index;
    }
}

TEST_F(FalseColours, ReadingStops) {
    ProgramFolder folder;
    const struct {
        const char* name;
        std::string text;
        int lastSet;  // entries 0 .. lastSet take the file's value 1, the others keep 7
    } cases[] = {
        {"empty", "", -1},
        {"header only", "a b c d", -1},
        {"short header", "a b c", -1},
        {"ten records", "a b c d 0 1 1 1 1 1 1 1 2 1 1 1 3 1 1 1 4 1 1 1 5 1 1 1 6 1 1 1 7 1 1 1 8 1 1 1 9 1 1 1", 9},
        {"a word among the numbers", "a b c d 0 1 1 1 1 1 1 1 2 x 1 1 3 1 1 1", 1},
        {"digits then letters", "a b c d 0 1 1 1 1 12ab 1 1", 0},
        {"octal with an 8", "a b c d 0 1 1 1 1 1 1 08", 0},
        {"bare 0x", "a b c d 0 1 1 1 0x 1 1 1", 0},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 256; ++i) fc::tables.blue[i] = fc::tables.green[i] = fc::tables.red[i] = 7;
        folder.Write("t.txt", c.text);
        // ReadLutFile still returns true in each of these cases; it returns false only for the
        // missing file below.
        ASSERT_TRUE(fc::ReadLutFile(folder.path + "t.txt", fc::tables)) << c.name;
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(fc::tables.green[i], i <= c.lastSet ? 1 : 7) << c.name << " entry " << i;
        }
    }
    // 300 records: the first 256 are read, the rest is not (they would set entry 0 to 9).
    std::string text = "i r g b\n";
    for (int i = 0; i < 256; ++i) text += std::to_string(i) + " 1 1 1\n";
    for (int i = 0; i < 44; ++i) text += "0 9 9 9\n";
    folder.Write("t.txt", text);
    ASSERT_TRUE(fc::ReadLutFile(folder.path + "t.txt", fc::tables));
    EXPECT_EQ(fc::tables.red[0], 1);
    // A missing file changes nothing.
    EXPECT_FALSE(fc::ReadLutFile(folder.path + "none.txt", fc::tables));
    EXPECT_EQ(fc::tables.red[0], 1);
}

TEST_F(FalseColours, LoadLutByValue) {
    ProgramFolder folder;
    const struct {
        std::int32_t value;
        const char* file;
    } cases[] = {{0, "LUT_spectrum.txt"}, {1, "LUT_fire.txt"},  {2, "LUT_jet.txt"},      {3, "LUT_autumn.txt"},
                 {4, "LUT_copper.txt"},   {5, "LUT_spectrum.txt"}, {-1, "LUT_spectrum.txt"}};
    int mark = 1;
    for (const auto& c : cases) {
        // Each case rewrites its file with a new mark. The spectrum file is written three times,
        // with marks 1, 6 and 7, so each check proves that file was read just now.
        folder.Write(std::string("plugins/") + c.file, "i r g b 0 " + std::to_string(mark) + " 0 0");
        fc::LoadLut(c.value);
        EXPECT_EQ(fc::tables.red[0], mark) << c.value;
        ++mark;
    }
}

TEST_F(FalseColours, SettingsAtLoadAndUnload) {
    const struct {
        const char* stored;  // nullptr: no settings file
        std::int32_t value;
        const char* table;
        const char* written;
    } cases[] = {
        {nullptr, 0, "LUT_spectrum.txt", "[pluginFaussesCouleurs]\r\nLUT=0\r\n"},
        {"[pluginFaussesCouleurs]\r\nLUT= 2x\r\n", 2, "LUT_jet.txt", "[pluginFaussesCouleurs]\r\nLUT= 2\r\n"},
        {"[pluginFaussesCouleurs]\r\nLUT=\r\n", 0, "LUT_spectrum.txt", "[pluginFaussesCouleurs]\r\nLUT=0\r\n"},
        {"[PLUGINFAUSSESCOULEURS]\r\nlut=-4\r\n", -4, "LUT_spectrum.txt", "[PLUGINFAUSSESCOULEURS]\r\nlut=-4\r\n"},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        if (c.stored != nullptr) folder.Write("Ovelio.ini", c.stored);
        folder.Write("plugins/LUT_spectrum.txt", "i r g b 0 1 1 1");
        folder.Write("plugins/LUT_jet.txt", "i r g b 0 2 2 2");
        fc::tables = fc::ColourTables();
        // Sets 99 and default tables first, so both the loaded value and the table read are seen
        // to come from OnLoad.
        fc::lutSetting = 99;
        fc::OnLoad();
        EXPECT_EQ(fc::lutSetting, c.value);
        EXPECT_EQ(fc::tables.red[0], std::string(c.table) == "LUT_jet.txt" ? 2 : 1);
        EXPECT_EQ(folder.Read("Ovelio.ini"), c.written);  // written back at load
        fc::lutSetting = 3;
        fc::OnUnload();
        const std::string after = folder.Read("Ovelio.ini");
        // Only the file's ending is checked, which must hold the value 3 written by OnUnload.
        EXPECT_EQ(after.substr(after.size() - 3), "3\r\n") << after;
    }
}

TEST_F(FalseColours, ProgramPathTooLongKeepsTheDefaultsAndWritesNothing) {
    ::setenv(ovplugin::kProgramFolderVariable, ("/tmp/" + std::string(ovplugin::kPathCapacity, 'x')).c_str(), 1);
    fc::lutSetting = 0;
    fc::OnLoad();
    fc::OnUnload();
    EXPECT_EQ(fc::lutSetting, 0);
    // The tables keep SetUp's default state, so no table file was read.
    EXPECT_EQ(fc::tables.red[255], 0);
    ::unsetenv(ovplugin::kProgramFolderVariable);
}

class FalseColourDialog : public FalseColours {
protected:
    void SetUp() override {
        FalseColours::SetUp();
        plugintest::EnsureApplication();
        // The folder is kept in a member so it outlives each test body; the variable it sets leads
        // the dialog to these three files. Their red[0] marks are 10, 11 and 14.
        folder_ = std::make_unique<ProgramFolder>();
        folder_->Write("plugins/LUT_spectrum.txt", "i r g b 0 10 10 10");
        folder_->Write("plugins/LUT_fire.txt", "i r g b 0 11 11 11");
        folder_->Write("plugins/LUT_copper.txt", "i r g b 0 14 14 14");
    }
    std::unique_ptr<ProgramFolder> folder_;
};

TEST_F(FalseColourDialog, MarksTheSettingAndTakesAChoiceAtOnce) {
    const struct {
        std::int32_t setting;
        const char* marked;  // nullptr: none
    } cases[] = {{0, "1004"}, {1, "1005"}, {4, "1008"}, {5, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        fc::lutSetting = c.setting;
        std::unique_ptr<QDialog> dialog(fc::CreateDialog(nullptr));
        EXPECT_EQ(dialog->windowTitle(), "Dialog");
        for (const char* id : {"1004", "1005", "1006", "1007", "1008"}) {
            auto* radio = dialog->findChild<QRadioButton*>(id);
            ASSERT_NE(radio, nullptr) << id;
            EXPECT_EQ(radio->isChecked(), c.marked != nullptr && std::string(id) == c.marked) << id;
        }
    }
    std::unique_ptr<QDialog> dialog(fc::CreateDialog(nullptr));
    dialog->findChild<QRadioButton*>("1008")->click();
    EXPECT_EQ(fc::lutSetting, 4);
    // Clicking a button loads its table at once, and OK must then keep both the setting and the
    // table.
    EXPECT_EQ(fc::tables.red[0], 14);  // copper read at the click
    dialog->findChild<QPushButton*>("1")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(fc::lutSetting, 4);
    EXPECT_EQ(fc::tables.red[0], 14);
}

// Cancel, Escape and the close box put back the table in use when the dialog opened.
TEST_F(FalseColourDialog, LeavingWithoutOkPutsBackTheTable) {
    const struct {
        const char* how;
        void (*leave)(QDialog*);
    } ways[] = {
        {"Cancel", [](QDialog* d) { d->findChild<QPushButton*>("2")->click(); }},
        {"Escape", [](QDialog* d) { plugintest::PressEscape(d); }},
        {"close box", [](QDialog* d) { d->close(); }},
    };
    for (const auto& way : ways) {
        fc::lutSetting = 0;
        // Starts with setting 0 and the spectrum table (red[0] = 10) loaded, as the state to
        // return to.
        fc::LoadLut(0);
        std::unique_ptr<QDialog> dialog(fc::CreateDialog(nullptr));
        dialog->show();
        dialog->findChild<QRadioButton*>("1005")->click();
        EXPECT_EQ(fc::tables.red[0], 11) << way.how;
        way.leave(dialog.get());
        EXPECT_FALSE(dialog->isVisible()) << way.how;
        EXPECT_EQ(fc::lutSetting, 0) << way.how;
        // Leaving by any of the three ways must both restore the setting and read the spectrum
        // table again.
        EXPECT_EQ(fc::tables.red[0], 10) << way.how;
    }
}

TEST_F(FalseColourDialog, RunsModallyAndReturnsZero) {
    std::int32_t result = -1;
    const bool ended = plugintest::WhileModal(
        [](QWidget* modal) {
            modal->findChild<QRadioButton*>("1005")->click();
            modal->findChild<QPushButton*>("1")->click();
        },
        [&] { result = fc::RunDialog(nullptr); });
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, 0);
    // OK keeps the choice of "1005", which is setting 1, and RunDialog returns 0.
    EXPECT_EQ(fc::lutSetting, 1);
}

// As the viewer calls it: the parent is the host's main window passed as a void*; the dialog is
// a child window of it, modal, and the host's window stays.
TEST_F(FalseColourDialog, OwnedByTheHostWindow) {
    QWidget host;
    host.show();
    QWidget* owner = nullptr;
    bool modal = false;
    std::int32_t result = -1;
    const bool ended = plugintest::WhileModal(
        [&](QWidget* dialog) {
            owner = dialog->parentWidget();
            modal = dialog->isModal();
            // Escape ends the run, which must still return 0.
            plugintest::PressEscape(dialog);
        },
        [&] { result = fc::RunDialog(static_cast<void*>(&host)); });
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(owner, &host);
    EXPECT_TRUE(modal);
    // No QDialog is left under the host once RunDialog returns.
    EXPECT_TRUE(host.findChildren<QDialog*>().isEmpty());  // the dialog is gone with its run
}

}  // namespace
