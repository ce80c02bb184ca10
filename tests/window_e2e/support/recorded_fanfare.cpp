// The fanfare read back from SDL's disk audio driver: silent holes, the edges of the sweeps
// located to a fraction of a sample, and each tone's frequency where its place is.
#include "tests/window_e2e/support/recorded_fanfare.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr double kRate =
    48000;  // what the program asks of the audio device; the disk driver gives it
constexpr double kTimerClock = 1193182.0;
constexpr double kTick = 65536.0 / kTimerClock;
constexpr double kMaxHoleSeconds = 0.002;
constexpr double kEdgeSamples = 1.5;  // a rounding at either end, and the measuring
constexpr double kFrequencyHz = 5;    // half the step between the fanfare's tones

double TimerFrequency(double hz) {
    return kTimerClock / std::round(kTimerClock / hz);
}

struct PlannedTone {
    double frequency, seconds;
};

// The last piece's landing tone, then the fanfare's three sweeps.
std::vector<PlannedTone> Schedule() {
    std::vector<PlannedTone> tones = {{TimerFrequency(12000), 2 * kTick}};
    for (int sweep = 0; sweep < 3; ++sweep) {
        for (int f = 550; f <= 2000; f += 10)
            tones.push_back({TimerFrequency(f), 300.0 / f * kTick});
    }
    return tones;
}

std::vector<float> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float),
                reinterpret_cast<char*>(samples.data()));
    return samples;
}

bool Quiet(float sample) {
    return std::fabs(sample) < 1e-4f;
}

// Where the wave changes sign, to a fraction of a sample, from `from` to `to`. A sample that
// falls right on an edge (about 0) is stepped over; a silent stretch holds no crossing.
std::vector<double> Crossings(const std::vector<float>& s, size_t from, size_t to) {
    std::vector<double> at;
    size_t before = to;  // the last sample that was not about 0
    for (size_t i = from; i < to; ++i) {
        if (Quiet(s[i])) continue;
        if (before < to && i - before <= 2 && (s[before] < 0) != (s[i] < 0)) {
            at.push_back(static_cast<double>(before) +
                         static_cast<double>(i - before) * s[before] / (s[before] - s[i]));
        }
        before = i;
    }
    return at;
}

// The crossings (their numbers in `crossings`) that lie in [from, to].
std::vector<size_t> Between(const std::vector<double>& crossings, double from, double to) {
    std::vector<size_t> numbers;
    auto first = std::lower_bound(crossings.begin(), crossings.end(), from);
    for (auto it = first; it != crossings.end() && *it <= to; ++it) {
        numbers.push_back(static_cast<size_t>(it - crossings.begin()));
    }
    return numbers;
}

// The wave's phase (cycles) at sample 0, as the crossings `numbers` at `frequency` show it:
// each crossing is half a cycle on from the one before it.
double PhaseAtZero(const std::vector<double>& crossings, const std::vector<size_t>& numbers,
                   double frequency) {
    double sum = 0;
    for (size_t n : numbers) sum += 0.5 * static_cast<double>(n) - frequency * crossings[n] / kRate;
    return sum / static_cast<double>(numbers.size());
}

// The frequency the crossings `numbers` keep (least squares of their numbers on their places).
double FrequencyOf(const std::vector<double>& crossings, const std::vector<size_t>& numbers) {
    double meanN = 0, meanC = 0;
    for (size_t n : numbers) {
        meanN += static_cast<double>(n);
        meanC += crossings[n];
    }
    meanN /= static_cast<double>(numbers.size());
    meanC /= static_cast<double>(numbers.size());
    double num = 0, den = 0;
    for (size_t n : numbers) {
        num += (crossings[n] - meanC) * (static_cast<double>(n) - meanN);
        den += (crossings[n] - meanC) * (crossings[n] - meanC);
    }
    return den > 0 ? num / den * kRate / 2 : 0;
}

// Where the first tone's phase line meets the second's: the sample the second tone starts at.
// The wave carries its phase from one tone to the next, so the two lines meet at the join.
double Join(const std::vector<double>& crossings, double begin, double join, double end,
            const PlannedTone& a, const PlannedTone& b) {
    const std::vector<size_t> before =
        Between(crossings, begin + kRate / a.frequency, join - kRate / a.frequency);
    const std::vector<size_t> after =
        Between(crossings, join + kRate / b.frequency, end - kRate / b.frequency);
    if (before.size() < 4 || after.size() < 4) return -1;
    const double pa = PhaseAtZero(crossings, before, a.frequency);
    const double pb = PhaseAtZero(crossings, after, b.frequency);
    return (pb - pa) * kRate / (a.frequency - b.frequency);
}

// Where the sound starts to fade (the first sample below full level): the fade's level line
// taken over the samples away from any crossing, one step down from full.
double FadeStart(const std::vector<float>& s, const std::vector<double>& crossings, double from,
                 double planned) {
    double full = 0;
    std::vector<std::pair<double, double>> fade;  // (sample, level)
    for (size_t j = 0; j + 1 < crossings.size(); ++j) {
        if (crossings[j + 1] < from) continue;
        for (auto i = static_cast<size_t>(std::ceil(crossings[j] + 1.5));
             static_cast<double>(i) < crossings[j + 1] - 1.5; ++i) {
            if (static_cast<double>(i) < planned - 48)
                full = std::max(full, std::fabs(s[i]) * 1.0);
            else
                fade.emplace_back(static_cast<double>(i), std::fabs(s[i]));
        }
    }
    std::vector<std::pair<double, double>> line;
    for (const auto& [i, v] : fade) {
        if (v > 0.1 * full && v < 0.9 * full) line.emplace_back(i, v / full);
    }
    if (line.size() < 4) return -1;
    double mi = 0, mv = 0;
    for (const auto& [i, v] : line) {
        mi += i;
        mv += v;
    }
    mi /= static_cast<double>(line.size());
    mv /= static_cast<double>(line.size());
    double num = 0, den = 0;
    for (const auto& [i, v] : line) {
        num += (i - mi) * (v - mv);
        den += (i - mi) * (i - mi);
    }
    const double slope = num / den, at = mv - slope * mi;
    return (1 + slope - at) / slope;
}

}  // namespace

