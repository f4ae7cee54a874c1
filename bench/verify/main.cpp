// Verification of in-memory update artefacts against `minisign -V` on the same
// files, side by side in one run.
//
// For each size: random bytes are written to a file and signed by minisign
// (prehashed, its default, and legacy `-l`); then, alternating, our verifier
// checks the bytes held in memory and `minisign -V` checks the file (a
// separate process, as a user would run it). Medians and the ratio ours/minisign
// are printed. For prehashed signatures the time from the last piece to the
// verdict (only the digest's end and the two Ed25519 checks, the body having
// been hashed as it arrived) is printed as well, and so is the floor: one bare
// libsodium BLAKE2b-512 over the same bytes in memory, timed in the same
// rounds, with our throughput as a share of it.
//
//   orvane_bench_verify [rounds]     (default 7)

#include <fcntl.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/base64.h"
#include "updater/signature_verifier.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Run(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void MustRun(const std::vector<std::string>& argv) {
  if (Run(argv) != 0) throw std::runtime_error("command failed: " + argv[0] + " " + argv[1]);
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Row {
  std::string label;
  double ours;
  double minisign;
  double tail;  // last piece to verdict (prehashed only), seconds
  double raw;   // one bare BLAKE2b-512 over the bytes (prehashed only), seconds
};

// The floor of a prehashed verification: the digest alone, straight from libsodium.
void RawDigest(const std::vector<std::uint8_t>& data) {
  unsigned char digest[crypto_generichash_blake2b_BYTES_MAX];
  crypto_generichash_blake2b(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
  // Keeps the call from being dropped as dead code.
  volatile unsigned char sink = digest[0];
  (void)sink;
}

Row Measure(const std::string& label, const std::vector<std::uint8_t>& data, const fs::path& file,
            const fs::path& signature_file, const fs::path& public_key_file, bool prehashed, int rounds) {
  const std::string signature = orvane::base64::Encode(ReadText(signature_file));
  const std::string public_key = orvane::base64::Encode(ReadText(public_key_file));
  const std::vector<std::string> minisign = {
      "minisign", "-V", "-q", "-p", public_key_file.string(), "-m", file.string(), "-x", signature_file.string()};
  // Warm-up: page cache, libsodium's choice of implementation, the tool itself.
  if (!orvane::updater::VerifySignature(data, signature, public_key).ok()) {
    throw std::runtime_error("our verifier refused a valid signature");
  }
  MustRun(minisign);

  std::vector<double> ours, theirs, tail, raw;
  for (int round = 0; round < rounds; ++round) {
    if (prehashed) {
      // Just before ours, so both find the bytes in the same state of the caches.
      Clock::time_point r0 = Clock::now();
      RawDigest(data);
      raw.push_back(Seconds(Clock::now() - r0));
    }
    Clock::time_point t0 = Clock::now();
    orvane::Status status = orvane::updater::VerifySignature(data, signature, public_key);
    Clock::time_point t1 = Clock::now();
    if (!status.ok()) throw std::runtime_error(status.message());
    MustRun(minisign);
    Clock::time_point t2 = Clock::now();
    ours.push_back(Seconds(t1 - t0));
    theirs.push_back(Seconds(t2 - t1));

    if (prehashed) {
      // As during a download: pieces are hashed as they arrive, then Finish.
      orvane::updater::SignatureVerifier verifier(public_key, signature);
      constexpr std::size_t kPiece = 64 * 1024;
      for (std::size_t at = 0; at < data.size(); at += kPiece) {
        verifier.Update(std::span(data).subspan(at, std::min(kPiece, data.size() - at)));
      }
      Clock::time_point f0 = Clock::now();
      status = verifier.Finish(data);
      Clock::time_point f1 = Clock::now();
      if (!status.ok()) throw std::runtime_error(status.message());
      tail.push_back(Seconds(f1 - f0));
    }
  }
  return {label, Median(ours), Median(theirs), prehashed ? Median(tail) : -1, prehashed ? Median(raw) : -1};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (sodium_init() < 0) throw std::runtime_error("libsodium unusable");

    std::string pattern = (fs::temp_directory_path() / "orvane-bench-verify.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    const fs::path dir = pattern;
    struct Cleanup {
      fs::path dir;
      ~Cleanup() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
      }
    } cleanup{dir};

    const fs::path public_key = dir / "key.pub";
    const fs::path secret_key = dir / "key.sec";
    MustRun({"minisign", "-G", "-W", "-p", public_key.string(), "-s", secret_key.string()});

    std::vector<Row> rows;
    for (std::size_t mib : {64, 256}) {
      std::vector<std::uint8_t> data(mib << 20);
      const unsigned char seed[randombytes_SEEDBYTES] = {static_cast<unsigned char>(mib)};
      randombytes_buf_deterministic(data.data(), data.size(), seed);
      const fs::path file = dir / ("artefact-" + std::to_string(mib));
      {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      }
      for (bool legacy : {false, true}) {
        const fs::path signature = file.string() + (legacy ? ".legacy.minisig" : ".minisig");
        std::vector<std::string> sign = {"minisign", "-S",          "-s", secret_key.string(),
                                         "-m",       file.string(), "-x", signature.string()};
        if (legacy) sign.push_back("-l");
        MustRun(sign);
        rows.push_back(Measure(std::to_string(mib) + " MiB " + (legacy ? "legacy Ed" : "prehashed ED"), data, file,
                               signature, public_key, !legacy, rounds));
      }
      fs::remove(file);
    }

    std::printf(
        "signature verification, %d rounds, medians (ours: bytes in memory; minisign -V: "
        "same bytes in a file)\n",
        rounds);
    std::printf("%-20s %12s %14s %8s %16s\n", "artefact", "ours (s)", "minisign (s)", "ratio", "after last (ms)");
    for (const Row& row : rows) {
      std::printf("%-20s %12.3f %14.3f %8.2f", row.label.c_str(), row.ours, row.minisign, row.ours / row.minisign);
      if (row.tail >= 0) {
        std::printf(" %16.3f\n", row.tail * 1000);
      } else {
        std::printf(" %16s\n", "-");
      }
    }
    for (const Row& row : rows) {
      if (row.label.find("prehashed") != std::string::npos) {
        const auto bytes = static_cast<double>(std::stoul(row.label) << 20);
        std::printf(
            "%s: %.0f MB/s ours, %.0f MB/s bare BLAKE2b-512 (libsodium), %.0f MB/s minisign; "
            "ours / bare %.3f\n",
            row.label.c_str(), bytes / row.ours / 1e6, bytes / row.raw / 1e6, bytes / row.minisign / 1e6,
            row.raw / row.ours);
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane_bench_verify: %s\n", e.what());
    return 1;
  }
}
