#include "app/capture/X11DropDataReader.h"

#include "app/capture/X11XdndDropStamp.h"
#include "core/concurrency/WithoutBlockingCooperativePool.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SelectionReader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <mutex>
#include <utility>

namespace trovane {

// One read, shared by the GUI thread and the thread that reads.
struct X11DropDataReader::Transfer {
  // Guards `reader` and `abandoned`: the GUI thread cancels the reader the thread is using.
  std::mutex mutex;
  X11SelectionReader* reader = nullptr;
  bool abandoned = false;
  // GUI thread only.
  bool finished = false;
  std::optional<QByteArray> value;
  QEventLoop* loop = nullptr;
};

X11DropDataReader::X11DropDataReader(X11Connection& x11, std::string display)
    : display_(std::move(display)), dropStamp_(std::make_unique<X11XdndDropStamp>(x11.atom("XdndDrop"))) {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installNativeEventFilter(dropStamp_.get());
}

X11DropDataReader::~X11DropDataReader() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(dropStamp_.get());
  if (transfer_) {
    const std::lock_guard lock(transfer_->mutex);
    transfer_->abandoned = true;
    if (transfer_->reader != nullptr) transfer_->reader->cancelled = true;
  }
  // A cancelled reader notices within one of its short waits.
  if (transferDone_.valid()) transferDone_.wait();
}

std::optional<QByteArray> X11DropDataReader::read(std::string_view target, std::size_t byteBudget,
                                                  std::chrono::milliseconds deadline) {
  const bool threadEnded =
      !transferDone_.valid() || transferDone_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  // Sources refuse a request without the drop's time (Qt's do).
  const std::uint32_t dropTime = dropStamp_->lastDropTime();
  if (reading_ || !threadEnded || dropTime == XCB_CURRENT_TIME) return std::nullopt;
  reading_ = true;
  auto transfer = std::make_shared<Transfer>();
  transfer_ = transfer;
  transferDone_ = withoutBlockingCooperativePool(
      QualityOfService::userInitiated, [transfer, display = display_, target = std::string(target), byteBudget,
                                        deadline, dropTime] {
        auto reader = X11SelectionReader::open(display, "XdndSelection", deadline);
        {
          const std::lock_guard lock(transfer->mutex);
          if (transfer->abandoned) return;
          transfer->reader = reader.get();
        }
        std::optional<std::string> bytes;
        if (reader && reader->begin(byteBudget, dropTime)) bytes = reader->read(target);
        std::optional<QByteArray> value;
        // Copied here, off the GUI thread, into the form the drop's data takes there.
        if (bytes) value = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
        if (reader && reader->failure() == X11SelectionReader::Failure::timedOut) value = QByteArray();
        {
          const std::lock_guard lock(transfer->mutex);
          transfer->reader = nullptr;
        }
        reader.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [transfer, value = std::move(value)]() mutable {
              transfer->finished = true;
              transfer->value = std::move(value);
              if (transfer->loop != nullptr) transfer->loop->quit();
            },
            Qt::QueuedConnection);
      });

  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(deadline);
  transfer->loop = &loop;
  // The program goes on while the bytes cross; the drop stays open meanwhile.
  loop.exec();
  transfer->loop = nullptr;
  reading_ = false;
  if (transfer->finished) return std::move(transfer->value);
  {
    const std::lock_guard lock(transfer->mutex);
    transfer->abandoned = true;
    if (transfer->reader != nullptr) transfer->reader->cancelled = true;
  }
  // As a source that hangs: no value.
  return QByteArray();
}

}  // namespace trovane
