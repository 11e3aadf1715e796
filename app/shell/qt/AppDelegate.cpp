#include "app/shell/qt/AppDelegate.h"

#include "app/capture/ClipboardWatcher.h"
#include "app/capture/OffGuiThread.h"
#include "app/items/BoundedFileCheck.h"
#include "app/shell/qt/GuiHeartbeat.h"
#include "app/capture/GlobalHotkeyMonitor.h"
#include "app/capture/GlobalInputServices.h"
#include "app/capture/PromiseDropSession.h"
#include "app/capture/PromisedDropFolder.h"
#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/PromisedPlaces.h"
#include "app/capture/QtRepeatingTimer.h"
#include "app/capture/ScreenshotWatcher.h"
#include "app/capture/X11ClipboardCaptureSource.h"
#include "app/capture/X11DropMimeData.h"
#include "app/capture/XdndDropLayer.h"
#include "app/items/AuxiliaryTheme.h"
#include "app/items/BoundedFileCheck.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfItemServices.h"
#include "app/items/ShelfQuickLookPresenter.h"
#include "app/onboarding/OnboardingCoordinator.h"
#include "app/onboarding/ShelfBesideGuide.h"
#include "app/onboarding/X11PressedMouseButtons.h"
#include "app/preferences/ShelfSummonHotKeyPreference.h"
#include "app/preferences/qt/SummonShortcutPicker.h"
#include "app/report/CrashLogRedactor.h"
#include "app/report/CrashReportFolder.h"
#include "app/report/ProblemReportCommand.h"
#include "app/report/ProblemReportEmailComposer.h"
#include "app/report/ProblemReportPanelController.h"
#include "app/report/ProblemReportSources.h"
#include "app/shelf/FloatingWindowHints.h"
#include "app/shelf/ShelfFileStateStore.h"
#include "app/shelf/ShelfResultHUD.h"
#include "app/shell/AppRelauncher.h"
#include "app/shell/SingleInstanceGuard.h"
#include "app/shell/StatusMenuBuilder.h"
#include "app/shell/TrovaneServices.h"
#include "app/shell/qt/QASnapshotTimer.h"
#include "app/shell/qt/StatusMenu.h"
#include "app/shell/qt/SystemTrayStatusItem.h"
#include "app/shell/qt/XEmbedStatusItem.h"
#include "core/model/LocalizedText.h"
#include "platform/Logger.h"
#include "platform/posix/XdgBaseDirectories.h"
#include "platform/qt/ClipboardPasteboard.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "app/shell/qt/StatusItemDropView.h"
#include "platform/qt/QtAnnouncer.h"
#include "platform/qt/QtScreenSpace.h"
#include "platform/qt/SessionBus.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SelectionOwnership.h"
#include "app/shell/qt/X11DragOutDelivery.h"
#include "platform/x11/X11KeyboardLayoutSource.h"
#include "platform/x11/X11TrayAvailability.h"
#include "platform/x11/X11WindowListSource.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace trovane {

namespace {

constexpr const char* loginItemsSettingsURL = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
// "record" makes the drag monitor watch the pointer through RECORD; read once, at start.
constexpr const char* pointerWatcherVariable = "TROVANE_POINTER_WATCHER";
// How long the launch waits to learn whether the data folder is there: a healthy folder answers
// in far less, and one that does not is no reason to hold the start.
constexpr std::chrono::milliseconds dataFolderLookBound{100};

// A drop's data crosses on a thread of its own, for as long as its source keeps answering: a source
// silent this long (no answer, or no next part of a long list) is given up. A budget far above any
// real list.
constexpr std::chrono::milliseconds droppedDataSilence{8000};
constexpr std::size_t droppedDataBudget = std::size_t{512} << 20;

// The keys whose presence tells of an earlier installation, in the order the hot-key migration
// takes them.
const std::vector<std::string> previousLaunchEvidenceKeys{
    "hasSeenPermissionOnboarding",  "defaultTransferOperation",    "didMigrateTransferModeV2", "shelfTheme",
    "appearancePreference",         "screenshotAutoCaptureEnabled", "clipboardAutoCaptureEnabled",
    "hotkeySummonEnabled"};

std::filesystem::path runningExecutable(const TrovaneServices& services) {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? services.mainBundle().executableFolder() / "trovane" : path;
}

// The name a history record shows for an entry: its file's name, else the content's title.
std::string historyItemName(const ShelfEntry& entry) {
  return entry.reference ? entry.reference->lastKnownURL.lastPathComponent() : entry.snapshot.displayTitle();
}

}  // namespace

