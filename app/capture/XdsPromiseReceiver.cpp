#include "app/capture/XdsPromiseReceiver.h"

#include "app/capture/PromisedDropFolder.h"

#include <QMetaObject>

#include <filesystem>
#include <system_error>

namespace trovane {

XdsPromiseReceiver::XdsPromiseReceiver(std::shared_ptr<XdsDragSource> source) : source_(std::move(source)) {}

XdsPromiseReceiver::XdsPromiseReceiver(std::shared_ptr<X11XdsExchangeHub> hub, OpenSource open,
                                       std::shared_ptr<Lifeline> lifeline)
    : hub_(std::move(hub)), open_(std::move(open)), lifeline_(std::move(lifeline)) {}

namespace {

// Hands one outcome to the GUI thread on a later turn of its loop. The queue is the context, so
// nothing arrives once the ingestor is gone; the completion moves along, so the last hold on the
// drop's progress ends on the GUI thread.
void post(PromiseWriterQueue& writerQueue, FilePromiseReceiving::Completion completion, std::optional<Url> file,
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

void XdsPromiseReceiver::exchange(const std::shared_ptr<XdsDragSource>& source, const Url& destination,
                                  bool fetchAtOnce, Exchanged done) {
  const auto failWith = [&](const std::string& error, bool clear) {
    if (clear) source->clearTarget();
    Exchange outcome;
    outcome.error = error;
    done(std::move(outcome));
  };
  if (!source) {
    Exchange outcome;
    outcome.error = "direct-save sender could not be reached";
    done(std::move(outcome));
    return;
  }
  const auto name = source->proposedName();
  if (!name) return failWith("direct-save sender proposed no file name", true);
  // The sender names a file in our folder, never a way out of it.
  if (!PromisedDropFolder::isSafeName(*name)) return failWith("direct-save sender proposed an unsafe file name", true);
  const Url file = destination.appendingPathComponent(*name);
  if (!source->setTarget(file.absoluteString())) return failWith("direct-save sender went away", false);
  source->requestSave([source, file, fetchAtOnce, done = std::move(done)](std::optional<std::string> reply) mutable {
    done(settle(source, reply, file, fetchAtOnce));
  });
}

XdsPromiseReceiver::Exchange XdsPromiseReceiver::settle(const std::shared_ptr<XdsDragSource>& source,
                                                        const std::optional<std::string>& reply, const Url& file,
                                                        bool fetchAtOnce) {
  Exchange outcome;
  const auto fail = [&](const std::string& error) {
    source->clearTarget();
    outcome.error = error;
    return outcome;
  };
  if (!reply || reply->size() != 1) return fail("direct-save sender gave no valid reply");
  switch ((*reply)[0]) {
    case 'S':
      // Said, not necessarily done: some senders write the file only after this answer.
      outcome.senderWriting = true;
      break;
    case 'E':
      outcome.error = "direct-save sender refused to save";
      return outcome;
    case 'F':
      // The sender cannot write here: its bytes are fetched and written here, into a new file.
      if (fetchAtOnce) {
        outcome.bytes = source->fileContents();
        if (!outcome.bytes) return fail("direct-save sender could not save and gave no data");
      }
      break;
    default:
      return fail("direct-save sender gave an unknown reply");
  }
  outcome.file = file;
  outcome.source = source;
  return outcome;
}

bool XdsPromiseReceiver::deliver(Exchange outcome, const Url& destination, PromiseWriterQueue& writerQueue,
                                 Completion completion) {
  if (!outcome.file) {
    post(writerQueue, std::move(completion), std::nullopt, std::move(outcome.error));
    return false;
  }
  // Held outside the write until it is taken: a write the queue refuses still answers the drop.
  auto answer = std::make_shared<Completion>(std::move(completion));
  const auto source = outcome.source;
  const bool weWrite = !outcome.senderWriting;
  const bool started = writerQueue.start([outcome = std::move(outcome), folder = std::filesystem::path(destination.path()),
                                          answer, queue = &writerQueue]() mutable {
    Completion completion = std::move(*answer);
    const Url file = *outcome.file;
    const std::filesystem::path path(file.path());
    try {
      if (!outcome.senderWriting) {
        if (!outcome.bytes) outcome.bytes = outcome.source->fileContents();
        if (!outcome.bytes) {
          outcome.source->clearTarget();
          post(*queue, std::move(completion), std::nullopt, "direct-save sender could not save and gave no data");
          return;
        }
        try {
          const int descriptor = PromisedDropFolder::createFile(folder, path.filename().string());
          PromisedDropFolder::writeAndClose(descriptor, path, outcome.bytes->view());
        } catch (const std::system_error&) {
          outcome.source->clearTarget();
          throw;
        }
      }
      // Before the sender hears "taken": from here on the file is the shelf's, whenever it lands.
      PromisedDropFolder::markTaken(folder);
      post(*queue, std::move(completion), file, std::nullopt,
           outcome.senderWriting ? Arrival::senderWriting : Arrival::complete);
    } catch (const std::system_error& error) {
      post(*queue, std::move(completion), std::nullopt, std::string(error.what()));
    }
  });
  if (started) return true;
  // No thread to write or mark it on: not taken. Bytes we were to write are not asked for.
  if (weWrite && source) source->clearTarget();
  post(writerQueue, std::move(*answer), std::nullopt, "no thread to write the promised file on");
  return false;
}

bool XdsPromiseReceiver::receivePromisedFiles(const Url& destination, PromiseWriterQueue& writerQueue, Completion completion) {
  if (!hub_) {
    // The source answers at once: the outcome is known before this returns.
    Exchange outcome;
    outcome.error = "direct-save sender gave no answer";
    exchange(source_, destination, true, [&outcome](Exchange answered) { outcome = std::move(answered); });
    return deliver(std::move(outcome), destination, writerQueue, std::move(completion));
  }
  const bool posted = hub_->post([open = open_, lifeline = lifeline_, destination,
                                  completion](X11XdsExchangeHub& hub) mutable {
    exchange(open(hub), destination, false,
             [lifeline, destination, completion = std::move(completion)](Exchange outcome) mutable {
               const std::lock_guard lock(lifeline->mutex);
               // Nobody is left to take the file: none is made.
               if (lifeline->queue == nullptr) return;
               QMetaObject::invokeMethod(
                   lifeline->queue,
                   [outcome = std::move(outcome), destination, completion = std::move(completion), lifeline]() mutable {
                     if (lifeline->queue != nullptr) {
                       deliver(std::move(outcome), destination, *lifeline->queue, std::move(completion));
                     }
                   },
                   Qt::QueuedConnection);
             });
  });
  if (!posted) {
    post(writerQueue, std::move(completion), std::nullopt, "no thread to receive the promised file on");
    return false;
  }
  return true;
}

}  // namespace trovane
