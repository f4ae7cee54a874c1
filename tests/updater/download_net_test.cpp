/*
 * Drives DownloadUpdate() against a loopback HTTPS server that the whole suite shares, together
 * with one key pair, one artefact and its signatures. A test builds a pending update from a path
 * and a signature, records the callbacks, and compares the returned bytes or error text. The order
 * behind the expectations is status first, then the body in pieces, then one finish call, and the
 * signature last. Hence a status or transport failure shows no finish, while a signature failure
 * shows exactly one. The server's request log is cleared before each test, but its routes stay, so
 * routes added by a test have names of their own.
 */
#include "updater/download.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/base64.h"
#include "tests/testing/minisign_signer.h"
#include "tests/testing/update_server.h"
#include "updater/minisign.h"
#include "updater/signature_verifier.h"

namespace orvane::updater {
namespace {

using testing::MinisignKeyPair;
using testing::SignOptions;
using testing::UpdateServer;

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// What the callbacks saw, in order.
struct Recording {
  std::vector<std::size_t> pieces;
  // Holds one entry per piece, parallel to `pieces`.
  std::vector<std::optional<std::uint64_t>> content_lengths;
  int finishes = 0;
  // Stays true once set, so a single late piece is enough to fail the test.
  bool piece_after_finish = false;

  // The lambdas hold a pointer to this object, so it must stay in place and outlive the download
  // that uses them.
  DownloadCallbacks Callbacks() {
    return {[this](std::size_t length, std::optional<std::uint64_t> content_length) {
              if (finishes > 0) piece_after_finish = true;
              pieces.push_back(length);
              content_lengths.push_back(content_length);
            },
            [this] { ++finishes; }};
  }

  std::uint64_t Total() const {
    std::uint64_t total = 0;
    for (std::size_t p : pieces) total += p;
    return total;
  }
};

// The shared objects are static because gtest builds a new fixture for every test. Making the key,
// the large artefact and the server once per suite saves repeating that work.
class DownloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new MinisignKeyPair();
    // 5 MiB and 17 bytes, 5242897 in all: large enough to arrive in several pieces, and not a
    // round size, so the last piece has to be handled too.
    artefact_ = new std::vector<std::uint8_t>(RandomBytes(5 * 1024 * 1024 + 17, 11));
    SignOptions legacy;
    legacy.legacy = true;
    signature_ = new std::string(base64::Encode(key_->Sign(*artefact_)));
    legacy_signature_ = new std::string(base64::Encode(key_->Sign(*artefact_, legacy)));
    // A signature over zero bytes, for the download with an empty body.
    empty_signature_ = new std::string(base64::Encode(key_->Sign(std::string_view())));

    const std::string body = base64::Encode(*artefact_);
    const std::string hello_signature = base64::Encode(key_->Sign(std::string_view("hello")));
    // Setting "length" to "none" keeps the server from writing its own Content-Length, so the two
    // odd headers below are the only ones sent. Paths such as /status/404 or /bytes/1000001 need
    // no entry in this table.
    nlohmann::json routes = {
        {"/artefact", {{"body_base64", body}}},
        {"/artefact-chunked", {{"body_base64", body}, {"length", "chunked"}}},
        {"/artefact-no-length", {{"body_base64", body}, {"length", "none"}}},
        {"/artefact-slow",
         {{"body_base64", base64::Encode(std::string_view("hello"))}, {"dribble", {{"piece", 1}, {"interval", 0.4}}}}},
        {"/hello", {{"body", "hello"}}},
        {"/plus-length", {{"body", "hello"}, {"length", "none"}, {"headers", {{"Content-Length", "+5"}}}}},
        {"/huge-length",
         {{"body", "hello"}, {"length", "none"}, {"headers", {{"Content-Length", "99999999999999999999"}}}}},
        {"/not-found-with-body", {{"status", 404}, {"body", "no such artefact"}}},
        {"/odd-reason", {{"status", 503}, {"reason", "Back Soon"}}},
        {"/found-without-location", {{"status", 302}, {"body", "x"}}},
    };
    hello_signature_ = new std::string(hello_signature);
    Result<std::unique_ptr<UpdateServer>> server = UpdateServer::Start({.routes = routes});
    ASSERT_TRUE(server.ok()) << server.message();
    // Ownership passes to the static pointer and ends in TearDownTestSuite(). If the start failed,
    // the pointer stays null and SetUp() fails each test.
    server_ = std::move(server).value().release();
  }

