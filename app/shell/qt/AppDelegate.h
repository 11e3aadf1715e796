#pragma once

#include "app/preferences/TrovanePreferences.h"
#include "app/shelf/ShelfDropData.h"
#include "app/shelf/ShelfFileStateStore.h"
#include "app/shelf/ShelfWindowController.h"
#include "app/shell/AppDelegateMenuCommandRouter.h"
#include "app/shell/AppRelauncher.h"
#include "app/shell/AppearanceOverrideSettings.h"
#include "app/shell/LaunchAtLoginItem.h"
#include "app/shell/StatusItemDropController.h"
#include "app/shell/StatusMenuCommandEffects.h"
#include "app/shell/StatusMenuState.h"
#include "app/shell/TrovaneLaunchConfiguration.h"
#include "app/shell/qt/StatusItem.h"
#include "core/concurrency/QuitBarrier.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/TransferHistory.h"
#include "core/policy/layout/ShelfAutoHideGate.h"
#include "core/policy/presentation/StatusItemHost.h"
#include "platform/qt/QtScreenSpace.h"
#include "platform/qt/QtWorkspace.h"

#include <QObject>
#include <QTimer>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trovane {

class ClipboardPasteboard;
class ClipboardWatcher;
class GlobalDragMonitoring;
class GlobalHotkeyMonitor;
class GuiHeartbeat;
class GlobalInputServices;
class PointerButtons;
class PromisedFileIngestor;
class QtAnnouncer;
class ScreenshotWatcher;
class ShelfResultHUD;
struct ShelfItemServices;
class DesktopSettings;
class Logger;
class OnboardingCoordinator;
class ProblemReportCommand;
class ProblemReportEmailComposer;
class ProblemReportPanelController;
class QASnapshotTimer;
class SingleInstanceGuard;
class TrovaneServices;
class X11Connection;
class XdndDropLayer;
class PendingDrop;
class X11DragOutDelivery;
class X11KeyboardLayoutSource;
class WindowListSource;

// The one owner of every long-lived object of the application: the shelf window, the
// preference store, the histories, the status item with its drop target and menu, the problem
// report, and the monitors and watchers as they become part of the program. Made once by the
// process entry before the event loop runs; GUI thread only.
class AppDelegate final : public QObject, public StatusMenuCommandEffects {
 public:
  // What the process entry hands over; everything must outlive the delegate.
  struct Context {
    const TrovaneServices* services = nullptr;
    Logger* logger = nullptr;
    // Makes the preference store of this run (the delegate keeps its own).
    std::function<std::shared_ptr<TrovanePreferences>()> makePreferences;
    // The desktop's appearance and accessibility settings.
    DesktopSettings* desktopSettings = nullptr;
    // Tells of later launches that yielded to this one; none in tests.
    SingleInstanceGuard* singleInstanceGuard = nullptr;
    // Starts the helper that opens the program again once this process has ended; empty: a
    // detached process.
    AppRelauncher::Starter startRelaunchHelper;
    // Ends the event loop (the quit command).
    std::function<void()> terminate;
    // The quit's bound and the work it waits for (a process-wide barrier); none in tests, where
    // the shares are counted from the end of the event loop.
    QuitBarrier* quitBarrier = nullptr;
  };

  AppDelegate(TrovaneLaunchConfiguration launchConfiguration, Context context);
  ~AppDelegate() override;

  // The launch sequence, once the event loop is about to run.
  void applicationDidFinishLaunching();
  // The stop sequence, once the event loop has ended, within the quit's bound (QuitBarrier).
  // Saves nothing new; waits for the saves asked for and the work holding the barrier. False when
  // some of it is still stuck on a slow or hung folder: the process must then end without
  // destroying the delegate (see ShelfFileStateStore::settleBeforeQuitting).
  bool applicationWillTerminate();

  // Builds the status menu afresh and shows it at the icon.
  void toggleStatusMenu();
  StatusMenuState statusMenuState() const;

  // StatusMenuCommandEffects.
  void openShelfFromStatusMenu() override;
  void clearShelfItems() override;
  bool canUndoLastRemoval() const override;
  void undoLastRemoval() override;
  void saveDefaultTransferOperation(TransferOperation operation) override;
  void setShelfOperation(TransferOperation operation) override;
  void selectSummonHotKey(const ShelfSummonHotKey& hotKey, bool surfaceFailureInShelf) override;
  ShelfSummonHotKey lastSelectedSummonHotKey() const override;
  void presentSummonShortcutPicker(const ShelfSummonHotKey& current,
                                   std::function<void(const ShelfSummonHotKey&)> onSelect) override;
  void performSelectLanguageCommand(AppLanguage language) override;
  void selectShelfTheme(ShelfTheme theme) override;
  void selectAppearancePreference(AppearancePreference appearance) override;
  void toggleScreenshotCapture() override;
  void toggleClipboardCapture() override;
  void toggleLaunchAtLogin(bool surfaceFailureInShelf) override;
  void showFeatureOnboarding() override;
  bool inputMonitoringAccess() const override;
  void restartMonitor(bool requestPermission, bool surfaceFailureInShelf) override;
  void showPermissionOnboarding(bool surfaceFailureInShelf) override;
  void openSystemSettings(const std::string& urlText) override;
  void clearHistory() override;
  std::optional<bool> isExistingFolder(const std::string& path) const override;
  void reportUncheckedHistoryDestination(const Url& url) override;
  void openFolder(const std::string& path) override;
  void logRefusedHistoryDestination(const Url& url) override;
  bool canCheckForUpdates() const override { return false; }
  void checkForUpdates() override {}
  void toggleAutomaticUpdateChecks() override {}
  void openProblemReport() override;

