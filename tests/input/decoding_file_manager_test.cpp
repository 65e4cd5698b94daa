// The decoding layer: formats told by their first bytes, the decoded bytes
// whatever the read size, joined members, the faults of damaged and cut
// streams.
#include "input/decoding_file_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/error_codes.h"
#include "input/file_manager.h"
#include "input/stream_decoder.h"
#include "support/test_support.h"

namespace {

using testing_support::compressWith;
using testing_support::TempDir;

const char* const kTools[] = {"gzip", "bzip2", "xz", "zstd"};

// Some 300 KB of XML whose texts vary, so that the compressed form spans
// several of the layer's input pieces.
std::string sampleDocument() {
  std::string doc = "<?xml version=\"1.0\"?>\n<log>\n";
  unsigned state = 12345;
  for (int i = 0; doc.size() < 300000; ++i) {
    state = state * 1103515245u + 12345u;
    doc += "  <entry n=\"" + std::to_string(i) + "\" code=\"" + std::to_string(state % 99991) + "\">" +
           std::to_string(state) + "</entry>\n";
  }
  return doc + "</log>\n";
}

struct ReadAll {
  std::string bytes;
  bool failed = false;
  bool shortBeforeEnd = false;  // a chunk shorter than asked, not the last
  std::string reason;
};

ReadAll readAll(CXmlFileManager& manager, int capacity) {
  ReadAll result;
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1);
  bool lastWasShort = false;
  for (;;) {
    int count = 0;
    if (!manager.Read(buffer.data(), capacity, count)) {
      result.failed = true;
      result.reason = manager.getErrorText();
      return result;
    }
    if (count == 0) return result;
    if (lastWasShort) result.shortBeforeEnd = true;
    lastWasShort = count < capacity;
    result.bytes.append(buffer.data(), static_cast<size_t>(count));
  }
}

std::unique_ptr<CXmlFileManager> opened(const std::string& name) {
  std::unique_ptr<CXmlFileManager> manager(chooseResourceManager(name.c_str()));
  if (manager != nullptr && !manager->Open(name.c_str())) manager.reset();
  return manager;
}