  // Deleting a null pointer does nothing, so this also works after a setup that stopped early.
  static void TearDownTestSuite() {
    delete server_;
    delete key_;
    delete artefact_;
    delete signature_;
    delete legacy_signature_;
    delete empty_signature_;
    delete hello_signature_;
  }

  void SetUp() override {
    ASSERT_NE(server_, nullptr);
    ASSERT_TRUE(server_->ClearRequests().ok());
  }

  // The signature file itself, as someone might paste it in place of its base64.
  static std::string SignatureFileText() {
    std::vector<std::uint8_t> file = *base64::Decode(*signature_);
    return std::string(file.begin(), file.end());
  }

  // The key matches the signatures made in the suite setup, so an unchanged update passes
  // verification when its signature belongs to the served body. The release version matters as
  // well, since it is compared with the one in the signature's trusted comment.
  static PendingUpdate Update(const std::string& path, const std::string& signature) {
    PendingUpdate update;
    update.current_version = "1.3.0";
    update.version = "1.4.0";
    update.download_url = server_->Url(path);
    update.signature = signature;
    update.settings.pubkey = key_->PublicKeyBase64();
    update.settings.endpoints = {server_->Url("/api/desktop/update")};
    return update;
  }

  // Maps success to the fixed word "downloaded", so that a table can hold good and bad outcomes in
  // one text column.
  static std::string Failure(const Result<std::vector<std::uint8_t>>& result) {
    return result.ok() ? "downloaded" : result.message();
  }

  static MinisignKeyPair* key_;
  static std::vector<std::uint8_t>* artefact_;
  static std::string* signature_;
  static std::string* legacy_signature_;
  static std::string* empty_signature_;
  static std::string* hello_signature_;
  static UpdateServer* server_;
};

MinisignKeyPair* DownloadTest::key_ = nullptr;
std::vector<std::uint8_t>* DownloadTest::artefact_ = nullptr;
std::string* DownloadTest::signature_ = nullptr;
std::string* DownloadTest::legacy_signature_ = nullptr;
std::string* DownloadTest::empty_signature_ = nullptr;
std::string* DownloadTest::hello_signature_ = nullptr;
UpdateServer* DownloadTest::server_ = nullptr;

TEST_F(DownloadTest, ReturnsTheVerifiedArtefactAfterEveryPieceAndTheFinish) {
  // Two kinds of signature times three ways of framing the body make six downloads, and the bytes
  // must come out the same each time.
  for (const std::string* signature : {signature_, legacy_signature_}) {
    for (const char* path : {"/artefact", "/artefact-chunked", "/artefact-no-length"}) {
      Recording recording;
      Result<std::vector<std::uint8_t>> bytes = DownloadUpdate(Update(path, *signature), recording.Callbacks());
      ASSERT_TRUE(bytes.ok()) << path << ": " << bytes.message();
      EXPECT_EQ(*bytes, *artefact_) << path;
      EXPECT_EQ(recording.Total(), artefact_->size()) << path;
      EXPECT_GT(recording.pieces.size(), 1u) << path;
      EXPECT_EQ(recording.finishes, 1) << path;
      EXPECT_FALSE(recording.piece_after_finish) << path;
      // The announced length is reported with every piece, or absent in every one.
      std::optional<std::uint64_t> expected;
      // Only the first path announces its length. A chunked body, or one that ends when the
      // connection closes, has none to report.
      if (std::string(path) == "/artefact") expected = artefact_->size();
      for (const auto& length : recording.content_lengths) EXPECT_EQ(length, expected) << path;
    }
  }
}

