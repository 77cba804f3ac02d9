"""The lexicon tool: the eSpeak NG voice comes from the voice configurations, and the supplement's
names, pairs and words read in context come out in that voice's notation.

    make_lexicon_test.py TALVOX_MAKE_LEXICON
"""
import json
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "talvox_make_lexicon"

SUPPLEMENT = """# a fixture
JetBlue\t# JBU JetBlue Airways
Sun Country\t# SCX Sun Country Airlines
fower\t[[fˈɔːə]]
wun\twon
sid
@ to
@ of the
@ one
@ and
@ not
@ use
@ has been
@ when
@ while
@ such as
"""


def read_lexicon(path):
    data = Path(path).read_bytes()
    (count,) = struct.unpack_from("<I", data)
    entries, pos = {}, 4
    for _ in range(count):
        (n,) = struct.unpack_from("<H", data, pos)
        word = data[pos + 2 : pos + 2 + n].decode()
        pos += 2 + n
        (n,) = struct.unpack_from("<H", data, pos)
        entries[word] = data[pos + 2 : pos + 2 + n].decode()
        pos += 2 + n
    return entries


class MakeLexicon(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = Path(self.dir.name)
        (self.root / "words").write_text("Hello\nhellier\ngeothermal\nsun\ngnu\nsid\nto\n")
        (self.root / "supplement").write_text(SUPPLEMENT, encoding="utf-8")

    def tearDown(self):
        self.dir.cleanup()

    def config(self, name, voice):
        path = self.root / name
        path.write_text(json.dumps({"espeak": {"voice": voice}} if voice else {"audio": {}}))
        return str(path)

    def run_tool(self, *args):
        out = str(self.root / "lexicon.bin")
        proc = subprocess.run([TOOL, *args, "--words", str(self.root / "words"), "--supplement",
                               str(self.root / "supplement"), "--output", out], capture_output=True, text=True)
        return proc, out

    def test_the_configurations_voice_and_its_notation(self):
        proc, out = self.run_tool("--config", self.config("a.json", "en"), "--config", self.config("b.json", "en"))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        lexicon = read_lexicon(out)
        # Each as the voices' own runtime reads it.
        for word, ipa in [("hello", "həlˈəʊ"), ("hellier", "hˈɛliʲə"), ("geothermal", "dʒˌiːʲəʊθˈɜːməl"),
                          ("jetblue", "dʒˈɛtbluː"), ("country", "kˈʌntɹi"),
                          ("to|c", "tə"), ("to|v", "tʊ"), ("of the|c", "ɒvðə"), ("one|e", "wˌɒn"),
                          # Read as spelt otherwise, and given as it is between double brackets.
                          ("wun", "wˈʌn"), ("fower", "fˈɔːə")]:
            self.assertEqual(lexicon.get(word), ipa, word)
        # Read alone as in the clause: nothing kept for it.
        self.assertNotIn("to|e", lexicon)
        self.assertNotIn("one|c", lexicon)

    def test_what_the_voices_espeak_does_around_a_word(self):
        proc, out = self.run_tool("--config", self.config("a.json", "en"))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        lexicon = read_lexicon(out)
        for key, value in [("and|f", "b"),  # a pause before "and"
                           ("to|f", "vt"),  # a verb after "to", but none ending in s
                           ("not|f", "k"),  # "not" passes on what the word before expects
                           ("use|xv", "jˈuːz"),  # "use" as a verb
                           ("gnu|u", "dʒˌiːʲˌɛnjˈuː"),  # spelled in capitals among lower-case words
                           ("to|u", "tuː"), ("to|U", "tuː"),  # "TO" is never weak
                           ("has been|c", "hɐzbɪn"),  # in the voices' later eSpeak's reading
                           ("when|a", "wˌɛn"),  # first in its clause
                           ("while|f", "r"),  # a short pause before "while"
                           ("to|p", "tʊ"),  # "to" before a pause
                           ("such as|c", "sˈʌtʃ ɐz")]:  # a pair of two words read otherwise than alone
            self.assertEqual(lexicon.get(key), value, key)
        # Nothing where eSpeak does nothing: a word that expects nothing, a supplement word in
        # capitals (read as the supplement writes it), a word whose capitals read as it does.
        for key in ["use|f", "sid|u", "sid|U", "gnu|U", "use|xn"]:
            self.assertNotIn(key, lexicon)

    def test_voice_overrides_the_configurations(self):
        proc, out = self.run_tool("--config", self.config("a.json", "en"), "--config", self.config("b.json", "en-us"),
                                  "--voice", "en-us")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(read_lexicon(out)["hello"], "həlˈoʊ")

    def test_refusals(self):
        cases = [
            (["--config", self.config("a.json", "en"), "--config", self.config("b.json", "en-us")], 1,
             "disagree on the eSpeak NG voice"),
            (["--config", self.config("c.json", None)], 1, 'names no "espeak"."voice"'),
            ([], 2, "give --config"),
            (["--voice", "no-such-voice"], 1, "has no voice no-such-voice"),
        ]
        for args, code, message in cases:
            proc, out = self.run_tool(*args)
            self.assertEqual(proc.returncode, code, args)
            self.assertIn(message, proc.stderr, args)
            self.assertFalse(Path(out).exists(), args)


if __name__ == "__main__":
    unittest.main()