AppDelegate::AppDelegate(TrovaneLaunchConfiguration launchConfiguration, Context context)
    : launchConfiguration_(std::move(launchConfiguration)), context_(std::move(context)) {
  const TrovaneServices& services = *context_.services;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) x11_ = X11Connection::open(std::string());
  if (x11_) {
    // Key titles follow the layout the X server uses now.
    keyboardLayout_ = X11KeyboardLayoutSource::make(*x11_);
    if (keyboardLayout_) {
      X11KeyboardLayoutSource* source = keyboardLayout_.get();
      KeyboardLayoutKeyNames::setCurrentLayoutSource([source] { return source->current(); });
      source->onChanged = [this] {
        if (onKeyboardLayoutChanged_) onKeyboardLayoutChanged_();
        if (onboarding_) onboarding_->keyboardLayoutChanged();
        menuStateChanged();
      };
    }
  }
  if (context_.desktopSettings) {
    appearance_ = std::make_unique<AppearanceOverrideSettings>(*context_.desktopSettings);
    DesktopPreferencesCenter::instance().follow(appearance_.get());
  }
  generalPasteboard_ = std::make_unique<ClipboardPasteboard>(*QGuiApplication::clipboard());
  auto* x11Application = qApp->nativeInterface<QNativeInterface::QX11Application>();
  // (Qt's offscreen platform answers the X11 interface too, with no connection behind it.)
  if (xcb_connection_t* toolkit = x11Application ? x11Application->connection() : nullptr) {
    // The toolkit asks for ownership without checking the server's answer: ask the server.
    generalPasteboard_->ownsClipboard = [toolkit, logger = context_.logger] {
      const bool owned = X11SelectionOwnership(toolkit).ownsSelection("CLIPBOARD");
      if (!owned && logger != nullptr) {
        logger->error("clipboard", "Clipboard write failed: the X server did not make the program the CLIPBOARD owner");
      }
      return owned;
    };
    dragOutDelivery_ = std::make_unique<X11DragOutDelivery>(toolkit, context_.logger);
    qApp->installNativeEventFilter(dragOutDelivery_.get());
  }

  history_ = TransferHistory({}, 8);
  monitorTitle_ = L("감지: 시작 중");
  problemReportPanel_ = std::make_unique<ProblemReportPanelController>(*generalPasteboard_);
  problemReportEmailComposer_ = std::make_unique<ProblemReportEmailComposer>(ProblemReportEmailComposer::Perform{});

  defaults_ = context_.makePreferences();
  problemReportCommand_ =
      std::make_unique<ProblemReportCommand>(*problemReportPanel_, *problemReportEmailComposer_, *defaults_);

  if (launchConfiguration_.isQA()) {
    // A QA run never touches the state file: its store starts with the shelf fixtures.
    std::vector<ShelfEntry> fixtures;
    for (const auto& fixture : launchConfiguration_.qaShelfFixtureURLs) {
      if (const auto url = Url::fileUrl(fixture.string(), std::filesystem::is_directory(fixture))) {
        fixtures.emplace_back(Uuid::random(), *url, services.fileSystem(), services.bookmarks());
      }
    }
    shelfFileStateStore_ = std::make_unique<ShelfFileStateStore>(std::move(fixtures));
  } else {
    shelfFileStateStore_ = std::make_unique<ShelfFileStateStore>(
        ShelfFileStateStore::defaultStateURL(services.environment(), services.identity()), services.fileProbe(),
        services.bookmarks(), *context_.logger);
  }
  announcer_ = std::make_unique<QtAnnouncer>();
  // Its one-pixel window is no window of the program's to a window list.
  announcer_->prepareElement = [](QWidget& element) {
    FloatingWindowHints::setWindowClass(element, "trovane-announcements", "TrovaneAnnouncements");
  };
  resultHUD_ = std::make_unique<ShelfResultHUD>(screens_, *announcer_);
  screenshotWatcher_ = std::make_unique<ScreenshotWatcher>(
      ScreenshotWatcher::servicesFor(*context_.logger, services.fileSystem(), services.bookmarks(), services.environment()));
  clipboardWatcher_ = std::make_unique<ClipboardWatcher>(*generalPasteboard_, 64'000'000, *context_.logger);
  // On X the watcher reads new content on a thread of its own, so an owner that hangs or sends a
  // great deal never holds up the tray, the hot key or the shelf.
  if (x11_) clipboardWatcher_->readThrough(X11ClipboardCaptureSource::open(std::string()));
  if (services.environment().value(GuiHeartbeat::environmentVariable) == std::optional<std::string>("1")) {
    guiHeartbeat_ = std::make_unique<GuiHeartbeat>(*context_.logger);
  }
  // The tray icon's drops and the shelf's own drops each receive promised files with their own
  // ingestor, over the same drop folder and the one shelf's places.
  const auto places = PromisedPlaces::onShelf([this] {
    return shelfController_ && shelfController_->shelfView() ? shelfController_->shelfView()->entries().size() : 0;
  });
  const auto makePromisedFileIngestor = [this, program = &services, places] {
    return std::make_unique<PromisedFileIngestor>(PromisedFileIngestor::Services{
        *context_.logger, program->fileSystem(), program->bookmarks(),
        PromisedDropFolder::forLaunch(program->environment(), program->identity(), launchConfiguration_.qaStateRootURL),
        program->releaseBundleIdentifier(), x11_ ? std::optional<std::string>(std::string()) : std::nullopt,
        QtRepeatingTimer::factory(), {}, places});
  };
  promisedFileIngestor_ = makePromisedFileIngestor();
  shelfFileStateStore_->adoptWhileRestoring = promisedFileIngestor_->takeOverEarlierRuns();
  if (x11_) {
    // Testers can force the fallback pointer watcher (RECORD) on a server that has XInput 2.1.
    const bool forceRecord = services.environment().value(pointerWatcherVariable) == std::optional<std::string>("record");
    globalInput_ = GlobalInputServices::open({.display = {}, .forcePointerFallback = forceRecord});
  }
  if (globalInput_) hotkeyMonitor_ = globalInput_->makeHotkeyMonitor(*context_.logger);
  if (x11_) {
    // A drag-out that nothing took asks what lies under the pointer and whether the button is up.
    windowList_ = std::make_unique<X11WindowListSource>(*x11_, static_cast<long>(QCoreApplication::applicationPid()));
    pointerButtons_ = std::make_unique<X11PointerButtons>(*x11_);
  }
  // The shelf's rows and chips open, reveal, tag and probe files through the program's services.
  workspace_ = std::make_unique<QtWorkspace>(services.environment());
  shelfItemServices_ = std::make_unique<ShelfItemServices>();
  shelfItemServices_->workspace = workspace_.get();
  shelfItemServices_->logger = context_.logger;
  shelfItemServices_->fileProbe = &services.fileProbe();
  shelfItemServices_->fileSystem = &services.fileSystem();
  shelfItemServices_->fileTags = &services.fileTags();
  shelfItemServices_->screenSpace = &screens_;
  shelfItemServices_->announcer = announcer_.get();
  shelfItemServices_->dragOutDelivery = dragOutDelivery_.get();
  shelfItemServices_->presentQuickLook = [](const std::vector<Url>& urls) {
    ShelfQuickLookPresenter::shared().present(urls);
  };
  shelfViewServices_ = std::make_unique<ShelfViewServices>(ShelfViewServices{
      .fileSystem = services.fileSystem(), .bookmarks = services.bookmarks(), .screenSpace = screens_,
      .logger = context_.logger, .announcer = announcer_.get(), .itemServices = *shelfItemServices_,
      .makePromisedFileIngestor = makePromisedFileIngestor,
      .openForeignDropData = x11_ ? &AppDelegate::openForeignDropData : nullptr,
      .pointerButtons = pointerButtons_.get(), .windowList = windowList_.get()});
  shelfController_ =
      std::make_unique<ShelfWindowController>(ShelfWindowLayoutStore(*defaults_), screens_, *shelfViewServices_);

  const auto configHome = XdgBaseDirectories::configHome(services.environment());
  // The entry starts this program where it is installed, with the installed icon.
  launchAtLogin_ = std::make_unique<LaunchAtLoginItem>(
      configHome ? *configHome / "autostart" : std::filesystem::path(), services.identity().bundleIdentifier() + ".desktop",
      std::vector<std::string>{
          LaunchAtLoginItem::programToStart(services.environment(), runningExecutable(services)).string()},
      LaunchAtLoginItem::iconFor(services.mainBundle().bundleFolder(), services.releaseBundleIdentifier()));
  lookAtLaunchAtLogin();

  StatusItemDropController::Shelf shelf;
  shelf.cancelAutoHide = [this] { autoHideGate_.cancel(); };
  shelf.defaultOperation = [this] { return storedDefaultOperation(); };
  // The dropped rows are counted without walking them: one per file when there are two or more.
  const auto logDrop = [logger = context_.logger](std::size_t rows) {
    logger->info("shelf",
                 LogMessage("Dropped on the status icon: ").publicValue(std::to_string(rows)).append(" items"));
  };
  shelf.storeSnapshot = [this, logDrop](const PasteboardSnapshot& snapshot, ShelfPoint point,
                                        TransferOperation operation, int omissions) {
    // The promised drop's ordinary items: their files are looked at off the GUI thread and land
    // after the drop's earlier rows, going on from the drop's count so far.
    ShelfView::DropLanding landing;
    landing.capacityOmissions = std::make_shared<int>(omissions);
    shelfController_->storeDropped([snapshot] { return snapshot; }, point, operation, logDrop, std::move(landing));
    return omissions;
  };
  shelf.storeDropped = [this, logDrop](std::function<PasteboardSnapshot()> read, ShelfPoint point,
                                       TransferOperation operation, StatusItemDropController::DropWatch watch) {
    ShelfView::DropLanding outcome;
    outcome.stillWanted = std::move(watch.stillWanted);
    outcome.afterStore = std::move(watch.landed);
    outcome.failed = std::move(watch.failed);
    shelfController_->storeDropped(std::move(read), point, operation, logDrop, std::move(outcome));
  };
  shelf.sourceGaveUpLine = [] { return PromisedFileIngestor::failureLine(); };
  shelf.storeEntry = [this](const ShelfEntry& entry, ShelfPoint point, TransferOperation operation, int omissions) {
    return shelfController_->storeEntry(entry, point, operation, omissions);
  };
  shelf.showStatus = [this](ShelfPoint point, const std::string& message) {
    shelfController_->showStatus(point, message);
  };
  dropController_ = std::make_unique<StatusItemDropController>(
      std::move(shelf), std::vector<std::string>(PromisedFileIngestor::readableDraggedTypes.begin(),
                                                 PromisedFileIngestor::readableDraggedTypes.end()));
  if (x11_) {
    dropLayer_ = XdndDropLayer::install(
        *x11_,
        [this](std::uint32_t window) -> std::optional<PendingDrop::Target> {
          QWidget* widget = QWidget::find(static_cast<WId>(window));
          if (widget == nullptr) return std::nullopt;
          if (widget == shelfController_->window()) return PendingDrop::Target::shelf;
          if (dynamic_cast<StatusItemDropView*>(widget) != nullptr) return PendingDrop::Target::statusItem;
          return std::nullopt;
        },
        [this](const std::shared_ptr<PendingDrop>& drop) {
          if (drop->target() == PendingDrop::Target::shelf) {
            shelfController_->shelfView()->takeForeignDrop(drop);
          } else {
            takeStatusItemDrop(drop);
          }
        });
    dropLayer_->isIconInTray = [](std::uint32_t window) {
      const auto* view = dynamic_cast<const StatusItemDropView*>(QWidget::find(static_cast<WId>(window)));
      return view != nullptr && !view->liesOverTheIcon;
    };
    dropLayer_->resendPosition = [send = std::move(dropLayer_->resendPosition),
                                  logger = context_.logger](const XdndDropLayer::Position& position) {
      logger->info("shelf", LogMessage("Sent a drag its first position on one of our windows again: none was heard"));
      send(position);
    };
  }
  makeOnboarding();
}