TEST_F(DownloadTest, AsksForOctetStreamsWithTheUpdaterAgentUnlessTheHeadersSayOtherwise) {
  PendingUpdate update = Update("/artefact", *signature_);
  // Empty callbacks are accepted; the download then runs without reporting progress.
  ASSERT_TRUE(DownloadUpdate(update, {}).ok());
  // The lower-case name still replaces the default Accept header, as the one-element list below
  // shows.
  update.headers = {{"accept", "application/x-msdownload"}, {"X-Channel", "beta"}};
  ASSERT_TRUE(DownloadUpdate(update, {}).ok());

  Result<nlohmann::json> requests = server_->Requests();
  ASSERT_TRUE(requests.ok()) << requests.message();
  ASSERT_EQ(requests->size(), 2u);
  auto values = [](const nlohmann::json& request, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& header : request["headers"]) {
      std::string key = header[0];
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == name) found.push_back(header[1]);
    }
    return found;
  };
  const nlohmann::json& first = (*requests)[0];
  EXPECT_EQ(first["method"], "GET");
  EXPECT_EQ(values(first, "accept"), std::vector<std::string>{"application/octet-stream"});
  EXPECT_EQ(values(first, "user-agent"), std::vector<std::string>{"bridge-plugin-updater/2.10.1"});
  const nlohmann::json& second = (*requests)[1];
  EXPECT_EQ(values(second, "accept"), std::vector<std::string>{"application/x-msdownload"});
  EXPECT_EQ(values(second, "x-channel"), std::vector<std::string>{"beta"});
}

TEST_F(DownloadTest, FailsOnAStatusOutsideTwoHundredsWithItsStandardReasonPhrase) {
  struct Case {
    std::string path;
    std::string text;
  };
  // The phrase comes from the client's own table and not from the server: "Back Soon" is reported
  // as "Service Unavailable". Codes without an entry, such as 420 and 599, get a placeholder. A
  // 302 without a Location cannot be followed and counts as a failure.
  const Case cases[] = {
      {"/status/404", "Download request failed with status: 404 Not Found"},
      {"/not-found-with-body", "Download request failed with status: 404 Not Found"},
      {"/status/500", "Download request failed with status: 500 Internal Server Error"},
      {"/odd-reason", "Download request failed with status: 503 Service Unavailable"},
      {"/found-without-location", "Download request failed with status: 302 Found"},
      {"/status/599", "Download request failed with status: 599 <unknown status code>"},
      {"/status/420", "Download request failed with status: 420 <unknown status code>"},
  };
  for (const Case& c : cases) {
    Recording recording;
    Result<std::vector<std::uint8_t>> bytes = DownloadUpdate(Update(c.path, *signature_), recording.Callbacks());
    EXPECT_EQ(Failure(bytes), c.text) << c.path;
    // The body is not read: no piece, no finish.
    EXPECT_TRUE(recording.pieces.empty()) << c.path;
    EXPECT_EQ(recording.finishes, 0) << c.path;
  }
}

TEST_F(DownloadTest, AStatusFailureComesBeforeAnUnusableKeyOrSignature) {
  // Neither the key nor the signature can be decoded here, yet the 404 is what gets reported, so
  // their content is not judged before the status.
  PendingUpdate update = Update("/status/404", "not base64 at all");
  update.settings.pubkey = "also not base64";
  EXPECT_EQ(Failure(DownloadUpdate(update, {})), "Download request failed with status: 404 Not Found");
}

