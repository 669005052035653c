// SPDX-License-Identifier: MIT
// The file operations of the system layer and the failure class each refusal
// comes back as, on whatever system the test runs: the report channel's
// failure numbers depend on these classes being the same everywhere. Fixtures
// are made with the standard library only, in a fresh directory per test.
#include "os/file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace korap {
namespace {

namespace fs = std::filesystem;

struct FileTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::random_device seed;
    dir = fs::temp_directory_path() / ("korap-os-" + std::to_string(seed()));
    fs::create_directory(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  void put(const char* name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string content(const char* name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(dir)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
  // A new version of name written whole, not yet in its place.
  NewVersion written(const char* name, const std::string& bytes) const {
    NewVersion v;
    EXPECT_EQ(createNewVersion(path(name).c_str(), v), SystemFailure::NONE);
    EXPECT_GE(v.fd, 0);
    EXPECT_EQ(writeFile(v.fd, bytes.data(), static_cast<int>(bytes.size())), SystemFailure::NONE);
    return v;
  }
};

ReportName inspected(const std::string& name) {
  ReportName found = ReportName::ABSENT;
  EXPECT_EQ(inspectReportName(name.c_str(), found), SystemFailure::NONE) << name;
  return found;
}

// The bytes go out unchanged (no line end translation, no end-of-file mark),
// a large write arrives whole, and the name gets the new version only when it
// replaces the name: until then the name holds what it held, nothing or the
// earlier file.
TEST_F(FileTest, NameGetsTheNewVersionOnlyWhenItReplacesIt) {
  std::string big;
  for (int k = 0; k < 600000; ++k) big += static_cast<char>(k % 251);
  struct Case {
    const char* what;
    const char* before;  // the earlier file's content, or nullptr for none
    std::string bytes;
  };
  const Case cases[] = {
      {"a new report", nullptr, " a\r\n\n\x1A\xC4\r\n"},
      {"an earlier report replaced", "an earlier report\r\n", " a\r\n\n\x1A\xC4\r\n"},
      {"a large report", "old", big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) put("matrice.dae", c.before);
    EXPECT_EQ(inspected(path("matrice.dae")), c.before ? ReportName::WRITABLE_FILE : ReportName::ABSENT);
    NewVersion v = written("matrice.dae", c.bytes);
    EXPECT_EQ(content("matrice.dae"), c.before ? c.before : "");
    EXPECT_EQ(replaceWithNewVersion(path("matrice.dae").c_str(), v), SystemFailure::NONE);
    EXPECT_EQ(v.fd, -1);
    EXPECT_TRUE(content("matrice.dae") == c.bytes) << content("matrice.dae").size() << " bytes";
    EXPECT_EQ(names(), std::vector<std::string>{"matrice.dae"});
    fs::remove(dir / "matrice.dae");
  }
}

// Reports go out in 64 KiB loads, and the system is set to write them to the
// disk while later loads follow: however many loads a report takes, and
// whether another report's loads come between them, each report arrives whole
// and in order.
TEST_F(FileTest, ReportWrittenInLoadsArrivesWhole) {
  constexpr int LOAD = 65536;
  std::string dae, tri;
  for (int k = 0; k < 20 * LOAD + 4711; ++k) dae += static_cast<char>(k % 253);
  for (int k = 0; k < 9 * LOAD + 17; ++k) tri += static_cast<char>(k % 241);
  struct Case {
    const char* what;
    bool interleaved;  // tri's loads between dae's
  };
  const Case cases[] = {{"one report after the other", false}, {"two reports at once", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewVersion d, t;
    ASSERT_EQ(createNewVersion(path("matrice.dae").c_str(), d), SystemFailure::NONE);
    if (c.interleaved) {
      ASSERT_EQ(createNewVersion(path("matrice.tri").c_str(), t), SystemFailure::NONE);
    }
    auto load = [](NewVersion& v, const std::string& bytes, size_t at) {
      if (at >= bytes.size()) return;
      int n = static_cast<int>(std::min(bytes.size() - at, static_cast<size_t>(LOAD)));
      EXPECT_EQ(writeFile(v.fd, bytes.data() + at, n), SystemFailure::NONE);
    };
    for (size_t at = 0; at < dae.size(); at += LOAD) {
      load(d, dae, at);
      if (c.interleaved) load(t, tri, at);
    }
    EXPECT_EQ(replaceWithNewVersion(path("matrice.dae").c_str(), d), SystemFailure::NONE);
    if (!c.interleaved) {
      ASSERT_EQ(createNewVersion(path("matrice.tri").c_str(), t), SystemFailure::NONE);
      for (size_t at = 0; at < tri.size(); at += LOAD) load(t, tri, at);
    }
    EXPECT_EQ(replaceWithNewVersion(path("matrice.tri").c_str(), t), SystemFailure::NONE);
    EXPECT_TRUE(content("matrice.dae") == dae) << content("matrice.dae").size() << " bytes";
    EXPECT_TRUE(content("matrice.tri") == tri) << content("matrice.tri").size() << " bytes";
    EXPECT_EQ(names(), (std::vector<std::string>{"matrice.dae", "matrice.tri"}));
    fs::remove(dir / "matrice.dae");
    fs::remove(dir / "matrice.tri");
  }
}

#ifndef _WIN32
// Starting the write-back is a request the system may refuse (a descriptor
// that is no regular file has none): the bytes are written all the same.
TEST(FileWrite, DescriptorWithoutWriteBackTakesTheBytes) {
  int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string bytes(1 << 20, '\xC4');
  EXPECT_EQ(writeFile(fd, bytes.data(), static_cast<int>(bytes.size())), SystemFailure::NONE);
  EXPECT_EQ(writeFile(fd, bytes.data(), 3), SystemFailure::NONE);
  ::close(fd);
}
#endif

TEST_F(FileTest, DiscardedVersionLeavesTheNameAsItWasAndNothingBehind) {
  NewVersion fresh = written("matrice.tri", "unfinished");
  discardNewVersion(fresh);
  EXPECT_EQ(fresh.fd, -1);
  EXPECT_TRUE(names().empty());
  put("matrice.dae", "an earlier report\r\n");
  NewVersion v = written("matrice.dae", "unfinished");
  discardNewVersion(v);
  EXPECT_EQ(content("matrice.dae"), "an earlier report\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"matrice.dae"});
}

// Two versions of one name at once (two runs in one directory) each have a
// file of their own; the last to replace the name holds it, whole.
TEST_F(FileTest, TwoVersionsOfOneNameAtOnceStayApart) {
  NewVersion first = written("matrice.dae", "first\r\n");
  NewVersion second = written("matrice.dae", "second\r\n");
  EXPECT_NE(first.fd, second.fd);
  if (first.ownName[0] != '\0' || second.ownName[0] != '\0') {  // named ones, where the system has no unnamed files
    EXPECT_NE(std::string(first.ownName), std::string(second.ownName));
  }
  EXPECT_EQ(replaceWithNewVersion(path("matrice.dae").c_str(), second), SystemFailure::NONE);
  EXPECT_EQ(replaceWithNewVersion(path("matrice.dae").c_str(), first), SystemFailure::NONE);
  EXPECT_EQ(content("matrice.dae"), "first\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"matrice.dae"});
}

// Each refusal a test can provoke without privileges, with the class it must
// come back as; a refused name is left as it was.
TEST_F(FileTest, RefusalsComeBackAsTheirClass) {
  fs::create_directory(dir / "sub");
  ReportName found = ReportName::ABSENT;
  EXPECT_EQ(static_cast<int>(inspectReportName(path("sub").c_str(), found)),
            static_cast<int>(SystemFailure::ACCESS_DENIED))
      << "a directory";
  std::error_code noLinks;
  fs::create_symlink(dir / "target", dir / "link", noLinks);  // not on every system without privileges
  if (!noLinks) {
    EXPECT_EQ(static_cast<int>(inspectReportName(path("link").c_str(), found)),
              static_cast<int>(SystemFailure::ACCESS_DENIED))
        << "a link to a missing file";
    EXPECT_FALSE(fs::exists(dir / "target"));
  }
  EXPECT_EQ(inspected((dir / "nowhere" / "matrice.dae").string()), ReportName::ABSENT);
  NewVersion v;
  EXPECT_EQ(static_cast<int>(createNewVersion((dir / "nowhere" / "matrice.dae").string().c_str(), v)),
            static_cast<int>(SystemFailure::NOT_FOUND))
      << "a file in a missing directory";
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
}

}  // namespace
}  // namespace korap
