/*
 * Replaces the program's operator new and malloc family with counting versions, and reads clocks,
 * graphics counters and peak memory around frames. MeasureFrames takes Cost readings before and
 * after the work and adds their differences to a FrameSamples, from which the print functions work
 * out per-frame figures and ratios. The allocation counts stay at zero until
 * CountMainThreadAllocations has run on the thread to be counted.
 */
#include "bench/frame_measure.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include "engine/graphics/graphics.h"

extern "C" {
// Glibc's own entry points to its allocator. The replacements below must call these, since calling
// malloc from the replaced malloc would recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<bool> counting{false};
pthread_t mainThread;
std::atomic<uint64_t> newCalls{0};
std::atomic<uint64_t> mallocCalls{0};

bool OnMainThread() {
    return counting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), mainThread) != 0;
}

void* CountedNew(size_t size) {
    if (OnMainThread()) {
        newCalls.fetch_add(1, std::memory_order_relaxed);
    }
    // Bypasses the replaced malloc so that a new adds to newCalls alone and not to mallocCalls
    // too. Size 0 becomes 1 because malloc(0) may return null, which would be taken for exhausted
    // memory here.
    void* pointer = __libc_malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

void CountMalloc() {
    if (OnMainThread()) {
        mallocCalls.fetch_add(1, std::memory_order_relaxed);
    }
}

int64_t ClockNanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Takes a copy because it sorts; the caller's samples stay in the order the frames ran.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // Nearest rank: adding 0.5 before the cut rounds to the closest index. With 180 values and
    // 0.95 that is 170.05 + 0.5, so index 170; with 4 values the median is index 2, the upper of
    // the middle two, not their average.
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

// The allocation counters: the whole program's heap goes through them, to glibc's allocator.
void* operator new(size_t size) {
    return CountedNew(size);
}
void* operator new[](size_t size) {
    return CountedNew(size);
}
void operator delete(void* pointer) noexcept {
    // Pairs with the __libc_malloc in CountedNew. Frees are not counted.
    __libc_free(pointer);
}
void operator delete[](void* pointer) noexcept {
    __libc_free(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    __libc_free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    __libc_free(pointer);
}

extern "C" void* malloc(size_t size) {
    CountMalloc();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    CountMalloc();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size) {
    // Each call counts as one, even if the block shrinks or stays where it is.
    CountMalloc();
    return __libc_realloc(pointer, size);
}

namespace skarn::bench {
using engine::CGraphics;

int64_t WallNanoseconds() {
    return ClockNanoseconds(CLOCK_MONOTONIC);
}
int64_t ThreadCpuNanoseconds() {
    return ClockNanoseconds(CLOCK_THREAD_CPUTIME_ID);
}
int64_t ProcessCpuNanoseconds() {
    return ClockNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
}

void ResetPeakMemory() {
    // "5" resets the peak resident size to the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
}

uint64_t PeakKibibytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            uint64_t kibibytes = 0;
            status >> kibibytes;
            return kibibytes;
        }
    }
    return 0;
}

void CountMainThreadAllocations() {
    // Whichever thread calls this becomes the counted one. Its id is stored before the flag goes
    // up, because OnMainThread compares against it as soon as the flag is set.
    mainThread = pthread_self();
    counting.store(true);
}
uint64_t MainThreadNewCount() {
    return newCalls.load();
}
uint64_t MainThreadMallocCount() {
    return mallocCalls.load();
}

double FrameSamples::MedianMs() const {
    return Percentile(wallMs, 0.5);
}
double FrameSamples::Percentile95Ms() const {
    return Percentile(wallMs, 0.95);
}

namespace {

// Readings of the main thread's counters: wall, CPU, draw calls, programs and allocations; the
// difference of two readings is what happened between them.
struct Cost {
    int64_t wall = 0;
    int64_t thread = 0;
    int64_t process = 0;
    int64_t draws = 0;
    int64_t programs = 0;
    uint64_t news = 0;
    uint64_t mallocs = 0;

