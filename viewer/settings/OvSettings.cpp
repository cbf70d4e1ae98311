#include "viewer/settings/OvSettings.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/paths/documents_folder.h"
#include "platform/profile/private_profile.h"
#include "viewer/settings/regional_format.h"

namespace {

constexpr std::string_view kFileName = "Ovelio.ini";
constexpr std::string_view kImagesFolder = "Images/";
constexpr const char* kReadError = "erreur en lecture du fichier .ini";
constexpr const char* kWriteError = "erreur en écriture du fichier .ini";

// Names with "é" are spelled with the byte 0xE9, as a file made on Windows has them.
constexpr const char* kRepertoires = "R\xE9" "pertoires";
constexpr const char* kRepertoireLecture = "R\xE9" "pertoire Lecture";
constexpr const char* kRepertoireEcriture = "R\xE9" "pertoire Ecriture";
constexpr const char* kBarreEtat = "Barre d'\xE9" "tat";

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kWindowPositionMin = -32768;
constexpr std::int32_t kWindowPositionMax = 32767;
constexpr std::int32_t kWindowSizeMax = 32767;
constexpr std::int32_t kWindowMinWidth = 250;
constexpr std::int32_t kWindowMinHeight = 200;

// A text field of any width, seen through its three operations.
struct TextRef {
    void* field;
    std::string_view (*view)(const void*);
    void (*assign)(void*, std::string_view);
    bool (*assignWhole)(void*, std::string_view);
};

template <std::size_t N>
TextRef RefOf(OvFixedText<N>& text) {
    using T = OvFixedText<N>;
    return {&text, [](const void* p) { return static_cast<const T*>(p)->View(); },
            [](void* p, std::string_view v) { static_cast<T*>(p)->Assign(v); },
            [](void* p, std::string_view v) { return static_cast<T*>(p)->AssignWhole(v); }};
}

struct IntField {
    std::int32_t* field;
    std::int32_t fallback;
    std::int32_t min = kIntMin;
    std::int32_t max = kIntMax;
};
struct BoolField {
    bool* field;
    bool fallback;
};
struct ColourField {
    std::uint32_t* field;
    std::uint32_t fallback;
};
struct RealField {
    float* field;
    float fallback;
};
// `whole`: a path, refused rather than cut when too long for its field.
struct TextField {
    TextRef ref;
    std::string fallback;
    bool whole;
};
using FieldRef = std::variant<IntField, BoolField, ColourField, RealField, TextField>;

enum class Use { ReadWrite, ReadOnly, WrittenZero };

struct Key {
    const char* section;
    const char* key;
    FieldRef field;
    Use use = Use::ReadWrite;
};

// A name with Latin-1 letters in its UTF-8 spelling (which a file edited elsewhere may hold).
std::string Utf8Spelling(std::string_view latin1) {
    std::string out;
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> FindValue(const platform::ProfileText& text, std::string_view section,
                                     std::string_view key) {
    const std::string sections[] = {std::string(section), Utf8Spelling(section)};
    const std::string keys[] = {std::string(key), Utf8Spelling(key)};
    for (const auto& s : sections) {
        for (const auto& k : keys) {
            if (auto value = text.Find(s, k)) return value;
        }
    }
    return std::nullopt;
}

// The spelling to write under: the one the file already holds, else the Windows one.
std::pair<std::string, std::string> NamesToWrite(const platform::ProfileText& text,
                                                 std::string_view section, std::string_view key) {
    const std::string sections[] = {std::string(section), Utf8Spelling(section)};
    const std::string keys[] = {std::string(key), Utf8Spelling(key)};
    for (const auto& s : sections) {
        for (const auto& k : keys) {
            if (text.Find(s, k)) return {s, k};
        }
    }
    // A section in the UTF-8 spelling takes its new keys in that spelling too.
    for (std::size_t i = 0; i < 2; ++i) {
        if (text.HasSection(sections[i])) return {sections[i], keys[i]};
    }
    return {std::string(section), std::string(key)};
}

struct ReadInto {
    const std::optional<std::string>& raw;
    const std::string& separator;

    std::optional<std::int32_t> Int() const {
        return raw ? platform::ParseProfileInt(*raw) : std::nullopt;
    }
    void operator()(const IntField& f) const {
        const auto v = Int();
        *f.field = v && *v >= f.min && *v <= f.max ? *v : f.fallback;
    }
    void operator()(const BoolField& f) const {
        const auto v = Int();
        *f.field = v ? *v != 0 : f.fallback;
    }
    void operator()(const ColourField& f) const {
        const auto v = Int();
        *f.field = v ? static_cast<std::uint32_t>(*v) : f.fallback;
    }
    void operator()(const RealField& f) const {
        const auto v = raw ? OvParseReal(*raw, separator) : std::nullopt;
        // Checked before narrowing: a double that rounds beyond the float range does not
        // convert. Below 2^128 - 2^103 it rounds to at most FLT_MAX, which is how the largest
        // float comes back from its 15 digits (3.40282346638529e+38 lies above FLT_MAX).
        constexpr double kRoundsToInfinity = 0x1.ffffffp127;
        if (!v || !std::isfinite(*v) || *v <= 0.0 || *v >= kRoundsToInfinity) {
            *f.field = f.fallback;
            return;
        }
        const auto narrowed = *v >= static_cast<double>(FLT_MAX) ? FLT_MAX : static_cast<float>(*v);
        *f.field = narrowed > 0.0f ? narrowed : f.fallback;
    }
    void operator()(const TextField& f) const {
        // A lone carriage return inside a line reads as part of the value, but no value with a
        // line break can be written back: such a text keeps its default.
        const bool usable = raw && raw->find_first_of("\r\n") == std::string::npos;
        if (!f.whole) {
            f.ref.assign(f.ref.field, usable ? std::string_view(*raw) : std::string_view(f.fallback));
            return;
        }
        if (usable && f.ref.assignWhole(f.ref.field, *raw)) return;
        if (!f.ref.assignWhole(f.ref.field, f.fallback)) f.ref.assign(f.ref.field, "");
    }
};

struct WriteFrom {
    const std::string& separator;

    std::string operator()(const IntField& f) const { return std::to_string(*f.field); }
    std::string operator()(const BoolField& f) const { return *f.field ? "1" : "0"; }
    std::string operator()(const ColourField& f) const {
        return std::to_string(static_cast<std::int32_t>(*f.field));
    }
    std::string operator()(const RealField& f) const {
        return OvFormatReal(static_cast<double>(*f.field), separator);
    }
    std::string operator()(const TextField& f) const {
        return std::string(f.ref.view(f.ref.field));
    }
};

// stderr stands in for the debugger output: the fixed text, then the detail for the developer.
void Report(const char* text, const std::string& detail) {
    std::cerr << text << '\n' << "  " << detail << std::endl;
}

// Every key of the file, in the order it is read and written.
std::vector<Key> KeysOf(TOvSettings& s, const std::string& defaultFolder) {
    OvExpertBlock& x = s.expert;
    OvHeldAdjustments& h = s.held;
    return {
        {"Premier lancement", "valeur", BoolField{&s.files.firstLaunch, true}, Use::WrittenZero},
        {"Programme Demo", "valeur", BoolField{&s.files.demonstration, false}, Use::ReadOnly},
        // Positions and sizes as the X protocol carries them (16 bits); no smaller than the
        // main window's minimum size of 250 x 200.
        {"Fenetre", "haut", IntField{&s.window.top, 50, kWindowPositionMin, kWindowPositionMax}},
        {"Fenetre", "gauche", IntField{&s.window.left, 50, kWindowPositionMin, kWindowPositionMax}},
        {"Fenetre", "hauteur", IntField{&s.window.height, 534, kWindowMinHeight, kWindowSizeMax}},
        {"Fenetre", "largeur", IntField{&s.window.width, 648, kWindowMinWidth, kWindowSizeMax}},
        {"Fenetre", "plein ecran", BoolField{&s.window.maximised, false}},
        {"Demarrage", "traitement", IntField{&h.processingMode, 0}},
        {"Demarrage", "driver", IntField{&h.captureDevice, 0, 0}},
        {"Demarrage", "filtre temporel", BoolField{&h.imageStability, false}},
        {"Demarrage", "rotation", IntField{&h.rotation, 0, 0, 3}},
        {"Demarrage", "modeWin", IntField{&h.windowSizeMode, 0, 0, 2}},
        // The rendering table's brightness keys stop at -127 and 127.
        {"Demarrage", "lumiere", IntField{&h.brightness, 0, -127, 127}},
        {"Demarrage", "contraste", RealField{&h.contrast, 1.0f}},
        {"Demarrage", "param", IntField{&h.level, 50, 0, 100}},
        {"Demarrage", "couleur", BoolField{&h.colour, true}},
        {"Demarrage", "inversion", BoolField{&h.negative, false}},
        {"Demarrage", "fausses couleurs", BoolField{&h.falseColours, false}},
        {"Demarrage", "pre config", BoolField{&x.holdAdjustments, true}},
        // Frames per second; 0 or less leaves the device's own rate. Every integer the expert
        // dialog takes is kept, so what it saves comes back at the next start.
        {"Capture", "frequence", IntField{&x.frameFrequency, 20}},
        {"Capture", "resolution max", BoolField{&x.maximumResolution, true}},
        {"Capture", "mode eco", BoolField{&x.ecoMode, false}},
        {"Fausses Couleurs", "Couleur Fond", ColourField{&s.falseColours.background, kOvTeal}},
        // Read as "Couleur traits" in any letter case; a fresh file gets the capital.
        {"Fausses Couleurs", "Couleur Traits", ColourField{&s.falseColours.lines, kOvYellow}},
        {"Afficheur", "Couleur Fond", ColourField{&s.display.background, kOvTeal}},
        {"Afficheur", "Couleur Texte", ColourField{&s.display.textColour, kOvYellow}},
        {"Afficheur", "Affichage", BoolField{&s.display.showOnLabel, true}},
        {"Afficheur", "Police", TextField{RefOf(s.display.fontName), "Arial", false}},
        {"Navigateur", "Couleur Fond", ColourField{&s.navigator.background, kOvTeal}},
        {"Navigateur", "Couleur Forme", ColourField{&s.navigator.shapeColour, kOvYellow}},
        {"Navigateur", "Affichage", BoolField{&s.navigator.show, true}},
        {"Sauvegarde Images", "sauve Image Brute", BoolField{&s.images.saveRawImage, true}},
        {"Sauvegarde Images", "sauve Format Jpeg", BoolField{&s.images.jpegFormat, true}},
        {"Sauvegarde Images", "sauve Format PDF", BoolField{&s.images.pdfCopy, false}},
        {"Sauvegarde Images", "fichier Image", TextField{RefOf(s.images.namePrefix), "im", false}},
        {"Sauvegarde Images", "Repertoire", TextField{RefOf(s.images.saveFolder), defaultFolder, true}},
        {kRepertoires, kRepertoireLecture, TextField{RefOf(s.files.readFolder), defaultFolder, true}},
        {kRepertoires, kRepertoireEcriture, TextField{RefOf(s.files.writeFolder), defaultFolder, true}},
        // A program path, refused rather than cut like the folders. Read as "chemin" in any case.
        {"Traitement de texte", "Chemin", TextField{RefOf(s.files.textEditor), "notepad.exe", true}},
        {"Controle", "Statistiques", BoolField{&x.statisticsShown, false}, Use::ReadOnly},
        {"Controle", kBarreEtat, BoolField{&x.statusBarShown, false}, Use::ReadOnly},
        {"Son", "Retour", BoolField{&x.soundFeedback, false}},
        // 0 nearest neighbour, 1 linear, 2 cubic.
        {"Interpolation", "mode", IntField{&x.interpolation, 1, 0, 2}},
        // Modes 1 to 3 offer four choices each, modes 4 and 5 one.
        {"Traitements", "mode Tr1", IntField{&x.processingOptions[0], 0, 0, 3}},
        {"Traitements", "mode Tr2", IntField{&x.processingOptions[1], 0, 0, 3}},
        {"Traitements", "mode Tr3", IntField{&x.processingOptions[2], 0, 0, 3}},
        {"Traitements", "mode Tr4", IntField{&x.processingOptions[3], 0, 0, 0}},
        {"Traitements", "mode Tr5", IntField{&x.processingOptions[4], 0, 0, 0}},
        {"Client", "config reseau active", TextField{RefOf(x.lastRoom), "", false}},
        {"Client", "alias actif", TextField{RefOf(x.lastAlias), "", false}},
    };
}

// The folders' default: "Images/" in the program folder. When that does not fit the folder
// fields, the user's Documents folder, then the home folder, so that the folders never end up
// empty; the choice goes to the debug output.
std::string DefaultFolder(const std::string& programFolder) {
    if (programFolder.empty()) return std::string();
    constexpr std::size_t kFits = decltype(OvFilesBlock::readFolder)::kMaxLength;
    const std::string images = programFolder + std::string(kImagesFolder);
    if (images.size() <= kFits) return images;
    const char* home = std::getenv("HOME");
    for (std::string folder : {platform::DocumentsFolder(), std::string(home != nullptr ? home : "")}) {
        if (folder.empty() || folder.front() != '/') continue;
        if (folder.back() != '/') folder += '/';
        if (folder.size() > kFits) continue;
        std::cerr << "the folder " << images << " is too long for the folder settings (" << kFits
                  << " bytes); the folders default to " << folder << " instead" << std::endl;
        return folder;
    }
    std::cerr << "the folder " << images << " is too long for the folder settings (" << kFits
              << " bytes), and so are the Documents and home folders; the folders stay empty" << std::endl;
    return std::string();
}

}  // namespace

TOvSettings::TOvSettings(std::string programFolder) : folder_(std::move(programFolder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    // Without a known program folder no file is used at all, rather than one in the current
    // directory.
    filePath_ = folder_.empty() ? std::string() : folder_ + std::string(kFileName);

    identity.productName.Assign("Ovelio");
    identity.version.Assign("4.6.0");
    identity.company.Assign("Quenor");
    // The product has no published web address yet.
    identity.webAddress.Assign("");
    identity.years.Assign("2026");
    identity.credits.Assign("Quenor");

    display.fontName.Assign("Arial");
    images.namePrefix.Assign("im");
    navigator.fontName.Assign("Arial");
    files.settingsFileName.Assign(kFileName);
    // A folder that does not fit its field stays empty rather than cut.
    files.programFolder.AssignWhole(folder_);
    files.textEditor.Assign("notepad.exe");
    defaultFolder_ = DefaultFolder(folder_);
    images.saveFolder.AssignWhole(defaultFolder_);
    files.readFolder.AssignWhole(defaultFolder_);
    files.writeFolder.AssignWhole(defaultFolder_);

    Load();
}

TOvSettings::~TOvSettings() {
    try {
        Save();
    } catch (...) {
        // Nothing may escape a destructor; a failed save leaves the old file whole.
    }
}

void TOvSettings::Load() {
    platform::ProfileText text;
    if (const auto status = platform::ReadProfileFile(filePath_, text); !status.ok) {
        Report(kReadError, status.detail);
    }
    const std::string separator = OvUserDecimalSeparator();
    for (const Key& key : KeysOf(*this, defaultFolder_)) {
        const std::optional<std::string> raw = FindValue(text, key.section, key.key);
        std::visit(ReadInto{raw, separator}, key.field);
    }
}

bool TOvSettings::Save() {
    const std::string separator = OvUserDecimalSeparator();
    const std::vector<Key> keys = KeysOf(*this, defaultFolder_);
    std::vector<std::string> refused;
    const platform::ProfileStatus status =
        platform::UpdateProfileFile(filePath_, [&](platform::ProfileText& text) {
            for (const Key& key : keys) {
                if (key.use == Use::ReadOnly) continue;
                const std::string value =
                    key.use == Use::WrittenZero ? "0" : std::visit(WriteFrom{separator}, key.field);
                const auto [section, name] = NamesToWrite(text, key.section, key.key);
                if (!text.Set(section, name, value)) {
                    refused.push_back("[" + section + "] " + name + ": value holds a line break");
                }
            }
        });
    if (!status.ok) Report(kWriteError, status.detail);
    for (const std::string& detail : refused) Report(kWriteError, filePath_ + ": " + detail);
    return status.ok && refused.empty();
}

void TOvSettings::ExpertDialogClosed() {
    if (postApplyControls) postApplyControls();
    Save();
}

void TOvSettings::ShowExpert() {
    if (showExpertDialog) showExpertDialog(expert);
    ExpertDialogClosed();
}

void TOvSettings::ShowOptionsCouleurs() {
    if (showColourOptionsDialog) showColourOptionsDialog(falseColours);
    Save();
}

void TOvSettings::ShowOptionsImages() {
    if (showImageOptionsDialog) showImageOptionsDialog(images);
    Save();
}

void TOvSettings::ShowOptionsAffichage() {
    if (showDisplayOptionsDialog) showDisplayOptionsDialog(display);
    Save();
}

void TOvSettings::ShowOptionsNavigateur() {
    if (showNavigatorOptionsDialog) showNavigatorOptionsDialog(navigator);
    Save();
}

void TOvSettings::ShowAPropos() {
    if (showAProposDialog) showAProposDialog(identity);
    Save();
}
