#include "app/capture/XdsPromiseReceiver.h"

#include "app/capture/PromisedDropFolder.h"
#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/X11XdsDragSource.h"

#include <QMetaObject>
#include <QThreadPool>

#include <system_error>

namespace trovane {

XdsPromiseReceiver::XdsPromiseReceiver(std::unique_ptr<XdsDragSource> source) : source_(std::move(source)) {}

std::vector<std::shared_ptr<FilePromiseReceiving>> XdsPromiseReceiver::receiversFor(const Pasteboard& drop,
                                                                                     X11Connection* x11,
                                                                                     std::uint32_t dropTime) {
  std::vector<std::shared_ptr<FilePromiseReceiving>> receivers;
  if (x11 == nullptr) return receivers;
  auto source = X11XdsDragSource::forDrop(*x11, drop, dropTime);
  if (source) receivers.push_back(std::make_shared<XdsPromiseReceiver>(std::move(source)));
  return receivers;
}

namespace {

// Hands one outcome to the GUI thread on a later turn of its loop, never inside the drop. The
// queue is the context, so nothing arrives once the ingestor is gone; the completion moves along,
// so the last hold on the drop's progress ends on the GUI thread.
void post(QThreadPool& writerQueue, FilePromiseReceiving::Completion completion, std::optional<Url> file,
          std::optional<std::string> error,
          FilePromiseReceiving::Arrival arrival = FilePromiseReceiving::Arrival::complete) {
  QMetaObject::invokeMethod(
      &writerQueue,
      [completion = std::move(completion), file = std::move(file), error = std::move(error), arrival] {
        completion(file, error, arrival);
      },
      Qt::QueuedConnection);
}

}  // namespace

bool XdsPromiseReceiver::receivePromisedFiles(const Url& destination, QThreadPool& writerQueue, Completion completion) {
  auto fail = [&](const std::string& error) {
    source_->clearTarget();
    post(writerQueue, std::move(completion), std::nullopt, error);
    return false;
  };

  const auto name = source_->proposedName();
  if (!name) return fail("direct-save sender proposed no file name");
  // The sender names a file in our folder, never a way out of it.
  if (!PromisedDropFolder::isSafeName(*name)) return fail("direct-save sender proposed an unsafe file name");
  const Url file = destination.appendingPathComponent(*name);
  if (!source_->setTarget(file.absoluteString())) {
    post(writerQueue, std::move(completion), std::nullopt, "direct-save sender went away");
    return false;
  }

  const auto reply = source_->requestSave();
  if (!reply || reply->size() != 1) return fail("direct-save sender gave no valid reply");
  switch ((*reply)[0]) {
    case 'S':
      // Said, not necessarily done: some senders write the file only after this answer.
      post(writerQueue, std::move(completion), file, std::nullopt, Arrival::senderWriting);
      return true;
    case 'E':
      post(writerQueue, std::move(completion), std::nullopt, "direct-save sender refused to save");
      return false;
    case 'F':
      break;
    default:
      return fail("direct-save sender gave an unknown reply");
  }

  // The sender cannot write here: fetch the bytes and write them ourselves, into a new file.
  const auto bytes = source_->fileContents();
  if (!bytes) return fail("direct-save sender could not save and gave no data");
  int descriptor = -1;
  try {
    descriptor = PromisedDropFolder::createFile(destination.path(), *name);
  } catch (const std::system_error& error) {
    return fail(error.what());
  }
  writerQueue.start([descriptor, file, bytes = *bytes, completion = std::move(completion), queue = &writerQueue]() mutable {
    try {
      PromisedDropFolder::writeAndClose(descriptor, file.path(), bytes.view());
      post(*queue, std::move(completion), file, std::nullopt);
    } catch (const std::system_error& error) {
      post(*queue, std::move(completion), std::nullopt, std::string(error.what()));
    }
  });
  return true;
}

}  // namespace trovane
