// Download of a signed 256 MiB update artefact from the loopback HTTPS update
// server, from request to verified bytes, against `curl` fetching the same URL
// to a file followed by `minisign -V` on that file, side by side in one run.
//
// The driver (run inside the isolated test world, so the test CA is trusted by
// the system bundle that both libcurl and the curl tool read):
//   1. writes 256 MiB of deterministic random bytes into a temporary folder and
//      signs them with `minisign -S` under a throwaway key (`minisign -G -W`);
//   2. starts tests/servers/update_server.py serving that folder over HTTPS;
//   3. fetches the artefact once each way to warm the page cache and the server;
//   4. runs PAIRS pairs, alternating which side goes first. Our side is a fresh
//      process per round (this program with --once), so its peak memory is that
//      of one download and nothing carries over; the reference side is `curl -s
//      -o FILE URL` then `minisign -V` on FILE, each timed from the driver.
// Printed: every pair, the medians, the pair-by-pair ratios, and the targets;
// besides the whole reference pipeline, our request-to-verified time is set
// against `curl` alone (the transfer with no verification at all), which shows
// how much of the verification is left outside the transfer.
//
//   orvane_bench_download [--host NAME] [--mib N] [PAIRS]   driver (256 MiB; 5 pairs, at least 5)
//   orvane_bench_download --once URL SIG_FILE PUB_FILE SIZE   one download, one line of figures
//
// The driver needs ORVANE_SOURCE_DIR (to find the update server) and
// ORVANE_TEST_CA_DIR (the server's certificate), both set by bench/download/run.

#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/base64.h"
#include "updater/download.h"
#include "updater/pending_update.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t kDefaultMib = 256;
constexpr int kMinPairs = 5;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A "Name:   1234 kB" line of /proc/self/status, in KiB.
long StatusKib(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(name);
  while (std::getline(status, line)) {
    if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  throw std::runtime_error(std::string("no ") + name + " in /proc/self/status");
}

// ---- one download (a fresh process per round) ----

int Once(const std::string& url, const fs::path& signature_file, const fs::path& public_key_file, std::uint64_t size) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium unusable");
  orvane::updater::PendingUpdate update;
  update.current_version = "1.0.0";
  update.version = "2.0.0";
  update.download_url = url;
  update.signature = orvane::base64::Encode(ReadText(signature_file));
  update.settings.pubkey = orvane::base64::Encode(ReadText(public_key_file));
  const long start_hwm = StatusKib("VmHWM");

  Clock::time_point last_piece{};
  Clock::time_point finished{};
  std::uint64_t received = 0;
  orvane::updater::DownloadCallbacks callbacks{[&](std::size_t length, std::optional<std::uint64_t>) {
                                                 received += length;
                                                 last_piece = Clock::now();
                                               },
                                               [&] { finished = Clock::now(); }};

  const Clock::time_point t0 = Clock::now();
  auto result = orvane::updater::DownloadUpdate(update, callbacks);
  const Clock::time_point t1 = Clock::now();
  if (!result.ok()) throw std::runtime_error("download failed: " + result.message());
  if (result->size() != size || received != size) throw std::runtime_error("download has the wrong size");
  const long hwm = StatusKib("VmHWM");
  // download s, finish -> verdict s, last piece -> verdict s, peak KiB, peak before the download KiB
  std::printf("%.6f %.6f %.6f %ld %ld\n", Seconds(t1 - t0), Seconds(t1 - finished), Seconds(t1 - last_piece), hwm,
              start_hwm);
  return 0;
}

// ---- driver ----

struct Finished {
  int status = 0;        // exit status, 128 + signal number when killed
  double seconds = 0;    // fork to reaped
  double cpu = 0;        // processor time of the child, user and system, seconds
  long max_rss_kib = 0;  // of the child, from the kernel
  std::string output;    // its standard output, when captured
};

