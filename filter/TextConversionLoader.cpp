#include "TextConversionLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "FilterStreams.h"

namespace {

struct Loaded {
  const TextConversionModule* module = nullptr;
  std::string failure;
};

Loaded Load(const FilterStreams& streams) {
  Loaded loaded;
#ifdef ZT_TEXT_CONVERSION_BUILTIN
  loaded.module = jobfilter_text_conversion();
#else
  // A module that is there but does not load says why; one that is nowhere says where it was
  // looked for.
  void* handle = nullptr;
  std::string lookedIn;
  for (const std::string& path : TextConversionModulePaths()) {
    if (access(path.c_str(), F_OK) != 0) {
      lookedIn += (lookedIn.empty() ? "" : ", ") + path;
      continue;
    }
    // Never unloaded: the texts it converted stay in use until the job ends.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
    const char* why = dlerror();
    loaded.failure = why != nullptr ? why : path + " does not load";
  }
  if (handle == nullptr) {
    if (loaded.failure.empty())
      loaded.failure = std::string(kTextConversionModuleName) + " not found (looked for " + lookedIn + ")";
  } else {
    using Entry = const TextConversionModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, kTextConversionEntry));
    const TextConversionModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->abi != kTextConversionAbi) {
      loaded.failure = std::string(kTextConversionModuleName) + " is not of this filter's version";
    } else {
      loaded.module = module;
      loaded.failure.clear();
    }
  }
#endif
  if (loaded.module == nullptr)
    LogLine(streams, "LOG(error): the text-conversion module: %s", loaded.failure.c_str());
  return loaded;
}

// Empty until a job first converts a text.
std::optional<Loaded>& State() {
  static std::optional<Loaded> state;
  return state;
}

}  // namespace

std::vector<std::string> TextConversionModulePaths() {
#ifdef ZT_TEXT_CONVERSION_BUILTIN
  return {};
#else
  // From the running program's folder: beside it, as in the build tree, and in the private library
  // folder the filter is installed with. Never by name alone: the library search path is not the
  // filter's to choose (and a sanitizer's dlopen would search its own).
  std::vector<std::string> paths;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string folder(self, static_cast<size_t>(length));
    folder.resize(folder.rfind('/') + 1);
    paths.push_back(folder + kTextConversionModuleName);
    paths.push_back(folder + ZT_MODULE_FROM_FILTER + "/" + kTextConversionModuleName);
  }
  return paths;
#endif
}

const TextConversionModule* TextConversion(const FilterStreams& streams) {
  std::optional<Loaded>& state = State();
  if (!state) state = Load(streams);
  return state->module;
}

const std::string& TextConversionFailure() {
  static const std::string none;
  const std::optional<Loaded>& state = State();
  return state ? state->failure : none;
}