void AppDelegate::makeOnboarding() {
  // An earlier installation: a QA run says so itself; otherwise its program folder tells, and
  // without one the stored settings decide.
  std::optional<bool> existingInstallation;
  if (launchConfiguration_.isQA()) {
    existingInstallation = !launchConfiguration_.qaNewUser;
  } else if (const auto stateFile = ShelfFileStateStore::defaultStateURL(context_.services->environment(),
                                                                          context_.services->identity())) {
    // Looked at off the GUI thread, as the data folder may not answer; the first run's decision
    // is taken now, so a folder that has not answered in time leaves it to the stored settings.
    const auto found = BoundedFileCheck::within(dataFolderLookBound, [folder = stateFile->parent_path()] {
      std::error_code error;
      return std::filesystem::is_directory(folder, error);
    });
    if (found && *found) existingInstallation = true;
  }
  OnboardingCoordinator::Application application;
  application.state = [this] {
    OnboardingCoordinator::ApplicationState state;
    state.monitorRunning = monitorRunning_;
    state.hotkeyRegistered = hotkeyMonitor_ && hotkeyMonitor_->isRegistered();
    state.shakeSummonedShelf = shakeSummonedShelf_;
    state.clipboardDenied = clipboardDenied_;
    state.screenshotDetected = screenshotDetected_;
    state.clipboardWatcherRunning = clipboardWatcher_->isRunning();
    state.screenshotWatcherRunning = screenshotWatcher_->isRunning();
    state.loginFailure = loginFailure_;
    state.loginStatus = launchAtLoginStatus_;
    return state;
  };
  application.inputMonitoringAccess = [this] { return inputMonitoringAccess(); };
  // The answer comes from the session type and the display server's extensions: fixed for the run.
  application.inputMonitoringAccessCanChange = [] { return false; };
  application.hideShelf = [this] { shelfController_->window()->hide(); };
  application.openShelf = [this] { openShelfBesideGuide(); };
  application.restartMonitor = [this](bool request, bool surface) { restartMonitor(request, surface); };
  application.selectSummonHotKey = [this](const ShelfSummonHotKey& key) { selectSummonHotKey(key, false); };
  application.toggleClipboardCapture = [this] { toggleClipboardCapture(); };
  application.toggleScreenshotCapture = [this] { toggleScreenshotCapture(); };
  application.toggleLaunchAtLogin = [this] { toggleLaunchAtLogin(false); };
  application.openSystemSettings = [this](const std::string& url) { openSystemSettings(url); };
  application.startAutoCaptureWatchers = [this] { startAutoCaptureWatchersFromPreferences(); };
  application.relaunchApplication = [this] {
    return AppRelauncher::relaunch(context_.services->environment(), *context_.logger, context_.terminate,
                                   context_.startRelaunchHelper);
  };
  application.showResult = [this](const std::string& text) { resultHUD_->show(ShelfResultHUD::Result::notice(text)); };
  application.announce = [this](const std::string& text) {
    if (!text.empty()) announcer_->announce(text);
  };
  application.log = [this](const std::string& line) { context_.logger->info("onboarding", LogMessage(line)); };
  FeatureOnboardingPanel::Services guide;
  guide.pressedMouseButtons = x11_ ? x11PressedMouseButtons(*x11_) : std::function<int()>([] {
    return QGuiApplication::mouseButtons().toInt();
  });
  guide.uptime = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  guide.timers = QtRepeatingTimer::factory();
  onboarding_ = std::make_unique<OnboardingCoordinator>(
      defaults_, existingInstallation,
      OnboardingCoordinator::Configuration{launchConfiguration_.isQA(), launchConfiguration_.qaLiveInput},
      std::move(application), std::move(guide), QtRepeatingTimer::factory());
  // Coming back to the program with the guide open tries the drag monitor again at once.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && onboarding_) onboarding_->applicationDidBecomeActive();
  });
}

AppDelegate::~AppDelegate() {
  // Whatever drop is still pending is refused before the views it would land on go.
  dropLayer_.reset();
  statusItem_.reset();
  if (!trayBusName_.isEmpty()) QDBusConnection::disconnectFromBus(trayBusName_);
  // The shelf's views go first, before the services their set points at.
  shelfController_.reset();
  if (appearance_) DesktopPreferencesCenter::instance().follow(nullptr);
  if (keyboardLayout_) KeyboardLayoutKeyNames::setCurrentLayoutSource(nullptr);
}

// ---- Launch and termination

void AppDelegate::applicationDidFinishLaunching() {
  onboarding_->beginFirstRun();
  const ShelfTheme theme = storedTheme();
  AuxiliaryTheme::setCurrent(theme);
  AuxiliaryTheme::post();
  applyAppearancePreference(AppearancePreferences::preference(defaults_->string(TrovanePreferenceKeys::appearancePreference)));
  shelfController_->shelfView()->setTheme(storedTheme());
  resultHUD_->setTheme(storedTheme());
  ShelfSummonHotKeyPreference(*defaults_).migrateIfNeeded(previousLaunchEvidenceKeys);
  migrateLegacyTransferPreferenceIfNeeded();
  // No software-update framework exists on this platform: no update driver is made.
  setupStatusItem();
  installCallbacks();
  bool hotKeyRegistered = false;
  if (ShelfSummonHotKey::fromStoredValue(defaults_->string(TrovanePreferenceKeys::shelfSummonHotKey)) !=
      ShelfSummonHotKey::none) {
    hotKeyRegistered = startHotkeyMonitorReportingFailure(false);
  }
  showLaunchNotices(hotKeyRegistered);
  startAutoCaptureWatchersFromPreferences();
  const bool firstRunWasPending = onboarding_->isFirstRunPending();
  restartMonitor(false, false);
  onboarding_->showGuideAtLaunch(firstRunWasPending);
  // A later launch that yields to this one shows the shelf; a QA run never answers.
  if (context_.singleInstanceGuard &&
      SingleInstanceGuard::participatingBundleIdentifier(launchConfiguration_,
                                                         context_.services->mainBundle().bundleIdentifier(),
                                                         context_.services->releaseBundleIdentifier())) {
    const QPointer<AppDelegate> self(this);
    context_.singleInstanceGuard->setOnAnotherLaunchYielded([self] {
      if (self) self->showShelfForRepeatedLaunch();
    });
  }
  restoreShelfFileStateIfNeeded();
  seedQAClipboardFixturesIfNeeded();
  if (launchConfiguration_.isQA() && launchConfiguration_.qaOpensShelfAtLaunch) {
    shelfController_->show(ShelfSummonSource::menu, mouseLocation(), storedDefaultOperation());
  }
  // Once launching has returned to the event loop (the status icon is up), the shelf's window and
  // views are made ready, so the first summon does not pay for them.
  QTimer::singleShot(0, this, [self = QPointer<AppDelegate>(this)] {
    if (!self) return;
    self->shelfController_->prepareForFirstSummon();
    self->context_.logger->info("launch", "Shelf prepared for the first summon");
  });
  if (launchConfiguration_.qaSnapshotDirectoryURL) {
    qaSnapshotTimer_ = std::make_unique<QASnapshotTimer>(*launchConfiguration_.qaSnapshotDirectoryURL);
    ShelfWindowController* shelf = shelfController_.get();
    qaSnapshotTimer_->addView([shelf] { return static_cast<QWidget*>(shelf->window()); }, "shelf.png");
    OnboardingCoordinator* onboarding = onboarding_.get();
    qaSnapshotTimer_->addView(
        [onboarding] { return static_cast<QWidget*>(onboarding->featureOnboarding().content()); }, "onboarding.png");
    qaSnapshotTimer_->start();
  }
}

