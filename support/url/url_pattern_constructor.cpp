// The constructor-string parser of URL patterns: finds the component
// boundaries of a pattern string such as "https://*.example.com:8080/a/:b?q#h"
// by looking at its tokens, so that pattern syntax is never mistaken for a
// URL delimiter.

#include "support/url/pattern_string.h"
#include "support/url/url_pattern.h"
#include "support/url/url_pattern_canonicalize.h"
#include "support/url/url_pattern_compile.h"

namespace orvane::url {
namespace {

using pattern::Token;
using pattern::TokenType;

// The part whose text is being collected. kInit, kAuthority and kDone own no result field: kInit
// lasts until a ":" or the end of the input shows whether there is a protocol, kAuthority until a
// delimiter shows whether user info or the host comes first.
enum class State {
  kInit,
  kProtocol,
  kAuthority,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash,
  kDone
};

// Single-use, since Run moves result_ out. The loop walks tokens_, and at a delimiter ChangeState
// stores the text since component_start_. Where a delimiter only reveals what has just been walked
// over, as ":" does after "https", the parser goes back and reads the same tokens again in the
// right state.
class ConstructorStringParser {
 public:
  explicit ConstructorStringParser(std::u32string input) : input_(std::move(input)) {}

  Result<UrlPatternInit> Run() {
    ORVANE_ASSIGN_OR_RETURN(tokens_, pattern::Tokenize(input_, pattern::TokenizePolicy::kLenient));
    while (token_index_ < tokens_.size()) {
      // ChangeState and the rewinds place token_index_ themselves and set the increment to 0, so
      // the additions below then leave the index alone.
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::kEnd) {
        if (state_ == State::kInit) {
          // The prefix tests look at the current token, so the index has to return to the first
          // one before they run.
          Rewind();
          if (IsHashPrefix()) {
            ChangeState(State::kHash, 1);
          } else if (IsSearchPrefix()) {
            ChangeState(State::kSearch, 1);
          } else {
            ChangeState(State::kPathname, 0);
          }
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == State::kAuthority) {
          RewindAndSetState(State::kHostname);
          token_index_ += token_increment_;
          continue;
        }
        ChangeState(State::kDone, 0);
        break;
      }
      if (tokens_[token_index_].type == TokenType::kOpen) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      // Text inside a group cannot hold a component boundary. A close token goes on to the switch,
      // where it matches no delimiter.
      if (group_depth_ > 0) {
        if (tokens_[token_index_].type == TokenType::kClose) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      switch (state_) {
        case State::kInit:
          if (IsNonSpecialPatternChar(token_index_, ":")) RewindAndSetState(State::kProtocol);
          break;
        case State::kProtocol:
          if (IsNonSpecialPatternChar(token_index_, ":")) {
            // Must come before ChangeState, which moves component_start_ and token_index_; until
            // then MakeComponentString still yields the protocol.
            ORVANE_RETURN_IF_ERROR(ComputeProtocolMatchesSpecialScheme());
            State next_state = State::kPathname;
            size_t skip = 1;
            // Skips "://" as three tokens, or ":" as one. A special scheme has an authority even
            // without slashes, as in "https:example.com", while "data:foo" goes straight to the
            // pathname.
            if (NextIsAuthoritySlashes()) {
              next_state = State::kAuthority;
              skip = 3;
            } else if (protocol_matches_special_scheme_) {
              next_state = State::kAuthority;
            }
            ChangeState(next_state, skip);
          }
          break;
        case State::kAuthority:
          if (IsNonSpecialPatternChar(token_index_, "@")) {
            // In "user:pw@host" the "@" shows that the text before it is user info, so it is read
            // again to be split at its ":".
            RewindAndSetState(State::kUsername);
          } else if (IsNonSpecialPatternChar(token_index_, "/") || IsSearchPrefix() || IsHashPrefix()) {
            RewindAndSetState(State::kHostname);
          }
          break;
        case State::kUsername:
          if (IsNonSpecialPatternChar(token_index_, ":")) {
            ChangeState(State::kPassword, 1);
          } else if (IsNonSpecialPatternChar(token_index_, "@")) {
            ChangeState(State::kHostname, 1);
          }
          break;
        case State::kPassword:
          if (IsNonSpecialPatternChar(token_index_, "@")) ChangeState(State::kHostname, 1);
          break;
        case State::kHostname:
          // In "[::1]:8080" the colons inside the brackets belong to the address; the one after
          // "]" is seen at depth 0 and starts the port.
          if (IsNonSpecialPatternChar(token_index_, "[")) {
            ++ipv6_bracket_depth_;
          } else if (IsNonSpecialPatternChar(token_index_, "]")) {
            --ipv6_bracket_depth_;
          } else if (IsNonSpecialPatternChar(token_index_, ":") && ipv6_bracket_depth_ == 0) {
            ChangeState(State::kPort, 1);
          } else if (IsNonSpecialPatternChar(token_index_, "/")) {
            // The "/" is part of the pathname and is not skipped, unlike "?" and "#", which belong
            // to no component.
            ChangeState(State::kPathname, 0);
          } else if (IsSearchPrefix()) {
            ChangeState(State::kSearch, 1);
          } else if (IsHashPrefix()) {
            ChangeState(State::kHash, 1);
          }
          break;
        case State::kPort:
          if (IsNonSpecialPatternChar(token_index_, "/")) {
            ChangeState(State::kPathname, 0);
          } else if (IsSearchPrefix()) {
            ChangeState(State::kSearch, 1);
          } else if (IsHashPrefix()) {
            ChangeState(State::kHash, 1);
          }
          break;
        case State::kPathname:
          if (IsSearchPrefix()) {
            ChangeState(State::kSearch, 1);
          } else if (IsHashPrefix()) {
            ChangeState(State::kHash, 1);
          }
          break;
        case State::kSearch:
          // A further "?" is plain text here. The hash has no delimiter at all and runs to the end
          // token.
          if (IsHashPrefix()) ChangeState(State::kHash, 1);
          break;
        case State::kHash:
        case State::kDone:
          break;
      }
      token_index_ += token_increment_;
    }
    // A host written without a port gets an empty port, not an absent one.
    if (result_.hostname && !result_.port) result_.port = std::string();
    return std::move(result_);
  }

