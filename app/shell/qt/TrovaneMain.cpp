#include "app/shell/qt/TrovaneMain.h"

#include "app/report/CrashSignalHandler.h"
#include "app/items/ShelfBundleResources.h"
#include "app/shell/StandardError.h"
#include "app/shell/TrovaneLaunchConfiguration.h"
#include "app/shell/TrovaneServices.h"
#include "app/shell/qt/AppDelegate.h"
#include "app/shell/qt/TerminationSignals.h"
#include "core/policy/release/TrovaneRelease.h"
#include "platform/posix/JournalLogger.h"
#include "platform/qt/PortalDesktopSettings.h"

#include <QApplication>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

constexpr int refusedLaunchStatus = 2;
constexpr int brokenInstallationStatus = 1;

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
// configuration, data, cache and state folders all move into it.
void isolateQARun(const TrovaneLaunchConfiguration& configuration) {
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
}

// Everything between the application object and the end of its event loop.
int runApplication(int argc, char** argv, const TrovaneServices& services,
                   const TrovaneLaunchConfiguration& configuration, Logger& logger,
                   TerminationSignals& terminationSignals) {
  QApplication application(argc, argv);
  // Our own artwork comes from the installed bundle; views follow the desktop's appearance.
  ShelfBundleResources::setMainBundle(&services.mainBundle());
  PortalDesktopSettings desktopSettings(services.environment());
  QApplication::setApplicationName(QStringLiteral("Trovane"));
  // A tray utility: closing a window never ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  terminationSignals.listen([&logger](int signalNumber) {
    logger.info("launch", LogMessage("Quitting on signal ").publicValue(std::to_string(signalNumber)));
    QApplication::quit();
  });

  // The delegate owns and wires everything else; it launches once the event loop runs.
  AppDelegate delegate(configuration, AppDelegate::Context{.services = &services,
                                                          .logger = &logger,
                                                          .desktopSettings = &desktopSettings,
                                                          .relaunchApplication = {},
                                                          .terminate = [] { QApplication::quit(); }});
  QTimer::singleShot(0, &application, [&delegate, &logger, &configuration] {
    delegate.applicationDidFinishLaunching();
    LogMessage ready("Trovane is ready");
    if (configuration.isQA()) {
      ready.append(" in QA mode, state folder ").publicValue(configuration.qaStateRootURL->string());
    }
    logger.info("launch", ready);
  });
  QApplication::exec();
  delegate.applicationWillTerminate();
  ShelfBundleResources::setMainBundle(nullptr);
  return 0;
}

}  // namespace

int TrovaneMain::main(int argc, char** argv) {
  const std::vector<std::string> commandLine(argv, argv + argc);
  // The one place the real services are made; everything below is handed what it needs.
  std::unique_ptr<TrovaneServices> services;
  try {
    services = std::make_unique<TrovaneServices>();
  } catch (const ReleaseIdentityError& error) {
    writeToStandardError(std::string("trovane: ") + error.what() + "\n");
    return brokenInstallationStatus;
  }

  const auto configuration = parsedLaunchConfiguration(commandLine, services->fileSystem());
  if (!configuration) return refusedLaunchStatus;
  // From here on SIGTERM and SIGINT end the process through the event loop, with status 0.
  TerminationSignals terminationSignals;
  const std::unique_ptr<Logger> logger = JournalLogger::withStandardErrorFallback(services->releaseBundleIdentifier());
  if (configuration->isQA()) isolateQARun(*configuration);
  CrashSignalHandler::installForProgram(services->mainBundle(), services->environment(), configuration->qaStateRootURL);
  return runApplication(argc, argv, *services, *configuration, *logger, terminationSignals);
}

}  // namespace trovane
