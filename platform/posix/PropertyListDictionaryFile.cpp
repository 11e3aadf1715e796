#include "platform/posix/PropertyListDictionaryFile.h"

#include "core/foundation/Uuid.h"
#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/PropertyListCodec.h"
#include "platform/posix/SetAsideRename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace trovane {

namespace {

enum class ReadOutcome { read, missing, failed };

ReadOutcome readWholeFile(const std::filesystem::path& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadOutcome::missing : ReadOutcome::failed;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return ReadOutcome::failed;
    }
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return ReadOutcome::read;
}

}  // namespace

PropertyListDictionaryFile::Contents PropertyListDictionaryFile::load(const std::filesystem::path& path) {
  Contents contents;
  std::string bytes;
  const ReadOutcome outcome = readWholeFile(path, bytes);
  if (outcome == ReadOutcome::missing) return contents;
  if (outcome == ReadOutcome::read) {
    auto root = PropertyListCodec::decode(bytes);
    if (auto* dictionary = root ? std::get_if<PropertyListDictionary>(&root->storage) : nullptr) {
      contents.values = std::move(*dictionary);
      return contents;
    }
  }
  std::filesystem::path aside = path;
  aside += ".unreadable-" + Uuid::random().uuidString();
  try {
    SetAsideRename::move(path, aside);
    contents.setAsideAs = aside;
  } catch (const std::system_error&) {
    contents.writable = false;
  }
  return contents;
}

void PropertyListDictionaryFile::save(const std::filesystem::path& path, const PropertyListDictionary& values) {
  AtomicFileWriter::write(path, PropertyListCodec::encodeBinary(values));
}

}  // namespace trovane
