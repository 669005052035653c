// SPDX-License-Identifier: MIT
// A replaced report keeps its permission bits, its owner and its group, or it
// is not replaced at all. Whole runs by other users (setpriv, from a root test
// process) in directories shared by a group, over reports that belong to
// someone else, to a group the user is not in, that have a second link, an
// extended attribute or an ACL. Where the run may not keep what the report
// has, it fails at the open with F6414 and both reports stay exactly as they
// were: same bytes, same inode, same owner, group and bits. Skipped unless the
// test runs as root with setpriv at hand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fault_support.h"

namespace korap::test {
namespace {

constexpr uid_t OWNER = 1;     // a user who owns the reports
constexpr uid_t MEMBER = 2;    // another user, in the shared group
constexpr gid_t SHARED = 5000;   // the group of the directory and the reports
constexpr gid_t FOREIGN = 6000;  // a group nobody running here is in
constexpr uid_t ROOT = 0;

struct Look {
  ino_t inode;
  uid_t uid;
  gid_t gid;
  mode_t bits;
};

Look lookAt(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_ino, st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

std::string whose(const Look& l) {
  char text[64];
  std::snprintf(text, sizeof text, "%u:%u %04o", static_cast<unsigned>(l.uid), static_cast<unsigned>(l.gid),
                static_cast<unsigned>(l.bits));
  return text;
}

// The built program copied where any user may run it (a clone in a private
// directory may not be reachable for them), and a run of it as uid with the
// given groups, in dir.
class OtherUsers {
 public:
  OtherUsers() : binary_(place_.file("korap")) {
    std::filesystem::copy_file(korapBinary(), binary_);
    ::chmod(binary_.c_str(), 0755);
    ::chmod(place_.path().c_str(), 0755);
  }
  ChildResult run(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::string& input,
                  const std::string& dir) {
    std::string line = "exec";
    if (uid != ROOT) {
      std::string list;
      for (gid_t g : groups) {
        if (!list.empty()) list += ',';
        list += std::to_string(g);
      }
      line += " setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(gid) +
              (list.empty() ? " --clear-groups" : " --groups=" + list);
    }
    std::vector<std::string> words = commandFor(binary_);
    for (const std::string& w : words) line += " '" + w + "'";
    std::string script = place_.file("run" + std::to_string(++count_) + ".sh");
    writeFile(script, "#!/bin/sh\n" + line + "\n");
    ::chmod(script.c_str(), 0755);
    return runProgram(script, input, dir);
  }

 private:
  TempDir place_;
  std::string binary_;
  int count_ = 0;
};

std::string whyNotHere() {
  if (::geteuid() != 0) return "not root: no other user to run as";
  ChildResult r = runProgram("/bin/sh", "exec setpriv --reuid=2 --regid=2 --clear-groups true\n", "/");
  return r.status == 0 ? "" : "setpriv cannot change the user: " + r.err;
}

// An access ACL that gives MEMBER read access beyond the bits: user rw,
// MEMBER r, group r, mask r, others nothing (mode 0640).
std::string aclGivingMemberRead() {
  std::string acl;
  auto put32 = [&](std::uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
  auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    acl.append(reinterpret_cast<const char*>(&tag), 2);
    acl.append(reinterpret_cast<const char*>(&perm), 2);
    put32(id);
  };
  constexpr std::uint32_t NO_ID = 0xFFFFFFFFu;
  put32(2);  // the version of the format
  entry(0x01, 6, NO_ID);   // the owner
  entry(0x02, 4, MEMBER);  // one named user
  entry(0x04, 4, NO_ID);   // the owning group
  entry(0x10, 4, NO_ID);   // the mask
  entry(0x20, 0, NO_ID);   // others
  return acl;
}

TEST(ReportOwner, ReplacedReportKeepsOwnerGroupAndBitsOrStays) {
  std::string why = whyNotHere();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string input = wholeRun(3);
  Reference ref = referenceRun(input);
  OtherUsers users;
  enum class Extra { NONE, SECOND_LINK, EXTENDED_ATTRIBUTE, ACL };
  struct Case {
    const char* what;
    uid_t reportUid;
    gid_t reportGid;
    mode_t reportBits;
    Extra extra;
    uid_t runUid;
    gid_t runGid;
    std::vector<gid_t> runGroups;
    bool replaced;
  } cases[] = {
      {"another member of the group, group-writable reports of the owner", OWNER, SHARED, 0664, Extra::NONE,
       MEMBER, MEMBER, {SHARED}, false},
      {"the owner, its reports in the shared group", OWNER, SHARED, 0664, Extra::NONE, OWNER, OWNER, {SHARED}, true},
      {"the owner, private reports", OWNER, OWNER, 0600, Extra::NONE, OWNER, OWNER, {SHARED}, true},
      {"the owner, reports in a group it is not in", OWNER, FOREIGN, 0640, Extra::NONE, OWNER, OWNER, {SHARED},
       false},
      {"root, another user's reports", OWNER, SHARED, 0640, Extra::NONE, ROOT, ROOT, {}, true},
      {"the owner, a report with a second link", OWNER, OWNER, 0644, Extra::SECOND_LINK, OWNER, OWNER, {SHARED},
       false},
      {"the owner, a report with an extended attribute", OWNER, OWNER, 0644, Extra::EXTENDED_ATTRIBUTE, OWNER,
       OWNER, {SHARED}, false},
      {"the owner, a report with an ACL", OWNER, OWNER, 0640, Extra::ACL, OWNER, OWNER, {SHARED}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(::chown(dir.path().c_str(), ROOT, SHARED), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0775), 0);
    for (const auto& [name, text] : {std::pair{"matrice.dae", OLD_DAE}, std::pair{"matrice.tri", OLD_TRI}}) {
      writeFile(dir.file(name), text);
      ASSERT_EQ(::chown(dir.file(name).c_str(), c.reportUid, c.reportGid), 0);
      ASSERT_EQ(::chmod(dir.file(name).c_str(), c.reportBits), 0);
    }
    const std::string dae = dir.file("matrice.dae");
    if (c.extra == Extra::SECOND_LINK) {
      ASSERT_EQ(::link(dae.c_str(), dir.file("copy.dae").c_str()), 0);
    }
    if (c.extra == Extra::EXTENDED_ATTRIBUTE || c.extra == Extra::ACL) {
      std::string value = c.extra == Extra::ACL ? aclGivingMemberRead() : "checked";
      const char* attribute = c.extra == Extra::ACL ? "system.posix_acl_access" : "user.korap.note";
      if (::setxattr(dae.c_str(), attribute, value.data(), value.size(), 0) != 0) {
        std::printf("skipped: %s (%s)\n", c.what, std::strerror(errno));
        continue;
      }
    }
    Look daeBefore = lookAt(dae), triBefore = lookAt(dir.file("matrice.tri"));
    ChildResult r = users.run(c.runUid, c.runGid, c.runGroups, input, dir.path());
    Look daeAfter = lookAt(dae), triAfter = lookAt(dir.file("matrice.tri"));
    EXPECT_EQ(whose(daeAfter), whose(daeBefore));
    EXPECT_EQ(whose(triAfter), whose(triBefore));
    auto holds = [](const std::string& path, const std::string& want) { return readFile(path) == want; };
    if (c.replaced) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(holds(dae, ref.dae)) << "not the new input report";
      EXPECT_TRUE(holds(dir.file("matrice.tri"), ref.tri)) << "not the new triangular report";
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, ioReport(IO_OPEN_ACCESS, "OPEN", "matrice.dae"));
      EXPECT_TRUE(holds(dae, OLD_DAE)) << "not the earlier input report";
      EXPECT_TRUE(holds(dir.file("matrice.tri"), OLD_TRI)) << "not the earlier triangular report";
      EXPECT_EQ(daeAfter.inode, daeBefore.inode) << "the report was replaced";
      EXPECT_EQ(triAfter.inode, triBefore.inode);
    }
    if (c.extra == Extra::SECOND_LINK) {
      EXPECT_EQ(readFile(dir.file("copy.dae")), OLD_DAE);
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(e.path().filename());
    }
    EXPECT_EQ(names.size(), c.extra == Extra::SECOND_LINK ? 3u : 2u) << "a file of the run's own was left";
  }
}

}  // namespace
}  // namespace korap::test