bool AppDelegate::applicationWillTerminate() {
  // A drop not on the shelf by now will not be: its source hears "refused", at once.
  if (dropLayer_) dropLayer_->refuseAllPending();
  // The shares of the quit's bound count from when quitting was asked for.
  const auto askedAt = (context_.quitBarrier ? context_.quitBarrier->askedAt() : std::nullopt)
                           .value_or(QuitBarrier::Clock::now());
  qaSnapshotTimer_.reset();
  onboarding_->terminate();
  if (dragMonitor_) dragMonitor_->stop();
  if (hotkeyMonitor_) hotkeyMonitor_->stop();
  screenshotWatcher_->stop();
  clipboardWatcher_->stop();
  if (context_.singleInstanceGuard) context_.singleInstanceGuard->setOnAnotherLaunchYielded({});
  // A state still being probed arrives now if it is nearly done; a slow one is left as stored
  // (every save already merged into it). The saves asked for are then waited for, within the bound.
  bool settled = shelfFileStateStore_->settleBeforeQuitting(askedAt + QuitBarrier::restoreShare,
                                                            askedAt + QuitBarrier::workShare);
  if (context_.quitBarrier) {
    for (const auto& left : context_.quitBarrier->waitForHolds(askedAt + QuitBarrier::workShare)) {
      context_.logger->error("launch", LogMessage("Quitting before this work ended: ").publicValue(left));
      settled = false;
    }
  }
  return settled;
}

void AppDelegate::setupStatusItem() {
  StatusItemDropView::PromiseIngestionFactory noPromises = [this](const QMimeData& data) {
    return StatusItemDropController::PromiseIngestion([this, &data](const StatusItemDropController::PromiseDelivery& delivery) {
      const MimeDataPasteboard pasteboard(data, std::string(MimeDataPasteboard::dragName));
      const bool taken = promisedFileIngestor_->ingest(
          PromiseDropSession(pasteboard), PromisedFileIngestor::Delivery{delivery.storeFile, delivery.reportFailure});
      if (promisedFileIngestor_->takeLastDropFailure() && delivery.failedAtOnce) delivery.failedAtOnce();
      return taken;
    });
  };
  // The user's session bus when there is one; never started on demand.
  if (const auto address = SessionBus::address(context_.services->environment())) {
    trayBusName_ = SessionBus::uniqueConnectionName("trays");
    QDBusConnection::connectToBus(QString::fromStdString(*address), trayBusName_);
  }
  X11TrayAvailability trays(x11_.get(), QDBusConnection(trayBusName_));
  statusItemHost_ = StatusItemHosts::decide(trays);
  context_.logger->info("launch", LogMessage(StatusItemHosts::logLine(statusItemHost_)));
  if (x11_ && statusItemHost_ != StatusItemHost::statusNotifierHost) {
    // An XEmbed tray, or none yet: the icon docks into the first one that comes up.
    statusItem_ = std::make_unique<XEmbedStatusItem>(*x11_, *dropController_, std::move(noPromises));
  } else {
    statusItem_ = std::make_unique<SystemTrayStatusItem>();
  }
  wireStatusItem();
  if (statusItemHost_ == StatusItemHost::none) watchForStatusNotifierWatcher();
}

void AppDelegate::wireStatusItem() {
  statusItem_->onOpenMenu = [this] { toggleStatusMenu(); };
  statusItem_->onDocked = [this] { statusItemDocked(); };
  statusItem_->onFillKeptMenu = [this](QMenu& menu) {
    StatusMenu::fill(menu, StatusMenuBuilder::build(statusMenuState()), [this](const StatusMenuCommand& command) {
      QTimer::singleShot(0, this, [this, command] { perform(command); });
    });
  };
  statusItem_->menuStateChanged();
}

void AppDelegate::watchForStatusNotifierWatcher() {
  QDBusConnection bus(trayBusName_);
  if (!bus.isConnected()) return;
  auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(X11TrayAvailability::statusNotifierWatcherName), bus,
                                          QDBusServiceWatcher::WatchForRegistration, this);
  connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this, watcher] {
    // Handled after the current event: the icon is replaced outside any handler of its own.
    QTimer::singleShot(0, this, [this, watcher] {
      watcher->deleteLater();
      // An XEmbed tray that came up first has the icon already.
      if (statusItemHost_ != StatusItemHost::none || (statusItem_ && statusItem_->iconFrame())) return;
      statusItemHost_ = StatusItemHost::statusNotifierHost;
      context_.logger->info("launch", "A StatusNotifierItem watcher appeared; the status icon moves there");
      statusItem_ = std::make_unique<SystemTrayStatusItem>();
      wireStatusItem();
      statusItemDocked();
    });
  });
}

