/*
 * Turns a fatal signal into a text report and then lets the same signal end the process.
 * Installation fills the static buffers, warms up the unwinder and provides a separate stack
 * before it registers the handler, because a signal may arrive as soon as that is done. In the
 * handler, Text builds the strings on the stack and WriteAll sends them to the report file and to
 * standard error. The handler only reads what installation prepared, apart from the flag that
 * marks it as running.
 */
#include "common/crash/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace skarn {
namespace {

// The handler may not allocate, lock or call the time-zone code: everything it needs is prepared at
// installation in fixed buffers, and it writes with write(2) only.
constexpr size_t kPathBytes = 4096;
constexpr size_t kTextBytes = 256;
constexpr int kMaxFrames = 64;
// Must hold the handler's deepest use: OnCrash keeps three Text objects and WriteReport a fourth,
// each a little over 4096 bytes, so more than 16 KiB before the frames of the unwinder.
constexpr size_t kAlternateStackBytes = 64 * 1024;
constexpr std::array kSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

char crashFolder[kPathBytes];
char programName[kTextBytes];
char programVersion[kTextBytes];
// Seconds east of UTC at installation, so the handler can give local time without localtime().
long utcOffsetSeconds = 0;
// A type that a signal handler may read and write; volatile makes the store happen before the work
// that could crash again.
volatile sig_atomic_t handling = 0;

// A small writer into a fixed buffer; what does not fit is cut.
struct Text {
    char bytes[kPathBytes];
    size_t length = 0;

