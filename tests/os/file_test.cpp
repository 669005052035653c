// The file operations of the system layer and the failure class each refusal
// comes back as, on whatever system the test runs: the report channel's
// failure numbers depend on these classes being the same everywhere. Fixtures
// are made with the standard library only, in a fresh directory per test.
#include "os/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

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
};

TEST_F(FileTest, CreatedFileTakesBytesUnchanged) {
  int fd = -1;
  ASSERT_EQ(createNewFile(path("matrice.dae").c_str(), fd), SystemFailure::NONE);
  ASSERT_GE(fd, 0);
  const std::string bytes = " a\r\n\n\x1A\xC4\r\n";  // no line end translation, no end-of-file mark
  EXPECT_EQ(writeFile(fd, bytes.data(), static_cast<int>(bytes.size())), SystemFailure::NONE);
  EXPECT_EQ(closeFile(fd), SystemFailure::NONE);
  EXPECT_EQ(content("matrice.dae"), bytes);
  EXPECT_TRUE(fileExists(path("matrice.dae").c_str()));
}

TEST_F(FileTest, ExistingFileKeepsItsContentUntilCut) {
  put("old", std::string(5000, 'x'));
  int fd = -1;
  ASSERT_EQ(openExistingFile(path("old").c_str(), fd), SystemFailure::NONE);
  EXPECT_EQ(content("old").size(), 5000u);  // opening alone changes nothing
  EXPECT_EQ(cutFile(fd), SystemFailure::NONE);
  EXPECT_EQ(writeFile(fd, "new\r\n", 5), SystemFailure::NONE);
  EXPECT_EQ(closeFile(fd), SystemFailure::NONE);
  EXPECT_EQ(content("old"), "new\r\n");
}

TEST_F(FileTest, LargeWriteArrivesWhole) {
  int fd = -1;
  ASSERT_EQ(createNewFile(path("big").c_str(), fd), SystemFailure::NONE);
  std::string bytes;
  for (int k = 0; k < 600000; ++k) bytes += static_cast<char>(k % 251);
  EXPECT_EQ(writeFile(fd, bytes.data(), static_cast<int>(bytes.size())), SystemFailure::NONE);
  EXPECT_EQ(closeFile(fd), SystemFailure::NONE);
  EXPECT_EQ(content("big"), bytes);
}

// Each refusal a test can provoke without privileges, with the class it must
// come back as.
TEST_F(FileTest, RefusalsComeBackAsTheirClass) {
  fs::create_directory(dir / "sub");
  put("taken", "x");
  struct Case {
    const char* what;
    bool create;  // createNewFile, else openExistingFile
    std::string name;
    SystemFailure expected;
  };
  const Case cases[] = {
      {"a directory opened as a report", false, path("sub"), SystemFailure::ACCESS_DENIED},
      {"a name that is taken", true, path("taken"), SystemFailure::EXISTS},
      {"a directory that is taken", true, path("sub"), SystemFailure::EXISTS},
      {"a missing file", false, path("missing"), SystemFailure::NOT_FOUND},
      {"a file in a missing directory", true, (dir / "nowhere" / "matrice.dae").string(), SystemFailure::NOT_FOUND},
  };
  for (const Case& c : cases) {
    int fd = -1;
    SystemFailure got = c.create ? createNewFile(c.name.c_str(), fd) : openExistingFile(c.name.c_str(), fd);
    EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.expected)) << c.what;
    if (got == SystemFailure::NONE) closeFile(fd);
  }
  EXPECT_TRUE(fileExists(path("sub").c_str()));
  EXPECT_FALSE(fileExists(path("missing").c_str()));
}

}  // namespace
}  // namespace korap