void AppDelegate::installCallbacks() {
  const QPointer<AppDelegate> self(this);
  shelfFileStateStore_->onPersistenceFailure = [self](const std::string& text) {
    if (self) self->showStatus(text);
  };
  shelfController_->setOnEntriesChanged([self](const std::vector<ShelfEntry>& entries) {
    if (self) self->shelfFileStateStore_->save(entries, self->clipboardHistory_.items());
  });
  shelfController_->setOnItemDragCompleted([self](const ShelfItem& item, std::uint32_t, ShelfPoint) {
    if (self) self->recordHistory(item.entry);
  });
  shelfController_->setOnTransferRejected([self](const std::vector<ShelfItem>& items, const std::string& text) {
    if (!self) return;
    self->resultHUD_->show(ShelfResultHUD::Result::rejected(text));
    std::vector<ShelfEntry> entries;
    entries.reserve(items.size());
    for (const auto& item : items) entries.push_back(item.entry);
    self->recordFailure(entries, text);
  });
  shelfController_->setOnTransferUnverified([self](const std::vector<ShelfItem>&, const std::string& text) {
    if (self) self->pendingUnverifiedStatus_ = text;
  });
  shelfController_->setOnStatusMessage([self](const std::string& text) {
    if (!self) return;
    const bool unverified =
        self->pendingUnverifiedStatus_ && text.find(*self->pendingUnverifiedStatus_) != std::string::npos;
    self->pendingUnverifiedStatus_.reset();
    self->resultHUD_->show(unverified ? ShelfResultHUD::Result::unverified(text) : ShelfResultHUD::Result::notice(text));
  });
  if (globalInput_) {
    // The monitor calls on the GUI thread; each callback is handed on so that the current event
    // finishes first.
    dragMonitor_ = globalInput_->makeDragMonitor(
        [self](ShelfPoint point, TransferOperation) {
          QTimer::singleShot(0, self, [self, point] {
            if (!self) return;
            // Another program's drag data cannot be read from outside the drag on X11: no
            // fallback is kept, and the drop onto the shelf itself takes the files.
            self->shakeDropFallback_.reset();
            self->summon(ShelfSummonSource::shake, point);
            const bool firstOfRun = !self->shakeSummonedShelf_;
            self->shakeSummonedShelf_ = true;
            self->onboarding_->shakeSummonedShelf(firstOfRun);
          });
        },
        [self](ShelfPoint, TransferOperation) {
          QTimer::singleShot(0, self, [self] {
            if (self) self->autoHideGate_.cancel();
          });
        },
        [self] {
          if (!self) return;
          const ShelfPoint point = self->mouseLocation();
          QTimer::singleShot(0, self, [self, point] {
            if (self) self->dragEnded(point);
          });
        },
        screens_, *context_.logger);
  }
  if (hotkeyMonitor_) {
    hotkeyMonitor_->onHotkeyPressed = [self] {
      // While practising, a press is the practice's result and does not toggle the shelf.
      if (self && !self->onboarding_->hotkeyPressed()) self->toggleShelfSummon();
    };
  }
  // The entry comes captured off the GUI thread: storing it looks at no file.
  screenshotWatcher_->onScreenshotDetected = [self](const ShelfEntry& entry) {
    if (!self) return;
    self->screenshotDetected_ = true;
    self->refreshGuide();
    self->autoHideGate_.cancel();
    self->shelfController_->storeEntry(entry, self->mouseLocation(), self->storedDefaultOperation(), 0);
  };
  clipboardWatcher_->onScrapCaptured = [self](const PasteboardSnapshot& snapshot) {
    if (!self) return;
    self->clipboardDenied_ = false;
    self->refreshGuide();
    self->clipboardHistory_.record(snapshot);
    self->clipboardHistoryChanged();
  };
  shelfController_->setOnClipboardChipClicked([self](const ClipboardHistory::Item& item) {
    if (!self) return false;
    if (self->clipboardWatcher_->recopy(item.snapshot)) return true;
    self->resultHUD_->show(ShelfResultHUD::Result::rejected(L("클립보드에 다시 넣지 못했습니다.")));
    return false;
  });
  shelfController_->setOnClipboardChipDeleted([self](const ClipboardHistory::Item& item) {
    if (!self) return;
    self->clipboardHistory_.remove(item.id);
    self->clipboardHistoryChanged();
  });
  clipboardWatcher_->onAccessDenied = [self] {
    if (!self) return;
    self->clipboardDenied_ = true;
    self->refreshGuide();
    self->showStatus(L("클립보드 접근이 시스템 설정에서 거부되어 자동 담기를 멈췄습니다."));
  };
}

void AppDelegate::dragEnded(ShelfPoint point) {
  if (shelfController_->isVisible() && shelfController_->frame().contains(point)) {
    std::optional<PasteboardSnapshot> fallback = std::move(shakeDropFallback_);
    shakeDropFallback_.reset();
    if (fallback) {
      autoHideGate_.cancel();
      storeNear(point, *fallback);
      return;
    }
  } else {
    shakeDropFallback_.reset();
  }
  const std::uint64_t token = autoHideGate_.schedule();
  const QPointer<AppDelegate> self(this);
  QTimer::singleShot(450, this, [self, token] {
    if (self && self->autoHideGate_.shouldRun(token) && self->canAutoHideShelf()) self->shelfController_->window()->hide();
  });
}

void AppDelegate::clipboardHistoryChanged() {
  shelfController_->shelfView()->setClipboardItems(clipboardHistory_.items());
  shelfFileStateStore_->saveClipboardItems(clipboardHistory_.items());
}

void AppDelegate::storeNear(ShelfPoint point, const PasteboardSnapshot& snapshot) {
  shelfController_->storeSnapshot(snapshot, point, storedDefaultOperation(), 0);
}

void AppDelegate::applyAppearancePreference(AppearancePreference appearance) {
  if (appearance_) appearance_->setAppearancePreference(appearance);
}

void AppDelegate::migrateLegacyTransferPreferenceIfNeeded() {
  if (defaults_->bool_(TrovanePreferenceKeys::didMigrateTransferModeV2)) return;
  const auto migrated = DefaultTransferOperationPreference::migratedLegacyStoredValue(
      defaults_->string(TrovanePreferenceKeys::defaultTransferOperation));
  if (migrated && !migrated->empty()) {
    defaults_->set(PropertyListValue(*migrated), TrovanePreferenceKeys::defaultTransferOperation);
  }
  defaults_->set(PropertyListValue(true), TrovanePreferenceKeys::didMigrateTransferModeV2);
}

void AppDelegate::restoreShelfFileStateIfNeeded() {
  // The state file is read and its files probed off the GUI thread: the status icon and the hot
  // key are up before a large shelf has been read, and the shelf's contents arrive when read.
  // Whatever the user put on the shelf or copied meanwhile stays, beside the restored state.
  const QPointer<AppDelegate> self(this);
  shelfFileStateStore_->restoreInBackground(
      [self](ShelfFileStateStore::RestoredState restored) {
        if (self) self->applyRestoredShelfFileState(std::move(restored));
      },
      [self] {
        if (!self) return ShelfFileStateStore::RestoredState{};
        return ShelfFileStateStore::RestoredState{self->shelfController_->shelfView()->entries(),
                                                  self->clipboardHistory_.items()};
      });
}

void AppDelegate::applyRestoredShelfFileState(ShelfFileStateStore::RestoredState restored) {
  ShelfView& view = *shelfController_->shelfView();
  const ShelfFileStateStore::RestoredState live{view.entries(), clipboardHistory_.items()};
  const bool changedMeanwhile = !live.entries.empty() || !live.clipboardItems.empty();
  if (changedMeanwhile) {
    context_.logger->info("launch", LogMessage("The stored shelf arrived after ")
                                        .publicValue(std::to_string(live.entries.size()))
                                        .append(" entries and ")
                                        .publicValue(std::to_string(live.clipboardItems.size()))
                                        .append(" clipboard items of this run"));
    restored = ShelfFileStateStore::merged(std::move(restored), live);
  }
  if (!restored.clipboardItems.empty() && restored.clipboardItems != live.clipboardItems) {
    clipboardHistory_ = ClipboardHistory(restored.clipboardItems);
    view.setClipboardItems(clipboardHistory_.items());
  }
  if (!restored.entries.empty() && restored.entries != live.entries) {
    if (live.entries.empty()) view.setOperation(storedDefaultOperation());
    view.restoreEntries(restored.entries);
  }
  context_.logger->info("launch", LogMessage("Stored shelf applied: ")
                                      .publicValue(std::to_string(view.entries().size()))
                                      .append(" entries, ")
                                      .publicValue(std::to_string(clipboardHistory_.items().size()))
                                      .append(" clipboard items"));
}

std::unique_ptr<ForeignDropMimeData> AppDelegate::openForeignDropData(const PendingDrop::Wire& wire) {
  return std::make_unique<X11DropMimeData>(std::string(), wire, droppedDataSilence, droppedDataBudget);
}