    static Cost Now() {
        // Braced initialisers run left to right, so the wall clock is read first; in a closing
        // reading, fetching the other figures falls outside the wall interval.
        return {WallNanoseconds(),
                ThreadCpuNanoseconds(),
                ProcessCpuNanoseconds(),
                CGraphics::GetDrawCallCount(),
                CGraphics::GetProgramBuildCount(),
                MainThreadNewCount(),
                MainThreadMallocCount()};
    }
    Cost operator-(const Cost& other) const {
        return {wall - other.wall,      thread - other.thread,     process - other.process,
                draws - other.draws,    programs - other.programs, news - other.news,
                mallocs - other.mallocs};
    }
    Cost& operator+=(const Cost& other) {
        *this = Cost{wall + other.wall,      thread + other.thread,     process + other.process,
                     draws + other.draws,    programs + other.programs, news + other.news,
                     mallocs + other.mallocs};
        return *this;
    }
};

}  // namespace

void MeasureFrames(int frames, const std::function<void()>& frame, FrameSamples& samples,
                   const std::function<void()>& between) {
    ResetPeakMemory();
    // Room for this round is made before the first reading, so that growing the vector adds
    // neither time nor allocations to the figures.
    samples.wallMs.reserve(samples.wallMs.size() + static_cast<size_t>(frames));
    const Cost start = Cost::Now();
    Cost excluded;
    for (int i = 0; i < frames; ++i) {
        const Cost before = Cost::Now();
        frame();
        const Cost after = Cost::Now();
        samples.wallMs.push_back(static_cast<double>(after.wall - before.wall) / 1e6);
        if (between) {
            between();
            // Counted from the reading taken right after the frame, so it covers the push_back as
            // well as between().
            excluded += Cost::Now() - after;
        }
    }
    // Covers the whole loop, not the sum of the single frames: 100 ms of loop with 30 ms excluded
    // adds 0.07 to elapsedSeconds.
    const Cost total = Cost::Now() - start - excluded;
    samples.elapsedSeconds += static_cast<double>(total.wall) / 1e9;
    samples.threadCpuMs += static_cast<double>(total.thread) / 1e6;
    samples.processCpuMs += static_cast<double>(total.process) / 1e6;
    samples.drawCalls += total.draws;
    samples.programsBuilt += total.programs;
    samples.newCalls += total.news;
    samples.mallocCalls += total.mallocs;
    // The peak is the highest of the rounds, while the other figures add up.
    samples.peakKib = std::max(samples.peakKib, PeakKibibytes());
}

void PrintBattleHeader() {
    std::printf("%-24s %7s %8s %8s %9s %10s %7s %6s %8s %8s %9s %8s %8s\n", "case", "frames", "median", "p95",
                "main cpu", "proc cpu", "draws", "progs", "new", "malloc", "peak MiB", "x floor", "cpu x fl");
}

void PrintBattleLine(const std::string& name, const FrameSamples& samples, const FrameSamples& floor) {
    const double frames = std::max(samples.Frames(), 1);
    const double floorMedian = std::max(floor.MedianMs(), 1e-9);
    // Both sides of the ratio are per frame, so case and floor may differ in frame count. A floor
    // of 360 ms over 180 frames is 2 ms; a case at 5 ms prints 2.50. The lower bounds keep an
    // empty floor from dividing by zero.
    const double floorCpu = std::max(floor.threadCpuMs / std::max(floor.Frames(), 1), 1e-9);
    std::printf(
        "%-24s %7d %6.2fms %6.2fms %7.2fms %8.2fms %7.1f %6.2f %8.2f %8.2f %9.1f %8.2f %8.2f\n", name.c_str(),
        samples.Frames(), samples.MedianMs(), samples.Percentile95Ms(), samples.threadCpuMs / frames,
        samples.processCpuMs / frames, static_cast<double>(samples.drawCalls) / frames,
        static_cast<double>(samples.programsBuilt) / frames, static_cast<double>(samples.newCalls) / frames,
        static_cast<double>(samples.mallocCalls) / frames, static_cast<double>(samples.peakKib) / 1024.0,
        samples.MedianMs() / floorMedian, samples.threadCpuMs / frames / floorCpu);
}

}  // namespace skarn::bench
