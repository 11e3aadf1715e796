/*
 * Turns a fatal signal into a crash file, split into a preparation phase and a signal-time phase.
 * install() fills the static buffers, the executable's address range and the saved dispositions.
 * When a signal arrives, handleCrash reads that state, and writeLog builds text in stack buffers
 * through SignalSafeText and writes it straight to a descriptor. The first crash claims the
 * handling flag and gets the log, then the old disposition is put back and the signal raised
 * again. Code reached from handleCrash must not allocate or take locks, because the crash may have
 * interrupted malloc itself.
 */
#include "app/report/CrashSignalHandler.h"

#include "app/report/CrashReportFolder.h"
#include "app/report/ProblemReportSources.h"
#include "core/policy/release/TrovaneRelease.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovane {

namespace {

// previousActions is indexed in parallel with this list, so the order here decides which saved
// disposition belongs to which signal.
constexpr std::array<int, 5> handledSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int maximumFrames = 128;

// Everything the handler reads, prepared before any crash.
char crashFolder[4096];
// Holds up to 511 bytes of version text, which leaves the header in writeLog well within its
// 1024-byte line.
char versionText[512];
std::uintptr_t executableStart = 0;
std::uintptr_t executableEnd = 0;
// Filled by the first install() and read by the handler to give the signal back to whoever had it
// before.
struct sigaction previousActions[handledSignals.size()];
// Set by the first crash and not cleared again, so one process writes at most one log.
std::atomic<bool> handling{false};
// Room to run the handler when the crash is a stack overflow.
alignas(16) char alternateStack[64 * 1024];

// Appends to a fixed buffer without allocating; stops quietly when it is full.
class SignalSafeText {
 public:
  SignalSafeText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_ > 0) buffer_[0] = '\0';
  }
  SignalSafeText& text(const char* value) {
    while (*value) put(*value++);
    return *this;
  }
  SignalSafeText& decimal(std::uint64_t value, int width) {
    // A 64-bit value has at most 20 decimal digits, so 24 is enough.
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are emitted in reverse. The do loop makes zero print as
    // "0"; decimal(7, 2) gives one digit, one pad, and so "07".
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 && count < 24);
    for (int pad = count; pad < width; ++pad) put('0');
    while (count > 0) put(digits[--count]);
    return *this;
  }
  SignalSafeText& hex(std::uintptr_t value) {
    text("0x");
    char digits[2 * sizeof value];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value > 0);
    while (count > 0) put(digits[--count]);
    return *this;
  }
  bool overflowed() const { return overflowed_; }
  std::size_t size() const { return size_; }
  const char* data() const { return buffer_; }

 private:
  void put(char c) {
    // One byte stays reserved for the terminator: a capacity of 4 holds "abc", and a fourth
    // character sets overflowed_ and is dropped. The text is therefore terminated after each
    // append, even when cut short.
    if (size_ + 1 >= capacity_) {
      overflowed_ = true;
      return;
    }
    buffer_[size_++] = c;
    buffer_[size_] = '\0';
  }
  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

// The UTC calendar date of a day count since 1970-01-01 (Howard Hinnant's civil_from_days):
// gmtime is not async-signal-safe.
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  // Moves day zero to 0000-03-01, so that the leap day falls at the end of a shifted year. Day 0
  // becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of the year,
  // shifted month 10, which comes out as 1970-01-01.
  days += 719468;
  // An era is 400 years, or 146097 days. The adjustment for negative counts makes the division
  // round down instead of towards zero.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  // January and February belong to the shifted year that began the March before, hence the extra
  // one.
  year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

