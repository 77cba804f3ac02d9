#!/usr/bin/env python3
"""Counting: the alignment, the sums per voice, condition and run, the median and range, the bound."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scoring import Transcribed, beside, errors, median_range, over_bound, read_details, table, tally  # noqa: E402

REFERENCES = {"1": "climb and maintain flight level three five zero", "2": "contact tower one one eight point three"}
ENGINES = {"faa": "talvox", "piper": "piper", "espeak-faa": "espeak"}


def rows(condition, run, transcripts, voice="1001"):
    return [Transcribed(voice, condition, run, sid, "spoken " + sid, text) for sid, text in transcripts.items()]


# 8 reference tokens in "1" (350 is three), 7 in "2".
RIGHT = {"1": "Climb and maintain FL350.", "2": "Contact tower 118.3"}
ONE_WRONG = {"1": "Climb and maintain FL360.", "2": "Contact tower 118.3"}
THREE_WRONG = {"1": "Climb and maintain flight level.", "2": "Contact tower 118.3"}


class ErrorsTest(unittest.TestCase):
    def test_alignment(self):
        ref = "a b c d".split()
        for hyp, expected in [("a b c d", (0, 0, 0)), ("a x c d", (1, 0, 0)), ("a c d", (0, 1, 0)),
                              ("a b y c d", (0, 0, 1)), ("", (0, 4, 0)), ("b c d e", (0, 1, 1))]:
            with self.subTest(hyp=hyp):
                self.assertEqual(errors(ref, hyp.split()), expected)


class MedianRangeTest(unittest.TestCase):
    def test_cases(self):
        for values, expected in [([7.0], (7.0, 7.0, 7.0)), ([9.0, 1.0, 4.0], (4.0, 1.0, 9.0)),
                                 ([5.0, 1.0, 3.0, 2.0], (2.5, 1.0, 5.0)), ([2.0, 2.0, 8.0], (2.0, 2.0, 8.0))]:
            with self.subTest(values=values):
                self.assertEqual(median_range(values), expected)


class TallyTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.details = Path(self.dir.name) / "transcripts.tsv"
        # Noise off right; the drawn runs with 1, 0 and 3 wrong tokens of 15.
        self.rows = (rows("faa", "off", RIGHT) + rows("faa", "1", ONE_WRONG) + rows("faa", "2", RIGHT)
                     + rows("faa", "3", THREE_WRONG) + rows("piper", "off", THREE_WRONG)
                     + rows("espeak-faa", "off", THREE_WRONG, voice="espeak"))
        self.results = tally(self.rows, REFERENCES, self.details)

    def tearDown(self):
        self.dir.cleanup()

    def test_each_run_is_counted_apart(self):
        faa = self.results["1001", "faa"]
        self.assertEqual(faa.off("off").wer, 0.0)
        self.assertEqual(faa.drawn("off"), [100 / 15, 0.0, 300 / 15])
        run3 = faa.runs["3"]
        self.assertEqual((run3.substitutions, run3.deletions, run3.insertions, run3.words, run3.wrong_sentences),
                         (0, 3, 0, 15, 1))

    def test_the_table_gives_median_and_range_of_the_drawn_runs_only(self):
        text = table(self.results, ["faa", "piper", "espeak-faa"], {k: k for k in ENGINES}, {"1001": "voice 1001"},
                     "off")
        row = next(line for line in text.splitlines() if line.startswith("| faa |"))
        self.assertEqual(row, "| faa | voice 1001 | 0.0% | 6.7% | 0.0 - 20.0% | 3 | 0 / 0 / 0 of 15 | 0 of 2 |")
        espeak = next(line for line in text.splitlines() if line.startswith("| espeak-faa |"))
        self.assertIn("| 20.0% |  |  | 0 |", espeak)

    def test_the_details_read_back_as_written(self):
        self.assertEqual(read_details(self.details), self.rows)

    def test_beside(self):
        self.assertEqual(beside(self.results, "faa", "piper", "off"),
                         ["faa beside piper, voice 1001: noise off 0.0% against 20.0% (-20.0 points)"])
        more = tally(self.rows + rows("piper", "1", ONE_WRONG), REFERENCES, self.details)
        self.assertEqual(beside(more, "faa", "piper", "off"),
                         ["faa beside piper, voice 1001: noise off 0.0% against 20.0% (-20.0 points); "
                          "median 6.7% against 6.7% (+0.0 points)"])
        self.assertEqual(beside(self.results, "icao", "faa", "off"), [])  # nothing to compare

    def test_bound(self):
        # Only Talvox is held to it: the runtime's and eSpeak NG's 20% are what it is compared with.
        for bound, expected in [(30.0, []), (10.0, []),
                                (6.0, ["voice 1001, faa, median: 6.7% > 6%"])]:
            with self.subTest(bound=bound):
                self.assertEqual(over_bound(self.results, bound, ENGINES.get, "off"), expected)
        noisy_off = tally(rows("faa", "off", ONE_WRONG), REFERENCES, self.details)
        self.assertEqual(over_bound(noisy_off, 5.0, ENGINES.get, "off"), ["voice 1001, faa, noise off: 6.7% > 5%"])


if __name__ == "__main__":
    unittest.main()