 private:
  // Returns null for states without a component. ChangeState dereferences the result unchecked, so
  // its first condition must rule out those same three states.
  std::optional<std::string>* Field(State state) {
    switch (state) {
      case State::kProtocol:
        return &result_.protocol;
      case State::kUsername:
        return &result_.username;
      case State::kPassword:
        return &result_.password;
      case State::kHostname:
        return &result_.hostname;
      case State::kPort:
        return &result_.port;
      case State::kPathname:
        return &result_.pathname;
      case State::kSearch:
        return &result_.search;
      case State::kHash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  void ChangeState(State new_state, size_t skip) {
    if (state_ != State::kInit && state_ != State::kAuthority && state_ != State::kDone) {
      *Field(state_) = MakeComponentString();
    }
    if (state_ != State::kInit && new_state != State::kDone) {
      const bool from_before_host = state_ == State::kProtocol || state_ == State::kAuthority ||
                                    state_ == State::kUsername || state_ == State::kPassword;
      const bool from_before_path = from_before_host || state_ == State::kHostname || state_ == State::kPort;
      if (from_before_host &&
          (new_state == State::kPort || new_state == State::kPathname || new_state == State::kSearch ||
           new_state == State::kHash) &&
          !result_.hostname) {
        result_.hostname = std::string();
      }
      if (from_before_path && (new_state == State::kSearch || new_state == State::kHash) && !result_.pathname) {
        result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
      }
      if ((from_before_path || state_ == State::kPathname) && new_state == State::kHash && !result_.search) {
        result_.search = std::string();
      }
    }
    state_ = new_state;
    token_index_ += skip;
    // Taken after the skip, so the delimiter falls into neither component.
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  void Rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }

  void RewindAndSetState(State state) {
    Rewind();
    state_ = state;
  }

  // Lets callers look ahead without a range check: past the end they get the last token. tokens_
  // must not be empty.
  const Token& SafeToken(size_t index) const {
    if (index < tokens_.size()) return tokens_[index];
    return tokens_.back();
  }

  bool IsNonSpecialPatternChar(size_t index, std::string_view value) const {
    const Token& token = SafeToken(index);
    if (token.value != value) return false;
    return token.type == TokenType::kChar || token.type == TokenType::kEscapedChar ||
           token.type == TokenType::kInvalidChar;
  }

  bool NextIsAuthoritySlashes() const {
    return IsNonSpecialPatternChar(token_index_ + 1, "/") && IsNonSpecialPatternChar(token_index_ + 2, "/");
  }

  // A "?" right after a name, a regexp, a group or "*" is a modifier. So "/a?q" has the search
  // "q", while in "/:b?q" the "?" stays in the pathname.
  bool IsSearchPrefix() const {
    if (IsNonSpecialPatternChar(token_index_, "?")) return true;
    if (tokens_[token_index_].value != "?") return false;
    if (token_index_ == 0) return true;
    const Token& previous = SafeToken(token_index_ - 1);
    return !(previous.type == TokenType::kName || previous.type == TokenType::kRegexp ||
             previous.type == TokenType::kClose || previous.type == TokenType::kAsterisk);
  }

  bool IsHashPrefix() const { return IsNonSpecialPatternChar(token_index_, "#"); }

  // Token indexes count code points, which is why input_ is UTF-32. The current token itself is
  // left out.
  std::string MakeComponentString() const {
    const Token& token = tokens_[token_index_];
    const size_t start = SafeToken(component_start_).index;
    const size_t end = token.index;
    return pattern::ToUtf8(std::u32string_view(input_).substr(start, end - start));
  }

  // The protocol may be a pattern, such as "http{s}?", so it is compiled and matched, not compared
  // as text. If it does not compile, the whole parse fails with that error.
  Status ComputeProtocolMatchesSpecialScheme() {
    const std::string protocol = MakeComponentString();
    ORVANE_ASSIGN_OR_RETURN(UrlPattern::CompiledComponent component,
                            pattern::CompileComponent(protocol, pattern::CanonicalizeProtocol, pattern::Options{}));
    protocol_matches_special_scheme_ = pattern::MatchesSpecialScheme(component);
    return Ok();
  }

  std::u32string input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  size_t component_start_ = 0;
  size_t token_index_ = 0;
  size_t token_increment_ = 1;
  long group_depth_ = 0;
  long ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::kInit;
};

}  // namespace

Result<UrlPatternInit> ParseConstructorString(std::string_view input) {
  return ConstructorStringParser(pattern::ToCodePoints(input)).Run();
}

}  // namespace orvane::url
