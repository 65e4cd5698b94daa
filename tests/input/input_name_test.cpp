#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "input/decoding_file_manager.h"
#include "input/file_manager.h"
#include "input/input_name.h"
#include "input/local_file_manager.h"
#include "input/stdin_file_manager.h"
#include "input/url_file_manager.h"

namespace {

TEST(InputName, ManagerFitsTheName) {
  struct Case {
    const char* name;
    bool url;
  };
  const Case cases[] = {
      {"http://x", true},          {"HTTP://host/doc.xml", true}, {"Ftp://host/doc.xml", true},
      {"http://", false},          {"ftp://a", false},            {"https://host/doc.xml", true},
      {"ftps://host/doc.xml", true}, {"doc.xml", false},          {"/tmp/http://x", false},
      {"-", false},                {"./-", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CXmlFileManager> chosen(chooseResourceManager(c.name));
    // Every input is read through the decoding layer.
    auto* decoding = dynamic_cast<CXmlDecodingFileManager*>(chosen.get());
    ASSERT_NE(decoding, nullptr) << c.name;
    const CXmlFileManager* manager = &decoding->source();
    EXPECT_EQ(dynamic_cast<const CXmlUrlFileManager*>(manager) != nullptr, c.url) << c.name;
    EXPECT_EQ(dynamic_cast<const CXmlLocalFileManager*>(manager) != nullptr, !c.url) << c.name;
    EXPECT_EQ(dynamic_cast<const CXmlStdinFileManager*>(manager) != nullptr, std::string(c.name) == "-") << c.name;
  }
}

TEST(InputName, PasswordsAreNotShown) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"ftp://anna:s3cret@host/feeds/a.xml", "ftp://anna:***@host/feeds/a.xml"},
      {"http://anna:p@ss@host:8080/a.xml?x=1", "http://anna:***@host:8080/a.xml?x=1"},
      {"http://anna@host/a.xml", "http://anna@host/a.xml"},
      {"http://host/a@b:c.xml", "http://host/a@b:c.xml"},
      {"http://host/?u=a:b@c", "http://host/?u=a:b@c"},
      {"user:pw@local.xml", "user:pw@local.xml"},
      {"https://anna:s3cret@host/a.xml", "https://anna:***@host/a.xml"},
      // Standard input, and control characters escaped as GNU tools do.
      {"-", "standard input"},
      {"./-", "./-"},
      {"a\nquarvel: fake.xml: x\x1b[31m\t\x7f\x01\xe9.xml", "a\\nquarvel: fake.xml: x\\e[31m\\t\\x7f\\x01\xe9.xml"},
      {"ftp://u:p\n@h/x\r", "ftp://u:***@h/x\\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(displayInputName(c.name), c.shown) << c.name;
}

// The marks that reorder or hide text show as escapes; their neighbours in
// the code space, and cut sequences, stay as they are.
TEST(InputName, DirectionMarksAreEscaped) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"in/bid\u202Egpj.xml", "in/bid\\u202Egpj.xml"},
      {"\u061C\u200E\u200F\u202A\u202B\u202C\u202D", "\\u061C\\u200E\\u200F\\u202A\\u202B\\u202C\\u202D"},
      {"a\u2066b\u2067c\u2068d\u2069.xml", "a\\u2066b\\u2067c\\u2068d\\u2069.xml"},
      {"\u061B\u061D\u200D\u2010\u2029\u202F\u2065\u206A\u00E9.xml", "\u061B\u061D\u200D\u2010\u2029\u202F\u2065\u206A\u00E9.xml"},
      {"cut\xE2\x80", "cut\xE2\x80"},
      {"cut\xD8", "cut\xD8"},
      {"\x1b\u202E\a", "\\e\\u202E\\a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(displayInputName(c.name), c.shown) << c.name;
    EXPECT_EQ(escapeControlCharacters(c.name), c.shown) << c.name;
  }
}

TEST(LocalFileManager, ReadsInChunksAndReportsTheEnd) {
  char path[] = "/tmp/quarvel-local-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string content(1024, 'x');
  ASSERT_EQ(write(fd, content.data(), content.size()), 1024);
  close(fd);
  CXmlLocalFileManager manager;
  int count = -1;
  EXPECT_EQ(manager.Read(nullptr, 16, count), 0);  // nothing open yet
  EXPECT_EQ(getResourceError(), 4001);
  ASSERT_EQ(manager.Open(path), 1);
  EXPECT_EQ(manager.getExpectedSize(), 1024);
  char buffer[1024];
  EXPECT_EQ(manager.Read(buffer, 1024, count), 1);
  EXPECT_EQ(count, 1024);
  EXPECT_EQ(manager.Read(buffer, 1024, count), 1);
  EXPECT_EQ(count, 0);
  unlink(path);
}

}  // namespace
