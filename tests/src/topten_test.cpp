// The top ten: the insertion rule on the bytes of TOPSCORE.DAT, reading damaged files, and the
// table screen with its way out.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "src/game.h"
#include "src/morvanta.h"
#include "tests/support/helpers.h"
#include "tests/support/pc_fixture.h"
#include "tests/support/test_names.h"

namespace {

// TOPSCORE.DAT as the game writes it: the given slots first, the rest empty.
std::string TopTenBytes(const std::vector<ScoreEntry>& filled) {
    // Names go in exactly as given, without the swap of quotes that a save makes, so a case that
    // expects a changed name must spell the changed form itself, such as O'NEIL. Entries past the
    // tenth are ignored.
    std::string line;
    for (std::size_t k = 0; k < 10; ++k) {
        // A default ScoreEntry stands for an empty slot and comes out as 0,"", so a list of one
        // entry still gives ten slots.
        const ScoreEntry slot = k < filled.size() ? filled[k] : ScoreEntry{};
        line += (k > 0 ? "," : "") + std::to_string(slot.score) + ",\"" + slot.name + "\"";
    }
    return line + "\r\n";
}

// The same padding as TopTenBytes, but in memory: slots after the given ones keep score 0 and an
// empty name. The loop has no bound of its own, so the list must not be longer than the table.
TopTenTable Table(const std::vector<ScoreEntry>& filled) {
    TopTenTable table{};
    for (std::size_t k = 0; k < filled.size(); ++k) table[k] = filled[k];
    return table;
}

// Old entries are named after their slot, so every move shows in the bytes.
std::vector<ScoreEntry> Entries(const std::vector<int16_t>& scores) {
    std::vector<ScoreEntry> entries;
    for (std::size_t k = 0; k < scores.size(); ++k) {
        // Slots count from 1 in the names: scores 10 and 12 become 10 by OLD1 and 12 by OLD2.
        // After a result goes into slot 2, OLD2 must turn up in slot 3.
        entries.push_back({scores[k], "OLD" + std::to_string(k + 1)});
    }
    return entries;
}

// Compares slot by slot, empty ones included, so an entry in the wrong slot fails even when both
// tables hold the same entries.
bool SameTable(const TopTenTable& a, const TopTenTable& b) {
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].score != b[k].score || a[k].name != b[k].name) return false;
    }
    return true;
}

}  // namespace

// Shared start for the top ten tests: NEW is player 1, TWO is player 2, and player 1 has just won.
// The three values are set after ResetRun, so they hold whatever the reset leaves behind.
class TopTen : public PcTest {
  protected:
    void SetUp() override {
        PcTest::SetUp();
        ResetRun();
        Game().playerName[1] = "NEW";
        Game().playerName[2] = "TWO";
        Game().currentPlayer = 1;
    }

    // Enters the result and leaves the table screen with a key.
    void EnterResult(int16_t score) {
        // The key is queued before the screen runs, because Run plays a script: with nothing
        // queued the wait would end as ScriptEnded instead of Returned. The ASSERT leaves this
        // helper only, so the calling test goes on after a failure.
        device.Type(" ");
        ASSERT_EQ(Run([&] { ShowTopTen(score); }), End::Returned);
    }
};

// ---- The insertion rule ------------------------------------------------------------------

struct InsertionCase {
    const char* name;
    // Scores by slot; Entries turns them into OLD1, OLD2 and so on.
    std::vector<int16_t> before;
    int16_t result;
    // Goes into currentPlayer, which decides whose name is entered: 1 gives NEW, and the cases
    // with 2 and 0 both give TWO.
    int16_t player;
    // The filled slots only; TopTenBytes adds the empty ones.
    std::vector<ScoreEntry> after;
};

// WithParamInterface adds the parameter to a fixture that already has a base class, so the cases
// keep the names and the player set up by TopTen.
class TopTenInsertion : public TopTen, public ::testing::WithParamInterface<InsertionCase> {};

TEST_P(TopTenInsertion, FileHoldsTheTableAfterTheResult) {
    const InsertionCase& c = GetParam();
    // The table goes in through the file and is checked through the file, so reading, choosing the
    // slot, moving entries down and saving are tested as one chain.
    WriteFile("TOPSCORE.DAT", TopTenBytes(Entries(c.before)));
    Game().currentPlayer = c.player;
    EnterResult(c.result);
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), TopTenBytes(c.after)) << c.name;
}

