"""talvox_speak: every voice of the build's manifest speaks at its configuration's rate, and a model
the build does not carry is refused before anything is written.

    talvox_speak_test.py TALVOX_SPEAK VOICES_JSON
"""
import json
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

MANIFEST = Path(sys.argv.pop(2)) if len(sys.argv) > 2 else Path("build/talvox/voices.json")
TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/talvox_speak"
VOICES = json.loads(MANIFEST.read_text(encoding="utf-8"))["voices"]


def wav_format(path):
    """(channels, sample rate, bits, data bytes) of a PCM WAV file."""
    data = Path(path).read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise AssertionError(f"{path}: not a WAV file")
    channels = rate = bits = size = None
    pos = 12
    while pos + 8 <= len(data):
        chunk, length = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if chunk == b"fmt ":
            _, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", data, pos + 8)
        elif chunk == b"data":
            size = length
        pos += 8 + length + (length & 1)
    return channels, rate, bits, size


class TalvoxSpeakTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def speak(self, *args):
        return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=120)

    def test_every_voice_of_the_manifest(self):
        for voice in VOICES:
            for radio in ([], ["--radio"]):
                with self.subTest(model=voice["model"], radio=bool(radio)):
                    out = Path(self.dir.name) / f"{voice['model']}{'-radio' if radio else ''}.wav"
                    result = self.speak("--voice", str(voice["model"]), *radio, str(out), "Cleared", "to", "land.")
                    self.assertEqual(result.returncode, 0, result.stderr)
                    channels, rate, bits, size = wav_format(out)
                    self.assertEqual((channels, rate, bits), (1, voice["sample_rate"], 16))
                    # A short sentence, not an empty or header-only file: a tenth of a second at least.
                    self.assertGreater(size, voice["sample_rate"] // 10 * 2)
                    self.assertIn(f"voice {voice['model']}: ", result.stdout)

    def test_the_help_lists_the_manifest_and_nothing_else_is_taken(self):
        help_text = self.speak("--help")
        self.assertEqual(help_text.returncode, 0, help_text.stderr)
        models = {v["model"] for v in VOICES}
        for voice in VOICES:
            self.assertIn(f"  {voice['model']} (lexicon {voice['lexicon']}, configuration {voice['config']}): ",
                          help_text.stdout)
        # Beside the table, and a configuration id, which is no model.
        for model in sorted({max(models) + 1, min(models) - 1, 0, VOICES[0]["config"]} - models):
            with self.subTest(model=model):
                out = Path(self.dir.name) / f"{model}.wav"
                result = self.speak("--voice", str(model), str(out), "Hold", "short.")
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("--voice", result.stderr)
                self.assertFalse(out.exists())

    def test_the_first_voice_is_the_default(self):
        out = Path(self.dir.name) / "default.wav"
        result = self.speak(str(out), "Hold", "short.")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"voice {VOICES[0]['model']}: {VOICES[0]['name']}", result.stdout)
        self.assertEqual(wav_format(out)[1], VOICES[0]["sample_rate"])

if __name__ == "__main__":
    unittest.main()
