// What `cmake --install` puts in place beside the program: the desktop entry that starts the
// window, and the icon, which must be the title's computer picture as the game draws it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/support/tmux.h"  // RunCommand
#include "tests/window_e2e/support/desktop_entry.h"
#include "tests/window_e2e/support/x_display.h"
#include "tools/scripted_run.h"
#include "vga/picture.h"
#include "window/window_font.h"

namespace {

// Named by the program's AppStream id, as AppStream asks of a desktop application.
const std::string kDesktopEntry = "/share/applications/" MORVANTA_APP_ID ".desktop";
const std::string kMetainfo = "/share/metainfo/" MORVANTA_APP_ID ".metainfo.xml";

// The icon drawn as the game's SVG writer writes it: rectangles and uses of groups made of
// rectangles, in the picture's own pixels (before the aspect transform). Pixels no rectangle
// covers stay `clear`.
Picture RasteriseIcon(const std::string& svg, int width, int height, uint32_t clear) {
    Picture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, clear)};
    const std::regex rect(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#([0-9A-F]{6})"/>)re");
    auto fill = [&](const std::string& rects, int dx, int dy) {
        for (std::sregex_iterator m(rects.begin(), rects.end(), rect), end; m != end; ++m) {
            const int x0 = std::stoi((*m)[1]) + dx, y0 = std::stoi((*m)[2]) + dy;
            const uint32_t colour = static_cast<uint32_t>(std::stoul((*m)[5], nullptr, 16));
            for (int y = y0; y < y0 + std::stoi((*m)[4]); ++y) {
                for (int x = x0; x < x0 + std::stoi((*m)[3]); ++x) {
                    if (x < width && y < height)
                        p.pixels[static_cast<size_t>(y) * width + x] = colour;
                }
            }
        }
    };
    std::map<std::string, std::string> groups;
    const std::regex group(R"re(<g id="(\w+)">(.*?)</g>)re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), group), end; m != end; ++m) {
        groups[(*m)[1]] = (*m)[2];
    }
    const std::string body = svg.substr(svg.find("<g transform"));
    const std::regex item(R"re((<rect [^>]*/>)|<use xlink:href="#(\w+)" x="(\d+)" y="(\d+)"/>)re");
    for (std::sregex_iterator m(body.begin(), body.end(), item), end; m != end; ++m) {
        if ((*m)[1].matched) {
            fill((*m)[1], 0, 0);
        } else {
            fill(groups[(*m)[2]], std::stoi((*m)[3]), std::stoi((*m)[4]));
        }
    }
    return p;
}

class Install : public ::testing::Test {
  protected:
    void SetUp() override {
        const Finished install =
            RunCommand({CMAKE_COMMAND, "--install", MORVANTA_BUILD_DIR, "--prefix", prefix.Path()});
        ASSERT_EQ(install.status, 0) << install.out << install.err;
    }
    ScratchDirectory prefix;
};

TEST_F(Install, TheDesktopEntryStartsTheWindowWithTheDataInTheUsersDirectory) {
    const auto text = FileBytes(prefix.Path() + kDesktopEntry);
    ASSERT_TRUE(text.has_value());
    DesktopGroups groups = ReadDesktopEntry(*text);
    auto& keys = groups["Desktop Entry"];
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Terminal"], "false");
    EXPECT_EQ(keys["Icon"], "morvanta");
    EXPECT_EQ(keys["Exec"], "morvanta --window --desktop");
    EXPECT_EQ(keys["TryExec"], "morvanta");
    EXPECT_FALSE(keys["Name"].empty());
    EXPECT_NE((";" + keys["Categories"]).find(";Game;"), std::string::npos) << keys["Categories"];
    // The window's class, which ties it to the entry in docks and task bars.
    EXPECT_EQ(keys["StartupWMClass"], MORVANTA_APP_ID);
    // The computer as the second player and as the first, at its default level, in the
    // entry's menu: each action named and starting the window as the entry does.
    EXPECT_EQ(keys["Actions"], "computer;computer-first;");
    EXPECT_EQ(groups["Desktop Action computer"]["Name"], "Play against the computer");
    EXPECT_EQ(groups["Desktop Action computer"]["Exec"], "morvanta --window --desktop --computer");
    EXPECT_EQ(groups["Desktop Action computer-first"]["Name"], "Let the computer move first");
    EXPECT_EQ(groups["Desktop Action computer-first"]["Exec"],
              "morvanta --window --desktop --computer=first");
    // Each launch's arguments are the program's own (the version, shown after them all, is
    // reached only when every one before it is taken).
    for (const auto& [group, groupKeys] : groups) {
        if (!groupKeys.count("Exec")) continue;
        std::vector<std::string> argv = ExecWords(groupKeys.at("Exec"));
        argv[0] = MORVANTA_BINARY;
        argv.push_back("--version");
        const Finished run = RunCommand(argv);
        EXPECT_EQ(run.status, 0) << group << ": " << run.err;
    }
    if (RunCommand({"sh", "-c", "command -v desktop-file-validate"}).status == 0) {
        const Finished valid = RunCommand({"desktop-file-validate", prefix.Path() + kDesktopEntry});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        EXPECT_EQ(valid.out + valid.err, "");
    }
}

// The metainfo names the installed entry as its launchable and the version the program
// reports as its latest release, and AppStream's own validator passes it without a warning.
TEST_F(Install, TheMetainfoDescribesTheInstalledProgram) {
    const auto xml = FileBytes(prefix.Path() + kMetainfo);
    ASSERT_TRUE(xml.has_value());
    EXPECT_NE(xml->find("<id>" MORVANTA_APP_ID "</id>"), std::string::npos);
    EXPECT_NE(xml->find(R"(<launchable type="desktop-id">)" MORVANTA_APP_ID ".desktop<"),
              std::string::npos);
    EXPECT_TRUE(FileBytes(prefix.Path() + kDesktopEntry).has_value());
    const Finished version = RunCommand({MORVANTA_BINARY, "--version"});
    ASSERT_EQ(version.status, 0);
    const std::string number = version.out.substr(
        version.out.find(' ') + 1, version.out.find('\n') - version.out.find(' ') - 1);
    std::smatch release;
    ASSERT_TRUE(std::regex_search(*xml, release, std::regex(R"re(<release version="([^"]+)")re")));
    EXPECT_EQ(release[1].str(), number);
    if (RunCommand({"sh", "-c", "command -v appstreamcli"}).status == 0) {
        const Finished valid =
            RunCommand({"appstreamcli", "validate", "--no-net", prefix.Path() + kMetainfo});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        EXPECT_EQ(valid.out.find("W: "), std::string::npos) << valid.out;
    }
}

TEST_F(Install, TheIconIsTheTitlesComputerPicture) {
    const auto svg = FileBytes(prefix.Path() + "/share/icons/hicolor/scalable/apps/morvanta.svg");
    ASSERT_TRUE(svg.has_value());
    // Square, the picture (52 x 21 cells of 9 x 16 pixels) stretched to the monitor's aspect.
    EXPECT_NE(svg->find(R"(viewBox="0 0 468 468")"), std::string::npos);
    EXPECT_NE(svg->find("scale(1 1.35)"), std::string::npos);

    GlyphAtlas atlas;
    std::string error;
    ASSERT_TRUE(LoadGlyphAtlas("", atlas, error)) << error;
    const Screenshot title = RunToScreen([](HeadlessDevice& d) { d.Type(" "); }, false);
    ASSERT_EQ(title.video.rows, 25);
    const std::vector<uint32_t> screen = title.Render(atlas, true, false);
    constexpr uint32_t kClear = 0xFF000000;
    const int width = 52 * kCellWidth, height = 21 * 16, left = 15 * kCellWidth, top = 16;
    const Picture icon = RasteriseIcon(*svg, width, height, kClear);
    long differ = 0, clear = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t drawn = screen[static_cast<size_t>(top + y) * kPictureWidth + left + x];
            const uint32_t shown = icon.At(x, y);
            // Only black around the picture may be left clear.
            if (shown == kClear) {
                ++clear;
                differ += drawn != 0;
            } else {
                differ += shown != drawn;
            }
        }
    }
    EXPECT_EQ(differ, 0);
    // The black around the monitor and the system unit is clear: the corners, the sides of
    // the neck and foot, the row between foot and unit.
    EXPECT_EQ(icon.At(0, 0), kClear);
    EXPECT_EQ(icon.At(width - 1, 13 * 16 - 1), kClear);
    EXPECT_EQ(icon.At(width / 2, 14 * 16 - 16 + 8), kClear);  // row 15 of the screen
    EXPECT_GT(clear, 0);
    // The black of the shaded screen inside the monitor's grey stays black (the top left pixel
    // of the shade at row 3, column 28).
    EXPECT_EQ(icon.At(12 * kCellWidth, 16), 0u);
}

}  // namespace