// The gap between 18 and 20 leaves room for a 19, which belongs in slot 10, while 20 and 21 find
// no place.
const std::vector<int16_t> kFullTo18And20 = {10, 11, 12, 13, 14, 15, 16, 17, 18, 20};
// The last two scores are equal, so a new 20 meets its first equal in slot 9 instead of slot 10
// and is entered.
const std::vector<int16_t> kFullEnding20And20 = {10, 11, 12, 13, 14, 15, 16, 17, 20, 20};

// Low scores come first in this table. A result equal to an entry goes ahead of the first equal
// one, except when that entry is the last one filled and a free slot follows: 12 into 10, 12 takes
// slot 3, but 12 into 10, 12, 15 takes slot 2. In a full table the entry in slot 10 is lost
// whenever something is inserted.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopTenInsertion,
    ::testing::Values(
        InsertionCase{"empty table", {}, 15, 1, {{15, "NEW"}}},
        InsertionCase{"player 2 is the winner", {}, 15, 2, {{15, "TWO"}}},
        InsertionCase{"any player but 1 counts as player 2", {}, 15, 0, {{15, "TWO"}}},
        InsertionCase{"equal to the last entry, next slot empty: behind it",
                      {10, 12},
                      12,
                      1,
                      {{10, "OLD1"}, {12, "OLD2"}, {12, "NEW"}}},
        InsertionCase{"equal with an entry behind it: ahead of the first equal",
                      {10, 12, 15},
                      12,
                      1,
                      {{10, "OLD1"}, {12, "NEW"}, {12, "OLD2"}, {15, "OLD3"}}},
        InsertionCase{"equal to the two first entries: slot 1",
                      {12, 12, 15},
                      12,
                      1,
                      {{12, "NEW"}, {12, "OLD1"}, {12, "OLD2"}, {15, "OLD3"}}},
        InsertionCase{
            "equal to the single entry: slot 2", {10}, 10, 1, {{10, "OLD1"}, {10, "NEW"}}},
        InsertionCase{"lower than every entry: slot 1",
                      {10, 12},
                      8,
                      1,
                      {{8, "NEW"}, {10, "OLD1"}, {12, "OLD2"}}},
        InsertionCase{"higher than every entry: first empty slot",
                      {10, 12},
                      30,
                      1,
                      {{10, "OLD1"}, {12, "OLD2"}, {30, "NEW"}}},
        InsertionCase{"full, equal to slot 10 only: not entered", kFullTo18And20, 20, 1,
                      Entries(kFullTo18And20)},
        InsertionCase{"full, higher than slot 10: not entered", kFullTo18And20, 21, 1,
                      Entries(kFullTo18And20)},
        InsertionCase{"full, between slots 9 and 10: slot 10, old 20 drops out",
                      kFullTo18And20,
                      19,
                      1,
                      {{10, "OLD1"},
                       {11, "OLD2"},
                       {12, "OLD3"},
                       {13, "OLD4"},
                       {14, "OLD5"},
                       {15, "OLD6"},
                       {16, "OLD7"},
                       {17, "OLD8"},
                       {18, "OLD9"},
                       {19, "NEW"}}},
        InsertionCase{"full, slots 9 and 10 equal: slot 9, old slot 10 drops out",
                      kFullEnding20And20,
                      20,
                      1,
                      {{10, "OLD1"},
                       {11, "OLD2"},
                       {12, "OLD3"},
                       {13, "OLD4"},
                       {14, "OLD5"},
                       {15, "OLD6"},
                       {16, "OLD7"},
                       {17, "OLD8"},
                       {20, "NEW"},
                       {20, "OLD9"}}},
        InsertionCase{"7 into a full table: slot 1, all move down",
                      kFullTo18And20,
                      7,
                      1,
                      {{7, "NEW"},
                       {10, "OLD1"},
                       {11, "OLD2"},
                       {12, "OLD3"},
                       {13, "OLD4"},
                       {14, "OLD5"},
                       {15, "OLD6"},
                       {16, "OLD7"},
                       {17, "OLD8"},
                       {18, "OLD9"}}},
        InsertionCase{"99 into a table of one", {7}, 99, 1, {{7, "OLD1"}, {99, "NEW"}}}),
    CaseName());

// Asks for the slot without going through file or screen. In 10, 12, 12, 15 a 9 goes ahead of the
// first entry, 12 goes to the first of its equals, and 13 goes ahead of 15 in slot 4. Both 15 and
// 16 take slot 5, the first free one. Slot numbers start at 1, which leaves 0 to mean that the
// result is not entered.
TEST_F(TopTen, SlotFollowsTheTestsInOrder) {
    const TopTenTable table = Table(Entries({10, 12, 12, 15}));
    EXPECT_EQ(TopTenSlot(table, 9), 1);
    EXPECT_EQ(TopTenSlot(table, 12), 2);
    EXPECT_EQ(TopTenSlot(table, 13), 4);
    EXPECT_EQ(TopTenSlot(table, 15), 5);
    EXPECT_EQ(TopTenSlot(table, 16), 5);
    EXPECT_EQ(TopTenSlot(Table(Entries(kFullTo18And20)), 20), 0);
}