TEST_F(DownloadTest, ReadsTheAnnouncedLengthByItsRules) {
  struct Case {
    std::string path;
    std::optional<std::uint64_t> content_length;
  };
  // The largest 64-bit value is 18446744073709551615, and the header of twenty nines exceeds it.
  // The length is then reported as unknown and the download itself still succeeds.
  const Case cases[] = {
      {"/plus-length", 5},             // a leading "+" is accepted
      {"/huge-length", std::nullopt},  // does not fit in 64 bits
      {"/artefact-no-length", std::nullopt},
  };
  for (const Case& c : cases) {
    // The bodies differ, so each path needs the signature made for its own content to get through
    // verification.
    const bool hello = c.path != "/artefact-no-length";
    Recording recording;
    Result<std::vector<std::uint8_t>> bytes =
        DownloadUpdate(Update(c.path, hello ? *hello_signature_ : *signature_), recording.Callbacks());
    ASSERT_TRUE(bytes.ok()) << c.path << ": " << bytes.message();
    ASSERT_FALSE(recording.pieces.empty()) << c.path;
    for (const auto& length : recording.content_lengths) EXPECT_EQ(length, c.content_length) << c.path;
  }
}

TEST_F(DownloadTest, AnEmptyBodyGivesNoPieceOneFinishAndIsVerified) {
  Recording recording;
  // Zero bytes are a complete body: there is no piece to report, but the finish call still comes.
  Result<std::vector<std::uint8_t>> bytes = DownloadUpdate(Update("/empty", *empty_signature_), recording.Callbacks());
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  EXPECT_TRUE(bytes->empty());
  EXPECT_TRUE(recording.pieces.empty());
  EXPECT_EQ(recording.finishes, 1);

  // Zero bytes against the signature of other bytes: verified, and refused.
  Recording refused;
  EXPECT_EQ(Failure(DownloadUpdate(Update("/empty", *signature_), refused.Callbacks())), kVerificationFailed);
  EXPECT_EQ(refused.finishes, 1);
}

TEST_F(DownloadTest, ReportsASignatureFailureAfterTheFinish) {
  struct Case {
    const char* what;
    std::string signature;
    std::string pubkey;
    std::string text;
  };
  MinisignKeyPair other_key;
  // A correct signature of the right bytes by a key the update does not name. It gets its own
  // error text, distinct from a signature that does not fit the bytes.
  const std::string other_signature = base64::Encode(other_key.Sign(*artefact_));
  // The third row fails in base64 decoding: "untrusted" fills offsets 0 to 8 of the signature
  // file, and the space after it, character 32, stands at offset 9. The key in the last row
  // decodes, but holds only a comment line.
  const Case cases[] = {
      {"signature of other bytes", *hello_signature_, key_->PublicKeyBase64(), kVerificationFailed},
      {"signature of another key", other_signature, key_->PublicKeyBase64(), kDifferentKey},
      {"signature file text instead of its base64", SignatureFileText(), key_->PublicKeyBase64(),
       "Invalid symbol 32, offset 9."},
      {"key not minisign", *signature_, base64::Encode(std::string_view("untrusted comment: x\n")),
       minisign::kInvalidEncoding},
  };
  for (const Case& c : cases) {
    PendingUpdate update = Update("/artefact", c.signature);
    update.settings.pubkey = c.pubkey;
    Recording recording;
    Result<std::vector<std::uint8_t>> bytes = DownloadUpdate(update, recording.Callbacks());
    EXPECT_EQ(Failure(bytes), c.text) << c.what;
    // The whole body arrived and the finish callback ran before the verdict.
    EXPECT_EQ(recording.Total(), artefact_->size()) << c.what;
    EXPECT_EQ(recording.finishes, 1) << c.what;
  }
}