std::vector<std::string> DiskAudio(const std::string& file) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file};
}

bool WaitForRecordingToEnd(const std::string& file, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    auto since = Clock::now();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto now = std::filesystem::file_size(file, error);
        if (error || now != size) {
            size = error ? 0 : now;
            since = Clock::now();
        } else if (size > 0 && Clock::now() - since > std::chrono::seconds(1)) {
            return true;
        }
    }
    return false;
}

testing::AssertionResult PlaysTheFanfareBackToBack(const std::string& file) {
    const std::vector<float> s = ReadSamples(file);
    size_t last = s.size();
    while (last > 0 && Quiet(s[last - 1])) --last;
    if (last == 0) return testing::AssertionFailure() << "nothing sounds in " << file;
    const std::vector<PlannedTone> tones = Schedule();
    // The landing tone: the last sound after a quiet stretch that starts at its frequency.
    size_t onset = last;
    const std::vector<double> all = Crossings(s, 0, last);
    const auto stretch = static_cast<size_t>(kMaxHoleSeconds * kRate);
    for (size_t i = last; i-- > stretch;) {
        if (Quiet(s[i]) || !std::all_of(&s[i - stretch], &s[i], Quiet)) continue;
        const std::vector<size_t> first =
            Between(all, static_cast<double>(i) + 8, i + 0.005 * kRate);
        if (first.size() > 8 && std::fabs(FrequencyOf(all, first) - tones[0].frequency) < 100) {
            onset = i;
            break;
        }
    }
    if (onset == last) return testing::AssertionFailure() << "no landing tone in " << file;
    std::vector<double> edge = {static_cast<double>(onset)};  // where each tone should start
    double seconds = 0;
    for (const PlannedTone& t : tones) edge.push_back(onset + (seconds += t.seconds) * kRate);

    std::ostringstream figures;
    size_t hole = 0, holeAt = 0, holes = 0;
    for (size_t i = onset, run = 0; i < last; ++i) {
        run = Quiet(s[i]) ? run + 1 : 0;
        if (run == 1) ++holes;
        if (run > hole) {
            hole = run;
            holeAt = i + 1 - run;
        }
    }
    figures << "sound for " << (last - onset) / kRate << " s (" << seconds
            << " s planned); largest quiet stretch " << hole / kRate * 1000 << " ms";
    if (hole > 0) figures << " at " << (holeAt - onset) / kRate << " s, " << holes << " in all";
    bool ok = hole <= kMaxHoleSeconds * kRate;

    // The edges that a change of frequency marks sharply: the landing tone's end and each
    // sweep's start (from 2000 Hz down to 550), and the fanfare's end (its fade).
    const std::vector<double> crossings = Crossings(s, onset, last);
    const size_t sweep = (tones.size() - 1) / 3;
    double worst = 0;
    for (size_t k : {size_t{1}, 1 + sweep, 1 + 2 * sweep, tones.size()}) {
        const double measured = k < tones.size() ? Join(crossings, edge[k - 1], edge[k],
                                                        edge[k + 1], tones[k - 1], tones[k])
                                                 : FadeStart(s, crossings, edge[k - 1], edge[k]);
        const double off = measured - edge[k];
        worst = std::max(worst, std::fabs(off));
        if (!(std::fabs(off) <= kEdgeSamples)) {
            ok = false;
            figures << "\n  tone " << k << (k < tones.size() ? " starts" : " (the end)") << " at "
                    << measured << ", " << off << " samples off its place " << edge[k];
        }
    }
    figures << "; the sweeps' edges within " << worst << " samples of their places";

    // Each tone's frequency over its own place.
    int wrong = 0;
    for (size_t k = 0; k < tones.size(); ++k) {
        const double margin = kRate / tones[k].frequency;
        const double f =
            FrequencyOf(crossings, Between(crossings, edge[k] + margin, edge[k + 1] - margin));
        if (std::fabs(f - tones[k].frequency) <= kFrequencyHz) continue;
        ok = false;
        if (++wrong <= 5) {
            figures << "\n  tone " << k << " (" << tones[k].frequency << " Hz) sounds at " << f
                    << " Hz at " << (edge[k] - onset) / kRate << " s";
        }
    }
    if (wrong > 5) figures << "\n  ... " << wrong << " tones in all off their frequency";
    if (ok) return testing::AssertionSuccess() << figures.str();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    const std::string kept = testing::TempDir() + "morvanta-fanfare-" + name + ".raw";
    std::error_code error;
    std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing,
                               error);
    return testing::AssertionFailure() << figures.str() << "\n  (the recording is kept as " << kept
                                       << ": 32-bit floats, 48000 a second)";
}

BusyProcessors::BusyProcessors() {
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned k = 0; k < count; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::atomic<unsigned long> spin{0};
            for (;;) spin.fetch_add(1, std::memory_order_relaxed);
        }
        if (pid > 0) pids_.push_back(pid);
    }
}

BusyProcessors::~BusyProcessors() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
}