void appendDate(SignalSafeText& out, std::time_t seconds, const char* dateTimeSeparator, const char* timeSeparator) {
  const std::int64_t whole = seconds;
  std::int64_t days = whole / 86400;
  std::int64_t secondOfDay = whole % 86400;
  // C++ division truncates towards zero, so a time before 1970 leaves a negative remainder. For -1
  // second, day 0 and second -1 become day -1 and second 86399, which is 1969-12-31 23:59:59.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civilFromDays(days, year, month, day);
  out.decimal(static_cast<std::uint64_t>(year < 0 ? 0 : year), 4).text("-").decimal(month, 2).text("-").decimal(day, 2);
  out.text(dateTimeSeparator).decimal(static_cast<std::uint64_t>(secondOfDay / 3600), 2).text(timeSeparator);
  out.decimal(static_cast<std::uint64_t>(secondOfDay / 60 % 60), 2).text(timeSeparator);
  out.decimal(static_cast<std::uint64_t>(secondOfDay % 60), 2);
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Continues after short writes and interrupted calls. Any other error abandons the rest, since a
// crashing process has nobody to report it to.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Tries up to 20 names for the same second, the later ones numbered, and returns an open
// descriptor or -1. An error other than an existing file ends the search at once, because another
// name would not help.
int createLog(std::time_t seconds) {
  for (int attempt = 1; attempt <= 20; ++attempt) {
    char name[64];
    if (CrashSignalHandler::fileName(name, sizeof name, seconds, attempt) == 0) return -1;
    char path[sizeof crashFolder + sizeof name + 1];
    SignalSafeText joined(path, sizeof path);
    joined.text(crashFolder).text("/").text(name);
    // O_EXCL makes creation fail on a name that is already taken, so an earlier log is not
    // overwritten.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void writeLog(int signal) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int fd = createLog(now.tv_sec);
  if (fd < 0) return;
  void* frames[maximumFrames];
  // The frames start with the handler's own calls; the code that crashed comes further down the
  // list.
  const int frameCount = ::backtrace(frames, maximumFrames);

  char line[1024];
  SignalSafeText header(line, sizeof line);
  header.text("Trovane crash report\nSignal: ").decimal(static_cast<std::uint64_t>(signal), 1);
  header.text(" (").text(signalName(signal)).text(")\nVersion: ").text(versionText).text("\nDate: ");
  appendDate(header, now.tv_sec, " ", ":");
  header.text(" UTC\nFrames:\n");
  writeAll(fd, header.data(), header.size());
  // Offsets into the executable survive the masking of paths and are enough to symbolize.
  for (int i = 0; i < frameCount; ++i) {
    // Reuses the header's buffer, which has been written out by now. Each line goes to the file as
    // soon as it is built, so a failure further on keeps what came before.
    SignalSafeText frame(line, sizeof line);
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
    frame.decimal(static_cast<std::uint64_t>(i), 2).text(" ");
    if (address >= executableStart && address < executableEnd) {
      // With the executable loaded at 0x555555554000, the address 0x555555555234 is written as
      // trovane+0x1234, which stays the same from run to run whatever the load address.
      frame.text("trovane+").hex(address - executableStart);
    } else {
      frame.hex(address);
    }
    frame.text("\n");
    writeAll(fd, frame.data(), frame.size());
  }
  static const char backtraceHeading[] = "Backtrace:\n";
  // The length leaves out the literal's terminating zero byte.
  writeAll(fd, backtraceHeading, sizeof backtraceHeading - 1);
  ::backtrace_symbols_fd(frames, frameCount, fd);
  ::fsync(fd);
  ::close(fd);
}

std::size_t indexOf(int signal) {
  for (std::size_t i = 0; i < handledSignals.size(); ++i) {
    if (handledSignals[i] == signal) return i;
  }
  return 0;
}

void handleCrash(int signal, siginfo_t*, void*) {
  // If the previous disposition does not end the process, the interrupted code resumes and must
  // find errno as it was.
  const int savedErrno = errno;
  // A second crash while the first is written (another thread) only ends the process.
  if (!handling.exchange(true)) writeLog(signal);
  ::sigaction(signal, &previousActions[indexOf(signal)], nullptr);
  // Delivered when this handler returns (the signal is blocked until then): a fault that
  // happens again after the return is handled by the previous disposition too.
  ::raise(signal);
  errno = savedErrno;
}

// Callback for dl_iterate_phdr. The range runs from the load base to the highest end of a loadable
// segment, and the nonzero result stops the iteration before shared libraries are visited and
// overwrite it.
int findExecutable(dl_phdr_info* info, std::size_t, void*) {
  // The first object listed is the executable itself.
  std::uintptr_t end = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
    const std::uintptr_t segmentEnd = info->dlpi_phdr[i].p_vaddr + info->dlpi_phdr[i].p_memsz;
    if (segmentEnd > end) end = segmentEnd;
  }
  executableStart = info->dlpi_addr;
  executableEnd = info->dlpi_addr + end;
  return 1;
}

// Creates the path one component at a time, from the root down. Components that exist are accepted
// with the permissions they have.
bool makeFolder(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& component : folder) {
    partial /= component;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat status {};
  // mkdir also reports EEXIST for a plain file of that name, so the end result has to be confirmed
  // as a directory.
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool copyInto(char* target, std::size_t capacity, std::string_view value) {
  // The size must stay below the capacity to leave room for the terminator. An embedded zero byte
  // is refused because the handler reads these buffers as C strings and would see a shortened
  // value.
  if (value.size() >= capacity || value.find('\0') != std::string_view::npos) return false;
  std::memcpy(target, value.data(), value.size());
  target[value.size()] = '\0';
  return true;
}

}  // namespace

// For attempt 2 the example in the header becomes "Trovane-2026-12-16-100227-2.crash", 33
// characters long. A name that was cut short is cleared rather than returned, so a caller cannot
// open a partial name.
std::size_t CrashSignalHandler::fileName(char* buffer, std::size_t capacity, std::time_t seconds, int attempt) {
  SignalSafeText name(buffer, capacity);
  name.text("Trovane-");
  appendDate(name, seconds, "-", "");
  if (attempt > 1) name.text("-").decimal(static_cast<std::uint64_t>(attempt), 1);
  name.text(".crash");
  if (name.overflowed()) {
    if (capacity > 0) buffer[0] = '\0';
    return 0;
  }
  return name.size();
}

bool CrashSignalHandler::install(const std::filesystem::path& folder, std::string_view version) {
  // A relative folder is refused because the handler would resolve it against whatever the working
  // directory is at the time of the crash.
  if (folder.empty() || !folder.is_absolute() || !makeFolder(folder)) return false;
  if (!copyInto(crashFolder, sizeof crashFolder, folder.string()) ||
      !copyInto(versionText, sizeof versionText, version)) {
    return false;
  }
  ::dl_iterate_phdr(findExecutable, nullptr);
  // backtrace() loads its unwinder on first use, which allocates: do it now, not in the handler.
  void* warmUp[1];
  ::backtrace(warmUp, 1);

  // A stack overflow leaves no room on the normal stack for the handler's frame. The alternate
  // stack applies to the thread that calls install().
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = handleCrash;
  // SA_ONSTACK makes the handler use the alternate stack; SA_SIGINFO selects the three-argument
  // handler form.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // On a repeated install the current disposition is already handleCrash. Saving it would make the
  // handler restore itself and never hand the signal on, so just the first install records the old
  // ones.
  static bool installed = false;
  for (std::size_t i = 0; i < handledSignals.size(); ++i) {
    ::sigaction(handledSignals[i], &action, installed ? nullptr : &previousActions[i]);
  }
  installed = true;
  return true;
}

bool CrashSignalHandler::installForProgram(const Bundle& bundle, const Environment& environment,
                                           const std::optional<std::filesystem::path>& qaStateRoot) {
  std::optional<std::filesystem::path> folder;
  try {
    // An identity error and an absent folder both end in false, before any handler has been
    // touched. Other exceptions pass to the caller.
    folder = CrashReportFolder::forLaunch(environment, TrovaneAppIdentity(bundle.bundleIdentifier()), qaStateRoot);
  } catch (const ReleaseIdentityError&) {
    return false;
  }
  if (!folder) return false;
  return install(*folder, ProblemReportSources::appVersionText(bundle.infoDictionary()));
}

}  // namespace trovane