void AppDelegate::takeStatusItemDrop(const std::shared_ptr<PendingDrop>& drop) {
  const ShelfPoint point =
      screens_.coordinates().toShelf(WindowSystemPoint{double(drop->wire().rootX), double(drop->wire().rootY)});
  const std::weak_ptr<PendingDrop> weak = drop;
  if (drop->wire().offersDirectSave) {
    if (!dropController_->dragIsOver()) {
      dropController_->dragExited();
      drop->refuse();
      return;
    }
    // The promise's own exchange answers the drop, whenever its sender answers.
    const QMimeData nothingElse;
    const MimeDataPasteboard pasteboard(nothingElse, std::string(MimeDataPasteboard::dragName));
    const bool taken = dropController_->performDrop(
        pasteboard, false, point, [this, weak, wire = drop->wire()](const StatusItemDropController::PromiseDelivery& delivery) {
          PromisedFileIngestor::Delivery promise{delivery.storeFile, delivery.reportFailure};
          promise.answered = PendingDrop::answering(weak);
          const bool ingested = promisedFileIngestor_->ingestPending(wire, promise);
          if (promisedFileIngestor_->takeLastDropFailure() && delivery.failedAtOnce) delivery.failedAtOnce();
          return ingested;
        });
    if (!taken) drop->refuse();
    return;
  }
  StatusItemDropController::DropWatch watch;
  watch.stillWanted = PendingDrop::stillPending(weak);
  // On the shelf now, so the next save writes it: the source hears "taken"; nothing kept, "refused".
  watch.landed = PendingDrop::answering(weak);
  watch.failed = [answer = watch.landed](bool) { answer(false); };
  const auto read = [wire = drop->wire()] {
    const auto data = openForeignDropData(wire);
    if (!data) throw ShelfDropData::NothingToLand(true);
    return ShelfDropData::readForeign(*data);
  };
  if (!dropController_->performPendingDrop(read, point, std::move(watch))) drop->refuse();
}

void AppDelegate::seedQAClipboardFixturesIfNeeded() {
  if (launchConfiguration_.qaClipboardFixtureTexts.empty()) return;
  std::vector<ClipboardHistory::Item> items;
  for (const std::string& text : launchConfiguration_.qaClipboardFixtureTexts) {
    PasteboardSnapshot::Item item;
    item.representations.push_back({std::string(PasteboardType::string), PasteboardValue::string(SharedString(text))});
    items.push_back({Uuid::random(), PasteboardSnapshot({std::move(item)})});
  }
  clipboardHistory_ = ClipboardHistory(std::move(items));
  shelfController_->shelfView()->setClipboardItems(clipboardHistory_.items());
}

void AppDelegate::showShelfForRepeatedLaunch() {
  if (shelfController_->isVisible()) return;
  summon(ShelfSummonSource::menu, mouseLocation());
}

// ---- The status menu

void AppDelegate::toggleStatusMenu() {
  if (!statusItem_) return;
  // Shown as last known; a change made by another hand meanwhile shows from the next opening.
  lookAtLaunchAtLogin();
  const std::unique_ptr<QMenu> menu =
      StatusMenu::make(StatusMenuBuilder::build(statusMenuState()), [this](const StatusMenuCommand& command) {
        // Carried out once the menu has closed, outside its event loop.
        QTimer::singleShot(0, this, [this, command] { perform(command); });
      });
  statusItem_->popUpMenu(*menu);
}

void AppDelegate::perform(const StatusMenuCommand& command) {
  if (!menuCommandRouter_) {
    menuCommandRouter_ = std::make_unique<AppDelegateMenuCommandRouter>(*this, context_.terminate);
  }
  menuCommandRouter_->perform(command);
  menuStateChanged();
}

void AppDelegate::menuStateChanged() {
  if (statusItem_) statusItem_->menuStateChanged();
}

StatusMenuState AppDelegate::statusMenuState() const {
  StatusMenuState state;
  state.monitorStatusText = monitorTitle_;
  state.itemCount = shelfItemCount();
  state.canUndoLastRemoval = canUndoLastRemoval();
  state.defaultOperation = storedDefaultOperation();
  state.summonHotKey = ShelfSummonHotKey::fromStoredValue(defaults_->string(TrovanePreferenceKeys::shelfSummonHotKey));
  state.hotkeyRegistered = hotkeyMonitor_ && hotkeyMonitor_->isRegistered();
  state.inputMonitoringGranted = inputMonitoringAccess();
  state.screenshotCaptureEnabled = storedBool(TrovanePreferenceKeys::screenshotAutoCaptureEnabled, true);
  state.clipboardCaptureEnabled = storedBool(TrovanePreferenceKeys::clipboardAutoCaptureEnabled, true);
  state.launchAtLoginStatus = launchAtLoginStatus_;
  state.isLaunchAtLoginMutable = !launchConfiguration_.isQA();
  state.theme = storedTheme();
  state.appearance = AppearancePreferences::preference(defaults_->string(TrovanePreferenceKeys::appearancePreference));
  state.history = history_.records();
  state.language = fromRawValue<AppLanguage>(defaults_->string(AppLanguages::preferenceKey).value_or("system"))
                       .value_or(AppLanguage::system);
  state.clearableItemCount = clearableShelfItemCount();
  state.releaseVersion = context_.services->mainBundle().infoDictionary().string("CFBundleShortVersionString");
  state.canCheckForUpdates = false;
  return state;
}

// ---- Commands

void AppDelegate::openShelfFromStatusMenu() {
  ShelfPoint anchor = mouseLocation();
  if (statusItem_) {
    if (const auto frame = statusItem_->iconFrame()) {
      QtScreenSpace screens;
      anchor = screens.coordinates().toShelf(WindowSystemPoint{frame->center().x() + 0.5, frame->center().y() + 0.5});
    }
  }
  summon(ShelfSummonSource::menu, anchor);
}

void AppDelegate::openShelfBesideGuide() {
  autoHideGate_.cancel();
  if (!ShelfBesideGuide::open(onboarding_->featureOnboarding(), *shelfController_, screens_, storedDefaultOperation())) {
    openShelfFromStatusMenu();
  }
}

void AppDelegate::clearShelfItems() { shelfController_->clearItems(); }
bool AppDelegate::canUndoLastRemoval() const { return shelfController_->shelfView()->canUndoLastCancellation(); }

void AppDelegate::undoLastRemoval() {
  if (canUndoLastRemoval()) shelfController_->shelfView()->undoLastCancellation();
}

void AppDelegate::saveDefaultTransferOperation(TransferOperation operation) {
  defaults_->set(PropertyListValue(DefaultTransferOperationPreference::storedValue(operation)),
                 TrovanePreferenceKeys::defaultTransferOperation);
}

void AppDelegate::setShelfOperation(TransferOperation operation) { shelfController_->shelfView()->setOperation(operation); }

void AppDelegate::selectSummonHotKey(const ShelfSummonHotKey& hotKey, bool surfaceFailureInShelf) {
  ShelfSummonHotKeyPreference(*defaults_).save(hotKey);
  if (hotKey != ShelfSummonHotKey::none) {
    startHotkeyMonitorReportingFailure(surfaceFailureInShelf);
  } else if (hotkeyMonitor_) {
    hotkeyMonitor_->stop();
  }
  refreshGuide();
}

ShelfSummonHotKey AppDelegate::lastSelectedSummonHotKey() const {
  return ShelfSummonHotKeyPreference(*defaults_).lastSelected();
}

void AppDelegate::presentSummonShortcutPicker(const ShelfSummonHotKey& current,
                                              std::function<void(const ShelfSummonHotKey&)> onSelect) {
  SummonShortcutPicker::present(
      nullptr, current, [] { return ShelfSummonHotKey::keyTitles(); },
      [this](std::function<void()> handler) { onKeyboardLayoutChanged_ = std::move(handler); }, onSelect);
}

void AppDelegate::performSelectLanguageCommand(AppLanguage language) {
  defaults_->set(PropertyListValue(rawValueString(language)), AppLanguages::preferenceKey);
}