Finished Run(const std::vector<std::string>& argv, bool capture) {
  int out[2] = {-1, -1};
  if (capture && pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(capture ? out[1] : null_fd, 1);
    if (!capture) dup2(null_fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Finished done;
  if (capture) {
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) done.output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  }
  done.seconds = Seconds(Clock::now() - start);
  done.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  done.max_rss_kib = usage.ru_maxrss;
  done.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return done;
}

Finished MustRun(const std::vector<std::string>& argv, bool capture = false) {
  Finished done = Run(argv, capture);
  if (done.status != 0) {
    throw std::runtime_error("command failed (" + std::to_string(done.status) + "): " + argv[0] + " " +
                             (argv.size() > 1 ? argv[1] : ""));
  }
  return done;
}

// The update server as a child: its standard input is our pipe (--watch-stdin), so
// it ends with us; its first output line is the port.
class UpdateServer {
 public:
  UpdateServer(const fs::path& script, const fs::path& root) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      const std::string script_text = script.string();
      const std::string root_text = root.string();
      execlp("python3", "python3", script_text.c_str(), "--root", root_text.c_str(), "--watch-stdin",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) throw std::runtime_error("the update server did not start");
  }
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;
  ~UpdateServer() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      int status;
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }

  // Processor time the server has used so far (user and system), seconds.
  double cpu() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name (which ends at the last ')'): utime is the 12th, stime the 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
      if (i >= 12) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orvane-bench-download.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

void WriteArtefact(const fs::path& file, std::size_t size) {
  std::ofstream out(file, std::ios::binary);
  constexpr std::size_t kPiece = std::size_t{16} << 20;
  std::vector<unsigned char> piece(kPiece);
  for (std::size_t at = 0; at < size; at += kPiece) {
    unsigned char seed[randombytes_SEEDBYTES] = {};
    std::memcpy(seed, &at, sizeof at);
    const std::size_t length = std::min(kPiece, size - at);
    randombytes_buf_deterministic(piece.data(), length, seed);
    out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(length));
  }
  if (!out.flush()) throw std::runtime_error("cannot write the artefact");
}

struct Ours {
  double download;      // DownloadUpdate call, seconds
  double process;       // the whole process, seconds
  double after_finish;  // finish callback to verdict, seconds
  double after_last;    // last piece to verdict, seconds
  long peak_kib;        // VmHWM after the download
  long floor_kib;       // VmHWM before it
  double cpu;           // processor time of the whole process, seconds
  double server_cpu;    // the server's processor time while it ran, seconds
};

Ours RunOurs(const UpdateServer& server, const std::string& self, const std::string& url, const fs::path& signature,
             const fs::path& public_key, std::size_t size) {
  const double server_before = server.cpu();
  Finished done = MustRun({self, "--once", url, signature.string(), public_key.string(), std::to_string(size)}, true);
  Ours ours{};
  std::istringstream line(done.output);
  line >> ours.download >> ours.after_finish >> ours.after_last >> ours.peak_kib >> ours.floor_kib;
  if (!line) throw std::runtime_error("unreadable figures from --once: " + done.output);
  ours.process = done.seconds;
  ours.cpu = done.cpu;
  ours.server_cpu = server.cpu() - server_before;
  return ours;
}

struct Reference {
  double curl;
  double minisign;
  double curl_cpu;    // processor time of curl, seconds
  double server_cpu;  // the server's processor time while curl ran, seconds
  long peak_kib;      // the larger of the two processes' peaks
  double total() const { return curl + minisign; }
};

Reference RunReference(const UpdateServer& server, const std::string& url, const fs::path& file,
                       const fs::path& signature, const fs::path& public_key, std::size_t size) {
  const double server_before = server.cpu();
  Finished fetched = MustRun({"curl", "-s", "-o", file.string(), url});
  const double server_cpu = server.cpu() - server_before;
  Finished checked =
      MustRun({"minisign", "-V", "-q", "-p", public_key.string(), "-m", file.string(), "-x", signature.string()});
  if (fs::file_size(file) != size) throw std::runtime_error("curl fetched the wrong size");
  fs::remove(file);
  return {fetched.seconds, checked.seconds, fetched.cpu, server_cpu,
          std::max(fetched.max_rss_kib, checked.max_rss_kib)};
}

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

