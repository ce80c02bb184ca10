// The window game fixture: the program on Xvfb beside its offscreen twin.
#include "tests/window_e2e/support/window_game.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/e2e/support/tmux.h"  // RunCommand
#include "vga/picture.h"
#include "vga/placement.h"
#include "window/window_font.h"

namespace {

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Checks the bars first, then walks the window rows downwards, carrying along the set of picture
// rows that each may show. `rendering` holds kPictureWidth x kPictureHeight pixels, row by row;
// `rows` only names the cell in the message.
std::string ShownAs(const Picture& shot, const std::vector<uint32_t>& rendering, int rows,
                    bool squarePixels) {
    if (shot.width <= 0 || shot.height <= 0) return "the window has no picture";
    // The picture's place: the largest rectangle of its aspect, centred between black bars.
    const PixelRect p = PlacePicture(shot.width, shot.height, squarePixels);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
            if (!inside && shot.At(x, y) != 0) {
                return "the bar at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") is not black in a window of " + std::to_string(shot.width) + " x " +
                       std::to_string(shot.height);
            }
        }
    }
    const bool whole = p.width % kPictureWidth == 0;
    // The picture column or columns window column x may show: scaled across by a whole number,
    // exactly; else the one nearest to its centre or a neighbour.
    auto shows = [&](int x, int source, uint32_t pixel) {
        const uint32_t* row = rendering.data() + static_cast<size_t>(source) * kPictureWidth;
        if (whole) return row[x / (p.width / kPictureWidth)] == pixel;
        // The centre of window column x in whole numbers: at 1024 wide, x = 10 gives 21 * 720 /
        // 2048 = 7, so columns 6 to 8 pass.
        const int nearest = (2 * x + 1) * kPictureWidth / (2 * p.width);
        for (int c = std::max(0, nearest - 1); c <= std::min(kPictureWidth - 1, nearest + 1); ++c)
            if (row[c] == pixel) return true;
        return false;
    };
    // The first picture column where window row y differs from picture row `source`; -1 when
    // none.
    auto differs = [&](int y, int source) {
        for (int x = 0; x < p.width; ++x) {
            if (!shows(x, source, shot.At(p.x + x, p.y + y))) {
                return x * kPictureWidth / p.width;
            }
        }
        return -1;
    };
    // Window row y shows a picture row near y * 400 / height (either way of rounding), the
    // picture rows in order; none left out unless the picture is shown less than 400 high: the
    // picture rows it may show at y, given those it may have shown at y - 1.
    const bool skips = p.height < kPictureHeight;
    // A set, since neighbouring picture rows may look alike: settling on one match too early could
    // leave the next window row without a successor. The 0 is a mere start value; the first window
    // row has its own rule.
    std::vector<int> possible = {0};
    for (int y = 0; y < p.height; ++y) {
        const int nearest = (2 * y + 1) * kPictureHeight / (2 * p.height);
        std::vector<int> next;
        for (int source = std::max(0, nearest - 1);
             source <= std::min(kPictureHeight - 1, nearest + 1); ++source) {
            // The first window row must show picture row 0, later ones the same row as before or
            // the next one; only a picture shown less than 400 high may leap ahead.
            bool follows = y == 0 ? source == 0 || skips : false;
            for (int before : possible) {
                if (y > 0 &&
                    (source == before || source == before + 1 || (skips && source > before))) {
                    follows = true;
                }
            }
            if (follows && differs(y, source) < 0) next.push_back(source);
        }
        if (next.empty()) {
            // The nearest row may match and be ruled out by the order alone; differs then gives
            // -1, raised to 0 here.
            const int x = std::max(0, differs(y, nearest));
            return "window row " + std::to_string(p.y + y) + " does not show picture row " +
                   std::to_string(nearest) + " or a neighbour (cell " +
                   std::to_string(nearest / CellHeight(rows) + 1) + ", " +
                   std::to_string(x / kCellWidth + 1) + " differs)";
        }
        possible = next;
    }
    // Candidates are added in rising order, so the last is the furthest. Without this check a
    // picture ending on row 398, its bottom row 399 lost, would pass.
    if (!skips && possible.back() != kPictureHeight - 1) {
        return "the window ends before the picture does";
    }
    return "";
}

// GoogleTest leaves out the test body when SetUp skips or fails fatally. The server comes before
// the client, which needs its display name.
void WindowGameTest::SetUp() {
    if (const std::string missing = MissingXTools(); !missing.empty()) {
        GTEST_SKIP() << "the window tests need Xvfb, xdotool and ImageMagick's import; missing: "
                     << missing << " (bash scripts/setup.sh --test installs them)";
    }
    server = std::make_unique<XServer>(screenWidth, screenHeight);
    ASSERT_TRUE(server->Running()) << server->Error();
    x = std::make_unique<XClient>(server->Display());
    std::string error;
    ASSERT_TRUE(LoadGlyphAtlas("", atlas, error)) << error;
    scratch = std::make_unique<ScratchDirectory>();
    directory = scratch->Path();
}

void WindowGameTest::StartWindowManager(const std::vector<std::string>& command) {
    if (RunCommand({"sh", "-c", "command -v " + command[0]}).status != 0) {
        GTEST_SKIP() << command[0]
                     << " is not installed (bash scripts/setup.sh --test installs it)";
    }
    windowManager = std::make_unique<XProgram>(command, server->Display(), directory);
    ASSERT_TRUE(x->WaitForWindowManager())
        << command[0] << " did not start: " << windowManager->Output();
}

