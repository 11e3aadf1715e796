#include "app/shell/qt/TrovaneMain.h"

#include "app/items/BoundedFileCheck.h"
#include "app/items/ShelfBundleResources.h"
#include "app/preferences/UserDefaultsPreferences.h"
#include "app/report/CrashSignalHandler.h"
#include "app/shell/CommandLineRequest.h"
#include "app/shell/LaunchLanguage.h"
#include "app/shell/QuitWatchdog.h"
#include "app/shell/SingleInstanceGuard.h"
#include "app/shell/StandardError.h"
#include "app/shell/TrovaneLaunchConfiguration.h"
#include "app/shell/TrovaneServices.h"
#include "app/shell/qt/AppDelegate.h"
#include "app/shell/qt/ApplicationIcon.h"
#include "app/shell/qt/DisplayLoss.h"
#include "app/shell/qt/SingleInstanceListener.h"
#include "app/shell/qt/TerminationSignals.h"
#include "app/shell/qt/ToolkitPaintThreads.h"
#include "app/shell/qt/ToolkitStartGuard.h"
#include "core/concurrency/QuitBarrier.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/policy/release/TrovaneRelease.h"
#include "platform/posix/JournalLogger.h"
#include "platform/posix/ProcProcessTable.h"
#include "platform/posix/ProcessHeap.h"
#include "platform/posix/UnixSocketInstanceChannel.h"
#include "platform/qt/PortalDesktopSettings.h"
#include "platform/qt/SessionBus.h"
#include "platform/x11/X11ServerTimeGuard.h"

#include <QApplication>
#include <QLocale>
#include <QMetaObject>
#include <QTimer>

#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

constexpr int refusedLaunchStatus = 2;
constexpr int brokenInstallationStatus = 1;
constexpr int missingDisplayStatus = 1;
constexpr int failedQARelaunchStatus = 3;
constexpr std::string_view qaRootArgument = "--trovane-qa-root";

bool containsQARoot(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), qaRootArgument) != arguments.end();
}

