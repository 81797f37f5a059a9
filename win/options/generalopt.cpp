/*
 * Moves the General options between the settings store, the start-up flags and the page's text
 * fields. Loading replaces values the page can't offer with defaults, so the page opens on
 * something valid; saving writes the fields as they are. The two error functions are therefore to
 * be asked about typed text before a save.
 */
#include "win/options/generalopt.h"

#include <charconv>
#include <filesystem>

#include "win/options/opttexts.h"
#include "win/options/startflags.h"
#include "win/owlext/config/cfgmng.h"
#include "win/owlext/validatr/valtexts.h"

namespace {

constexpr int kDopMin = 1, kDopMax = 25, kDopDefault = 20;
constexpr int kColoursDefault = 256;

}  // namespace

// Splits the option text at commas and white space, dropping empty pieces: "2, 16,256" gives "2",
// "16" and "256".
std::vector<std::string> ColourCountItems() {
    std::vector<std::string> items;
    const std::string text = sOptionsText(kTextColourCounts);
    std::string piece;
    // The added comma ends the last piece, which would otherwise be lost.
    for (char c : text + ",") {
        if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            if (!piece.empty())
                items.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    return items;
}

std::vector<std::string> DopAxisItems() { return {"5", "10", "15", "20", "25"}; }

VGeneralOptions VGeneralOptions::Load(VConfigManagerAbstract& config, const VStartupFlags& flags,
                                      const std::string& almanacFolder, const std::string& projectFolder) {
    VGeneralOptions o;
    config.SetSection("GENERAL");
    config.GetBool("TOOLBAR", &o.showToolbar, true);
    config.GetBool("STATUSBAR", &o.showStatusBar, true);

    int dop = kDopDefault;
    config.GetInt("DOPYAXIS", &dop, kDopDefault);
    // A value out of range goes back to the default, not to the nearest limit: 30 becomes 20.
    if (dop < kDopMin || dop > kDopMax)
        dop = kDopDefault;
    o.dopAxis = std::to_string(dop);

    int colours = kColoursDefault;
    config.GetInt("NBCOLOR", &colours, kColoursDefault);
    const std::vector<std::string> items = ColourCountItems();
    auto has = [&](int value) {
        for (const std::string& item : items)
            if (item == std::to_string(value))
                return true;
        return false;
    };
    // Takes the stored count if it is listed, else 256, else the first item; an empty list gives
    // an empty text.
    o.colours = has(colours) ? std::to_string(colours)
              : has(kColoursDefault) ? std::to_string(kColoursDefault)
              : items.empty() ? std::string() : items.front();

    o.almanacFolder = almanacFolder;
    o.projectFolder = projectFolder;
    o.showWelcome = flags.ShowWelcome();
    o.checkAlmanac = flags.CheckAlmanac();
    return o;
}

bool VGeneralOptions::Save(VConfigManagerAbstract& config) const {
    config.SetSection("GENERAL");
    bool ok = config.WriteInt("TOOLBAR", showToolbar ? 1 : 0);
    // The call stands before "&& ok" so that it runs even after a failure; the other way round
    // would skip it.
    ok = config.WriteInt("STATUSBAR", showStatusBar ? 1 : 0) && ok;
    ok = config.WriteString("DEFAULTDIR", almanacFolder.c_str()) && ok;
    ok = config.WriteString("PROJECTDIR", projectFolder.c_str()) && ok;
    ok = config.WriteString("NBCOLOR", colours.c_str()) && ok;
    ok = config.WriteString("DOPYAXIS", dopAxis.c_str()) && ok;
    return ok;
}

bool VGeneralOptions::SaveFlags(VStartupFlags& flags) const {
    bool ok = flags.SetShowWelcome(showWelcome);
    return flags.SetCheckAlmanac(checkAlmanac) && ok;
}

std::string sDopAxisError(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading blank or plus sign, and the end check refuses trailing
    // characters: "20" passes, "+20" and "20x" don't. A number too large for int sets ec.
    auto [at, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc() && at == end && value >= kDopMin && value <= kDopMax)
        return {};
    return sFillText(sValidatorText(kTextValueBetween), {std::to_string(kDopMin), std::to_string(kDopMax)});
}

std::string sFolderError(const std::string& folder) {
    std::error_code ec;
    // With an error code the check doesn't throw; a path that can't be examined counts as no
    // folder.
    if (!folder.empty() && std::filesystem::is_directory(folder, ec))
        return {};
    return sFillText(sValidatorText(kTextNotADirectory), {folder});
}