  // Launch steps, also used by commands.
  void applyAppearancePreference(AppearancePreference appearance);
  void migrateLegacyTransferPreferenceIfNeeded();
  void restoreShelfFileStateIfNeeded();
  void applyRestoredShelfFileState(ShelfFileStateStore::RestoredState restored);
  void seedQAClipboardFixturesIfNeeded();
  // How the shelf and the tray icon read another program's dropped URI list; none off X.
  // Another program's drop onto the tray icon, taken from the toolkit.
  void takeStatusItemDrop(const std::shared_ptr<PendingDrop>& drop);
  // Opens a pending drop's data off the GUI thread (ShelfViewServices::openForeignDropData).
  static std::unique_ptr<ForeignDropMimeData> openForeignDropData(const PendingDrop::Wire& wire);
  void showShelfForRepeatedLaunch();
  void reportLaunchAtLoginFailure(int errorCode, bool surfaceFailureInShelf);
  // Answers whether the stored key is registered now.
  bool startHotkeyMonitorReportingFailure(bool surfaceFailureInShelf);
  void startAutoCaptureWatchersFromPreferences();
  void toggleShelfSummon();
  void recordHistory(const ShelfEntry& entry);
  void recordFailure(const std::vector<ShelfEntry>& entries, const std::string& reason);
  // Runs one status-menu command (after the menu closed).
  void perform(const StatusMenuCommand& command);

  TrovanePreferences& preferences() const { return *defaults_; }
  ShelfWindowController& shelfController() const { return *shelfController_; }
  StatusItem* statusItem() const { return statusItem_.get(); }
  StatusItemDropController& dropController() const { return *dropController_; }
  const TransferHistory& history() const { return history_; }
  const ClipboardHistory& clipboardHistory() const { return clipboardHistory_; }
  const std::string& monitorTitle() const { return monitorTitle_; }
  const std::string& loginFailure() const { return loginFailure_; }
  LaunchAtLoginItem& launchAtLoginItem() const { return *launchAtLogin_; }
  ProblemReportPanelController& problemReportPanel() const { return *problemReportPanel_; }
  OnboardingCoordinator& onboarding() const { return *onboarding_; }
  ShelfResultHUD& resultHUD() const { return *resultHUD_; }
  ClipboardWatcher& clipboardWatcher() const { return *clipboardWatcher_; }

  // The drag monitor's drag end, handed on to the GUI thread: files kept at a shake land on the
  // shelf when the drag ended over it; otherwise an empty shelf hides a moment later.
  void dragEnded(ShelfPoint point);

 private:
  void setupStatusItem();
  // The guide's "Open Shelf": the shelf opens whole beside the guide (ShelfBesideGuide); without
  // the guide on screen, as from the menu.
  void openShelfBesideGuide();
  // Hands the icon's clicks and kept menu to the status menu.
  void wireStatusItem();
  // Without any tray: the icon moves to a StatusNotifierItem host that comes up later (an
  // XEmbed tray that comes up docks it by itself).
  void watchForStatusNotifierWatcher();
  // Said once at launch on the result display: no tray to reach the shelf from, or a summon key
  // another program holds. Without a tray the notice waits `noTrayGrace` for one.
  void showLaunchNotices(bool hotKeyRegistered);
  // A tray took the icon: the no-tray notice is no longer said, or is taken away.
  void statusItemDocked();
  void makeOnboarding();
  // Looks at the autostart entry off the GUI thread; the menu and guide show it once known.
  void lookAtLaunchAtLogin();
  void installCallbacks();
  TransferOperation storedDefaultOperation() const;
  ShelfTheme storedTheme() const;
  bool storedBool(std::string_view key, bool fallback) const;
  // Turns the automatic capture stored under `key` off (with `stop`) or back on.
  void toggleCapture(std::string_view key, const std::function<void()>& stop);
  // The pointer, in shelf coordinates.
  ShelfPoint mouseLocation() const;
  void summon(ShelfSummonSource source, ShelfPoint point);
  void showStatus(const std::string& message);
  void refreshGuide();
  // What the status menu asks of the shelf's view.
  int shelfItemCount() const;
  int clearableShelfItemCount() const;
  bool canAutoHideShelf() const;
  // The clipboard strip shows the history as it is now, and the state file keeps it.
  void clipboardHistoryChanged();
  void storeNear(ShelfPoint point, const PasteboardSnapshot& snapshot);

