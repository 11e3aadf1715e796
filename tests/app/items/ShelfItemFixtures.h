/*
 * Common ground for the item tests: fakes wired around one fake file system, builders for file and
 * scrap entries, and helpers that send mouse and context menu events straight to a widget. A file
 * built here is entered in both the fake file system and the fake workspace, so a view given
 * `services` meets the same file through either. SetUp and TearDown also set process-wide state
 * (bundle, desktop preferences, language), so a test may change the preferences and leave the
 * reset to TearDown.
 */
#pragma once

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfItem.h"
#include "core/model/AppLocalization.h"
#include "core/model/FileIdentity.h"
#include "core/model/FileProbe.h"
#include "core/model/FileReference.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/posix/InstalledBundle.h"
#include "tests/app/items/FakeShelfItemServices.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <string>

namespace trovane::testing {

// Fake services, our artwork from the build tree, Korean texts and default desktop settings.
class ShelfItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShelfBundleResources::setMainBundle(&bundle);
    DesktopPreferencesCenter::instance().setCurrent({});
    AppLocalization::configure(AppLanguage::korean);
  }
  void TearDown() override {
    AppLocalization::configure(AppLanguage::system);
    // The bundle is a member of this fixture and goes away with it, so the pointer handed out in
    // SetUp is withdrawn here.
    ShelfBundleResources::setMainBundle(nullptr);
    DesktopPreferencesCenter::instance().setCurrent({});
  }

  // Dereferences the result unchecked, so the path must be one that Url::fileUrl accepts.
  static Url url(const std::string& path) { return *Url::fileUrl(path); }

  // A file entry whose identity was captured from the fake file system (the file is created).
  ShelfEntry fileEntry(const std::string& path, ShelfSourceState state = ShelfSourceState::verified,
                       std::optional<Date> pinnedAt = std::nullopt) {
    // The file has to exist before its identity is captured on the next line. An existing one is
    // left alone, so two entries may share a path.
    if (!fileSystem.fileExists(path)) fileSystem.createFile(path, 100);
    FileReference reference(url(path), std::nullopt, FileIdentity::capture(url(path), fileSystem));
    workspace.addFile(path, {"Document", "text-x-generic"});
    return ShelfEntry(Uuid::random(), PasteboardSnapshot(url(path)), reference, state, pinnedAt);
  }
  static PasteboardSnapshot textSnapshot(const std::string& text) {
    return PasteboardSnapshot({PasteboardSnapshot::Item{
        {{std::string(PasteboardType::string), PasteboardValue::string(SharedString(text))}}}});
  }
  // A scrap differs from a file entry by having no file reference at all.
  static ShelfEntry scrapEntry(const std::string& text) {
    return ShelfEntry(Uuid::random(), textSnapshot(text), std::nullopt, ShelfSourceState::verified, std::nullopt);
  }

  // Mouse events as the window system delivers them, in the widget's own coordinates.
  static void mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = {}) {
    // Qt wants the button that changed apart from the buttons held afterwards. For the left button
    // a press gives left and left, a release left and none, a move none and left.
    Qt::MouseButtons held = button;
    if (type == QEvent::MouseButtonRelease) held = Qt::NoButton;
    if (type == QEvent::MouseMove) {
      held = button;
      button = Qt::NoButton;
    }
    QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, modifiers);
    // Delivery is synchronous: the handlers have run when this returns, so callers can check
    // results at once.
    QCoreApplication::sendEvent(&widget, &event);
  }
  static void click(QWidget& widget, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
  }
  static void contextMenu(QWidget& widget, QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &event);
  }

  InstalledBundle bundle{std::filesystem::path(TROVANE_BINARY_DIR) / "bin" / "trovane_app_tests"};
  FakeFileSystem fileSystem;
  // Takes fileSystem, so it must be declared after it; the references below bind to its parts and
  // must follow it in turn.
  FakeShelfItemServices fakes{fileSystem};
  FileProbe& probe = fakes.probe;
  FakeWorkspace& workspace = fakes.workspace;
  FakeLogger& logger = fakes.logger;
  FakeFileTags& tags = fakes.tags;
  FakeAnnouncer& announcer = fakes.announcer;
  FakeScreenSpace& screens = fakes.screens;
  ShelfItemServices& services = fakes.services;
};

}  // namespace trovane::testing
