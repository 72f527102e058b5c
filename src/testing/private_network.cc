/*
 * Runs the calling test twice: the first process starts its own executable again under unshare,
 * and the marked child builds the namespace and goes on with the test body. An environment
 * variable tells the two apart, so the same call returns false in the parent and true in a child
 * whose setup succeeded. The setup and skip steps are void functions because gtest's fatal and
 * skip macros return from the function they stand in.
 */
#include "testing/private_network.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/fixture_server.h"
#include "testing/process.h"

namespace tieba::testing {
namespace {

constexpr char kChildMark[] = "TIEBA_PRIVATE_NETWORK_CHILD";
constexpr char kHosts[] =
    "127.0.0.1 localhost tieba.baidu.com tiebapic.baidu.com tieba-cai.invalid weixin.qq.com\n";

bool in_child() { return std::getenv(kChildMark) != nullptr; }

std::string current_test() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

void bind_file(const std::string& source, const char* target) {
  if (mount(source.c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
    FAIL() << "cannot bind " << source << " over " << target;
  }
}

void set_up_namespace() {
  // Comes before the binds, so that they do not propagate to other mount namespaces.
  ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
  std::string hosts = std::string(TIEBA_TESTDATA_DIR) + "/hosts-" + std::to_string(getpid());
  // The temporary stream closes at the end of the statement, so the text is on file before it is
  // bound.
  std::ofstream(hosts) << kHosts;
  bind_file(hosts, "/etc/hosts");
  bind_file(FixtureServer::ca_bundle(), "/etc/ssl/certs/ca-certificates.crt");
  ASSERT_EQ(run_process({"ip", "link", "set", "lo", "up"}, {}).status, 0);
}

void skip_without_root() { GTEST_SKIP() << "needs root for a private network namespace"; }

}  // namespace

bool enter_private_network(const std::vector<std::string>& keep) {
  if (in_child()) {
    set_up_namespace();
    return !::testing::Test::HasFatalFailure();
  }
  if (geteuid() != 0) {
    skip_without_root();
    return false;
  }
  ProcessOptions options;
  // A non-empty env replaces the whole environment, so the child sees only these three and the
  // kept names that are set.
  options.env = {std::string(kChildMark) + "=1", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/tmp"};
  for (const std::string& name : keep) {
    if (const char* value = std::getenv(name.c_str())) options.env.push_back(name + "=" + value);
  }
  // readlink adds no terminating zero; the zeroed array and the size less one provide it.
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) ADD_FAILURE() << "no /proc/self/exe";
  ProcessResult child = run_process(
      {"unshare", "--net", "--mount", "--", self, "--gtest_filter=" + current_test()}, options);
  EXPECT_EQ(child.status, 0) << child.out << child.err;
  // Exit status 0 alone is not enough: gtest also exits with 0 when the test was skipped.
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  return false;
}

}  // namespace tieba::testing