// Replaces this process with the program itself (/proc/self/exe: argument 0 may be a bare name
// that execv would not look up, or another file of that name in the working folder), run with
// `arguments`. Returns only when that failed.
void reexecute(const std::vector<std::string>& arguments) {
  std::vector<char*> vector;
  for (const auto& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  ::execv(InstalledBundle::runningExecutable().c_str(), vector.data());
}

// The preference store of this run (see TrovaneLaunchConfiguration::makePreferences).
std::shared_ptr<TrovanePreferences> launchPreferences(const TrovaneServices& services,
                                                      const TrovaneLaunchConfiguration& configuration, Logger& logger) {
  std::shared_ptr<TrovanePreferences> userDefaults;
  if (!configuration.isQA()) {
    userDefaults = std::make_shared<UserDefaultsPreferences>(UserDefaultsPreferences::folder(services.environment()),
                                                             services.identity().preferencesDomain(), logger);
  }
  return configuration.makePreferences(userDefaults, logger);
}

// The interface language from the stored "appLanguage" (a store made only for this), and the
// same language for this run's volatile argument domain and for Qt's own texts. LANGUAGE is left
// alone: the programs we start would inherit it.
void configureInterfaceLanguage(const TrovaneServices& services, const TrovaneLaunchConfiguration& configuration,
                                Logger& logger) {
  const std::string code = LaunchLanguage::apply(*launchPreferences(services, configuration, logger));
  QLocale::setDefault(QLocale(QString::fromStdString(code)));
}

// The configuration this launch asks for; nothing when its QA arguments are refused, which has
// then been said on standard error.
std::optional<TrovaneLaunchConfiguration> parsedLaunchConfiguration(const std::vector<std::string>& arguments,
                                                                     const FileSystem& fileSystem) {
  try {
    return TrovaneLaunchConfiguration::parse(arguments, fileSystem);
  } catch (const TrovaneLaunchConfigurationError& error) {
    writeToStandardError("trovane: invalid QA launch configuration: " + error.printedForm() + "\n");
    return std::nullopt;
  }
}

// A QA run writes nothing outside its private state folder: the toolkit's and our own
// configuration, data, cache and state folders all move into it, and where the session has no
// bus, none is started for it.
void isolateQARun(const TrovaneLaunchConfiguration& configuration, const Environment& environment) {
  const std::filesystem::path& state = *configuration.qaStateRootURL;
  const std::pair<const char*, const char*> folders[] = {
      {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},
      {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& [variable, name] : folders) {
    // A runtime folder the session already has is shared with the user's other programs.
    if (std::string(variable) == "XDG_RUNTIME_DIR" && std::getenv(variable)) continue;
    const std::filesystem::path folder = state / name;
    ::mkdir(folder.c_str(), S_IRWXU);
    ::setenv(variable, folder.c_str(), 1);
  }
  // Without a session bus, D-Bus would launch one of its own for the toolkit's accessibility
  // bridge and note it in ~/.dbus: a QA run stays in its folder and goes without a bus.
  if (!SessionBus::address(environment)) ::setenv("DBUS_SESSION_BUS_ADDRESS", SessionBus::noBusAddress, 1);
}

// The X11 display the toolkit will connect to: empty when DISPLAY is not set; none when the
// toolkit opens no X11 connection at all (another platform was asked for).
std::optional<std::string> toolkitXDisplay(const Environment& environment) {
  const auto platform = environment.value("QT_QPA_PLATFORM").value_or("");
  if (!platform.empty() && platform != "xcb") return std::nullopt;
  return environment.value("DISPLAY").value_or("");
}

// What the user reads when the display cannot be reached: the toolkit would abort with a message
// about plug-ins and leave a crash report behind.
std::string unreachableDisplayLine(const std::string& display) {
  const std::string reason = display.empty()
                                 ? std::string("no X11 display to show the shelf on (DISPLAY is not set)")
                                 : "cannot open the X11 display \"" + display + "\" to show the shelf on";
  return "trovane: " + reason + "; Trovane runs in an X11 session\n";
}

// What the user reads when the display goes away once the toolkit is up (the toolkit and Xlib
// would say it in three lines of their own).
std::string lostDisplayLine(const std::string& display) {
  return "trovane: the X11 display \"" + display + "\" went away; Trovane ends\n";
}

// The process's one quit barrier: never destroyed, as the watchdog's thread reads it until the
// very end.
QuitBarrier& processQuitBarrier() {
  static QuitBarrier* const barrier = new QuitBarrier;
  return *barrier;
}

// Ends the event loop even while the shelf is shown: QApplication::quit() first asks every window
// to close, and the shelf panel only hides on a close, which would cancel the quit. The quit's
// bound counts from here (or from the signal that asked for it).
void quitWhateverIsShown() {
  processQuitBarrier().begin(QuitBarrier::Clock::now());
  QuitWatchdog::arm();
  QCoreApplication::exit(0);
}

// Quitting could not finish within its share of the bound: a thread is stuck on a slow or hung
// folder. The process ends here, joining and freeing nothing, as a thread that wakes up later
// would find freed memory.
[[noreturn]] void endLeavingStuckWork(Logger& logger) {
  logger.error("launch", LogMessage("Quitting without waiting any longer for work on a slow folder"));
  std::fflush(nullptr);
  ::_exit(0);
}

// Everything between the application object and the end of its event loop.
int runApplication(int argc, char** argv, const TrovaneServices& services,
                   const TrovaneLaunchConfiguration& configuration, Logger& logger,
                   TerminationSignals& terminationSignals, SingleInstanceGuard& singleInstanceGuard,
                   const InstanceChannel& instanceChannel, ToolkitStartGuard* startGuard) {
  // A display that goes away while the toolkit connects ends as an unreachable one does.
  if (startGuard != nullptr) startGuard->arm();
  QApplication application(argc, argv);
  if (startGuard != nullptr) startGuard->disarm();
  auto* x11Application = application.nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11Application ? x11Application->connection() : nullptr;
  // From here on a server that goes away ends the program with a line of its own.
  if (const auto display = toolkitXDisplay(services.environment()); display && !display->empty()) {
    DisplayLoss::sayInstead(lostDisplayLine(*display), missingDisplayStatus, connection);
  }
  // Before any window exists: peers' time stamps on another clock never become the toolkit's time.
  std::unique_ptr<X11ServerTimeGuard> timeGuard;
  if (connection != nullptr) {
    timeGuard = std::make_unique<X11ServerTimeGuard>(X11ServerTimeGuard::codesFor(connection), &logger);
    application.installNativeEventFilter(timeGuard.get());
  }
  // Our own artwork comes from the installed bundle; views follow the desktop's appearance.
  ShelfBundleResources::setMainBundle(&services.mainBundle());
  PortalDesktopSettings desktopSettings(services.environment());
  QApplication::setApplicationName(QStringLiteral("Trovane"));
  // Every window carries the program's icon and names its desktop entry, so docks, task bars
  // and window switchers show them as the menu does. The toolkit hands the entry's name to the
  // session bus, and without a bus it would start one of its own (a file in the home, a wait on
  // another program): then the name is left out, as nothing there could read it.
  const std::string& desktopId = services.releaseBundleIdentifier();
  if (SessionBus::address(services.environment())) {
    QApplication::setDesktopFileName(QString::fromStdString(desktopId));
  }
  QApplication::setWindowIcon(ApplicationIcon::load(services.mainBundle().bundleFolder(), desktopId));
  // A tray utility: closing a window never ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  ToolkitPaintThreads::startAndKeep();
  // The fresh checks before a file action run on threads kept from now: no action needs a new one.
  BoundedFileCheck::startThreads();
  terminationSignals.listen([&logger](int signalNumber) {
    logger.info("launch", LogMessage("Quitting on signal ").publicValue(std::to_string(signalNumber)));
    quitWhateverIsShown();
  });

  // A later launch that yielded to this one asks the delegate to show the shelf.
  const SingleInstanceListener otherInstances(instanceChannel, singleInstanceGuard);
  // The delegate owns and wires everything else; it launches once the event loop runs.
  AppDelegate delegate(configuration,
                       AppDelegate::Context{.services = &services,
                                            .logger = &logger,
                                            .makePreferences = [&] { return launchPreferences(services, configuration, logger); },
                                            .desktopSettings = &desktopSettings,
                                            .singleInstanceGuard = &singleInstanceGuard,
                                            // The relaunch helper runs as a detached process.
                                            .startRelaunchHelper = {},
                                            .terminate = [] { quitWhateverIsShown(); },
                                            .quitBarrier = &processQuitBarrier()});
  QTimer::singleShot(0, &application, [&delegate, &logger, &configuration] {
    delegate.applicationDidFinishLaunching();
    LogMessage ready("Trovane is ready");
    if (configuration.isQA()) {
      ready.append(" in QA mode, state folder ").publicValue(configuration.qaStateRootURL->string());
    }
    logger.info("launch", ready);
  });
  QApplication::exec();
  processQuitBarrier().begin(QuitBarrier::Clock::now());
  if (!delegate.applicationWillTerminate()) endLeavingStuckWork(logger);
  ShelfBundleResources::setMainBundle(nullptr);
  return 0;
}

}  // namespace

int TrovaneMain::main(int argc, char** argv) {
  // Before the first large allocation: state saves and big drops reuse freed memory.
  ProcessHeap::keepLargeBlocksForReuse();
  // A long copied list freed off the GUI thread gives its memory back after the next save.
  PasteboardSnapshot::setAfterLargeRelease([](std::size_t) { ProcessHeap::noteRelease(ProcessHeap::largeReleaseBytes); });
  const std::vector<std::string> commandLine(argv, argv + argc);
  // Asked for help, nothing else is needed: not even an intact installation.
  if (CommandLineRequest::of(commandLine, commandLine).action == CommandLineRequest::Action::printHelp) {
    writeToStandardOutput(CommandLineRequest::help());
    return 0;
  }
  // The one place the real services are made; everything below is handed what it needs.
  std::unique_ptr<TrovaneServices> services;
  try {
    services = std::make_unique<TrovaneServices>();
  } catch (const ReleaseIdentityError& error) {
    writeToStandardError(std::string("trovane: ") + error.what() + "\n");
    return brokenInstallationStatus;
  }

  // QA arguments may also come from the information dictionary, unless the command line has a root.
  const auto infoArguments = services->mainBundle().infoDictionary().strings("TrovaneQAArguments").value_or(
      std::vector<std::string>{});
  const bool commandLineHasRoot = containsQARoot(commandLine);
  std::vector<std::string> argumentsToParse = commandLine;
  if (!commandLineHasRoot) argumentsToParse.insert(argumentsToParse.end(), infoArguments.begin(), infoArguments.end());
  // A normal command line is checked before anything starts; QA arguments keep their own rules.
  const CommandLineRequest request = CommandLineRequest::of(commandLine, argumentsToParse);
  switch (request.action) {
    case CommandLineRequest::Action::run:
      break;
    case CommandLineRequest::Action::printHelp:
      writeToStandardOutput(CommandLineRequest::help());
      return 0;
    case CommandLineRequest::Action::printVersion:
      writeToStandardOutput(CommandLineRequest::version(
          services->mainBundle().infoDictionary().string("CFBundleShortVersionString").value_or("")));
      return 0;
    case CommandLineRequest::Action::refuse:
      writeToStandardError(CommandLineRequest::refusal(request.unknownArgument));
      return CommandLineRequest::usageErrorStatus;
  }
  const auto configuration = parsedLaunchConfiguration(argumentsToParse, services->fileSystem());
  if (!configuration) return refusedLaunchStatus;
  if (!infoArguments.empty() && !commandLineHasRoot) {
    // Not a normal start: a QA run goes on with its arguments on its real command line.
    if (!configuration->isQA()) return 0;
    // The new image makes its own state folder; this one was never used.
    ::rmdir(configuration->qaStateRootURL->c_str());
    reexecute(argumentsToParse);
    writeToStandardError("trovane: could not relaunch isolated QA process\n");
    return failedQARelaunchStatus;
  }

  // The display is checked before anything starts; the checking connection stays open until the
  // toolkit has its own.
  std::unique_ptr<ToolkitStartGuard> startGuard;
  if (const auto display = toolkitXDisplay(services->environment())) {
    const std::string line = unreachableDisplayLine(*display);
    if (!display->empty()) startGuard = ToolkitStartGuard::connect(*display, line, missingDisplayStatus);
    if (!startGuard) {
      writeToStandardError(line);
      return missingDisplayStatus;
    }
  }

  const std::unique_ptr<Logger> logger = JournalLogger::withStandardErrorFallback(services->releaseBundleIdentifier());
  // One normal instance per user; the instances talk over sockets in the user's runtime folder.
  ProcProcessTable processTable;
  UnixSocketInstanceChannel instanceChannel(
      UnixSocketInstanceChannel::folder(services->environment(), services->releaseBundleIdentifier())
          .value_or(std::filesystem::path()));
  SingleInstanceGuard singleInstanceGuard(
      processTable, instanceChannel, *logger, services->releaseBundleIdentifier(),
      InstalledBundle::runningExecutable().filename().string(), SingleInstanceGuard::Waiting::system(), [] {
        if (auto* application = QCoreApplication::instance()) {
          processQuitBarrier().begin(QuitBarrier::Clock::now());
          QuitWatchdog::arm();
          QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
        }
      });
  if (!singleInstanceGuard.shouldContinueLaunching(*configuration, services->mainBundle().bundleIdentifier())) {
    return 0;
  }

  // From here on SIGTERM and SIGINT end the process through the event loop, with status 0, and
  // every way of quitting ends it within QuitBarrier::bound.
  QuitWatchdog::start(processQuitBarrier());
  TerminationSignals terminationSignals;
  if (configuration->isQA()) isolateQARun(*configuration, services->environment());
  configureInterfaceLanguage(*services, *configuration, *logger);
  CrashSignalHandler::installForProgram(services->mainBundle(), services->environment(), configuration->qaStateRootURL);
  return runApplication(argc, argv, *services, *configuration, *logger, terminationSignals, singleInstanceGuard,
                        instanceChannel, startGuard.get());
}

}  // namespace trovane