void AppDelegate::selectShelfTheme(ShelfTheme theme) {
  defaults_->set(PropertyListValue(ShelfThemes::storedValue(theme)), TrovanePreferenceKeys::shelfTheme);
  shelfController_->shelfView()->setTheme(theme);
  resultHUD_->setTheme(theme);
  AuxiliaryTheme::setCurrent(theme);
  AuxiliaryTheme::post();
}

void AppDelegate::selectAppearancePreference(AppearancePreference appearance) {
  defaults_->set(PropertyListValue(AppearancePreferences::storedValue(appearance)),
                 TrovanePreferenceKeys::appearancePreference);
  applyAppearancePreference(appearance);
}

void AppDelegate::toggleScreenshotCapture() {
  toggleCapture(TrovanePreferenceKeys::screenshotAutoCaptureEnabled, [this] { screenshotWatcher_->stop(); });
}

void AppDelegate::toggleClipboardCapture() {
  toggleCapture(TrovanePreferenceKeys::clipboardAutoCaptureEnabled, [this] { clipboardWatcher_->stop(); });
}

void AppDelegate::toggleCapture(std::string_view key, const std::function<void()>& stop) {
  const bool wasOn = storedBool(key, true);
  defaults_->set(PropertyListValue(!wasOn), key);
  wasOn ? stop() : startAutoCaptureWatchersFromPreferences();
  refreshGuide();
}

void AppDelegate::lookAtLaunchAtLogin() {
  auto status = std::make_shared<LaunchAtLoginMenuPresentation::Status>(launchAtLoginStatus_);
  OffGuiThread::threadThenQueuedCall(this)([item = *launchAtLogin_, status] { *status = item.status(); },
                                           [this, status] {
                                             if (launchAtLoginChanging_ || *status == launchAtLoginStatus_) return;
                                             launchAtLoginStatus_ = *status;
                                             menuStateChanged();
                                             refreshGuide();
                                           });
}

void AppDelegate::toggleLaunchAtLogin(bool surfaceFailureInShelf) {
  loginFailure_.clear();
  if (launchConfiguration_.isQA() || launchAtLoginChanging_) {
    refreshGuide();
    return;
  }
  // The entry is looked at and written off the GUI thread; the outcome is told when it is done.
  struct Outcome {
    LaunchAtLoginMenuPresentation::ToggleAction action = LaunchAtLoginMenuPresentation::ToggleAction::enable;
    std::optional<std::system_error> failure;
    LaunchAtLoginMenuPresentation::Status status = LaunchAtLoginMenuPresentation::Status::notFound;
  };
  auto outcome = std::make_shared<Outcome>();
  const auto change = [item = *launchAtLogin_, outcome] {
    try {
      outcome->action = LaunchAtLoginMenuPresentation{item.status()}.toggleAction();
      switch (outcome->action) {
        case LaunchAtLoginMenuPresentation::ToggleAction::enable:
          item.registerItem();
          break;
        case LaunchAtLoginMenuPresentation::ToggleAction::disable:
          item.unregisterItem();
          break;
        case LaunchAtLoginMenuPresentation::ToggleAction::openSettings:
          break;
      }
    } catch (const std::system_error& error) {
      outcome->failure = error;
    }
    outcome->status = item.status();
  };
  launchAtLoginChanging_ = true;
  const bool started = OffGuiThread::startThenQueuedCall(this, change, [this, outcome, surfaceFailureInShelf] {
    launchAtLoginChanging_ = false;
    launchAtLoginStatus_ = outcome->status;
    if (outcome->failure) {
      context_.logger->error("launch", LogMessage("Could not change the autostart entry: ").publicValue(outcome->failure->what()));
      reportLaunchAtLoginFailure(outcome->failure->code().value(), surfaceFailureInShelf);
    } else if (outcome->action == LaunchAtLoginMenuPresentation::ToggleAction::openSettings) {
      openSystemSettings(loginItemsSettingsURL);
    }
    menuStateChanged();
    refreshGuide();
  });
  if (!started) {
    // No thread could start: nothing was changed, and the toggle says so at once.
    launchAtLoginChanging_ = false;
    reportLaunchAtLoginFailure(EAGAIN, surfaceFailureInShelf);
  }
  refreshGuide();
}

void AppDelegate::reportLaunchAtLoginFailure(int errorCode, bool surfaceFailureInShelf) {
  const std::string text = L(LocalizedText::format(
      "로그인 시 실행 설정을 변경하지 못했습니다. 시스템 설정의 로그인 항목을 확인하십시오. (오류 {0})", errorCode));
  if (surfaceFailureInShelf) {
    showStatus(text);
  } else {
    loginFailure_ = text;
    refreshGuide();
  }
}

void AppDelegate::showFeatureOnboarding() { onboarding_->showFeatureOnboarding(std::nullopt); }

void AppDelegate::refreshGuide() {
  if (onboarding_) onboarding_->refreshGuide();
}

// Global input is there in an X11 session (XInput 2.1 or RECORD); there is nothing to grant.
bool AppDelegate::inputMonitoringAccess() const { return globalInput_ && globalInput_->pointer().hasAccess(); }

void AppDelegate::restartMonitor(bool requestPermission, bool surfaceFailureInShelf) {
  if (launchConfiguration_.isQA() && !launchConfiguration_.qaLiveInput) {
    monitorTitle_ = L("감지: QA 격리 중");
    return;
  }
  const GlobalDragMonitorStartResult result =
      dragMonitor_ ? dragMonitor_->start(requestPermission) : GlobalDragMonitorStartResult::eventTapUnavailable();
  monitorTitle_ = L(LocalizedText::format("감지: {0}", result.userMessage()));
  monitorRunning_ = result.isRunning();
  refreshGuide();
  if (!result.isRunning() && surfaceFailureInShelf) showStatus(result.userMessage());
}

void AppDelegate::showPermissionOnboarding(bool surfaceFailureInShelf) {
  onboarding_->showPermissionOnboarding(surfaceFailureInShelf);
}

void AppDelegate::openSystemSettings(const std::string& urlText) {
  // These deep links lead nowhere on a Linux desktop: say so rather than fail silently.
  context_.logger->info("launch", LogMessage("No settings page to open for ").publicValue(urlText));
  if (urlText == AppDelegateMenuCommandRouter::inputMonitoringSettingsURL) {
    // No setting grants input access: the kind of session does. Say which one is needed.
    showStatus(L("흔들기에는 XInput 2.1 또는 RECORD 확장이 있는 X11 세션이 필요합니다. 그런 세션에 로그인하면 입력 접근이 저절로 허용됩니다."));
    return;
  }
  if (urlText == loginItemsSettingsURL) {
    // The login item is an autostart file: what is in the way is a file of the same name that
    // Trovane did not write, or one it cannot read. Name it rather than a settings page, in full
    // (a path does not fit one line).
    resultHUD_->show(ShelfResultHUD::Result::attention(L(LocalizedText::format(
        "Trovane이 만들지 않았거나 읽을 수 없는 자동 시작 항목이라 바꾸지 않았습니다: {0}", launchAtLogin_->path().string()))));
    return;
  }
  showStatus(L("시스템 설정을 열지 못했습니다 — 이 데스크톱에는 해당 설정 화면이 없습니다."));
}

void AppDelegate::clearHistory() { history_.clear(); }

std::optional<bool> AppDelegate::isExistingFolder(const std::string& path) const {
  // Looked at off the GUI thread, within a bound: the folder may be on a hung mount.
  return BoundedFileCheck::within(BoundedFileCheck::bound, [path] {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  });
}

void AppDelegate::reportUncheckedHistoryDestination(const Url& url) {
  context_.logger->info("shelf", LogMessage("Not opening a history destination that could not be checked in time: ")
                                     .privateValue(url.absoluteString()));
  showStatus(L("폴더를 확인할 수 없어 열지 않았습니다."));
}