  std::optional<PasteboardSnapshot> shakeDropFallback_;
  void menuStateChanged();

  TrovaneLaunchConfiguration launchConfiguration_;
  Context context_;
  std::unique_ptr<X11Connection> x11_;
  // Reads the URI lists of other programs' drops off the GUI thread; used by the shelf and the
  // tray icon, which it outlives.
  // Takes other programs' drops onto the shelf and the tray icon from the toolkit (X11 only).
  std::unique_ptr<XdndDropLayer> dropLayer_;
  std::unique_ptr<X11KeyboardLayoutSource> keyboardLayout_;
  std::unique_ptr<AppearanceOverrideSettings> appearance_;
  std::unique_ptr<ClipboardPasteboard> generalPasteboard_;
  // Follows drag-outs on the toolkit's X connection (X11 only).
  std::unique_ptr<X11DragOutDelivery> dragOutDelivery_;
  std::shared_ptr<TrovanePreferences> defaults_;
  QtScreenSpace screens_;
  // What the shelf view and its items reach; they outlive neither.
  std::unique_ptr<QtWorkspace> workspace_;
  std::unique_ptr<WindowListSource> windowList_;
  std::unique_ptr<PointerButtons> pointerButtons_;
  std::unique_ptr<ShelfItemServices> shelfItemServices_;
  std::unique_ptr<ShelfViewServices> shelfViewServices_;
  std::unique_ptr<ShelfWindowController> shelfController_;
  std::unique_ptr<ShelfFileStateStore> shelfFileStateStore_;
  std::unique_ptr<QtAnnouncer> announcer_;
  std::unique_ptr<ShelfResultHUD> resultHUD_;
  // The desktop's pointer, drag data and hot keys; none without an X server.
  std::unique_ptr<GlobalInputServices> globalInput_;
  std::unique_ptr<GlobalDragMonitoring> dragMonitor_;
  std::unique_ptr<GlobalHotkeyMonitor> hotkeyMonitor_;
  std::unique_ptr<ScreenshotWatcher> screenshotWatcher_;
  std::unique_ptr<ClipboardWatcher> clipboardWatcher_;
  // Only when the environment asks for it (measurements).
  std::unique_ptr<GuiHeartbeat> guiHeartbeat_;
  // Receives the files promised by drops on the status icon.
  std::unique_ptr<PromisedFileIngestor> promisedFileIngestor_;
  std::unique_ptr<StatusItem> statusItem_;
  StatusItemHost statusItemHost_ = StatusItemHost::none;
  // A panel started with the session (as at login) may take its tray a second or two after the
  // program asked: the no-tray notice waits this long, so it is not said with the icon docked
  // a moment later.
  static constexpr std::chrono::milliseconds noTrayGrace{3000};
  QTimer noTrayNoticeTimer_;
  // The result display's presentation of the no-tray notice, while it may still show.
  std::optional<int> noTrayNotice_;
  // The session-bus connection the tray decision asks on; empty without a bus.
  QString trayBusName_;
  std::unique_ptr<StatusItemDropController> dropController_;
  TransferHistory history_;
  ClipboardHistory clipboardHistory_;
  std::string monitorTitle_;
  ShelfAutoHideGate autoHideGate_;
  bool monitorRunning_ = false;
  bool clipboardDenied_ = false;
  bool screenshotDetected_ = false;
  bool shakeSummonedShelf_ = false;
  std::string loginFailure_;
  std::unique_ptr<LaunchAtLoginItem> launchAtLogin_;
  // The autostart entry as last looked at off the GUI thread (its folder may not answer), and
  // whether a change of it is under way there.
  LaunchAtLoginMenuPresentation::Status launchAtLoginStatus_ = LaunchAtLoginMenuPresentation::Status::notRegistered;
  bool launchAtLoginChanging_ = false;
  std::unique_ptr<ProblemReportPanelController> problemReportPanel_;
  std::unique_ptr<ProblemReportEmailComposer> problemReportEmailComposer_;
  std::unique_ptr<ProblemReportCommand> problemReportCommand_;
  std::unique_ptr<AppDelegateMenuCommandRouter> menuCommandRouter_;
  std::unique_ptr<QASnapshotTimer> qaSnapshotTimer_;
  // The feature guide, its practice mode and the permission panel, with the first-run session.
  std::unique_ptr<OnboardingCoordinator> onboarding_;
  std::optional<std::string> pendingUnverifiedStatus_;
  // Called with a handler while the shortcut picker is open, and with none when it closed.
  std::function<void()> onKeyboardLayoutChanged_;
};

}  // namespace trovane