TEST_F(DownloadTest, ABodyCutShortFailsWithTheClientsTextAndNoFinish) {
  // Small and large announced lengths: the large one is hashed by a helper while it arrives.
  for (const char* path : {"/cut/1000000/300000", "/cut/1000000/0", "/cut/9000000/6000000"}) {
    Recording recording;
    Result<std::vector<std::uint8_t>> bytes = DownloadUpdate(Update(path, *signature_), recording.Callbacks());
    EXPECT_EQ(Failure(bytes), "request or response body error") << path;
    // The finish call marks a complete body, so it must not come when the connection ends before
    // the announced length is reached.
    EXPECT_EQ(recording.finishes, 0) << path;
    // The most that one of these paths delivers is 6000000 bytes, so no more than that may be
    // reported.
    EXPECT_LT(recording.Total(), 6000001u) << path;
  }
}

TEST_F(DownloadTest, FailsInTransportWithTheClientsText) {
  PendingUpdate update = Update("/artefact", *signature_);
  // Nothing is expected to listen on this port, so the connection fails before there is a status
  // or a body.
  update.download_url = "https://localhost:1/artefact";
  Recording recording;
  EXPECT_EQ(Failure(DownloadUpdate(update, recording.Callbacks())),
            "error sending request for url (https://localhost:1/artefact)");
  EXPECT_EQ(recording.finishes, 0);
}

TEST_F(DownloadTest, FollowsTenRedirectsAndRefusesTheEleventh) {
  // Ten hops are the last permitted number, so this pair tests both sides of the limit.
  Result<std::vector<std::uint8_t>> bytes = DownloadUpdate(Update("/redirect/10/artefact", *signature_), {});
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  EXPECT_EQ(*bytes, *artefact_);
  const std::string failure = Failure(DownloadUpdate(Update("/redirect/11/artefact", *signature_), {}));
  EXPECT_TRUE(failure.starts_with("error following redirect for url (")) << failure;
}

TEST_F(DownloadTest, ArtefactsTravelOverHttpsOnEveryHop) {
  Result<std::unique_ptr<UpdateServer>> plain =
      UpdateServer::Start({.plain_http = true, .routes = {{"/artefact", {{"body", "hello"}}}}});
  ASSERT_TRUE(plain.ok()) << plain.message();
  const std::string plain_url = (*plain)->Url("/artefact");
  ASSERT_TRUE(server_->AddRoutes({{"/to-plain", {{"redirect", plain_url}}}}).ok());
  struct Case {
    std::string url;
    std::string outcome;
  };
  const Case cases[] = {
      {server_->Url("/hello"), "downloaded"},
      {server_->Url("/redirect/1/hello"), "downloaded"},
      {plain_url, "update artefact URL must use https"},
      {"HTTP://localhost:" + std::to_string((*plain)->port()) + "/artefact", "update artefact URL must use https"},
      {"ftp://localhost/artefact", "update artefact URL must use https"},
      {server_->Url("/to-plain"), "error following redirect for url (" + server_->Url("/to-plain") + ")"},
  };
  for (const Case& c : cases) {
    PendingUpdate update = Update("/hello", *hello_signature_);
    update.download_url = c.url;
    Recording recording;
    EXPECT_EQ(Failure(DownloadUpdate(update, recording.Callbacks())), c.outcome) << c.url;
  }
  // The plain server's log is the proof that the refusals came before any request and not after an
  // answer.
  Result<nlohmann::json> asked = (*plain)->Requests();
  ASSERT_TRUE(asked.ok()) << asked.message();
  EXPECT_TRUE(asked->empty()) << "nothing is asked over plain http";

  // Settings that let the endpoints use plain http let the artefacts and their
  // redirects use it too; other schemes stay refused, by the client.
  const Case insecure_cases[] = {
      {plain_url, "downloaded"},
      {server_->Url("/to-plain"), "downloaded"},
      {server_->Url("/hello"), "downloaded"},
      {"ftp://localhost/artefact", "builder error for url (ftp://localhost/artefact)"},
  };
  for (const Case& c : insecure_cases) {
    PendingUpdate update = Update("/hello", *hello_signature_);
    // With the switch on, the updater's https check no longer stops an address. The ftp one gets
    // as far as the client, which cannot build a request for it.
    update.settings.dangerous_insecure_transport_protocol = true;
    update.download_url = c.url;
    EXPECT_EQ(Failure(DownloadUpdate(update, {})), c.outcome) << c.url;
  }
  asked = (*plain)->Requests();
  ASSERT_TRUE(asked.ok()) << asked.message();
  // One direct download and one by way of "/to-plain"; the third success went to the HTTPS server.
  EXPECT_EQ(asked->size(), 2u) << "both http downloads reached the plain server";
}