int Drive(const std::string& self, const std::string& host, int pairs, std::size_t size) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium unusable");
  const char* source_dir = std::getenv("ORVANE_SOURCE_DIR");
  if (source_dir == nullptr || std::getenv("ORVANE_TEST_CA_DIR") == nullptr) {
    throw std::runtime_error("run through bench/download/run (needs the isolated test world)");
  }

  TempDir dir;
  const fs::path served = dir.path / "served";
  fs::create_directory(served);
  const fs::path artefact = served / "artefact.bin";
  const fs::path signature = dir.path / "artefact.bin.minisig";
  const fs::path public_key = dir.path / "key.pub";
  const fs::path secret_key = dir.path / "key.sec";
  const fs::path fetched = dir.path / "fetched.bin";
  WriteArtefact(artefact, size);
  MustRun({"minisign", "-G", "-W", "-p", public_key.string(), "-s", secret_key.string()});
  MustRun({"minisign", "-S", "-s", secret_key.string(), "-m", artefact.string(), "-x", signature.string()});

  UpdateServer server(fs::path(source_dir) / "tests" / "servers" / "update_server.py", served);
  const std::string url = "https://" + host + ":" + std::to_string(server.port()) + "/files/artefact.bin";

  // Warm-up: page cache of the artefact, the server's first connections, both programs.
  RunOurs(server, self, url, signature, public_key, size);
  RunReference(server, url, fetched, signature, public_key, size);

  const double load_before = LoadAverage();
  std::vector<Ours> ours;
  std::vector<Reference> reference;
  for (int pair = 0; pair < pairs; ++pair) {
    if (pair % 2 == 0) {
      ours.push_back(RunOurs(server, self, url, signature, public_key, size));
      reference.push_back(RunReference(server, url, fetched, signature, public_key, size));
    } else {
      reference.push_back(RunReference(server, url, fetched, signature, public_key, size));
      ours.push_back(RunOurs(server, self, url, signature, public_key, size));
    }
  }
  const double load_after = LoadAverage();

  const double mib = static_cast<double>(size) / (1 << 20);
  std::printf(
      "download of a %.0f MiB minisign-signed (prehashed) artefact over loopback HTTPS, %d pairs, "
      "alternating\n",
      mib, pairs);
  std::printf(
      "ours: DownloadUpdate in a fresh process per round; reference: curl -s -o FILE URL, then "
      "minisign -V on FILE\n");
  std::printf("load average (1 min): %.2f before, %.2f after, %ld cores online\n\n", load_before, load_after,
              sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%4s %10s %11s %9s %11s %10s %7s %12s %12s %10s %10s\n", "pair", "ours (s)", "ours proc", "curl (s)",
              "minisig (s)", "ref (s)", "ratio", "finish->ok", "last->ok", "peak MiB", "ref peak");
  std::vector<double> ratios, curl_ratios, process_ratios, downloads, processes, refs, curls, minisigns, after_finish,
      after_last, peaks;
  std::vector<double> our_cpu, our_server_cpu, curl_cpu, curl_server_cpu, bounds;
  const auto cores = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
  for (int i = 0; i < pairs; ++i) {
    const Ours& o = ours[static_cast<std::size_t>(i)];
    const Reference& r = reference[static_cast<std::size_t>(i)];
    const double ratio = o.download / r.total();
    ratios.push_back(ratio);
    curl_ratios.push_back(o.download / r.curl);
    process_ratios.push_back(o.process / r.total());
    downloads.push_back(o.download);
    processes.push_back(o.process);
    refs.push_back(r.total());
    curls.push_back(r.curl);
    minisigns.push_back(r.minisign);
    after_finish.push_back(o.after_finish);
    after_last.push_back(o.after_last);
    peaks.push_back(static_cast<double>(o.peak_kib) / 1024);
    our_cpu.push_back(o.cpu);
    our_server_cpu.push_back(o.server_cpu);
    curl_cpu.push_back(r.curl_cpu);
    curl_server_cpu.push_back(r.server_cpu);
    // The client and the server share this machine's cores: our side cannot end
    // before their processor time, spread over every core, has been spent.
    bounds.push_back((o.cpu + o.server_cpu) / cores / r.curl);
    std::printf("%4d %10.3f %11.3f %9.3f %11.3f %10.3f %7.2f %9.3f ms %9.3f ms %10.1f %10.1f\n", i + 1, o.download,
                o.process, r.curl, r.minisign, r.total(), ratio, o.after_finish * 1000, o.after_last * 1000,
                static_cast<double>(o.peak_kib) / 1024, static_cast<double>(r.peak_kib) / 1024);
  }
  const double median_peak = Median(peaks);
  const double worst_peak = *std::max_element(peaks.begin(), peaks.end());
  std::printf("%4s %10.3f %11.3f %9.3f %11.3f %10.3f %7.2f %9.3f ms %9.3f ms %10.1f\n", "med", Median(downloads),
              Median(processes), Median(curls), Median(minisigns), Median(refs), Median(ratios),
              Median(after_finish) * 1000, Median(after_last) * 1000, median_peak);
  std::printf("\nratio of medians (ours / curl + minisign): %.2f; whole processes: %.2f\n",
              Median(downloads) / Median(refs), Median(processes) / Median(refs));
  std::printf("pair ratios:");
  for (double r : ratios) std::printf(" %.2f", r);
  std::printf("\npair ratios to curl alone (ours, verified / curl, not verified):");
  for (double r : curl_ratios) std::printf(" %.3f", r);
  std::printf("; median %.3f (%.3f-%.3f)", Median(curl_ratios),
              *std::min_element(curl_ratios.begin(), curl_ratios.end()),
              *std::max_element(curl_ratios.begin(), curl_ratios.end()));
  std::printf("\n");
  for (int i = 0; i < pairs; ++i) {
    std::printf("pair %d: processor time ours %.3f s, server %.3f s; curl %.3f s, server %.3f s\n", i + 1,
                our_cpu[static_cast<std::size_t>(i)], our_server_cpu[static_cast<std::size_t>(i)],
                curl_cpu[static_cast<std::size_t>(i)], curl_server_cpu[static_cast<std::size_t>(i)]);
  }
  std::printf(
      "processor time (medians): ours %.3f s with the server %.3f s; curl %.3f s with the server %.3f s\n"
      "least ratio to curl alone that %ld cores allow our side (its and the server's processor time over "
      "every core): %.3f\n",
      Median(our_cpu), Median(our_server_cpu), Median(curl_cpu), Median(curl_server_cpu), static_cast<long>(cores),
      Median(bounds));
  std::printf("\nthroughput, request to verified bytes: %.0f MB/s ours, %.0f MB/s reference\n",
              static_cast<double>(size) / Median(downloads) / 1e6, static_cast<double>(size) / Median(refs) / 1e6);
  std::printf("peak memory before the download (libraries, heap): %.1f MiB\n",
              static_cast<double>(ours.front().floor_kib) / 1024);

  const double worst_tail = *std::max_element(after_finish.begin(), after_finish.end());
  std::printf("\ntargets:\n");
  std::printf("  median pair ratio <= 1.00:             %.2f  %s\n", Median(ratios),
              Median(ratios) <= 1.0 ? "met" : "MISSED");
  std::printf("  median ratio to curl alone <= 1.05:    %.3f  %s\n", Median(curl_ratios),
              Median(curl_ratios) <= 1.05 ? "met" : "MISSED");
  std::printf(
      "  last byte to verdict < 5 ms:           finish callback to verdict: median %.3f ms, worst "
      "%.3f ms  %s\n",
      Median(after_finish) * 1000, worst_tail * 1000, Median(after_finish) < 0.005 ? "met" : "MISSED");
  std::printf("                                         (last piece callback to verdict: median %.3f ms)\n",
              Median(after_last) * 1000);
  std::printf("  peak memory <= 1.10 x artefact:        median %.3f x, worst %.3f x  %s\n", median_peak / mib,
              worst_peak / mib, worst_peak <= 1.10 * mib ? "met" : "MISSED");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 6 && std::string(argv[1]) == "--once") {
      return Once(argv[2], argv[3], argv[4], std::stoull(argv[5]));
    }
    std::string host = "127.0.0.1";
    int pairs = kMinPairs;
    std::size_t mib = kDefaultMib;
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      if (arg == "--host" && i + 1 < argc) {
        host = argv[++i];
      } else if (arg == "--mib" && i + 1 < argc) {
        mib = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
      } else {
        pairs = std::max(kMinPairs, std::atoi(arg.c_str()));
      }
    }
    // The driver runs itself for our side of every round.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) throw std::runtime_error("cannot find this program");
    return Drive(self.string(), host, pairs, mib << 20);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane_bench_download: %s\n", e.what());
    return 1;
  }
}
