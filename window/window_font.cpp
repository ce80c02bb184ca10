// The glyph atlas: each CP437 code's glyph rasterised with SDL2_ttf at the font's own pixel
// size, checked to be whole pixels (anti-aliased rendering that yields only full and empty
// pixels proves the outlines lie on the font's pixel grid).
#include "window/window_font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "console/cp437.h"
#include "console/printable.h"

namespace {

// Turns two font files into one-bit glyph bitmaps and reports the first failure as a single line
// of text. LoadGlyphAtlas drives it: it has FindFontFile locate both files, brings SDL2_ttf up if
// nobody has yet, and runs Rasterise once for each size. Nothing is kept between calls except what
// lands in the caller's atlas. After a false return that atlas may be partly filled, so its
// contents count only after true.
constexpr char kPackageFolder[] = "/usr/share/fonts/pc";
constexpr std::size_t kPathShown = 256;  // the longest part of a path a message quotes

bool IsFile(const std::string& path) {
    // The error_code overload returns false for a missing or unreadable path instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// The file fontconfig holds under this file name, "" when none.
std::string FontconfigFile(const std::string& fileName) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return "";
    std::string found;
    // An empty pattern matches every font, and the object set asks for the file property alone, so
    // the loop compares file names rather than family names.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts != nullptr && i < fonts->nfont && found.empty(); ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        // The string belongs to the font set, so it is copied before FcFontSetDestroy frees it.
        std::string path = reinterpret_cast<const char*>(file);
        if (std::filesystem::path(path).filename() == fileName && IsFile(path)) found = path;
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// Rasterises the 256 glyphs of one font `height` pixels high into `rows` (height bytes a code).
template <size_t H>
bool Rasterise(const std::string& path, std::array<std::array<uint8_t, H>, 256>& rows,
               std::string& error) {
    const std::string name = std::filesystem::path(path).filename().string();
    // H serves as the point size, which SDL2_ttf takes at 72 DPI by default, making one point one
    // pixel.
    TTF_Font* font = TTF_OpenFont(path.c_str(), static_cast<int>(H));
    if (font == nullptr) {
        error = "cannot read the font " + Printable(path, kPathShown) + ": " +
                Printable(TTF_GetError(), kPathShown);
        return false;
    }
    // A font of another height skips the loop and goes straight to the shared message at the end.
    bool good = TTF_FontHeight(font) == static_cast<int>(H);
    const SDL_Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    for (int code = 0; code < 256 && good; ++code) {
        // Pixels are ORed in below, so bits left from an earlier load must be cleared first.
        rows[code].fill(0);
        if (code == 0) continue;  // code 0 is an empty cell
        char32_t ch = Cp437Glyph(static_cast<uint8_t>(code));
        if (!TTF_GlyphIsProvided32(font, ch)) {
            good = false;
            break;
        }
        // Shaded rendering gives an 8-bit surface whose bytes are palette indices. With white on
        // black, an entry's red value is the pixel's coverage from 0 to 255.
        SDL_Surface* glyph = TTF_RenderGlyph32_Shaded(font, ch, white, black);
        if (glyph == nullptr || glyph->w != 8 || glyph->h != static_cast<int>(H) ||
            glyph->format->palette == nullptr) {
            good = false;
        } else {
            SDL_LockSurface(glyph);
            const SDL_Color* palette = glyph->format->palette->colors;
            for (size_t y = 0; y < H && good; ++y) {
                // Rows are stepped by pitch, since SDL may pad them beyond 8 bytes.
                const auto* line = static_cast<const uint8_t*>(glyph->pixels) + y * glyph->pitch;
                for (int x = 0; x < 8; ++x) {
                    uint8_t level = palette[line[x]].r;
                    if (level != 0 && level != 255) good = false;  // a grey pixel
                    // The leftmost pixel is the highest bit: x = 0 sets 0x80, x = 3 sets 0x10.
                    if (level == 255) rows[code][y] |= static_cast<uint8_t>(0x80 >> x);
                }
            }
            SDL_UnlockSurface(glyph);
        }
        if (glyph != nullptr) SDL_FreeSurface(glyph);
    }
    TTF_CloseFont(font);
    if (!good) {
        error = "the font " + name + " does not come out as an 8 x " + std::to_string(H) +
                " pixel font (" + Printable(path, kPathShown) + ")";
    }
    return good;
}

}  // namespace

std::string FindFontFile(const std::string& fontDir, const std::string& fileName) {
    // A given folder is final: a file absent there yields "", with no fallback to the installed
    // fonts.
    if (!fontDir.empty()) {
        std::string path = (std::filesystem::path(fontDir) / fileName).string();
        return IsFile(path) ? path : "";
    }
    std::string found = FontconfigFile(fileName);
    if (!found.empty()) return found;
    std::string path = std::string(kPackageFolder) + "/" + fileName;
    return IsFile(path) ? path : "";
}

bool LoadGlyphAtlas(const std::string& fontDir, GlyphAtlas& atlas, std::string& error) {
    atlas.tallFile = FindFontFile(fontDir, kTallFontFile);
    atlas.shortFile = FindFontFile(fontDir, kShortFontFile);
    if (atlas.tallFile.empty() || atlas.shortFile.empty()) {
        // When both files are missing, the message names the tall one.
        const char* missing = atlas.tallFile.empty() ? kTallFontFile : kShortFontFile;
        error = std::string("the PC font ") + missing +
                (fontDir.empty() ? " is not installed"
                                 : " is not in " + Printable(fontDir, kPathShown)) +
                " (install the package " + kFontPackage + ", or name its folder with --font-dir)";
        return false;
    }
    // Remembers whether the caller already had SDL2_ttf running, so that only a start made here is
    // undone below.
    bool initialised = TTF_WasInit() > 0;
    if (!initialised && TTF_Init() != 0) {
        error = std::string("cannot start SDL2_ttf: ") + TTF_GetError();
        return false;
    }
    // H is deduced from each array's row length. If the tall font fails, the short one is not
    // tried, and the error stays the tall font's.
    bool good = Rasterise(atlas.tallFile, atlas.tall, error) &&
                Rasterise(atlas.shortFile, atlas.short_, error);
    if (!initialised) TTF_Quit();
    return good;
}
