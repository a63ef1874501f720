#pragma once

// What the frame benchmarks measure: wall and CPU time per frame, draw calls, programs built, heap
// allocations on the main thread and peak memory, summed over rounds so that cases and their floor
// take turns and share whatever else the machine is doing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skarn::bench {

// Monotonic wall clock, main thread's CPU clock and the whole process's CPU clock, in nanoseconds.
int64_t WallNanoseconds();
int64_t ThreadCpuNanoseconds();
int64_t ProcessCpuNanoseconds();

// Peak resident memory since the last reset, in KiB (VmHWM); 0 where /proc cannot tell.
void ResetPeakMemory();
uint64_t PeakKibibytes();

// Heap allocations made on the main thread since the program started: operator new (the C++ code)
// and malloc, calloc and realloc (C libraries, mostly the GL driver). Counting starts with
// CountMainThreadAllocations.
void CountMainThreadAllocations();
uint64_t MainThreadNewCount();
uint64_t MainThreadMallocCount();

struct FrameSamples {
    std::vector<double> wallMs;
    double threadCpuMs = 0;
    double processCpuMs = 0;
    int64_t drawCalls = 0;
    int64_t programsBuilt = 0;
    uint64_t newCalls = 0;
    uint64_t mallocCalls = 0;
    uint64_t peakKib = 0;
    double elapsedSeconds = 0;

    int Frames() const { return static_cast<int>(wallMs.size()); }
    double MedianMs() const;
    double Percentile95Ms() const;
};

// Runs frame() `frames` times and adds what it measured to samples. between(), when given, runs after
// each frame and is left out of every figure (the bench's own work: feeding the scene, dumping).
void MeasureFrames(int frames, const std::function<void()>& frame, FrameSamples& samples,
                   const std::function<void()>& between = nullptr);

// One line of the report: the case's figures and its median wall time and CPU as ratios to the floor.
void PrintBattleHeader();
void PrintBattleLine(const std::string& name, const FrameSamples& samples, const FrameSamples& floor);

}  // namespace skarn::bench