void AppDelegate::openFolder(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void AppDelegate::logRefusedHistoryDestination(const Url& url) {
  context_.logger->info("shelf", LogMessage("Not opening a history destination that is no local folder: ")
                                     .privateValue(url.absoluteString()));
}

void AppDelegate::openProblemReport() {
  const TrovaneServices& services = *context_.services;
  const bool inputMonitoring = inputMonitoringAccess();
  problemReportCommand_->open(ProblemReportSources::collector(
      services.mainBundle().infoDictionary(), *defaults_,
      CrashReportFolder::forLaunch(services.environment(), services.identity(), launchConfiguration_.qaStateRootURL),
      [inputMonitoring] { return inputMonitoring; }, [] { return Date::now(); }, CrashLogRedactor::standard()));
}

// ---- Monitors, watchers and summons

bool AppDelegate::startHotkeyMonitorReportingFailure(bool surfaceFailureInShelf) {
  const auto key = ShelfSummonHotKey::fromStoredValue(defaults_->string(TrovanePreferenceKeys::shelfSummonHotKey));
  if (key == ShelfSummonHotKey::none) return false;
  if (launchConfiguration_.isQA() && !launchConfiguration_.qaLiveInput) return false;
  const bool registered = hotkeyMonitor_ && hotkeyMonitor_->start(key);
  refreshGuide();
  const QWidget* guide = onboarding_->featureOnboarding().panel();
  if (!registered && surfaceFailureInShelf && !(guide && guide->isVisible())) {
    if (const auto message = key.registrationFailureMessage()) showStatus(*message);
  }
  return registered;
}

void AppDelegate::showLaunchNotices(bool hotKeyRegistered) {
  // QA runs are isolated copies for tests and snapshots: nothing pops up on its own there.
  if (launchConfiguration_.isQA()) return;
  const auto key = ShelfSummonHotKey::fromStoredValue(defaults_->string(TrovanePreferenceKeys::shelfSummonHotKey));
  if (statusItemHost_ == StatusItemHost::none) {
    // Without a tray the hot key, or a second start, is the only way to the shelf; a key
    // another program holds is no way, so the notice then names the second start.
    const std::string notice = StatusItemHosts::noTrayNotice(hotKeyRegistered ? key : ShelfSummonHotKey::none);
    context_.logger->info("launch", LogMessage("No tray yet: the notice waits ")
                                        .publicValue(std::to_string(noTrayGrace.count()))
                                        .append(" ms for one"));
    noTrayNoticeTimer_.setSingleShot(true);
    noTrayNoticeTimer_.setInterval(noTrayGrace);
    QObject::disconnect(&noTrayNoticeTimer_, nullptr, this, nullptr);
    connect(&noTrayNoticeTimer_, &QTimer::timeout, this, [this, notice] {
      if (statusItemHost_ != StatusItemHost::none) return;
      // A tray that took its selection while the icon's docking is still on its way counts.
      if (X11TrayAvailability(x11_.get(), QDBusConnection(trayBusName_)).hasXEmbedTrayManager()) return;
      context_.logger->info("launch", LogMessage("Launch notice: ").publicValue(notice));
      resultHUD_->show(ShelfResultHUD::Result::attention(notice));
      noTrayNotice_ = resultHUD_->presentation();
    });
    // Counted from the first turn of the event loop: the program's own start uses none of it.
    QTimer::singleShot(0, this, [this] {
      if (statusItemHost_ == StatusItemHost::none) noTrayNoticeTimer_.start();
    });
    return;
  }
  if (key == ShelfSummonHotKey::none || hotKeyRegistered) return;
  // Another program holds the key: said now, not only in the menu.
  if (const auto message = key.registrationFailureMessage()) {
    context_.logger->info("launch", LogMessage("Launch notice: ").publicValue(*message));
    resultHUD_->show(ShelfResultHUD::Result::attention(*message));
  }
}

void AppDelegate::statusItemDocked() {
  if (statusItemHost_ == StatusItemHost::none) {
    statusItemHost_ = StatusItemHost::xembedTray;
    context_.logger->info("launch", "A tray came up and took the status icon");
  }
  noTrayNoticeTimer_.stop();
  if (noTrayNotice_) {
    context_.logger->info("launch", "The no-tray notice is taken away: the icon is in a tray");
    resultHUD_->withdraw(*noTrayNotice_);
    noTrayNotice_.reset();
  }
}

void AppDelegate::startAutoCaptureWatchersFromPreferences() {
  // QA runs capture nothing, and nothing is collected before a new user has finished the guide.
  if (launchConfiguration_.isQA() || onboarding_->isFirstRunPending()) return;
  if (storedBool(TrovanePreferenceKeys::screenshotAutoCaptureEnabled, true) && !screenshotWatcher_->isRunning()) {
    screenshotWatcher_->start();
  }
  if (storedBool(TrovanePreferenceKeys::clipboardAutoCaptureEnabled, true) && !clipboardWatcher_->isRunning()) {
    clipboardWatcher_->start();
  }
}

void AppDelegate::toggleShelfSummon() {
  if (shelfController_->isVisible()) {
    shelfController_->window()->hide();
  } else {
    summon(ShelfSummonSource::hotKey, mouseLocation());
  }
}

void AppDelegate::summon(ShelfSummonSource source, ShelfPoint point) {
  autoHideGate_.cancel();
  shelfController_->show(source, point, storedDefaultOperation());
}

void AppDelegate::showStatus(const std::string& message) { shelfController_->showStatus(mouseLocation(), message); }

void AppDelegate::recordHistory(const ShelfEntry& entry) {
  TransferHistoryRecord record;
  record.id = Uuid::random();
  record.operation = TransferHistoryRecord::Operation::handedOff;
  record.itemName = historyItemName(entry);
  record.sourceURLs = entry.snapshot.fileURLs();
  record.date = Date::now();
  history_.record(std::move(record));
  menuStateChanged();
}

void AppDelegate::recordFailure(const std::vector<ShelfEntry>& entries, const std::string& reason) {
  TransferHistoryRecord record;
  record.id = Uuid::random();
  record.operation = TransferHistoryRecord::Operation::failed;
  if (entries.size() == 1) {
    record.itemName = historyItemName(entries.front());
  } else {
    record.itemName = L(LocalizedText::format("{0}개 파일", entries.size()));
  }
  for (const ShelfEntry& entry : entries) {
    for (Url url : entry.snapshot.fileURLs()) record.sourceURLs.push_back(std::move(url));
  }
  record.failureReason = reason;
  record.date = Date::now();
  history_.record(std::move(record));
  menuStateChanged();
}

// ---- Helpers

int AppDelegate::shelfItemCount() const { return int(shelfController_->shelfView()->items().size()); }

int AppDelegate::clearableShelfItemCount() const {
  const auto items = shelfController_->shelfView()->items();
  return int(std::count_if(items.begin(), items.end(), [](const ShelfItem& item) { return !item.entry.pinnedAt; }));
}

bool AppDelegate::canAutoHideShelf() const { return shelfController_->shelfView()->canAutoHide(); }

TransferOperation AppDelegate::storedDefaultOperation() const {
  return DefaultTransferOperationPreference::operation(defaults_->string(TrovanePreferenceKeys::defaultTransferOperation));
}

ShelfTheme AppDelegate::storedTheme() const {
  return ShelfThemes::preference(defaults_->string(TrovanePreferenceKeys::shelfTheme));
}

bool AppDelegate::storedBool(std::string_view key, bool fallback) const {
  return defaults_->object(key) ? defaults_->bool_(key) : fallback;
}

ShelfPoint AppDelegate::mouseLocation() const {
  return screens_.coordinates().toShelf(screens_.windowSystemPointer());
}

}  // namespace trovane