TEST_F(TopTen, ResultWithoutFileWritesAWholeFile) {
    EnterResult(15);
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), TopTenBytes({{15, "NEW"}}));
}

TEST_F(TopTen, ScoreThatCannotBeAResultIsNotEntered) {
    // These values lie just outside or beyond the range of a result, while 99 is entered in the
    // cases above. The file is written afresh for each score, so one wrong entry cannot affect the
    // next check.
    for (int16_t score : {0, -3, 100}) {
        WriteFile("TOPSCORE.DAT", TopTenBytes({{12, "ANN"}}));
        EnterResult(score);
        EXPECT_EQ(FileBytes("TOPSCORE.DAT"), TopTenBytes({{12, "ANN"}})) << score;
    }
}

// ---- The file ----------------------------------------------------------------------------

TEST_F(TopTen, EmptyTableIsFiftyOneBytes) {
    ASSERT_TRUE(WriteTopTen(TopTenTable{}));
    const std::string bytes = FileBytes("TOPSCORE.DAT");
    // Ten slots of four characters (0, comma, two quotes) make 40, nine commas between them 49,
    // and the line end 51.
    EXPECT_EQ(bytes.size(), 51u);
    EXPECT_EQ(bytes, "0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n");
}

TEST_F(TopTen, TableWrittenAndReadBackIsUnchanged) {
    // The names try what could upset the reader: a comma inside the quotes, a leading blank, bytes
    // above 127, control characters, apostrophes, a zero byte, and a score with no name. The
    // explicit length of 4 is needed because a string made from the bare literal would stop at the
    // zero byte.
    const TopTenTable table = Table({{7, "A"},
                                     {9, "TWELVE CHARS"},
                                     {9, " LEADING"},
                                     {12, "COMMA,IN"},
                                     {20, "\x80\xE1\xFE\xFF\x01"},
                                     {33, "'QUOTE'"},
                                     {40, std::string("A\0\tB", 4)},
                                     {99, ""}});
    ASSERT_TRUE(WriteTopTen(table));
    EXPECT_TRUE(SameTable(ReadTopTen(), table));
    // Saves what was just read, so a change that shows only on the second trip through the file is
    // caught too.
    EXPECT_TRUE(WriteTopTen(ReadTopTen()));
    EXPECT_TRUE(SameTable(ReadTopTen(), table));
}

TEST_F(TopTen, QuoteInANameIsStoredSoThatTheFileReadsBack) {
    // A double quote inside a quoted name would end the name early and shift what follows. Slot 2
    // is checked as well, since that is where such a shift would show.
    ASSERT_TRUE(WriteTopTen(Table({{12, "AN\"N"}, {15, "BOB"}})));
    const TopTenTable read = ReadTopTen();
    EXPECT_EQ(read[0].name, "AN'N");
    EXPECT_EQ(read[1].score, 15);
    EXPECT_EQ(read[1].name, "BOB");
}

// A line end must part two fields just as a comma does: here ten lines of one slot each take the
// place of a single line of ten.
TEST_F(TopTen, FileWrittenOneSlotPerLineReadsTheSame) {
    std::string lines;
    for (const char* slot : {"12,\"ANN\"", "15,\"BOB\""}) lines += std::string(slot) + "\r\n";
    for (int k = 0; k < 8; ++k) lines += "0,\"\"\r\n";
    WriteFile("TOPSCORE.DAT", lines);
    EXPECT_TRUE(SameTable(ReadTopTen(), Table({{12, "ANN"}, {15, "BOB"}})));
}

// What a file from elsewhere holds, what the table reads, and the bytes the next result (98 by
// NEW) saves: every slot that reads as a score and a name is kept as it stands.
struct FileCase {
    const char* name;
    // An empty string here means a file of no bytes, which is a different case from no file.
    std::string bytes;  // "(none)": no file at all
    // Slots in file order, with {} for one that must read as empty; slots after the last one given
    // must be empty too.
    std::vector<ScoreEntry> read;
    std::string saved;  // TOPSCORE.DAT after the result
};

class TopTenFile : public TopTen, public ::testing::WithParamInterface<FileCase> {};

