// The parts of the HTTP client that are the same on every platform: header lookup,
// the error texts, the Content-Length reading and the reason phrases. The transport
// is http_client_linux.cpp (libcurl) or http_client_win.cpp (WinHTTP).
#include "support/http_client.h"

#include <limits>

#include "support/ascii.h"
#include "support/http_rules.h"

namespace orvane::http {

std::optional<std::string_view> FindHeader(const std::vector<Header>& headers, std::string_view name) {
  for (const Header& h : headers) {
    if (ascii::EqualsIgnoringCase(h.name, name)) return std::string_view(h.value);
  }
  return std::nullopt;
}

// An empty `url` leaves out the last part: kRequest gives "error sending request", followed by "
// for url (...)" when a URL is passed.
std::string ErrorText(ErrorKind kind, std::string_view url) {
  std::string text;
  switch (kind) {
    case ErrorKind::kBuilder:
      text = "builder error";
      break;
    case ErrorKind::kRequest:
      text = "error sending request";
      break;
    case ErrorKind::kRedirect:
      text = "error following redirect";
      break;
    case ErrorKind::kBody:
      text = "request or response body error";
      break;
    case ErrorKind::kDecode:
      text = "error decoding response body";
      break;
  }
  if (!url.empty()) {
    text += " for url (";
    text += url;
    text += ")";
  }
  return text;
}

// Reads one decimal number with optional blanks around it and one optional plus sign: " +12 "
// gives 12. A list such as "12, 12" gets through the first loop, which only looks for odd bytes,
// and is refused at the comma by the digit loop.
std::optional<std::uint64_t> ParseContentLength(std::string_view value) {
  for (unsigned char c : value) {
    if (c != ' ' && c != '\t' && (c < 0x21 || c > 0x7E)) return std::nullopt;
  }
  value = TrimBlanks(value);
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t result = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the sum cannot wrap. The maximum is 18446744073709551615:
    // after 1844674407370955161 a digit 5 is accepted and a 6 is not.
    if (result > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    result = result * 10 + digit;
  }
  return result;
}

// Codes without an entry, such as 306 and 418, give an empty view. The others point to string
// literals, so the result never expires.
std::string_view CanonicalReason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 103:
      return "Early Hints";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non-Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Content";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 425:
      return "Too Early";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return {};
  }
}

}  // namespace orvane::http
