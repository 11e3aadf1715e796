#pragma once

#include "app/items/ShelfItemServices.h"
#include "core/model/FileProbe.h"
#include "platform/fake/FakeAnnouncer.h"
#include "platform/fake/FakeFileTags.h"
#include "platform/fake/FakeLogger.h"
#include "platform/fake/FakeScreenSpace.h"
#include "platform/fake/FakeWorkspace.h"

#include <vector>

namespace trovane::testing {

// A complete set of fake item services over the given file system, handed to views as the
// program hands its own; the files it was asked to preview are kept.
struct FakeShelfItemServices {
  explicit FakeShelfItemServices(const FileSystem& files)
      : probe(files),
        services{.workspace = &workspace,
                 .logger = &logger,
                 .fileProbe = &probe,
                 .fileSystem = &files,
                 .fileTags = &tags,
                 .announcer = &announcer,
                 .screenSpace = &screens,
                 .presentQuickLook = [this](const std::vector<Url>& urls) { previewed.push_back(urls); },
                 // Looks at the fake files at once, so a test sees their answer when the call returns.
                 .fileWork = [](const std::function<void()>& work, const std::function<void()>& then) {
                   work();
                   then();
                 }} {
    screens.setScreens({{"primary", {0, 0, 1440, 900}, {0, 0, 1440, 900}}});
  }
  FakeShelfItemServices(const FakeShelfItemServices&) = delete;
  FakeShelfItemServices& operator=(const FakeShelfItemServices&) = delete;

  FileProbe probe;
  FakeWorkspace workspace;
  FakeLogger logger;
  FakeFileTags tags;
  FakeAnnouncer announcer;
  FakeScreenSpace screens;
  std::vector<std::vector<Url>> previewed;
  ShelfItemServices services;
};

}  // namespace trovane::testing
