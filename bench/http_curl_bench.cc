// The HTTP client's cost against the local fixture server: a walk's
// transfers (a list page and 5 thread pages over HTTPS, 20 pictures of each
// thread over plain HTTP) as one run makes them, with the connections the
// server saw and the process CPU time per request; and, on a client that has
// made the walk already, one more picture, and a page on a new connection.
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/http.h"
#include "testing/fixture_server.h"

namespace tieba {
namespace {

using testing::FixtureServer;
using testing::Route;

constexpr int kThreads = 5;
constexpr int kPicturesPerThread = 20;
constexpr int kRequestsPerWalk = 1 + kThreads + kThreads * kPicturesPerThread;

std::string picture_url(int thread, int picture) {
  return "http://tiebapic.baidu.com/forum/" + std::to_string(thread) + "_" +
         std::to_string(picture) + ".jpg";
}

std::vector<Route> walk_routes() {
  std::vector<Route> routes = {
      {.target = "/f?kw=a&pn=0", .body = std::string(60000, 'l')},
      // a stated length makes the server close the connection after the page
      {.target = "/closing", .body = "x", .headers = {{"Content-Length", "1"}}},
  };
  for (int t = 0; t < kThreads; ++t) {
    routes.push_back({.target = "/p/" + std::to_string(t), .body = std::string(40000, 't')});
    for (int p = 0; p < kPicturesPerThread; ++p) {
      routes.push_back({.target = picture_url(t, p).substr(25), .body = std::string(20000, 'j')});
    }
  }
  return routes;
}

FixtureServer& server() {
  static FixtureServer instance(walk_routes());
  return instance;
}

std::unique_ptr<Http> client() {
  return make_curl_http(
      {.ca_bundle = FixtureServer::ca_bundle(), .connect_to = server().connect_to()});
}

const HttpOptions kPage{.headers = {{"User-Agent", "Agent/1.0"}}};
const HttpOptions kPicture{.connect_timeout_ms = 2000, .total_timeout_ms = 2000};

void walk(Http& http) {
  http.get("https://tieba.baidu.com/f?kw=a&pn=0", kPage);
  for (int t = 0; t < kThreads; ++t) {
    http.get("https://tieba.baidu.com/p/" + std::to_string(t), kPage);
    for (int p = 0; p < kPicturesPerThread; ++p) http.get(picture_url(t, p), kPicture);
  }
}

double process_cpu_s() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

int connections_since(std::size_t first_request) {
  std::vector<testing::SeenRequest> seen = server().requests();
  std::set<int> numbers;
  for (std::size_t i = first_request; i < seen.size(); ++i) numbers.insert(seen[i].connection);
  return static_cast<int>(numbers.size());
}

// A fresh client per walk, as each run of the program has one.
void BM_Walk5Threads20Pictures(benchmark::State& state) {
  double cpu_s = 0, connections = 0;
  for (auto _ : state) {
    state.PauseTiming();  // reading the server's log is not the client's work
    std::size_t before = server().requests().size();
    state.ResumeTiming();
    double start = process_cpu_s();
    walk(*client());
    cpu_s += process_cpu_s() - start;
    state.PauseTiming();
    connections += connections_since(before);
    state.ResumeTiming();
  }
  state.counters["connections"] =
      benchmark::Counter(connections, benchmark::Counter::kAvgIterations);
  state.counters["cpu_us_per_request"] =
      benchmark::Counter(cpu_s * 1e6 / kRequestsPerWalk, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Walk5Threads20Pictures)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_PictureAfterAWalk(benchmark::State& state) {
  std::unique_ptr<Http> http = client();
  walk(*http);
  for (auto _ : state) http->get(picture_url(0, 0), kPicture);
}
BENCHMARK(BM_PictureAfterAWalk)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// A new TLS connection each time, on a client that has made the walk.
void BM_PageOnANewConnectionAfterAWalk(benchmark::State& state) {
  std::unique_ptr<Http> http = client();
  walk(*http);
  for (auto _ : state) http->get("https://tieba.baidu.com/closing", kPage);
}
BENCHMARK(BM_PageOnANewConnectionAfterAWalk)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tieba