TEST(CompressionMagic, TellsTheFormatsFromXml) {
  struct Case {
    std::string bytes;
    ECompression format;
  } cases[] = {
      {"\x1f\x8b\x08", ECompression::Gzip},
      {"BZh9", ECompression::Bzip2},
      {"BZh0", ECompression::None},  // no such block size
      {"BZh", ECompression::None},
      {std::string("\xfd"
                   "7zXZ\0",
                   6),
       ECompression::Xz},
      {"\xfd"
       "7zXZ",
       ECompression::None},
      {"\x28\xb5\x2f\xfd", ECompression::Zstd},
      {"\x5a\x2a\x4d\x18", ECompression::Zstd},  // a skippable frame first
      {"\x1f", ECompression::None},
      {"<?xml version=\"1.0\"?>", ECompression::None},
      {"\xef\xbb\xbf<r/>", ECompression::None},
      {"\xff\xfe<\0", ECompression::None},
      {"", ECompression::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detectCompression(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.format)
        << testing::PrintToString(c.bytes);
}

// Two members (streams, frames) one after another read as one stream, as
// the tools' -d reads them, in chunks of exactly the size asked, whatever
// that size; the progress counts the compressed bytes against the size.
TEST(DecodingFileManager, DeliversTheDecodedBytesWhateverTheReadSize) {
  const std::string doc = sampleDocument();
  TempDir dir;
  for (const char* tool : kTools) {
    SCOPED_TRACE(tool);
    std::string failure;
    const std::string joined =
        compressWith(tool, doc.substr(0, 100000), failure) + compressWith(tool, doc.substr(100000), failure);
    ASSERT_TRUE(failure.empty()) << failure;
    const std::string path = dir.write(std::string("doc.xml.") + tool, joined);
    for (int capacity : {1, 1000, 1024, 65536, 400000}) {
      SCOPED_TRACE(capacity);
      auto manager = opened(path);
      ASSERT_NE(manager, nullptr);
      const ReadAll read = readAll(*manager, capacity);
      EXPECT_FALSE(read.failed) << read.reason;
      EXPECT_FALSE(read.shortBeforeEnd);
      EXPECT_TRUE(read.bytes == doc) << read.bytes.size() << " bytes decoded";
      EXPECT_EQ(manager->getExpectedSize(), static_cast<int64_t>(joined.size()));
      EXPECT_EQ(manager->getSourceBytesConsumed(), static_cast<int64_t>(joined.size()));
      EXPECT_EQ(manager->findDecodingFault(), 0);
    }
  }
}

// Zeros after the last gzip member are padding, passed over as gzip -d
// does; bytes that are no member after a member or the padding are damage.
TEST(DecodingFileManager, GzipPaddingIsPassedOverAndGarbageIsDamage) {
  const std::string doc = sampleDocument();
  std::string failure;
  const std::string member = compressWith("gzip", doc, failure);
  ASSERT_TRUE(failure.empty()) << failure;
  TempDir dir;
  const struct {
    std::string tail;
    const char* reason;  // null: read to the end
  } cases[] = {
      {std::string(100000, '\0'), nullptr},
      {std::string(10, '\0') + "x", "trailing garbage after the padding"},
      {"junk", "incorrect header check"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write("padded.xml.gz", member + c.tail);
    auto manager = opened(path);
    ASSERT_NE(manager, nullptr);
    const ReadAll read = readAll(*manager, 4096);
    EXPECT_TRUE(read.bytes == doc);
    if (c.reason == nullptr) {
      EXPECT_FALSE(read.failed) << read.reason;
    } else {
      // Where the decoder stood: past the member, within the tail.
      const std::string prefix = "gzip data damaged at compressed byte ";
      ASSERT_EQ(read.reason.rfind(prefix, 0), 0u) << read.reason;
      const size_t offset = std::stoul(read.reason.substr(prefix.size()));
      EXPECT_GE(offset, member.size());
      EXPECT_LT(offset, member.size() + c.tail.size());
      EXPECT_EQ(read.reason.substr(read.reason.find(": ") + 2), c.reason);
    }
  }
}

// What is not compressed passes through untouched, around the first bytes
// the layer looks at, and counts as the bytes delivered.
TEST(DecodingFileManager, PassesOtherInputsThrough) {
  TempDir dir;
  for (const std::string& content : {std::string(), std::string("<a"), std::string("<r>\x1f\x8b</r>"),
                                     std::string("BZh") + std::string(5000, 'x')}) {
    const std::string path = dir.write("plain.xml", content);
    for (int capacity : {1, 5, 6, 7, 1024}) {
      auto manager = opened(path);
      ASSERT_NE(manager, nullptr);
      const ReadAll read = readAll(*manager, capacity);
      EXPECT_FALSE(read.failed);
      EXPECT_FALSE(read.shortBeforeEnd);
      EXPECT_EQ(read.bytes, content) << capacity;
      EXPECT_EQ(manager->getSourceBytesConsumed(), -1);
    }
  }
}

// Standard input as a pipe: no size, read as it comes.
TEST(DecodingFileManager, DecodesStandardInputFromAPipe) {
  const std::string doc = sampleDocument();
  for (const char* tool : kTools) {
    SCOPED_TRACE(tool);
    std::string failure;
    const std::string compressed = compressWith(tool, doc, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int savedInput = dup(0);
    ASSERT_EQ(dup2(ends[0], 0), 0);
    close(ends[0]);
    std::thread writer([&] {
      for (size_t at = 0; at < compressed.size();) {
        const ssize_t n = write(ends[1], compressed.data() + at, compressed.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      close(ends[1]);
    });
    {
      auto manager = opened("-");
      ASSERT_NE(manager, nullptr);
      const ReadAll read = readAll(*manager, 1024);
      EXPECT_FALSE(read.failed) << read.reason;
      EXPECT_TRUE(read.bytes == doc);
      EXPECT_EQ(manager->getExpectedSize(), -1);
    }
    writer.join();
    dup2(savedInput, 0);
    close(savedInput);
  }
}

// A stream cut short fails after the bytes decoded, naming the compressed
// size; a damaged one fails with the decoder's reason and offset, found by
// reading on or, behind a parse error, by findDecodingFault. Every read
// after the failure fails again.
TEST(DecodingFileManager, DamagedAndCutStreamsFailWithTheDecodersReason) {
  const std::string doc = sampleDocument();
  TempDir dir;
  for (const char* tool : kTools) {
    SCOPED_TRACE(tool);
    std::string failure;
    // Blocks of 100 kB, so that bzip2 too decodes something before the cut.
    const std::string command = tool == std::string("bzip2") ? "bzip2 -1" : tool;
    const std::string compressed = compressWith(command, doc, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    const size_t cutAt = compressed.size() * 2 / 3;
    std::string damaged = compressed;
    damaged[compressed.size() / 2] = static_cast<char>(damaged[compressed.size() / 2] ^ 0x55);
    const std::string cutPath = dir.write("cut", compressed.substr(0, cutAt));
    const std::string damagedPath = dir.write("damaged", damaged);

    auto cut = opened(cutPath);
    ASSERT_NE(cut, nullptr);
    const ReadAll read = readAll(*cut, 1024);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.reason, std::string(tool) + " data cut short after " + std::to_string(cutAt) + " compressed bytes");
    EXPECT_EQ(getResourceError(), kErrorCompressedData);
    EXPECT_GT(read.bytes.size(), 0u);
    EXPECT_EQ(read.bytes, doc.substr(0, read.bytes.size()));
    char byte = 0;
    int count = 0;
    EXPECT_EQ(cut->Read(&byte, 1, count), 0);
    EXPECT_EQ(cut->getErrorText(), read.reason);

    const std::string damagedPrefix = std::string(tool) + " data damaged at compressed byte ";
    auto whole = opened(damagedPath);
    ASSERT_NE(whole, nullptr);
    const ReadAll damagedRead = readAll(*whole, 1024);
    EXPECT_TRUE(damagedRead.failed);
    EXPECT_EQ(damagedRead.reason.rfind(damagedPrefix, 0), 0u) << damagedRead.reason;
    EXPECT_EQ(getResourceError(), kErrorCompressedData);

    auto part = opened(damagedPath);
    ASSERT_NE(part, nullptr);
    std::vector<char> first(1025);
    ASSERT_EQ(part->Read(first.data(), 1024, count), 1);
    ASSERT_EQ(part->findDecodingFault(), 1);
    EXPECT_EQ(part->getErrorText(), damagedRead.reason);
  }
}

}  // namespace