// `script` and `files` are not cleared, so after a second start in one test Shows still replays
// the earlier input unless the test empties `script`.
void WindowGameTest::Start(const std::vector<std::string>& args, const std::string& dir,
                           const std::vector<std::string>& environment, std::pair<int, int> pointer,
                           bool focus) {
    // The pointer off the window unless told: it enters it only when a test moves it there.
    x->MoveOnScreen(pointer.first, pointer.second);
    // `mouse` is not derived from the arguments: a test that passes --no-mouse sets it itself.
    for (const std::string& arg : args) squarePixels |= arg == "--square-pixels";
    std::vector<std::string> argv = {MORVANTA_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    program = std::make_unique<XProgram>(argv, server->Display(), dir.empty() ? directory : dir,
                                         environment);
    window = x->WaitForWindow(program->Pid());
    ASSERT_NE(window, 0u) << "no window; the program said: " << program->Output();
    if (focus) x->Focus(window);
}

// Goes to the fixture's own directory, which the program uses when Start is given no other. The
// temporary stream closes with its statement, so the bytes are written out before this returns.
void WindowGameTest::SeedFile(const std::string& name, const std::string& bytes) {
    std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
    files.emplace_back(name, bytes);
}

// Window and script must get the same input: one sent through `x` directly is missing from the
// replay in Shows. pcKey is captured by copy because the step runs after this call has returned.
void WindowGameTest::Key(const std::string& xName, const std::string& pcKey) {
    x->Key({xName});
    script.push_back([pcKey](HeadlessDevice& d) { d.Key(pcKey); });
}

void WindowGameTest::Type(const std::string& text) {
    x->Type(text);
    script.push_back([text](HeadlessDevice& d) { d.Type(text); });
}

void WindowGameTest::Click(int rows, int row, int column) {
    const Geometry g = x->WindowGeometry(window);
    const int cellHeight = CellHeight(rows);
    // The middle of the cell in the picture, then in the window (no bars at the opening size).
    const int px = (column - 1) * kCellWidth + kCellWidth / 2;
    const int py = (row - 1) * cellHeight + cellHeight / 2;
    // With cells of 9 x 16 in a 1024 x 768 window, row 9, column 28 has its middle at (247, 136)
    // in the picture and is clicked at (351, 261).
    x->Click(window, px * g.width / kPictureWidth, py * g.height / kPictureHeight);
    script.push_back(
        [row, column](HeadlessDevice& d) { d.MoveMouse(row, column).Click(row, column); });
}

// Replays the whole script from the start on each call, then polls the window until a look
// matches, the time is up or the program has ended. At least one shot is taken.
testing::AssertionResult WindowGameTest::Shows(const std::string& what, double seconds) {
    const auto steps = script;
    expected = RunToScreen(
        [&steps](HeadlessDevice& d) {
            for (const auto& step : steps) step(d);
        },
        mouse, files);
    // A shot may fall in either blink phase, with the cursor lit or not, so the four combinations
    // are rendered beforehand and one match is enough.
    std::vector<std::vector<uint32_t>> looks;
    for (bool blink : {true, false}) {
        for (bool cursor : {true, false}) looks.push_back(expected.Render(atlas, blink, cursor));
    }
    const double end = Seconds() + seconds;
    Picture shot;
    std::string why;
    do {
        shot = x->Shot(window);
        for (const auto& look : looks) {
            why = ShownAs(shot, look, expected.video.rows, squarePixels);
            if (why.empty()) return testing::AssertionSuccess();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Seconds() < end && program->Running());
    Picture wanted{kPictureWidth, kPictureHeight, looks[0]};
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    return testing::AssertionFailure()
           << "the window does not show " << what << ": " << why << "; window "
           << KeepPicture(shot, name + "-shown") << ", expected "
           << KeepPicture(wanted, name + "-expected")
           << (program->Running() ? "" : "; the program has ended: " + program->Output());
}

// A program killed by a signal counts as 128 plus its number, so SIGSEGV gives 139 and cannot pass
// for a normal 0.
testing::AssertionResult WindowGameTest::EndsWith(int status, double seconds) {
    int ended = -1;
    if (!program->WaitForEnd(ended, seconds)) {
        return testing::AssertionFailure() << "still running after " << seconds << " s";
    }
    if (ended != status) {
        return testing::AssertionFailure()
               << "ended with " << ended << ", not " << status << ": " << program->Output();
    }
    return testing::AssertionSuccess();
}

// Waiting for each screen before the next key keeps a key from reaching the page before. A failed
// step ends this function only.
void WindowGameTest::ToOptions() {
    ASSERT_TRUE(Shows("the title"));
    Key("space", " ");
    ASSERT_TRUE(Shows("the title's second stage"));
    Key("s", "s");
    ASSERT_TRUE(Shows("the shareware page"));
    Key("space", " ");
    ASSERT_TRUE(Shows("the options menu"));
}

// Starts from the options menu that ToOptions ends on. Click is told 25 rows and then 50, as the
// cell height depends on the screen it aims at.
void WindowGameTest::ToFirstTurn() {
    Click(25, 9, 28);
    ASSERT_TRUE(Shows("the mouse question"));
    Click(50, 44, 5);
    ASSERT_TRUE(Shows("the name of the first player asked"));
    Type("ann");
    Key("Return", "\r");
    ASSERT_TRUE(Shows("the name of the second player asked"));
    Type("bob");
    Key("Return", "\r");
    ASSERT_TRUE(Shows("the first turn"));
}
