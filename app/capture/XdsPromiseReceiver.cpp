#include "app/capture/XdsPromiseReceiver.h"

#include "app/capture/PromisedDropFolder.h"
#include "core/concurrency/WithoutBlockingCooperativePool.h"

#include <QMetaObject>
#include <QThreadPool>

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace trovane {

XdsPromiseReceiver::XdsPromiseReceiver(std::unique_ptr<XdsDragSource> source) : source_(std::move(source)) {}

XdsPromiseReceiver::XdsPromiseReceiver(OpenSource open, std::shared_ptr<Lifeline> lifeline)
    : open_(std::move(open)), lifeline_(std::move(lifeline)) {}

namespace {

// Hands one outcome to the GUI thread on a later turn of its loop. The queue is the context, so
// nothing arrives once the ingestor is gone; the completion moves along, so the last hold on the
// drop's progress ends on the GUI thread.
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

XdsPromiseReceiver::Exchange XdsPromiseReceiver::exchange(XdsDragSource* source, const Url& destination) {
  Exchange outcome;
  const auto fail = [&](const std::string& error) {
    if (source != nullptr) source->clearTarget();
    outcome.error = error;
    return outcome;
  };
  if (source == nullptr) {
    outcome.error = "direct-save sender could not be reached";
    return outcome;
  }
  const auto name = source->proposedName();
  if (!name) return fail("direct-save sender proposed no file name");
  // The sender names a file in our folder, never a way out of it.
  if (!PromisedDropFolder::isSafeName(*name)) return fail("direct-save sender proposed an unsafe file name");
  const Url file = destination.appendingPathComponent(*name);
  if (!source->setTarget(file.absoluteString())) {
    outcome.error = "direct-save sender went away";
    return outcome;
  }
  const auto reply = source->requestSave();
  if (!reply || reply->size() != 1) return fail("direct-save sender gave no valid reply");
  switch ((*reply)[0]) {
    case 'S':
      // Said, not necessarily done: some senders write the file only after this answer.
      outcome.file = file;
      outcome.senderWriting = true;
      return outcome;
    case 'E':
      outcome.error = "direct-save sender refused to save";
      return outcome;
    case 'F':
      break;
    default:
      return fail("direct-save sender gave an unknown reply");
  }
  // The sender cannot write here: fetch the bytes and write them ourselves, into a new file.
  outcome.bytes = source->fileContents();
  if (!outcome.bytes) return fail("direct-save sender could not save and gave no data");
  try {
    outcome.descriptor = PromisedDropFolder::createFile(destination.path(), *name);
  } catch (const std::system_error& error) {
    outcome.bytes.reset();
    return fail(error.what());
  }
  outcome.file = file;
  return outcome;
}

bool XdsPromiseReceiver::deliver(Exchange outcome, QThreadPool& writerQueue, Completion completion) {
  if (!outcome.file) {
    post(writerQueue, std::move(completion), std::nullopt, std::move(outcome.error));
    return false;
  }
  if (outcome.senderWriting) {
    post(writerQueue, std::move(completion), outcome.file, std::nullopt, Arrival::senderWriting);
    return true;
  }
  writerQueue.start([descriptor = outcome.descriptor, file = *outcome.file, bytes = *outcome.bytes,
                     completion = std::move(completion), queue = &writerQueue]() mutable {
    try {
      PromisedDropFolder::writeAndClose(descriptor, file.path(), bytes.view());
      post(*queue, std::move(completion), file, std::nullopt);
    } catch (const std::system_error& error) {
      post(*queue, std::move(completion), std::nullopt, std::string(error.what()));
    }
  });
  return true;
}

bool XdsPromiseReceiver::receivePromisedFiles(const Url& destination, QThreadPool& writerQueue, Completion completion) {
  if (!open_) return deliver(exchange(source_.get(), destination), writerQueue, std::move(completion));
  try {
    (void)withoutBlockingCooperativePool(
        QualityOfService::userInitiated, [open = open_, lifeline = lifeline_, destination, completion]() mutable {
          auto source = open();
          Exchange outcome = exchange(source.get(), destination);
          source.reset();
          const std::lock_guard lock(lifeline->mutex);
          if (lifeline->queue == nullptr) {
            // Nobody is left to take the file: none is made.
            if (outcome.descriptor >= 0) {
              ::close(outcome.descriptor);
              std::error_code ignored;
              std::filesystem::remove(outcome.file->path(), ignored);
            }
            return;
          }
          QMetaObject::invokeMethod(
              lifeline->queue,
              [outcome = std::move(outcome), completion = std::move(completion), lifeline]() mutable {
                if (lifeline->queue != nullptr) deliver(std::move(outcome), *lifeline->queue, std::move(completion));
              },
              Qt::QueuedConnection);
        });
  } catch (const std::system_error&) {
    post(writerQueue, std::move(completion), std::nullopt, "no thread to receive the promised file on");
    return false;
  }
  return true;
}

}  // namespace trovane
