// Talvox.dll as a Windows program meets it: loaded by name, looked up by name, speaking into a WAV
// file that matches the Linux library's, and talking through the debugger output service.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "support/debug_output_capture.h"
#include "support/lexicon_fixture.h"
#include "support/parity.h"
#include "support/stand_in_voices.h"
#include "support/wav_test_util.h"
#include "talvox.h"
#include "windows_text.h"

namespace {

// Guards calls, which the recorders append to on whatever thread the library speaks from.
std::mutex recordLock;
std::vector<std::string> calls;  // "W:" or "A:" and the string, as the library called the service
// The addresses the loader put in the library's import slots, null until interceptDebugOutput()
// saves them. Each recorder passes its text on through one of them.
void(WINAPI* realOutputA)(LPCSTR) = nullptr;
void(WINAPI* realOutputW)(LPCWSTR) = nullptr;

void WINAPI recordA(LPCSTR text) {
  {
    // The lock ends with the inner block, so it is not held during the real call. Passing the text
    // on lets the test compare what the debugger service delivers as well.
    std::lock_guard lock(recordLock);
    calls.push_back("A:" + std::string(text));
  }
  realOutputA(text);
}

void WINAPI recordW(LPCWSTR text) {
  {
    std::lock_guard lock(recordLock);
    // Converted to narrow text so that wide and narrow calls share one list, in the order they
    // came; the prefix tells them apart.
    calls.push_back("W:" + talvox::narrow(text));
  }
  realOutputW(text);
}

// Points the library's imports of the two debug-string functions at the recorders above.
bool interceptDebugOutput(HMODULE library) {
  // A module handle is the address where the image is mapped. The headers and the import table
  // hold offsets from it, so base is added to each before use.
  auto* base = reinterpret_cast<std::uint8_t*>(library);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int found = 0;
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       module->Name != 0; ++module) {
    // Two parallel arrays: the first still holds the names of the imports, the second was filled
    // by the loader with their addresses. Stepping both together tells which slot belongs to which
    // name.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal has a number in place of a name offset, so there is no name to
      // follow.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
      void* replacement = nullptr;
      if (std::strcmp(name, "OutputDebugStringA") == 0) {
        // Saved before the slot changes; afterwards the slot holds the recorder, and calling that
        // address from the recorder would recurse without end.
        realOutputA = reinterpret_cast<decltype(realOutputA)>(slots->u1.Function);
        replacement = reinterpret_cast<void*>(&recordA);
      } else if (std::strcmp(name, "OutputDebugStringW") == 0) {
        realOutputW = reinterpret_cast<decltype(realOutputW)>(slots->u1.Function);
        replacement = reinterpret_cast<void*>(&recordW);
      } else {
        continue;
      }
      // Import slots are commonly on read-only pages once loading is done, so the page is made
      // writable for the one store and then gets its former protection back.
      DWORD previous = 0;
      ::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &previous);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      ::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, previous, &previous);
      ++found;
    }
  }
  // Two slots are expected, one for each function. With fewer, part of the library's messages
  // would go unrecorded.
  return found == 2;
}