TEST_F(DownloadTest, TheTimeoutBoundsTheBody) {
  PendingUpdate update = Update("/artefact-slow", *hello_signature_);
  // The body trickles in one byte every 0.4 s, five bytes in all, so 500 ms run out in the middle
  // of it. The timeout therefore covers reading the body and not just waiting for the head.
  update.timeout = std::chrono::milliseconds(500);
  Recording recording;
  EXPECT_EQ(Failure(DownloadUpdate(update, recording.Callbacks())), "request or response body error");
  EXPECT_EQ(recording.finishes, 0);
}

TEST_F(DownloadTest, RefusesABodyBeyondTheMemoryBound) {
  const DownloadLimits limits{.max_artefact_bytes = 1'000'000};
  // The first body is a single byte over the limit. The other two differ in how the body is
  // framed, and the limit holds for them as well.
  for (const char* path : {"/bytes/1000001", "/nolength/5000000", "/chunked/5000000"}) {
    Recording recording;
    Result<std::vector<std::uint8_t>> bytes = DownloadUpdate(Update(path, *signature_), recording.Callbacks(), limits);
    EXPECT_EQ(Failure(bytes), "update artefact is larger than the limit of 1000000 bytes") << path;
    // A piece that would go past the limit is not reported, so progress never shows more than the
    // limit.
    EXPECT_LE(recording.Total(), 1'000'000u) << path;
    EXPECT_EQ(recording.finishes, 0) << path;
  }
  // Up to the bound itself is fine (and then verified).
  Recording recording;
  // The signature belongs to other bytes. Getting the verification error, and not the size error,
  // shows that exactly 1000000 bytes were read to the end.
  EXPECT_EQ(Failure(DownloadUpdate(Update("/bytes/1000000", *signature_), recording.Callbacks(), limits)),
            kVerificationFailed);
  EXPECT_EQ(recording.Total(), 1'000'000u);
}

// The resident size of this process, from /proc/self/statm.
std::uint64_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long size = 0;
  unsigned long long resident = 0;
  // The first two numbers are the total and the resident size, both counted in pages, so the
  // result has to be multiplied by the page size.
  const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

TEST_F(DownloadTest, TheBufferGrowsWithTheBytesNotWithTheAnnouncedLength) {
  // Announces 512 MiB (the limit), sends 3 MiB in three pieces with pauses, then
  // breaks off: what the process holds follows what arrived.
  ASSERT_TRUE(server_
                  ->AddRoutes({{"/claims-much",
                                {{"size", kMaxArtefactBytes},
                                 {"cut_after", 3 << 20},
                                 {"dribble", {{"piece", 1 << 20}, {"interval", 0.3}}}}}})
                  .ok());
  const std::uint64_t before = ResidentBytes();
  // Starts at `before` and only grows, so the subtraction below cannot wrap around.
  std::uint64_t most = before;
  DownloadCallbacks callbacks;
  // Measures at each piece, while the download still holds its buffer. After the call returns,
  // that memory may already have been released.
  callbacks.on_chunk = [&](std::size_t, std::optional<std::uint64_t>) { most = std::max(most, ResidentBytes()); };
  EXPECT_EQ(Failure(DownloadUpdate(Update("/claims-much", *signature_), callbacks)), "request or response body error");
  // 3 MiB arrived: the buffer is at most four times that; 64 MiB leaves room for the
  // client's own buffers and the allocator, and is far below the announced size.
  EXPECT_LT(most - before, std::uint64_t{64} << 20) << "grew by " << ((most - before) >> 20) << " MiB";
}

