#include "updater/build_facts.h"

#include "config/deployment.h"

namespace orvane::updater {
namespace {

Result<std::string> ArchitectureWord() {
#if defined(__x86_64__) || defined(_M_X64)
  return std::string("x86_64");
#elif defined(__i386__) || defined(_M_IX86)
  return std::string("x86");
#elif defined(__aarch64__) || defined(_M_ARM64)
  return std::string("aarch64");
#elif defined(__arm__) || defined(_M_ARM)
  return std::string("arm");
#else
  // An unsupported target still compiles; the failure appears when the facts are requested.
  return Error("Unsupported application architecture, expected one of `x86`, `x86_64`, `arm` or `aarch64`.");
#endif
}

}  // namespace

Result<BuildFacts> CurrentBuildFacts() {
  BuildFacts facts;
  facts.os = config::deployment::kUpdaterOs;
  ORVANE_ASSIGN_OR_RETURN(facts.arch, ArchitectureWord());
  facts.bundle_type = config::CurrentBundleType();
  return facts;
}

// An empty optional becomes the word unknown, so callers get text either way.
std::string BundleTypeWord(const std::optional<config::BundleType>& type) {
  return type ? std::string(config::BundleTypeName(*type)) : std::string("unknown");
}

}  // namespace orvane::updater
