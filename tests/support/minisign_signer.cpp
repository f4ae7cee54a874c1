/*
 * Makes throwaway key pairs and signatures by running the external minisign program, which must be
 * on PATH. A MinisignKeyPair owns a temporary folder and fills it with both key files on
 * construction. Both Sign overloads end in SignFile, which runs the tool and reads back the
 * signature file it wrote. RunProgram collects the child's output so that a failed run can be
 * quoted in the exception.
 */
#include "tests/support/minisign_signer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/base64.h"

namespace orvane::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test.XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a mutable buffer, and pattern holds
  // the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  int out_pipe[2];
  if (pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    // Standard output and standard error share one pipe, so the caller gets both in one text.
    dup2(out_pipe[1], 1);
    dup2(out_pipe[1], 2);
    close(out_pipe[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; 127 is the shell's convention for that. _exit skips the exit
    // handlers and stream buffers copied from the parent.
    _exit(127);
  }
  // The parent has to drop its write end, or read would never see end of file. Reading comes
  // before waitpid because a child that fills the pipe blocks until someone drains it.
  close(out_pipe[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  // A child ended by a signal is reported the way a shell does it: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& file, std::string_view content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

MinisignKeyPair::MinisignKeyPair() {
  std::string log;
  if (RunProgram({"minisign", "-G", "-W", "-p", (dir_.path() / "key.pub").string(), "-s",
                  (dir_.path() / "key.sec").string()},
                 &log) != 0) {
    throw std::runtime_error("minisign -G failed: " + log);
  }
}

std::string MinisignKeyPair::PublicKeyFile() const { return ReadFile(PublicKeyPath()); }

std::string MinisignKeyPair::PublicKeyBase64() const { return base64::Encode(PublicKeyFile()); }

// The data goes through one fixed file name in the key folder, so calls on the same key pair must
// not overlap.
std::string MinisignKeyPair::Sign(std::string_view data, const SignOptions& options) const {
  std::filesystem::path file = dir_.path() / "artefact";
  WriteFile(file, data);
  std::string signature = SignFile(file, options);
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + ".minisig");
  return signature;
}

std::string MinisignKeyPair::Sign(std::span<const std::uint8_t> data, const SignOptions& options) const {
  return Sign(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options);
}

std::string MinisignKeyPair::SignFile(const std::filesystem::path& file, const SignOptions& options) const {
  std::vector<std::string> argv = {"minisign", "-S", "-s", (dir_.path() / "key.sec").string(),
                                   "-m", file.string(), "-x", file.string() + ".minisig",
                                   "-t", options.trusted_comment, "-c", options.untrusted_comment};
  if (options.legacy) argv.push_back("-l");
  std::string log;
  if (RunProgram(argv, &log) != 0) throw std::runtime_error("minisign -S failed: " + log);
  return ReadFile(file.string() + ".minisig");
}

}  // namespace orvane::testing