TEST_P(TopTenFile, ReadsTheSlotsAsTheyStandAndTheNextSaveKeepsThem) {
    const FileCase& c = GetParam();
    if (c.bytes != "(none)") WriteFile("TOPSCORE.DAT", c.bytes);
    // Read before the result is entered, because the save that follows rewrites the file.
    const TopTenTable read = ReadTopTen();
    EXPECT_TRUE(SameTable(read, Table(c.read))) << c.name;
    // 98 is higher than every score in these files, so it goes to the first empty slot, even one
    // between filled slots: 12, empty, 20 becomes 12, 98, 20. With no empty slot it is not
    // entered.
    EnterResult(98);
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), c.saved) << c.name;
}

const std::string kNameOf40 = "A NAME OF FORTY CHARACTERS FROM ELSEWHER";
// Must stay below kNameOf40, since constants at this level are set up in the order they are
// written. The 98 is above the 36 in slot 10 and no slot is empty, so the saved bytes are expected
// to equal these, long name and odd order included.
const std::string kFull =  // ten entries, out of order, a long name in slot 3
    "20,\"A\",10,\"B\",12,\"" + kNameOf40 +
    "\",30,\"D\",31,\"E\",32,\"F\",33,\"G\",34,\"H\","
    "35,\"I\",36,\"J\"\r\n";

// A bad score costs its own slot, name included, and leaves its neighbours where they are: with
// 100, -12 and 99999 in slots 2 to 4, EVE stays in slot 5 and NEW fills slot 2. A score at the end
// of the file without a name counts as empty. Reading keeps the quote in O"NEIL; the apostrophe
// comes with the save.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopTenFile,
    ::testing::Values(
        FileCase{"missing", "(none)", {}, TopTenBytes({{98, "NEW"}})},
        FileCase{"empty", "", {}, TopTenBytes({{98, "NEW"}})},
        FileCase{"short: ends after a score",
                 "12,\"ANN\",15",
                 {{12, "ANN"}},
                 TopTenBytes({{12, "ANN"}, {98, "NEW"}})},
        FileCase{"short: two slots, no line end",
                 "12,\"ANN\",15,\"BOB\"",
                 {{12, "ANN"}, {15, "BOB"}},
                 TopTenBytes({{12, "ANN"}, {15, "BOB"}, {98, "NEW"}})},
        FileCase{"a score that is not a number: that slot only is empty",
                 "12,\"ANN\",X5,\"BOB\",20,\"CY\"",
                 {{12, "ANN"}, {}, {20, "CY"}},
                 TopTenBytes({{12, "ANN"}, {98, "NEW"}, {20, "CY"}})},
        FileCase{"scores no won game has: empty slots",
                 "12,\"ANN\",100,\"BOB\",-12,\"CY\",99999,\"DI\",15,\"EVE\"",
                 {{12, "ANN"}, {}, {}, {}, {15, "EVE"}},
                 TopTenBytes({{12, "ANN"}, {98, "NEW"}, {}, {}, {15, "EVE"}})},
        FileCase{"scores out of order are kept in their slots",
                 "15,\"ANN\",12,\"BOB\",20,\"CY\"",
                 {{15, "ANN"}, {12, "BOB"}, {20, "CY"}},
                 TopTenBytes({{15, "ANN"}, {12, "BOB"}, {20, "CY"}, {98, "NEW"}})},
        FileCase{"a filled slot after an empty one is kept",
                 "12,\"ANN\",0,\"\",15,\"BOB\"",
                 {{12, "ANN"}, {}, {15, "BOB"}},
                 TopTenBytes({{12, "ANN"}, {98, "NEW"}, {15, "BOB"}})},
        FileCase{"an entry in slot 10 after an empty slot is not pushed out",
                 TopTenBytes({{10, "A"}, {}, {}, {}, {}, {}, {}, {}, {}, {20, "J"}}),
                 {{10, "A"}, {}, {}, {}, {}, {}, {}, {}, {}, {20, "J"}},
                 TopTenBytes({{10, "A"}, {98, "NEW"}, {}, {}, {}, {}, {}, {}, {}, {20, "J"}})},
        FileCase{"a name longer than twelve is kept whole",
                 "12,\"ANN\",15,\"THIRTEEN CHAR\"",
                 {{12, "ANN"}, {15, "THIRTEEN CHAR"}},
                 TopTenBytes({{12, "ANN"}, {15, "THIRTEEN CHAR"}, {98, "NEW"}})},
        FileCase{"a full table out of order with a long name: only slot 10 drops out",
                 kFull,
                 {{20, "A"},
                  {10, "B"},
                  {12, kNameOf40},
                  {30, "D"},
                  {31, "E"},
                  {32, "F"},
                  {33, "G"},
                  {34, "H"},
                  {35, "I"},
                  {36, "J"}},
                 kFull},
        FileCase{"names without quotes and blanks",
                 " 12 , ANN\r\n15,BOB",
                 {{12, "ANN"}, {15, "BOB"}},
                 TopTenBytes({{12, "ANN"}, {15, "BOB"}, {98, "NEW"}})},
        FileCase{"a quote inside a name without quotes becomes an apostrophe",
                 "12,O\"NEIL",
                 {{12, "O\"NEIL"}},
                 TopTenBytes({{12, "O'NEIL"}, {98, "NEW"}})},
        FileCase{"bytes that are no table",
                 std::string("\xFF\x00\x1A\"\r\n", 6),
                 {},
                 TopTenBytes({{98, "NEW"}})}),
    CaseName());

