/*
 * Records the server's replies to pointer queries and lets a scenario wait for one at a given
 * position. One connection controls the recording while the other carries its data to a reader
 * thread, which puts each position into positions_ under the mutex and wakes the waiters. The
 * destructor ends the stream through the control connection, joins the reader and only then
 * disconnects.
 */
#include "tests/e2e/support/PointerQueryWatch.h"

#include <xcb/record.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace trovane::e2e {

namespace {

constexpr std::uint8_t queryPointerOpcode = 38;
constexpr std::uint8_t fromServer = 0;
constexpr std::uint8_t endOfData = 5;

std::uint16_t read16(const std::uint8_t* bytes, bool swapped) {
  // Builds the value from the low byte first: 0x2C 0x01 gives 300. For a swapped client the bytes
  // arrive as 0x01 0x2C, giving 0x2C01, which the swap turns into 300 as well.
  const std::uint16_t value = std::uint16_t(bytes[0] | (bytes[1] << 8));
  return swapped ? std::uint16_t((value >> 8) | (value << 8)) : value;
}

std::uint32_t read32(const std::uint8_t* bytes, bool swapped) {
  std::uint32_t value = 0;
  // Copied rather than read through a cast, since the bytes need not be aligned for a 32-bit
  // value.
  std::memcpy(&value, bytes, 4);
  return swapped ? __builtin_bswap32(value) : value;
}

}  // namespace

PointerQueryWatch::PointerQueryWatch(const std::string& display) {
  control_ = xcb_connect(display.c_str(), nullptr);
  data_ = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(control_) || xcb_connection_has_error(data_)) {
    xcb_disconnect(control_);
    xcb_disconnect(data_);
    throw std::runtime_error("cannot reach the display " + display);
  }
  std::unique_ptr<xcb_record_query_version_reply_t, decltype(&std::free)> version(
      xcb_record_query_version_reply(control_, xcb_record_query_version(control_, 1, 13), nullptr), &std::free);
  if (!version) {
    xcb_disconnect(control_);
    xcb_disconnect(data_);
    throw std::runtime_error("the display has no RECORD extension");
  }
  context_ = xcb_generate_id(control_);
  xcb_record_range_t range{};
  range.core_replies.first = queryPointerOpcode;
  range.core_replies.last = queryPointerOpcode;
  const xcb_record_client_spec_t everyone = XCB_RECORD_CS_ALL_CLIENTS;
  xcb_generic_error_t* error =
      xcb_request_check(control_, xcb_record_create_context_checked(control_, context_, 0, 1, 1, &everyone, &range));
  if (error != nullptr) {
    std::free(error);
    xcb_disconnect(control_);
    xcb_disconnect(data_);
    throw std::runtime_error("cannot record pointer queries");
  }
  // This one request is answered by a series of replies, so its sequence number is kept for the
  // reader to collect them all.
  enableSequence_ = xcb_record_enable_context(data_, context_).sequence;
  xcb_flush(data_);
  // Started last, when the connection and the sequence number it reads are set.
  reader_ = std::thread([this] { read(); });
}

PointerQueryWatch::~PointerQueryWatch() {
  // Disabling the context ends the data stream, and with it the reader.
  xcb_record_disable_context(control_, context_);
  xcb_flush(control_);
  // The reader uses data_, so it must have returned before that connection is closed.
  reader_.join();
  xcb_record_free_context(control_, context_);
  xcb_flush(control_);
  xcb_disconnect(data_);
  xcb_disconnect(control_);
}

void PointerQueryWatch::read() {
  for (;;) {
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(data_, enableSequence_, &error);
    std::free(error);
    // No reply means the connection failed or the request has no more replies.
    if (reply == nullptr) return;
    std::unique_ptr<xcb_record_enable_context_reply_t, decltype(&std::free)> batch(
        static_cast<xcb_record_enable_context_reply_t*>(reply), &std::free);
    if (batch->category == endOfData) return;
    // Other batches, such as the one announcing the start of the data, hold no replies to parse.
    if (batch->category != fromServer) continue;
    const std::uint8_t* bytes = xcb_record_enable_context_data(batch.get());
    const int length = xcb_record_enable_context_data_length(batch.get());
    const bool swapped = batch->client_swapped != 0;
    // Each recorded reply: 32 bytes and its additional length; a pointer query's has none, with
    // the root position at bytes 16 and 18.
    for (int offset = 0; offset + 32 <= length;) {
      const std::uint8_t* wire = bytes + offset;
      // The length field counts units of four bytes beyond the first 32: 0 gives 32 bytes, 2 gives
      // 40.
      const int size = 32 + 4 * int(read32(wire + 4, swapped));
      if (wire[0] == 1 && size == 32) {
        // The cast to a signed type keeps positions left of or above the origin: 0xFFFF becomes
        // -1.
        const int x = std::int16_t(read16(wire + 16, swapped));
        const int y = std::int16_t(read16(wire + 18, swapped));
        const std::lock_guard lock(mutex_);
        positions_.emplace_back(x, y);
        answered_.notify_all();
      }
      offset += size;
    }
  }
}

void PointerQueryWatch::clear() {
  const std::lock_guard lock(mutex_);
  // Called before a movement, this keeps an older answer at the same position from ending the next
  // wait at once.
  positions_.clear();
}

bool PointerQueryWatch::waitForAnswerAt(int x, int y, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The positions are checked before the first sleep, so an answer that came in before the call
  // counts; false means the timeout passed without one.
  return answered_.wait_for(lock, timeout, [&] {
    for (const auto& [answeredX, answeredY] : positions_) {
      if (answeredX == x && answeredY == y) return true;
    }
    return false;
  });
}

}  // namespace trovane::e2e