    void Add(const char* text) {
        // Stops one byte early so that the terminator fits. Adding an empty string still
        // terminates the buffer, which is not initialised before the first call.
        while (*text != '\0' && length + 1 < sizeof(bytes)) {
            bytes[length++] = *text++;
        }
        bytes[length] = '\0';
    }
    // Produces the digits from the last to the first and then copies them backwards, padded with
    // zeros to the wanted count: 7 with two digits gives 07. The padded digits and a sign must fit
    // the 24 bytes of reversed.
    void AddNumber(long value, int digits = 1) {
        char reversed[24];
        int count = 0;
        const bool negative = value < 0;
        // Negating as unsigned keeps the smallest long defined, since its positive value does not
        // fit a long.
        unsigned long rest =
            negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            // The do loop runs once even for 0, which therefore prints as one digit.
            reversed[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0 || count < digits);
        if (negative) {
            reversed[count++] = '-';
        }
        while (count > 0 && length + 1 < sizeof(bytes)) {
            bytes[length++] = reversed[--count];
        }
        bytes[length] = '\0';
    }
};

void WriteAll(int descriptor, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = write(descriptor, bytes, length);
        // A short write goes on with the rest, while an error or a zero ends the output silently,
        // as the handler has no caller to tell.
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteText(int descriptor, const Text& text) {
    WriteAll(descriptor, text.bytes, text.length);
}

// Civil date of a day count since 1970-01-01 (Howard Hinnant's algorithm), safe in a handler.
void CivilDate(long days, long& year, long& month, long& day) {
    // Moves day 0 to 1 March of year 0, so years are counted from March and a leap day falls at a
    // year's end. Day 0 of the epoch becomes 719468: era 4, day of era 135080, year of era 369,
    // day of year 306 and shifted month 10, which is January, day 1.
    days += 719468;
    // Division truncates toward zero, so negative counts are lowered first to round down: -1 gives
    // era -1 and day of era 146096.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February close the March-based year but belong to the next civil one: 369 + 1600
    // + 1 = 1970.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// "%y%m%d_%H%M%S" of the local time, and the same time readable.
void AddStamp(Text& name, Text& readable) {
    const long now = static_cast<long>(time(nullptr)) + utcOffsetSeconds;
    // Rounds down before the epoch as well, which keeps the second of the day in 0 to 86399: -1
    // becomes day -1, second 86399.
    const long days = now >= 0 ? now / 86400 : (now - 86399) / 86400;
    const long secondOfDay = now - days * 86400;
    long year = 0;
    long month = 0;
    long day = 0;
    CivilDate(days, year, month, day);
    // The file name uses these fields as they are, so 1970 appears as 70; the readable form
    // replaces the first one with the four-digit year.
    const long fields[] = {year % 100,      month, day, secondOfDay / 3600, secondOfDay / 60 % 60,
                           secondOfDay % 60};
    for (int i = 0; i < 6; ++i) {
        if (i == 3) {
            name.Add("_");
        }
        name.AddNumber(fields[i], 2);
    }
    readable.AddNumber(year, 4);
    const char* separators[] = {"-", "-", " ", ":", ":"};
    for (int i = 1; i < 6; ++i) {
        readable.Add(separators[i - 1]);
        readable.AddNumber(fields[i], 2);
    }
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

void WriteReport(int descriptor, int signal, const Text& when) {
    Text header;
    header.Add(programName);
    header.Add(" crashed\nprogram: ");
    header.Add(programName);
    header.Add("\nversion: ");
    header.Add(programVersion);
    header.Add("\ntime: ");
    header.Add(when.bytes);
    header.Add("\nsignal: ");
    header.AddNumber(signal);
    header.Add(" (");
    header.Add(SignalName(signal));
    header.Add(")\nbacktrace of the crashing thread:\n");
    // Written before the stack is walked, so the header is already in the file if unwinding
    // crashes.
    WriteText(descriptor, header);
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result.
    backtrace_symbols_fd(frames, count, descriptor);
}

void OnCrash(int signal) {
    if (handling != 0) {
        // A crash inside the handler: end at once.
        _exit(128 + signal);
    }
    handling = 1;
    Text path;
    path.Add(crashFolder);
    // Has to come before the slash and the stamp are added, while path is still the folder. The
    // result is not needed: an existing folder is normal, and an unusable one makes open fail
    // below.
    mkdir(path.bytes, 0755);
    path.Add("/");
    Text when;
    AddStamp(path, when);
    path.Add(".txt");
    // The stamp has a resolution of one second, so a later crash in the same second replaces the
    // report in that folder.
    const int report = open(path.bytes, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Text notice;
    notice.Add(programName);
    notice.Add(": ");
    notice.Add(SignalName(signal));
    if (report >= 0) {
        WriteReport(report, signal, when);
        close(report);
        notice.Add("; crash report written to ");
        notice.Add(path.bytes);
    } else {
        notice.Add("; the crash report could not be written to ");
        notice.Add(path.bytes);
    }
    notice.Add("\n");
    WriteText(STDERR_FILENO, notice);
    // The default action ends the program, with a core dump where the system keeps them.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    // A signal is blocked while its own handler runs, so raise would merely leave it pending; once
    // unblocked, it takes its default action at once.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    // A fallback should raise return; the status follows the shell's convention, for example 128 +
    // 11 = 139 for a segmentation fault on Linux.
    _exit(128 + signal);
}

void CopyText(char* into, size_t size, const char* text) {
    std::strncpy(into, text, size - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set here;
    // size must be at least 1.
    into[size - 1] = '\0';
}

void ResolveFolder(const std::string& folder) {
    std::string base = folder;
    if (base.empty()) {
        char program[kPathBytes] = {};
        // readlink does not terminate its result, so the length is used. A program at /a/b/prog
        // gives /a/b/crash, and a failed read falls back to the current directory.
        const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
        base = length > 0 ? std::string(program, static_cast<size_t>(length)) : std::string(".");
        const size_t slash = base.rfind('/');
        base = slash == std::string::npos ? std::string(".") : base.substr(0, slash);
    }
    CopyText(crashFolder, sizeof(crashFolder), (base + "/crash").c_str());
}

}  // namespace

void InstallCrashHandler(const char* program, const char* version, const std::string& folder) {
    CopyText(programName, sizeof(programName), program);
    CopyText(programVersion, sizeof(programVersion), version);
    ResolveFolder(folder);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    utcOffsetSeconds = local.tm_gmtoff;
    // The first backtrace loads the unwinder, which must not happen inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    // Its own stack, so that a stack overflow is reported too.
    static char alternateStack[kAlternateStackBytes];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    // An alternate stack belongs to the thread that sets it, here the one that installs the
    // handler.
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnCrash;
    // Other signals stay deliverable during the handler, so a different crash signal raised inside
    // it reaches the check of handling.
    sigemptyset(&action.sa_mask);
    // Without this flag the handler would run on the ordinary stack, which has no room left after
    // an overflow.
    action.sa_flags = SA_ONSTACK;
    for (const int signal : kSignals) {
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace skarn