// A directory that cannot take the file: the game goes on, the stored table stays as it was,
// and the exit message names the file once.
TEST_F(TopTen, FailedSaveKeepsTheStoredTableAndIsNotedOnce) {
    const std::string stored = TopTenBytes({{12, "ANN"}});
    WriteFile("TOPSCORE.DAT", stored);
    {
        // Writes fail for as long as this object lives; the inner block ends that before the
        // stored file is checked.
        FileWritesFail fail;
        EnterResult(10);
        EnterResult(11);
        // A direct write must report the failure as well. That makes three failed saves, against
        // one note expected below.
        EXPECT_FALSE(WriteTopTen(TopTenTable{}));
    }
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), stored);
    int notes = 0;
    for (const std::string& line : ExitNotes()) {
        // rfind with position 0 tests whether the line starts with this text; the reason after the
        // colon is left open.
        notes += line.rfind("morvanta: could not save TOPSCORE.DAT: ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(notes, 1);
    // The screen shows the table as it is stored.
    EXPECT_NE(Text(7).find("ANN"), std::string::npos);
    // Row 7 shows slots 1 and 2. Both 10 and 11 would have gone ahead of ANN's 12 into slot 1, so
    // a result shown without being saved would appear in this row.
    EXPECT_EQ(Text(7).find("NEW"), std::string::npos);
}

// ---- Another run saving at the same moment -------------------------------------------------

namespace {

// Another run in the middle of its save of TOPSCORE.DAT: its temporary file made and locked.
int StartOthersSave() {
    // O_EXCL makes this fail if the temporary file is already there, so the test knows the file is
    // its own. The lock belongs to this opening of the file, not to the process, which is why the
    // game can be kept waiting from within the same process. The caller closes the descriptor, and
    // that releases the lock.
    const int fd = open("TOPSCORE.DAT.morvanta-new", O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// The game is won while another run saves its own result: the save waits for that run, and
// the result goes by the same rules into the table that run saved (its 12 ahead of which the
// new 12 goes), not into the table that stood when the game ended. The screen shows what was
// saved.
TEST_F(TopTen, ResultGoesIntoTheTableAnotherRunSavedMeanwhile) {
    WriteFile("TOPSCORE.DAT", TopTenBytes({{10, "ANN"}, {14, "BOB"}}));
    const int other = StartOthersSave();
    // Checked before the thread starts: leaving the test with a thread not yet joined would end
    // the whole program.
    ASSERT_GE(other, 0);
    const std::string theirs = TopTenBytes({{10, "ANN"}, {12, "DI"}, {14, "BOB"}});
    std::thread otherRun([&] {
        // Gives the game time to reach its own save while the lock is still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool written =
            write(other, theirs.data(), theirs.size()) == static_cast<ssize_t>(theirs.size());
        // The rename comes before the close, so the finished table is already in place when the
        // lock is released and the waiting game can go on.
        const bool renamed = rename("TOPSCORE.DAT.morvanta-new", "TOPSCORE.DAT") == 0;
        close(other);
        EXPECT_TRUE(written && renamed);
    });
    EnterResult(12);
    // The thread uses local variables of this test by reference, so it must be finished before
    // they go. A failed ASSERT inside EnterResult returns only from the helper, so this join is
    // still reached.
    otherRun.join();
    // The other run's table is 10, 12, 14. The new 12 has an entry behind its equal, so it goes
    // ahead of DI into slot 2; going by the old table of 10 and 14 would have lost DI.
    const std::vector<ScoreEntry> table = {{10, "ANN"}, {12, "NEW"}, {12, "DI"}, {14, "BOB"}};
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), TopTenBytes(table));
    for (std::size_t k = 0; k < table.size(); ++k) {
        // Two slots share a row, odd ones on the left: slot 3 (k = 2) is in row 11 around column
        // 24. Half the length is rounded down, so DI starts at 24 - 1 = 23 and fills columns 23
        // and 24.
        const int row = 7 + 4 * static_cast<int>(k / 2);
        const int centre = k % 2 == 0 ? 24 : 59;
        const std::string& name = table[k].name;
        const int column = centre - static_cast<int>(name.size()) / 2;
        EXPECT_EQ(Codes(row, column, column + static_cast<int>(name.size()) - 1), name)
            << "slot " << k + 1;
    }
    EXPECT_TRUE(ExitNotes().empty());
    // The game's save must not leave its temporary file behind, or it would be in the way of the
    // next run.
    EXPECT_FALSE(FileExists("TOPSCORE.DAT.morvanta-new"));
}

// A run that holds the file's lock and does not let go (stopped in the middle of its save) is
// waited for a moment only: then the game goes on, the result is not entered, the table shows
// as stored, that run's file is left to it, and the exit message says why.
TEST_F(TopTen, SaveOfAnotherRunThatDoesNotEndIsWaitedForOnlyAMoment) {
    const std::string stored = TopTenBytes({{10, "ANN"}});
    WriteFile("TOPSCORE.DAT", stored);
    const int other = StartOthersSave();
    ASSERT_GE(other, 0);
    EnterResult(12);
    // Held until the screen has returned, so the lock is never released during the game's wait.
    close(other);
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), stored);
    // StartOthersSave wrote nothing into it, so any byte here would have come from the game.
    EXPECT_EQ(FileBytes("TOPSCORE.DAT.morvanta-new"), "");
    EXPECT_NE(Text(7).find("ANN"), std::string::npos);
    EXPECT_EQ(Text(7).find("NEW"), std::string::npos);
    EXPECT_EQ(ExitNotes(), std::vector<std::string>{"morvanta: could not save TOPSCORE.DAT: "
                                                    "another run is still saving it"});
}