template <class F>
F exported(HMODULE library, const char* name) {
  // Going through void* avoids the warning some compilers give for a cast between unrelated
  // function pointer types. A name that is not exported gives null.
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

TEST(Library, LoadsByNameSpeaksAndTalksToTheDebugger) {
  HMODULE library = ::LoadLibraryW(L"Talvox.dll");
  ASSERT_NE(library, nullptr) << ::GetLastError();
  for (const char* name :
       {"Talvox_InitPhonemizerFromResource", "Talvox_InitPhonemizerFromFile", "Talvox_SetEspeakPath",
        "Talvox_IsEspeakMode", "Talvox_TextToIPA", "Talvox_LoadEmbeddedModel", "Talvox_LoadModelFromFile",
        "Talvox_TextToFile", "Talvox_SynthesizeToFile", "Talvox_UnloadModel", "Talvox_Shutdown",
        "Talvox_SpeakableAtcText", "Talvox_RadioDefaultParams", "Talvox_TextToRadioFile",
        "Talvox_TextToStream"}) {
    EXPECT_NE(::GetProcAddress(library, name), nullptr) << name;
  }
  // This comes before the first call of an export, as a message sent earlier would be missing from
  // calls. Only this module's import table changes.
  ASSERT_TRUE(interceptDebugOutput(library));
  talvox::testing::DebugOutputCapture debugger;

  const auto init = exported<int32_t (*)(int32_t, int32_t)>(library, "Talvox_InitPhonemizerFromResource");
  const auto toIpa = exported<int32_t (*)(const char*, char*, int32_t)>(library, "Talvox_TextToIPA");
  const auto setEspeak = exported<int32_t (*)(const char*, const char*)>(library, "Talvox_SetEspeakPath");
  const auto load = exported<uint64_t (*)(int32_t, int32_t)>(library, "Talvox_LoadEmbeddedModel");
  const auto toFile = exported<int32_t (*)(uint64_t, const char*, int32_t, float, float, float, const char*)>(
      library, "Talvox_TextToFile");
  const auto shutdown = exported<void (*)()>(library, "Talvox_Shutdown");

  talvox::testing::TempDir dir;
  // The two failures come before the good initialization and show that neither blocks it. The
  // calls run in the order of the expected messages below.
  EXPECT_EQ(init(1003, 9999), -2);
  EXPECT_EQ(setEspeak(dir.path("missing.exe").c_str(), nullptr), -2);
  EXPECT_EQ(init(1003, 1004), 0);
  char buffer[64];
  EXPECT_EQ(toIpa("Hello, world.", buffer, sizeof buffer), 22);
  EXPECT_STREQ(buffer, "həlˈəʊ, wˈɜːld.");
  const uint64_t voice = load(1001, 22050);
  ASSERT_NE(voice, 0U);
  const std::string wav = dir.path("speech.wav");
  EXPECT_EQ(toFile(voice, talvox::testing::kParitySpeech, talvox::testing::kParitySpeaker,
                   talvox::testing::kParityNoiseScale, talvox::testing::kParityLengthScale,
                   talvox::testing::kParityNoiseW, wav.c_str()),
            0);
  shutdown();
  const std::string delivered = debugger.finish();

  // Wide strings from the export layer and the pipeline, narrow ones from the phonemizer; no GPU
  // provider module here, so the runtime setup says so.
  const std::vector<std::string> expected{
      "W:[Talvox] Failed to load phoneme config resource.\n",
      "A:[Phonemizer] espeak-ng not found at path\n",
      "W:[Talvox] Failed to enable espeak-ng mode.\n",
      "W:[Talvox] Phonemizer initialized from resources.\n",
      "W:[Talvox] DML provider not found, using CPU.\n",
  };
  std::string texts;
  // Drops the two-character prefix, since the service carries the text alone: "W:[Talvox]" becomes
  // "[Talvox]".
  for (const std::string& call : expected) texts += call.substr(2);
  {
    std::lock_guard lock(recordLock);
    EXPECT_EQ(calls, expected);
  }
  EXPECT_EQ(delivered, texts);

  // The same speech as the Linux library's, from the same run (support/parity.h).
  const char* linuxDump = std::getenv("TALVOX_PARITY_LINUX_DIR");
  ASSERT_NE(linuxDump, nullptr);
  const auto comparison = talvox::testing::compareWavs(talvox::testing::parityWav(linuxDump, 1001), wav);
  EXPECT_TRUE(comparison.sameHeader);
  // Two empty files would agree with each other, so a minimum length is asked for as well.
  EXPECT_GT(comparison.samples, 22050U);
  EXPECT_LE(comparison.largest, talvox::testing::kParityToleranceLsb);
  EXPECT_TRUE(::FreeLibrary(library));
}

// Audio handed to a callback of a Windows program, and the radio voice: what the files hold.
int32_t collectSamples(const int16_t* samples, int32_t count, void* user) {
  auto* all = static_cast<std::vector<int16_t>*>(user);
  // Chunks are joined in the order of the calls, so user must point to a vector that outlives the
  // whole stream call.
  all->insert(all->end(), samples, samples + count);
  return 0;
}

TEST(Library, StreamsAndSpeaksOverTheRadio) {
  HMODULE library = ::LoadLibraryW(L"Talvox.dll");
  ASSERT_NE(library, nullptr) << ::GetLastError();
  const auto init = exported<int32_t (*)(int32_t, int32_t)>(library, "Talvox_InitPhonemizerFromResource");
  const auto loadFile = exported<uint64_t (*)(const char*, int32_t)>(library, "Talvox_LoadModelFromFile");
  const auto toFile = exported<int32_t (*)(uint64_t, const char*, int32_t, float, float, float, const char*)>(
      library, "Talvox_TextToFile");
  const auto defaults = exported<TalvoxRadioParams (*)()>(library, "Talvox_RadioDefaultParams");
  const auto toRadioFile =
      exported<int32_t (*)(uint64_t, const char*, int32_t, float, float, float, const TalvoxRadioParams*,
                           const char*)>(library, "Talvox_TextToRadioFile");
  const auto toStream =
      exported<int32_t (*)(uint64_t, const char*, int32_t, float, float, float, const TalvoxRadioParams*,
                           TalvoxAudioCallback, void*)>(library, "Talvox_TextToStream");
  const auto shutdown = exported<void (*)()>(library, "Talvox_Shutdown");

  talvox::testing::TempDir dir;
  ASSERT_EQ(init(1003, 1004), 0);
  const uint64_t voice = loadFile(talvox::testing::standInVoicePath(1007).c_str(), 22050);
  ASSERT_NE(voice, 0U);
  const char* text = "Cleared to land. Wind calm.";
  const TalvoxRadioParams radio = defaults();
  EXPECT_EQ(radio.low_cut_hz, 300.0F);
  EXPECT_EQ(radio.high_cut_hz, 3400.0F);
  // Null asks for the plain voice, &radio for the radio one. The cast gives both list elements one
  // type; with a bare nullptr the list's type could not be deduced.
  for (const TalvoxRadioParams* params : {static_cast<const TalvoxRadioParams*>(nullptr), &radio}) {
    const std::string wav = dir.path(params == nullptr ? "clean.wav" : "radio.wav");
    ASSERT_EQ(params == nullptr ? toFile(voice, text, 0, 0.333F, 1.0F, 0.333F, wav.c_str())
                                : toRadioFile(voice, text, 0, 0.333F, 1.0F, 0.333F, params, wav.c_str()),
              0);
    // Fresh for each pass, because collectSamples only appends.
    std::vector<int16_t> streamed;
    ASSERT_EQ(toStream(voice, text, 0, 0.333F, 1.0F, 0.333F, params, &collectSamples, &streamed), 0);
    EXPECT_GT(streamed.size(), 7717U);
    EXPECT_EQ(talvox::readWav(wav).samples(), streamed);
  }
  // The loop alone would also pass if the radio parameters had no effect, as file and stream would
  // still agree.
  EXPECT_NE(talvox::readWav(dir.path("clean.wav")).samples(),
            talvox::readWav(dir.path("radio.wav")).samples());
  shutdown();
  EXPECT_TRUE(::FreeLibrary(library));
}

// A user's own voice in a folder whose name the system code page cannot spell: the path reaches the
// library as UTF-8 and is opened with the wide-character functions.
TEST(Library, LoadsAModelFileByItsUtf8Path) {
  HMODULE library = ::LoadLibraryW(L"Talvox.dll");
  ASSERT_NE(library, nullptr) << ::GetLastError();
  const auto loadFile = exported<uint64_t (*)(const char*, int32_t)>(library, "Talvox_LoadModelFromFile");
  const auto shutdown = exported<void (*)()>(library, "Talvox_Shutdown");
  talvox::testing::TempDir dir;
  // On Windows a path built straight from a char string is read in a system code page, hence
  // pathFromUtf8. A hex escape in the literal runs on through every hex digit, so a letter from a
  // to f right after one would be swallowed.
  const std::filesystem::path folder =
      talvox::testing::pathFromUtf8(dir.path("voix \xC3\xA9t\xC3\xA9 \xE2\x9C\x88 \xE5\xA3\xB0"));
  std::filesystem::create_directories(folder);
  const std::filesystem::path model = folder / talvox::testing::pathFromUtf8("voix-\xE2\x9C\x88.onnx");
  std::filesystem::copy_file(talvox::testing::standInVoicePath(1007), model);

  EXPECT_EQ(loadFile((talvox::testing::utf8Of(folder) + "/missing.onnx").c_str(), 22050), 0U);
  EXPECT_EQ(loadFile(nullptr, 22050), 0U);
  // The two failed loads used up no handle: the first voice that loads gets 1, and 0 means
  // failure.
  EXPECT_EQ(loadFile(talvox::testing::utf8Of(model).c_str(), 22050), 1U);
  shutdown();
  // Removed after the shutdown, since Windows refuses to delete a file that is still mapped.
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(::FreeLibrary(library));
}

}  // namespace