TEST_F(DownloadTest, AnnouncingMoreThanTheLimitIsRefusedFromTheHead) {
  // Only five bytes of body exist, so the announced length, one byte over the limit, is the only
  // possible reason for the refusal.
  ASSERT_TRUE(server_->AddRoutes({{"/claims-too-much", {{"body", "hello"}, {"length", kMaxArtefactBytes + 1}}}}).ok());
  Recording recording;
  EXPECT_EQ(Failure(DownloadUpdate(Update("/claims-too-much", *hello_signature_), recording.Callbacks())),
            ArtefactTooLargeError(kMaxArtefactBytes));
  EXPECT_TRUE(recording.pieces.empty());
  EXPECT_EQ(recording.finishes, 0);
}

TEST_F(DownloadTest, TheIdleBoundEndsAStalledBodyAndTheTotalBoundATrickle) {
  // Five one-byte pieces 0.4 s apart: 2 s in all, never silent for 1 s.
  DownloadLimits idle{.idle_timeout = std::chrono::milliseconds(1000)};
  Result<std::vector<std::uint8_t>> bytes = DownloadUpdate(Update("/artefact-slow", *hello_signature_), {}, idle);
  ASSERT_TRUE(bytes.ok()) << bytes.message();

  // Announces ten bytes and has five to send, so the client waits for a rest that does not come.
  ASSERT_TRUE(server_->AddRoutes({{"/stalls", {{"body", "hello"}, {"length", 10}}}}).ok());
  Recording stalled;
  EXPECT_EQ(Failure(DownloadUpdate(Update("/stalls", *hello_signature_), stalled.Callbacks(), idle)),
            "request or response body error");
  EXPECT_EQ(stalled.finishes, 0);

  // The same trickle that passed under the idle bound fails here: 800 ms in total are over before
  // the fifth byte arrives, however regularly the pieces come.
  DownloadLimits total{.total_timeout = std::chrono::milliseconds(800)};
  EXPECT_EQ(Failure(DownloadUpdate(Update("/artefact-slow", *hello_signature_), {}, total)),
            "request or response body error");
}

TEST_F(DownloadTest, TheTrustedCommentsVersionMustBeTheReleasesVersion) {
  struct Case {
    const char* comment;
    std::string release;
    std::string outcome;
  };
  // The version may follow a tab or a space and may carry a leading "v". When a version is present
  // and differs from the release, the download is refused even though the signature fits the
  // bytes.
  const Case cases[] = {
      {"timestamp:1700000000\tfile:setup.zip\thashed\tversion:1.4.0", "1.4.0", "downloaded"},
      {"timestamp:1700000000 file:setup.zip version:v1.4.0", "1.4.0", "downloaded"},
      // Signed without the release script: no version to compare.
      {"timestamp:1700000000\tfile:setup.zip\thashed", "1.4.0", "downloaded"},
      // An older release, validly signed, offered as a newer one.
      {"timestamp:1700000000\tfile:setup.zip\thashed\tversion:1.3.0", "1.4.0",
       "the signature's trusted comment names version 1.3.0, but the release is version 1.4.0"},
  };
  for (const Case& c : cases) {
    const std::string comment = c.comment;
    SignOptions options;
    options.trusted_comment = comment;
    // A minisign signature also covers the trusted comment, so each comment needs a signature of
    // its own.
    PendingUpdate update = Update("/hello", base64::Encode(key_->Sign(std::string_view("hello"), options)));
    update.version = c.release;
    Recording recording;
    EXPECT_EQ(Failure(DownloadUpdate(update, recording.Callbacks())), c.outcome) << comment;
    // The finish call comes in the refused case too, because the versions are compared only after
    // the whole body has arrived.
    EXPECT_EQ(recording.finishes, 1) << comment;
  }
}

}  // namespace
}  // namespace orvane::updater