// A TOPSCORE.DAT that is there but cannot be read is never replaced: the table shows empty,
// and the exit message says why nothing was saved.
struct UnreadableCase {
    const char* name;
    // Runs inside the test, so the file is made in that test's surroundings and not when the list
    // of cases is built.
    std::function<void()> make;
    // The reason expected in brackets at the end of the exit message.
    std::string why;
    // Root may read a file whatever its permission bits say, so such a case proves nothing there
    // and is skipped.
    bool needsNonRoot;
};

class TopTenUnreadable : public TopTen, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(TopTenUnreadable, IsShownEmptyAndLeftAlone) {
    const UnreadableCase& c = GetParam();
    if (c.needsNonRoot && geteuid() == 0) GTEST_SKIP() << "root reads files without permission";
    c.make();
    EnterResult(15);
    // Columns 17 to 31 are the fifteen cells a name in slot 1 can take, and 33 and 34 hold its
    // score. Blanks in both show that neither ANN nor the new 15 is displayed.
    EXPECT_EQ(Codes(7, 17, 31), std::string(15, ' '));
    EXPECT_EQ(Codes(7, 33, 34), "  ");
    EXPECT_EQ(ExitNotes(), std::vector<std::string>{"morvanta: could not save TOPSCORE.DAT: it "
                                                    "exists but cannot be read (" +
                                                    c.why + ")"});
    // Gives the owner read permission again, without which the comparison below could not read the
    // file.
    chmod("TOPSCORE.DAT", 0600);
    // The directory case has no bytes to compare.
    if (!std::filesystem::is_directory("TOPSCORE.DAT")) {
        EXPECT_EQ(FileBytes("TOPSCORE.DAT"), TopTenBytes({{12, "ANN"}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopTenUnreadable,
    ::testing::Values(
        UnreadableCase{"no read permission",
                       [] {
                           // The unnamed stream is closed at the end of this statement, so the
                           // bytes are in the file before its permissions change.
                           std::ofstream("TOPSCORE.DAT") << TopTenBytes({{12, "ANN"}});
                           // The owner may write but not read: being able to write the file must
                           // not be taken as leave to replace it.
                           chmod("TOPSCORE.DAT", 0200);
                       },
                       "Permission denied", true},
        UnreadableCase{"a directory",
                       [] { std::filesystem::create_directories("TOPSCORE.DAT/inside"); },
                       "it is a directory", false}),
    CaseName());

// ---- The screen --------------------------------------------------------------------------

struct SlotCell {
    int row;
    int left;  // the box's left column
    // 10TH has four letters and starts one column further left, at 48 instead of 49, so its last
    // letter stands where the others end.
    int labelColumn;
    const char* label;
    int nameCentre;  // 24 on the left half, 59 on the right
};
// In slot order, odd slots on the left and even ones on the right, with four rows from one pair to
// the next. The right half is the left one moved by 35 columns: 10 to 45, 24 to 59.
const SlotCell kSlotCells[10] = {
    {7, 10, 14, "1ST", 24},   {7, 45, 49, "2ND", 59},  {11, 10, 14, "3RD", 24},
    {11, 45, 49, "4TH", 59},  {15, 10, 14, "5TH", 24}, {15, 45, 49, "6TH", 59},
    {19, 10, 14, "7TH", 24},  {19, 45, 49, "8TH", 59}, {23, 10, 14, "9TH", 24},
    {23, 45, 48, "10TH", 59},
};

TEST_F(TopTen, ScreenShowsLabelsStarsCentredNamesAndScores) {
    // Names of every length from 1 to 9 and of 12, odd and even on both halves.
    const std::vector<ScoreEntry> entries = {{7, "A"},        {8, "BB"},        {9, "CCC"},
                                             {10, "DDDD"},    {11, "EEEEE"},    {12, "FFFFFF"},
                                             {13, "GGGGGGG"}, {14, "HHHHHHHH"}, {15, "IIIIIIIII"}};
    WriteFile("TOPSCORE.DAT", TopTenBytes(entries));
    Game().playerName[1] = "TWELVE CHARS";
    // Nine slots are filled, so 99 takes slot 10 and puts the name of twelve beside the longest
    // label.
    EnterResult(99);
    std::vector<ScoreEntry> shown = entries;
    shown.push_back({99, "TWELVE CHARS"});
    for (std::size_t k = 0; k < 10; ++k) {
        const SlotCell& s = kSlotCells[k];
        const std::string& name = shown[k].name;
        // Half the length is rounded down: BB in slot 2 starts at 59 - 1 = 58, and the twelve
        // characters in slot 10 start at 59 - 6 = 53 and end at 64.
        const int nameColumn = s.nameCentre - static_cast<int>(name.size()) / 2;
        const int scoreColumn = s.left < 40 ? 33 : 68;
        SCOPED_TRACE("slot " + std::to_string(k + 1));
        EXPECT_EQ(Codes(s.row, s.left + 1, s.left + 1), "*");
        EXPECT_EQ(Codes(s.row, s.left + 26, s.left + 26), "*");
        // Four cells are read for each label: the three-letter ones must be followed by a blank,
        // while 10TH fills them.
        EXPECT_EQ(Codes(s.row, s.labelColumn, s.labelColumn + 3),
                  std::string(s.label) + (k == 9 ? "" : " "));
        // Takes in one cell on either side of the name, so a name that is shifted or too long
        // fails the check.
        EXPECT_EQ(Codes(s.row, nameColumn - 1, nameColumn + static_cast<int>(name.size())),
                  " " + name + " ");
        // Scores are right-aligned in two cells, so 7 shows as a blank and a 7.
        const std::string score = (shown[k].score < 10 ? " " : "") + std::to_string(shown[k].score);
        EXPECT_EQ(Codes(s.row, scoreColumn, scoreColumn + 1), score);
        EXPECT_EQ(CellAt(s.row, scoreColumn).Foreground(), 0);
        EXPECT_EQ(CellAt(s.row, scoreColumn).Background(), 6);
        EXPECT_EQ(CellAt(s.row, s.left + 1).Foreground(), 14);
    }
    EXPECT_EQ(Codes(3, 21, 21) + Codes(3, 61, 61), "**");
    // The title has 35 characters, columns 24 to 58, which puts it midway between the stars at 21
    // and 61.
    EXPECT_EQ(Codes(3, 24, 58), "T H E   T O P   T E N   S C O R E S");
}

// Names of 15 characters and more: the first 15 are shown, centred as a name of 15, clear of
// the label and the score on both halves; the file keeps them whole.
TEST_F(TopTen, LongNameIsCutOnlyOnTheScreen) {
    const std::string fifteen = "FIFTEEN CHARS 1";
    const std::string forty = "A NAME OF FORTY CHARACTERS FROM ELSEWHER";
    // Lengths 15, 40 and 41, with the winner's 26 to follow: one name that just fits and three
    // that must be cut, two on each half.
    WriteFile("TOPSCORE.DAT", TopTenBytes({{10, fifteen}, {11, forty}, {12, forty + "X"}}));
    Game().playerName[1] = "A WINNER WITH A TWENTY-SIX";
    EnterResult(13);
    const std::vector<std::string> shown = {fifteen, forty, forty + "X", Game().playerName[1]};
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const SlotCell& s = kSlotCells[k];
        SCOPED_TRACE("slot " + std::to_string(k + 1));
        // Half of 15 rounded down, whatever the full length. On the left that gives columns 17 to
        // 31, directly after a label ending at 16 and one blank before the score at 33.
        const int nameColumn = s.nameCentre - 7;
        EXPECT_EQ(Codes(s.row, s.labelColumn, s.labelColumn + 2), std::string(s.label, 3));
        // Sixteen cells: the fifteen shown and the blank that keeps the name off the score.
        EXPECT_EQ(Codes(s.row, nameColumn, nameColumn + 15), shown[k].substr(0, 15) + " ");
        EXPECT_EQ(Codes(s.row, s.left < 40 ? 33 : 68, s.left < 40 ? 34 : 69),
                  std::to_string(10 + k));
        EXPECT_EQ(Codes(s.row, s.left + 26, s.left + 26), "*");
    }
    EXPECT_EQ(
        FileBytes("TOPSCORE.DAT"),
        TopTenBytes(
            {{10, fifteen}, {11, forty}, {12, forty + "X"}, {13, "A WINNER WITH A TWENTY-SIX"}}));
}

TEST_F(TopTen, EmptySlotShowsBoxStarsAndLabelButNoScore) {
    EnterResult(15);
    ExpectScreenMatchesGolden("topten_mouse");
    EXPECT_EQ(Codes(7, 33, 34), "15");
    // Starts at slot 2, since slot 1 holds the 15. An empty slot has score 0 in the table, and
    // that 0 must not appear on the screen.
    for (std::size_t k = 1; k < 10; ++k) {
        const SlotCell& s = kSlotCells[k];
        const int scoreColumn = s.left < 40 ? 33 : 68;
        EXPECT_EQ(Codes(s.row, scoreColumn, scoreColumn + 1), "  ") << "slot " << k + 1;
        // Three letters are enough here, so slot 10 is compared as 10T.
        EXPECT_EQ(Codes(s.row, s.labelColumn, s.labelColumn + 2), std::string(s.label, 3));
    }
}

TEST_F(TopTen, WithAMouseTheCheckMarkEndsTheWait) {
    // The mark can be clicked on any of these three rows. Each round enters another 15 behind the
    // earlier ones, which does not affect what is checked here.
    for (int row : {21, 22, 23}) {
        device.Click(row, 77);
        ASSERT_EQ(Run([] { ShowTopTen(15); }), End::Returned) << "row " << row;
        EXPECT_TRUE(device.ScriptDone());
    }
    // 251 is the check mark in the PC character set.
    EXPECT_EQ(CellAt(23, 77).code, 251);
    EXPECT_EQ(CellAt(23, 77).Foreground(), 15);
    EXPECT_EQ(CellAt(22, 76).Foreground(), 4);
    // With a mouse the HIT ANY KEY text must be absent; its first row would be here.
    EXPECT_EQ(Codes(2, 76, 78), "   ");
    // The mouse does not replace the keyboard: a key still ends the wait.
    device.Type("\r");
    EXPECT_EQ(Run([] { ShowTopTen(15); }), End::Returned);
}

TEST_F(TopTen, WithoutAMouseHitAnyKeyAndOnlyAKeyEndsTheWait) {
    device.SetMouseAvailable(false);
    device.Click(23, 77);
    // The click is the whole script. ScriptEnded means the screen was still waiting when the
    // script ran out, so the click did not answer it.
    EXPECT_EQ(Run([] { ShowTopTen(15); }), End::ScriptEnded);
    ExpectScreenMatchesGolden("topten_keyboard");
    // The three words stand below one another, three letters to a row, and are joined here without
    // blanks.
    EXPECT_EQ(Codes(2, 76, 78) + Codes(3, 76, 78) + Codes(4, 76, 78), "HITANYKEY");
    EXPECT_EQ(CellAt(3, 76).Foreground(), 7);
    EXPECT_NE(CellAt(23, 77).code, 251);
    // A special key arrives as two bytes, a zero and a code (H is the up arrow), so the length
    // must be given or the string would be empty. Such a key counts as any key too.
    device.Key(std::string("\0H", 2));
    EXPECT_EQ(Run([] { ShowTopTen(15); }), End::Returned);
}
