#!/usr/bin/env python3
"""The voices as the build's manifest gives them, and what a run speaks with which scales."""

import json
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from run import Plan, parse_args, plan_tasks  # noqa: E402
from speakers import FAA, NOISE_OFF  # noqa: E402
from voices import Scales, Voice, read_voices  # noqa: E402


def configuration(folder, name, voice, rate, scales):
    path = Path(folder) / f"{name}.onnx.json"
    path.write_text(json.dumps({"audio": {"sample_rate": rate}, "espeak": {"voice": voice},
                                "inference": dict(zip(("noise_scale", "length_scale", "noise_w"), scales))}))
    return path


class ReadVoicesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.build = Path(self.dir.name)
        (self.build / "talvox" / "generated").mkdir(parents=True)
        self.lj = configuration(self.dir.name, "lj", "en", 22050, (0.667, 1, 0.333))
        self.cori = configuration(self.dir.name, "cori", "en-gb-x-rp", 16000, (0.5, 1.25, 0.8))
        self.expected = [
            Voice(1001, 1004, 1003, "en_US-ljspeech-medium", False, Path("/v/lj.onnx"), self.lj, "en", 22050,
                  Scales(0.667, 1.0, 0.333)),
            Voice(1002, 1005, 1006, "en_GB-cori-high", True, Path("/v/my voice.onnx"), self.cori, "en-gb-x-rp",
                  16000, Scales(0.5, 1.25, 0.8)),
        ]

    def tearDown(self):
        self.dir.cleanup()

    def test_manifest(self):
        manifest = {"voices": [
            {"model": v.model, "config": v.config, "lexicon": v.lexicon, "name": v.name, "stand_in": v.stand_in,
             "model_file": str(v.model_file), "config_file": str(v.config_file), "espeak_voice": v.espeak_voice,
             "sample_rate": v.sample_rate, "inference": {"noise_scale": v.scales.noise_scale,
                                                         "length_scale": v.scales.length_scale,
                                                         "noise_w": v.scales.noise_w}}
            for v in self.expected]}
        (self.build / "talvox" / "voices.json").write_text(json.dumps(manifest))
        self.assertEqual(read_voices(self.build).voices, self.expected)

    def test_a_build_without_a_manifest(self):
        # The records an older build wrote beside the header are no voice table: only the manifest is.
        old = {"voices.cmake": f"set(TALVOX_VOICE_FILE_1001 [==[/v/lj.onnx]==])\n"
                               f"set(TALVOX_CONFIG_FILE_1004 [==[{self.lj}]==])\n",
               "generated/built_in_voices.h": '{1001, 1003, 1004, "en_US-ljspeech-medium", 0.667F, 1.0F, 0.333F, },\n'}
        for records in ({}, old):
            with self.subTest(records=sorted(records)):
                for name, text in records.items():
                    (self.build / "talvox" / name).write_text(text)
                with self.assertRaisesRegex(FileNotFoundError, "voices.json: no voice manifest"):
                    read_voices(self.build)


class PlanTest(unittest.TestCase):
    VOICES = [Voice(1001, 1004, 1003, "a", False, Path("a.onnx"), Path("a.json"), "en", 22050, Scales(0.6, 1.0, 0.3)),
              Voice(1007, 1008, 1003, "b", False, Path("b.onnx"), Path("b.json"), "en", 22050, Scales(0.7, 1.1, 0.8))]
    SENTENCES = [("1", "Climb FL350.", "climb flight level three five zero"), ("2", "Hold.", "hold")]
    TEXTS = {("1", None): "Climb FL350.", ("1", FAA): "climb flight level three five zero",
             ("2", None): "Hold.", ("2", FAA): "hold"}

    def plan(self, conditions, runs=3, **given):
        return Plan(Path("/b"), Path("/b/lib/libTalvox.so"), Path("/out"), self.SENTENCES, conditions, self.VOICES,
                    runs, {"noise_scale": None, "length_scale": None, "noise_w": None, **given}, {}, "espeak-ng",
                    "en-us")

    def test_noise_off_and_the_voices_own_defaults(self):
        tasks = plan_tasks(self.plan(["faa", "piper"]), self.TEXTS)
        got = {(t.condition.key, t.voice.model, t.recordings[0].run): t.scales for t in tasks}
        for condition in ("faa", "piper"):
            for voice in self.VOICES:
                with self.subTest(condition=condition, voice=voice.model):
                    self.assertEqual(got[condition, voice.model, NOISE_OFF],
                                     Scales(0.0, voice.scales.length_scale, 0.0))
                    for run in ("1", "2", "3"):
                        self.assertEqual(got[condition, voice.model, run], voice.scales)
        self.assertEqual(len(got), len(tasks))  # one task per condition, voice and run
        wavs = [r.wav for t in tasks for r in t.recordings]
        self.assertEqual(len(set(wavs)), len(wavs))
        # Every condition's noise-off run before any run with the defaults, then run by run.
        self.assertEqual([t.recordings[0].run for t in tasks], [NOISE_OFF] * 4 + ["1"] * 4 + ["2"] * 4 + ["3"] * 4)

    def test_given_scales(self):
        # A given length scale holds in every run; a given noise only where the defaults were.
        tasks = plan_tasks(self.plan(["faa"], runs=1, length_scale=1.5, noise_w=0.5), self.TEXTS)
        got = {(t.voice.model, t.recordings[0].run): t.scales for t in tasks}
        self.assertEqual(got[1001, NOISE_OFF], Scales(0.0, 1.5, 0.0))
        self.assertEqual(got[1001, "1"], Scales(0.6, 1.5, 0.5))
        self.assertEqual(got[1007, "1"], Scales(0.7, 1.5, 0.5))

    def test_words_of_each_condition(self):
        tasks = plan_tasks(self.plan(["raw", "faa", "espeak-faa"], runs=1), self.TEXTS)
        spoken = {(t.condition.key, t.voice.model if t.voice else None, r.run, r.sentence): r.text
                  for t in tasks for r in t.recordings}
        self.assertEqual(spoken["raw", 1001, "1", "1"], "Climb FL350.")
        self.assertEqual(spoken["faa", 1007, NOISE_OFF, "1"], "climb flight level three five zero")
        # The program draws no noise: one run, for no voice of the build.
        self.assertEqual({k for k in spoken if k[0] == "espeak-faa"},
                         {("espeak-faa", None, NOISE_OFF, "1"), ("espeak-faa", None, NOISE_OFF, "2")})

    def test_short_form(self):
        args = parse_args(["--short", "--conditions", "faa,piper"])
        self.assertEqual((args.conditions, args.runs, args.ids), ("faa", 0, "1,4,5,7,13,19"))


if __name__ == "__main__":
    unittest.main()
