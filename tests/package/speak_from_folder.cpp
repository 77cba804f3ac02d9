// Speaks one sentence through the speech library of an unpacked release, loaded by its full path the
// way a client application that keeps our libraries in a folder of its own would, and checks the WAV.
//   package_speak LIBDIR OUT.wav
// The inference runtime must come from LIBDIR too: nothing of the build folder may stand in for it.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "built_in_voices.h"
#include "talvox.h"

namespace {

#if defined(_WIN32)
std::wstring wide(const char* text) {
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  out.resize(out.size() - 1);
  return out;
}

// A path's folder, with either slash, in lower case (Windows paths compare without case).
std::wstring folderOf(std::wstring path) {
  for (auto& c : path) c = c == L'/' ? L'\\' : static_cast<wchar_t>(::towlower(c));
  const auto slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring moduleFile(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD n = ::GetModuleFileNameW(module, path.data(), MAX_PATH);
  path.resize(n);
  return path;
}

// Talvox.dll from `dir`; the DLL's own folder, not this program's, is searched for what it imports.
void* openLibrary(const char* dir) {
  const std::wstring dll = wide(dir) + L"\\Talvox.dll";
  HMODULE talvox = ::LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (talvox == nullptr) {
    std::printf("LoadLibraryExW(%s\\Talvox.dll) failed: %lu\n", dir, ::GetLastError());
    return nullptr;
  }
  HMODULE runtime = ::GetModuleHandleW(L"onnxruntime.dll");
  if (runtime == nullptr || folderOf(moduleFile(runtime)) != folderOf(dll) ||
      folderOf(moduleFile(talvox)) != folderOf(dll)) {
    std::printf("Talvox.dll or onnxruntime.dll was not loaded from %s\n", dir);
    return nullptr;
  }
  return talvox;
}

void* symbol(void* library, const char* name) {
  // GetProcAddress returns a generic function pointer; the caller knows the real type.
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
std::filesystem::path fileOf(void* address) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::weakly_canonical(info.dli_fname);
}

// libTalvox.so from `dir`; its run path finds the inference runtime beside it.
void* openLibrary(const char* dir) {
  const auto path = std::filesystem::weakly_canonical(std::filesystem::path(dir) / "libTalvox.so");
  void* talvox = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (talvox == nullptr) {
    std::printf("dlopen(%s) failed: %s\n", path.c_str(), ::dlerror());
    return nullptr;
  }
  void* runtime = ::dlopen("libonnxruntime.so.1", RTLD_NOW | RTLD_NOLOAD);
  const auto runtimeFile =
      runtime == nullptr ? std::filesystem::path() : fileOf(::dlsym(runtime, "OrtGetApiBase"));
  if (runtimeFile.parent_path() != path.parent_path() ||
      fileOf(::dlsym(talvox, "Talvox_Shutdown")).parent_path() != path.parent_path()) {
    std::printf("libTalvox.so or libonnxruntime.so.1 was not loaded from %s\n", dir);
    return nullptr;
  }
  return talvox;
}

void* symbol(void* library, const char* name) {
  return ::dlsym(library, name);
}
#endif

template <typename F>
F function(void* library, const char* name) {
  return reinterpret_cast<F>(symbol(library, name));
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The WAV file Talvox writes: RIFF, PCM, mono, 16 bits, the voice's rate, and sound in it.
bool checkWav(const char* path, std::uint32_t rate) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    std::printf("not a RIFF WAVE file (%zu bytes)\n", b.size());
    return false;
  }
  std::size_t at = 12;
  bool format = false;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
    const std::uint32_t size = le32(b, at + 4);
    const std::size_t body = at + 8;
    if (body + size > b.size()) break;
    if (id == "fmt ") {
      format = size >= 16 && le16(b, body) == 1 && le16(b, body + 2) == 1 && le32(b, body + 4) == rate &&
               le16(b, body + 14) == 16;
      if (!format) std::printf("format: not 16-bit mono PCM at %u Hz\n", rate);
    } else if (id == "data" && format) {
      int peak = 0;
      for (std::size_t i = body; i + 1 < body + size; i += 2) {
        const int sample = static_cast<std::int16_t>(le16(b, i));
        peak = std::max(peak, sample < 0 ? -sample : sample);
      }
      const double seconds = static_cast<double>(size) / 2.0 / rate;
      std::printf("WAV: %u samples (%.2f s), peak %d\n", size / 2, seconds, peak);
      return seconds > 0.3 && peak > 1000;
    }
    at = body + size + (size & 1U);
  }
  std::printf("no fmt and data chunks\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: package_speak LIBDIR OUT.wav\n");
    return 2;
  }
  void* talvox = openLibrary(argv[1]);
  if (talvox == nullptr) return 1;

  const auto init =
      function<decltype(&Talvox_InitPhonemizerFromResource)>(talvox, "Talvox_InitPhonemizerFromResource");
  const auto load = function<decltype(&Talvox_LoadEmbeddedModel)>(talvox, "Talvox_LoadEmbeddedModel");
  const auto speak = function<decltype(&Talvox_TextToFile)>(talvox, "Talvox_TextToFile");
  const auto shutdown = function<decltype(&Talvox_Shutdown)>(talvox, "Talvox_Shutdown");
  if (init == nullptr || load == nullptr || speak == nullptr || shutdown == nullptr) {
    std::printf("the speech library lacks an export\n");
    return 1;
  }
  // The first voice of the build the package was made from, with its configuration's defaults.
  const BuiltInVoice& builtIn = kBuiltInVoices[0];
  const auto rate = static_cast<std::uint32_t>(builtIn.sampleRate);
  if (const int rc = init(builtIn.lexicon, builtIn.config); rc != TALVOX_OK) {
    std::printf("Talvox_InitPhonemizerFromResource: %d\n", rc);
    return 1;
  }
  const std::uint64_t voice = load(builtIn.model, static_cast<std::int32_t>(rate));
  if (voice == 0) {
    std::printf("Talvox_LoadEmbeddedModel(%d) failed\n", builtIn.model);
    return 1;
  }
  const int rc = speak(voice, "Corvane four two, runway two seven left, cleared to land.", 0,
                       builtIn.noiseScale, builtIn.lengthScale, builtIn.noiseW, argv[2]);
  shutdown();
  if (rc != TALVOX_OK) {
    std::printf("Talvox_TextToFile: %d\n", rc);
    return 1;
  }
  return checkWav(argv[2], rate) ? 0 : 1;
}
